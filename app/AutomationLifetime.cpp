/*
 * Turns three pieces of state into a verdict on ending: the callers still on the bus, whether any
 * call came, and whether the bus was lost. The server feeds in each event and asks for the verdict
 * after each one.
 */
#include "app/AutomationLifetime.h"

#include <algorithm>

AutomationLifetime::AutomationLifetime(const Clock &clock, CallerWatcher &watcher)
    : m_clock(clock), m_watcher(watcher) {}

void AutomationLifetime::callReceived(const QString &caller) {
    m_called = true;
    // An empty or already known caller gets no second watch, but it still counts as a call, which
    // turns off the idle rule.
    if (caller.isEmpty() || m_callers.contains(caller))
        return;
    m_callers.insert(caller);
    m_watcher.watch(caller);
}

void AutomationLifetime::callerGone(const QString &caller) {
    m_callers.remove(caller);
}

void AutomationLifetime::busLost() {
    m_busLost = true;
}

AutomationLifetime::Verdict AutomationLifetime::verdict(bool windowLoaded) const {
    if (m_busLost)
        return Verdict::EndBusLost;
    if (windowLoaded || !m_callers.isEmpty())
        return Verdict::Live;
    if (m_called)
        return Verdict::EndReleased;
    return m_clock.elapsedMsecs() >= kIdleMsecs ? Verdict::EndIdle : Verdict::Live;
}

qint64 AutomationLifetime::msecsToIdleEnd() const {
    if (m_called)
        return -1;
    return std::max<qint64>(0, kIdleMsecs - m_clock.elapsedMsecs());
}
