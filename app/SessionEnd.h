#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QSocketNotifier;
class frmMDI;

// The ways the program is asked to end from outside: the desktop session's end, through the session
// manager, and the signals SIGTERM and SIGINT.
namespace SessionEnd {

// The session manager asks the program to save its work: at a checkpoint, or before the session ends.
// It only commits: the frame's question when the session manager lets the program ask
// (`interactionAllowed`), then the settings file. Cancel calls `cancel`, which cancels the session's end,
// and writes nothing. No window is unloaded: the program lives on until the session manager tells it to
// die. Before the frame is loaded nothing happens.
void CommitData(bool interactionAllowed, const std::function<void()> &cancel);

// Runs the event loop while the frame is loaded; the program's exit code. The session manager's request
// goes to CommitData. Its order to die (Qt's Quit event to the application), SIGTERM and SIGINT close the
// frame without a question, once every box and dialog open at that moment is closed.
int RunFrame(frmMDI *frame);

} // namespace SessionEnd

// While it lives, SIGTERM and SIGINT no longer end the process: the handler only wakes the event loop,
// which then calls `received`. Its end puts the previous handling back.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> received);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the signals could not be taken over; they then end the process as before.
    bool watching() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
