#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QSocketNotifier;
class frmMDI;

// The ways the program is asked to end from outside, each running the frame's close as its close box
// does: the desktop session's end, through the session manager, and the signals SIGTERM and SIGINT.
namespace SessionEnd {

// The session manager asks the program to save before the session ends. The frame's close runs: its
// question only when the session manager lets the program ask (`interactionAllowed`); without that the
// close goes on as after No, and every window's own question is passed over. A cancelled close calls
// `cancel`, which cancels the session's end, and leaves every window as it was. Before the frame is
// loaded nothing happens.
// When the request comes while a box or dialog waits in a loop of its own, a window unloaded now could be
// deleted under the code that opened it: only the question is asked here, and `closeLater` has the rest
// of the close run without questions once that code has returned.
void CommitData(bool interactionAllowed, const std::function<void()> &cancel,
                const std::function<void()> &closeLater);

// Runs the event loop while the frame is loaded; the program's exit code. The session manager's request
// goes to CommitData. SIGTERM and SIGINT close the frame without a question, once every box and dialog
// open at that moment is closed.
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
