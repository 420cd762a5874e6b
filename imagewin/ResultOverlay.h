#pragma once

// The result overlay's shape table: which result values each drawable command is drawn from, and the
// provider draw call that puts the shape, in red, on the work memory -2. Results are relative to the
// region of interest they were produced under, so the shape's first point is moved by its origin.

#include "platform/Variant.h"

#include <QList>
#include <QString>

#include <utility>

enum class OverlayShape { Rectangle, Ellipse, Cross, Dot, Circle, Line };

struct OverlayShapeEntry {
    qint32 code;
    OverlayShape shape;
    // The values come from the Tag of the chosen result row; otherwise from the Values of result rows
    // 0 to valueCount - 1.
    bool fromChosenRow;
    int valueCount;
};

// The table entry of a command code, or nullptr for a code that draws nothing.
const OverlayShapeEntry *FindOverlayShape(qint32 code);

// What a code needs before its result can be drawn.
enum class OverlayReadiness {
    Always,
    FirstValueSet, // result row 0 holds a value
    RowChosen,     // a row below the list's header is current
};
OverlayReadiness OverlayReadinessOf(qint32 code);

// The first `count` elements of a chosen row's Tag. Raises 13 when the Tag is no array, 9 when it is
// shorter.
QList<Variant> OverlayValuesFromTag(const Variant &tag, int count);

// The origin of the region a result was produced under: elements 0 and 1 of the region array, or
// (0, 0) for Empty; a negative coordinate counts as a 16-bit 0. Raises for a region of another form.
std::pair<Variant, Variant> OverlayOrigin(const Variant &region);

struct OverlayCall {
    QString command;
    Variant parameter;
};

// The draw call of a code's shape from the values taken for it, shifted by a region's origin (GetROI's
// own answer is already in picture coordinates and is not). Constants are 16-bit integers, the
// thickness a 32-bit integer, the values as given or summed by the automation rules for "+".
// Raises 13 for a missing value (Empty or Null) and 5 for a code outside the table.
OverlayCall OverlayDrawCall(qint32 code, const QList<Variant> &values,
                            const std::pair<Variant, Variant> &origin, qint32 thickness);

// a + b as automation values add: the result has the wider of the two numeric types (a Single with a
// Long gives a Double, numeric texts count as Doubles), and an integer, Single or Date sum that
// overflows its type moves to the next wider one. Raises 13 for values that are no numbers, 94 for
// Null, and 6 for a Currency sum past the Currency range.
Variant AddAutomationValues(const Variant &a, const Variant &b);
