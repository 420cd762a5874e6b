/*
 * Maps pointer positions to the pixel that contains them by flooring, so -0.5 gives -1 and 2.99
 * gives 2.
 */
#include "core/PointerPixel.h"

#include "platform/AutomationError.h"

#include <cmath>
#include <limits>

qint32 PointerPixel(double position) {
    const double pixel = std::floor(position);
    // The range test is negated so that NaN, which fails every comparison, also raises.
    if (!(pixel >= double(std::numeric_limits<qint32>::min()) &&
          pixel <= double(std::numeric_limits<qint32>::max())))
        throw AutomationError(ErrNo::Overflow);
    return qint32(pixel);
}

QPoint PointerPixel(const QPointF &position) {
    return QPoint(PointerPixel(position.x()), PointerPixel(position.y()));
}
