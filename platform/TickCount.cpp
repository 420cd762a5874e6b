#include "platform/TickCount.h"

#include <QElapsedTimer>

namespace {
std::function<quint32()> &source() {
    static std::function<quint32()> s;
    return s;
}
} // namespace

quint32 GetTickCount() {
    if (source())
        return source()();
    // The monotonic clock's milliseconds (since the system started, on Linux); only the low 32 bits
    // count, as the counter wraps.
    QElapsedTimer now;
    now.start();
    return quint32(quint64(now.msecsSinceReference()));
}

void SetTickCountSource(std::function<quint32()> s) {
    source() = std::move(s);
}

quint32 GetElapsedTicks(quint32 lStart, quint32 lEnd) {
    // Unsigned subtraction is modulo 2^32.
    return lEnd - lStart;
}
