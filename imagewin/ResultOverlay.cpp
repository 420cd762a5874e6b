/*
 * Builds the call that draws a command's result in red on the image. FindOverlayShape finds the
 * code's shape and value count in the table. The values come from a chosen row's Tag through
 * OverlayValuesFromTag, or from the result rows. OverlayOrigin turns the region into the shift,
 * and OverlayDrawCall puts together the command name and the parameter array. Every sum follows
 * AddAutomationValues, so the drawn coordinates keep their operands' automation types.
 */
#include "imagewin/ResultOverlay.h"

#include "platform/AutomationError.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr OverlayShapeEntry kShapes[] = {
    {101, OverlayShape::Rectangle, false, 4}, {107, OverlayShape::Rectangle, false, 4},
    {603, OverlayShape::Rectangle, false, 4}, {605, OverlayShape::Ellipse, false, 5},
    {704, OverlayShape::Ellipse, false, 5},   {705, OverlayShape::Cross, true, 3},
    {706, OverlayShape::Cross, true, 3},      {901, OverlayShape::Cross, true, 3},
    {903, OverlayShape::Cross, true, 3},      {1007, OverlayShape::Cross, true, 3},
    {1009, OverlayShape::Cross, true, 3},     {900, OverlayShape::Dot, true, 2},
    {1200, OverlayShape::Dot, true, 2},       {904, OverlayShape::Rectangle, true, 4},
    {1204, OverlayShape::Line, true, 4},      {1205, OverlayShape::Circle, true, 3},
};

// GetROI answers in picture coordinates already.
constexpr qint32 kGetRoi = 101;

Variant i2(qint16 v) {
    return Variant(v);
}

// The integer types, narrowest first, that an integer sum may take.
enum IntegerWidth { Byte, Integer, Long };

// Only a Byte ranks as Byte, and Empty, Boolean and Integer rank as Integer. Every other type, the
// unsigned and one-byte signed ones included, ranks as Long.
IntegerWidth widthOf(int vt) {
    switch (vt) {
    case VT_UI1:
        return Byte;
    case VT_EMPTY:
    case VT_BOOL:
    case VT_I2:
        return Integer;
    default:
        return Long;
    }
}

// Takes the narrowest type, from the operands' width up, that holds the sum. Bytes 200 + 100 give
// the Integer 300, Integers 30000 + 30000 give the Long 60000, and a sum past 32 bits becomes a
// Double.
Variant integerSum(qint64 sum, IntegerWidth width) {
    if (width == Byte && sum >= 0 && sum <= 255)
        return Variant(quint8(sum));
    if (width <= Integer && sum >= std::numeric_limits<qint16>::min() &&
        sum <= std::numeric_limits<qint16>::max())
        return Variant(qint16(sum));
    if (sum >= std::numeric_limits<qint32>::min() && sum <= std::numeric_limits<qint32>::max())
        return Variant(qint32(sum));
    return Variant(double(sum));
}

bool isIntegerType(int vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_BOOL:
    case VT_UI1:
    case VT_I1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

void requirePresent(const Variant &v) {
    if (v.isEmpty() || v.isNull())
        throw AutomationError(ErrNo::TypeMismatch,
                              QStringLiteral("A value of the result to draw is missing"));
}

} // namespace

const OverlayShapeEntry *FindOverlayShape(qint32 code) {
    const auto it = std::find_if(std::begin(kShapes), std::end(kShapes),
                                 [code](const OverlayShapeEntry &e) { return e.code == code; });
    return it == std::end(kShapes) ? nullptr : &*it;
}

// Codes without fromChosenRow need row 0 filled, except 101 and 107, which fall to Always.
OverlayReadiness OverlayReadinessOf(qint32 code) {
    switch (code) {
    case 603:
    case 605:
    case 704:
        return OverlayReadiness::FirstValueSet;
    case 705:
    case 706:
    case 900:
    case 901:
    case 903:
    case 904:
    case 1007:
    case 1009:
    case 1200:
    case 1204:
    case 1205:
        return OverlayReadiness::RowChosen;
    default:
        return OverlayReadiness::Always;
    }
}

QList<Variant> OverlayValuesFromTag(const Variant &tag, int count) {
    if (!tag.isArray())
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("The chosen result row holds no values"));
    const VariantArray &a = tag.array();
    if (a.size() < count)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    QList<Variant> values;
    for (int i = 0; i < count; ++i)
        values.append(a.at(i));
    return values;
}

// A coordinate is judged by its value as a real but otherwise keeps its own type: the region (-5,
// 12) gives (0, 12), with the 12 unchanged.
std::pair<Variant, Variant> OverlayOrigin(const Variant &region) {
    if (region.isEmpty())
        return {i2(0), i2(0)};
    if (!region.isArray())
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("The region of the result is no array"));
    const VariantArray &a = region.array();
    if (a.size() < 2)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    auto coordinate = [](const Variant &v) { return v.toR8() < 0 ? i2(0) : v; };
    return {coordinate(a.at(0)), coordinate(a.at(1))};
}

