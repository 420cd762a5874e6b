#pragma once

// Whole numbers computed in 64 bits and kept only when they fit a 32-bit Long: a result past the range
// is overflow (6), as the language raises it for a Long, never a wrapped value.

#include "platform/AutomationError.h"

#include <QtGlobal>

#include <limits>

inline qint32 checkedLong(qint64 value) {
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw AutomationError(ErrNo::Overflow);
    return qint32(value);
}
