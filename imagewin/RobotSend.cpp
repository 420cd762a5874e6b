#include "imagewin/RobotSend.h"

#include <algorithm>
#include <limits>

namespace {

// The item codes of each slot, made once: a send of many points records two items a point.
const QString kIdCodes[] = {QStringLiteral("var_I.ID"), QStringLiteral("var_F.ID"),
                            QStringLiteral("var_D.ID"), QStringLiteral("var_S.ID"),
                            QStringLiteral("var_T.ID")};
const QString kValueCodes[] = {QStringLiteral("var_I.Value"), QStringLiteral("var_F.Value"),
                               QStringLiteral("var_D.Value"), QStringLiteral("var_S.Value"),
                               QStringLiteral("var_T.Value")};

// How a skipped element's type reads in its error line.
QString typeText(int vt) {
    switch (vt) {
    case VT_EMPTY:
        return QStringLiteral("Empty");
    case VT_NULL:
        return QStringLiteral("Null");
    case VT_CY:
        return QStringLiteral("Currency");
    case VT_DATE:
        return QStringLiteral("Date");
    case VT_DISPATCH:
        return QStringLiteral("Object");
    case VT_ERROR:
        return QStringLiteral("Error");
    default:
        return varTypeName(vt);
    }
}

} // namespace

RobotSend::RobotSend(const Variables &variables, Recorder record, SkipReporter skipped)
    : m_vars(variables), m_record(std::move(record)), m_skipped(std::move(skipped)) {}

int RobotSend::slotOf(const Variant &element) {
    if (element.isArray())
        return SlotT;
    switch (element.vt()) {
    case VT_I4:
    case VT_BOOL:
    case VT_I2:
    case VT_UI2:
    case VT_I1:
    case VT_UI1:
        return SlotI;
    case VT_R4:
        return SlotF;
    case VT_R8:
        return SlotD;
    case VT_BSTR:
        return SlotS;
    default:
        return NoSlot;
    }
}

qint32 RobotSend::elementCount(const VariantArray &result, const QString &firstText,
                               const QString &lastText) {
    const double first = Variant(firstText).toR8();
    const double last = Variant(lastText).toR8();
    const qint32 inRange = RoundToLong(last - first + 1.0);
    const qint32 elements = result.bound(0).count;
    return std::min(inRange, elements);
}

Variant RobotSend::atPosition(const VariantArray &values, qint32 position) {
    // The position lies below the count, so the index lies within the bounds.
    return values.get({qint32(qint64(values.lBound()) + position)});
}

Variant RobotSend::tenSlots(const Variant &element) {
    VariantArray filled(VT_VARIANT, 10);
    const VariantArray &values = element.array();
    // Nine values at most: the last slot is left Empty.
    const qint32 count = std::min(values.bound(0).count, 9);
    for (qint32 j = 0; j < count; ++j)
        filled.set(j, atPosition(values, j));
    return Variant(std::move(filled));
}

void RobotSend::send(const Variant &result, const QString &firstText, const QString &lastText) const {
    if (!result.isArray()) {
        sendElement(result, Variant(firstText).toI4(), -1);
        return;
    }
    const VariantArray &values = result.array();
    const qint32 count = elementCount(values, firstText, lastText);
    qint64 number = Variant(firstText).toI4();
    for (qint32 i = 0; i < count; ++i, ++number) {
        if (number > std::numeric_limits<qint32>::max())
            throw AutomationError(ErrNo::Overflow);
        sendElement(atPosition(values, i), qint32(number), i);
    }
}

void RobotSend::sendElement(const Variant &element, qint32 number, qint32 position) const {
    const int slot = slotOf(element);
    if (slot == NoSlot) {
        // No variable takes this type: the element keeps its number and the send goes on.
        const QString what = position < 0 ? QStringLiteral("The result")
                                          : QStringLiteral("Element %1 of the result").arg(position);
        m_skipped(AutomationError(
            ErrNo::TypeMismatch,
            QStringLiteral("%1 (%2) has no robot variable").arg(what, typeText(element.vt()))));
        return;
    }
    // The slots are filled before anything is recorded, so an element that cannot fill them leaves no item.
    const Variant value = slot == SlotT ? tenSlots(element) : element;
    const std::shared_ptr<OzarVariable> &variable = m_vars[size_t(slot)];

    m_record(kIdCodes[slot], QString::number(number));
    if (!variable)
        throw AutomationError(ErrNo::ObjectNotSet);
    variable->SetID(Variant(number));
    // The recorded script holds the result in x: x for a single value, x(i) for an element.
    const QString reference = position < 0
                                  ? QStringLiteral("x")
                                  : QStringLiteral("x(") + QString::number(position) + QLatin1Char(')');
    m_record(kValueCodes[slot],
             slot == SlotT ? QStringLiteral("Dat.ToVar(") + reference + QLatin1Char(')') : reference);
    variable->SetValue(value);
}
