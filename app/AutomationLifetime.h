#pragma once

#include <QSet>
#include <QString>

// When a program started for automation ends. It lives while a caller that made a call still holds its
// bus name, or while one of its windows is loaded (hidden ones too). With no call in its first minute it
// ends, as it does at once when it loses the bus.
class AutomationLifetime {
public:
    static constexpr qint64 kIdleMsecs = 60000;

    enum class Verdict {
        Live,
        EndIdle,     // no call came in the first minute
        EndReleased, // every caller went and no window is loaded
        EndBusLost,  // the bus went away; the windows go without their close question
    };

    // Milliseconds since the program began serving.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual qint64 elapsedMsecs() const = 0;
    };
    // Reports, through callerGone, when a watched bus name goes away.
    class CallerWatcher {
    public:
        virtual ~CallerWatcher() = default;
        virtual void watch(const QString &uniqueName) = 0;
    };

    AutomationLifetime(const Clock &clock, CallerWatcher &watcher);

    // A call came from the bus name given (empty when the caller is not known).
    void callReceived(const QString &caller);
    void callerGone(const QString &caller);
    void busLost();
    // The callers still counted as present.
    QSet<QString> callers() const { return m_callers; }

    Verdict verdict(bool windowLoaded) const;
    // Milliseconds until the idle rule ends the program, or -1 once a call has come.
    qint64 msecsToIdleEnd() const;

private:
    const Clock &m_clock;
    CallerWatcher &m_watcher;
    QSet<QString> m_callers;
    bool m_called = false;
    bool m_busLost = false;
};
