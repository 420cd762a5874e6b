#pragma once

// The arithmetic of the image window's picture refresh, apart from the widgets: the selection mark of a
// command, the scroll ranges of a picture in its frame, and the picture size a BMP byte image gives.

#include "platform/Variant.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// What the refresh draws over the picture for the current command, in picture pixels.
struct SelectionMark {
    // Rectangle outline between two opposite corners, as the selection holds them; both corners are
    // on the outline.
    struct Corners {
        QPoint start;
        QPoint end;
        // The pixels between the corners, both included, whichever way round they lie.
        QRect box() const;
        bool operator==(const Corners &) const = default;
    };
    std::optional<Corners> outline;
    // Segments one pixel wide; the end point is not drawn, so a segment from x - 5 to x + 5 is 10 pixels.
    QList<QLine> segments;
    // A filled circle of radius 1 around this point.
    std::optional<QPoint> dot;

    bool isEmpty() const { return !outline && segments.isEmpty() && !dot; }
    // The pixels the mark may touch, with a margin for the pen.
    QRect bounds() const;
    bool operator==(const SelectionMark &) const = default;
};

// The mark of a command code for the selection corners. A mark coordinate beyond ±2^29, which no
// picture reaches, raises overflow (6).
SelectionMark selectionMarkFor(qint32 cmdCode, qint32 startX, qint32 startY, qint32 endX, qint32 endY);

// A scroll bar's range for a picture side in its frame.
struct ScrollRange {
    bool needed = false; // the picture is longer than the frame's inner side
    qint32 maximum = 0;
    qint32 largeStep = 1;
    qint32 smallStep = 1;
    bool operator==(const ScrollRange &) const = default;
};

// A maximum beyond the scroll bars' 16-bit positions raises overflow (6).
ScrollRange scrollRangeFor(qint64 pictureSide, qint64 innerSide);

// The width and the absolute height of a BMP byte image. Raises when the value is no byte array (13),
// when the bytes hold no BMP header (9), or when the size cannot be a picture's (380): a width below 1, a
// height of 0 or one whose absolute value has no 32-bit form.
QSize bmpPictureSize(const Variant &bytes);
