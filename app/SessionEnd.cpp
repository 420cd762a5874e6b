#include "app/SessionEnd.h"

#include "app/frmMDI.h"
#include "platform/Services.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// Where the handler wakes the event loop; -1 while no watcher lives.
volatile sig_atomic_t g_wakeFd = -1;
struct sigaction g_previous[std::size(kSignals)];

// Only what is safe in a signal handler: one write to the eventfd.
void noteSignal(int) {
    const int savedErrno = errno;
    const std::uint64_t one = 1;
    if (::write(g_wakeFd, &one, sizeof one) < 0) {
        // A full counter still wakes the loop; nothing else can be done here.
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> received) : m_received(std::move(received)) {
    if (g_wakeFd != -1)
        return; // another watcher has them
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return;
    g_wakeFd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, fd] {
        std::uint64_t count = 0;
        if (::read(fd, &count, sizeof count) != sizeof count)
            return;
        m_received();
    });
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    // The handling goes back first, so that no handler writes to a closed descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    const int fd = g_wakeFd;
    m_notifier.reset();
    ::close(fd);
    g_wakeFd = -1;
}

namespace {

// Qt turns the session manager's order to die into a Quit event to the application.
class QuitWatcher : public QObject {
public:
    explicit QuitWatcher(std::function<void()> received) : m_received(std::move(received)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        m_received();
        return true;
    }

private:
    std::function<void()> m_received;
};

} // namespace

namespace SessionEnd {

void CommitData(bool interactionAllowed, const std::function<void()> &cancel) {
    frmMDI *frame = MainFrame();
    if (!frame || !frame->m_bInitialized)
        return;
    if (!frame->CommitAtSessionRequest(interactionAllowed))
        cancel();
}

int RunFrame(frmMDI *frame) {
    const QPointer<frmMDI> loaded = frame;
    QEventLoop loop;
    QObject::connect(frame, &QObject::destroyed, &loop, &QEventLoop::quit);
    bool closeAfterLoop = false;
    const auto closeLater = [&] {
        closeAfterLoop = true;
        // This may run inside the loop of a box or dialog. Each one open now is closed, which ends its
        // loop, and any later one answers at once. The windows go only once the code that opened those
        // boxes has returned to this loop: one deleted under an open box would be gone when it goes on.
        Services::setUnattended(true);
        loop.quit();
    };
    // Qt no longer closes the windows here by itself. Qt ends the interaction itself once the request
    // returns, telling the session manager whether it was cancelled.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &loop, [](QSessionManager &manager) {
        CommitData(manager.allowsInteraction(), [&manager] { manager.cancel(); });
    });
    const QuitWatcher quits(closeLater);
    const TerminationSignals terminations(closeLater);
    loop.exec();
    if (closeAfterLoop && loaded)
        loaded->UnloadAtSessionEnd();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

} // namespace SessionEnd