// The array holds -2, the shifted first point, the shape's own values and the five style values.
// For code 603 with values (10, 20, 30, 40) and origin (100, 50), it is -2, 110, 70, 140, 110,
// 255, 0, 0, thickness, 0.
OverlayCall OverlayDrawCall(qint32 code, const QList<Variant> &values,
                            const std::pair<Variant, Variant> &origin, qint32 thickness) {
    const OverlayShapeEntry *entry = FindOverlayShape(code);
    if (!entry)
        throw AutomationError(ErrNo::InvalidProcedureCall,
                              QStringLiteral("Command %1 has no result to draw").arg(code));
    if (values.size() < entry->valueCount)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    for (int i = 0; i < entry->valueCount; ++i)
        requirePresent(values[i]);
    const auto &[ox, oy] = origin;
    const bool shift = code != kGetRoi;
    const Variant x = shift ? AddAutomationValues(values[0], ox) : values[0];
    const Variant y = shift ? AddAutomationValues(values[1], oy) : values[1];
    // Red, the thickness and a last 0 close every array.
    const QList<Variant> style = {i2(255), i2(0), i2(0), Variant(thickness), i2(0)};
    QList<Variant> p{i2(-2), x, y};
    QString command;
    switch (entry->shape) {
    case OverlayShape::Rectangle:
        command = QStringLiteral("Rectangle");
        p << AddAutomationValues(x, values[2]) << AddAutomationValues(y, values[3]);
        break;
    case OverlayShape::Ellipse:
        command = QStringLiteral("Ellipse");
        p << Variant(values[2].toR8() / 2) << Variant(values[3].toR8() / 2) << values[4] << i2(0) << i2(360);
        break;
    case OverlayShape::Cross:
        command = QStringLiteral("Cross");
        p << i2(10) << i2(20) << values[2];
        break;
    case OverlayShape::Dot:
        command = QStringLiteral("Circle");
        p << i2(1);
        break;
    case OverlayShape::Circle:
        command = QStringLiteral("Circle");
        p << values[2];
        break;
    case OverlayShape::Line:
        command = QStringLiteral("Line");
        // The line's end is shifted by the origin on its own, not offset from the start point as
        // the rectangle's corner is.
        p << AddAutomationValues(values[2], ox) << AddAutomationValues(values[3], oy);
        break;
    }
    p << style;
    return {command, Variant(VariantArray::fromList(VT_VARIANT, p))};
}

// Each operand is checked in turn before any type rule, so a Null first operand raises 94 even
// when the second is an array. The rules then apply in order: Date, then Currency, then Double or
// text, then Single, then integers. Two other non-integer types are summed as a Double.
Variant AddAutomationValues(const Variant &a, const Variant &b) {
    for (const Variant *v : {&a, &b}) {
        if (v->isNull())
            throw AutomationError(ErrNo::InvalidUseOfNull);
        if (v->isArray() || v->isObject() || v->vt() == VT_ERROR)
            throw AutomationError(ErrNo::TypeMismatch);
    }
    const int ta = a.vt(), tb = b.vt();
    auto either = [&](int vt) { return ta == vt || tb == vt; };
    if (either(VT_DATE)) {
        // A sum beyond the dates a Date holds moves to a Double.
        const double sum = a.toR8() + b.toR8();
        return Variant::isOleDateInRange(sum) ? Variant::fromDate(sum) : Variant(sum);
    }
    if (either(VT_CY)) {
        // A Currency has no wider type to move to: past its range the sum is overflow.
        qint64 sum = 0;
        if (qAddOverflow(a.toCurrency(), b.toCurrency(), &sum))
            throw AutomationError(ErrNo::Overflow);
        return Variant::fromCurrency(sum);
    }
    if (either(VT_R8) || either(VT_BSTR))
        return Variant(a.toR8() + b.toR8());
    if (either(VT_R4)) {
        const double sum = a.toR8() + b.toR8();
        // A Single does not hold every Long exactly, and a sum beyond a Single's range moves to a Double.
        if (either(VT_I4) || either(VT_UI4) ||
            (std::isfinite(sum) && std::abs(sum) > double(std::numeric_limits<float>::max())))
            return Variant(sum);
        return Variant(float(sum));
    }
    if (!isIntegerType(ta) || !isIntegerType(tb))
        return Variant(a.toR8() + b.toR8());
    // Both operands are integer types here, so they convert to 64 bits exactly and the sum cannot
    // overflow before integerSum narrows it.
    const qint64 sum = qint64(a.toR8()) + qint64(b.toR8());
    // Only two Bytes stay a Byte: True + True, Byte + Boolean and Empty + Byte are Integers.
    return integerSum(sum, std::max(widthOf(ta), widthOf(tb)));
}
