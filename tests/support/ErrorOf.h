#pragma once

#include "platform/AutomationError.h"

#include <functional>

// The number of the automation error the call raises, or 0 when it raises none.
inline qint32 errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}
