/*
 * Converts point-editor values between nested Variant arrays and box texts. BoxTexts walks the
 * value along fixed index paths and falls back to the mode's defaults, and ValueFromTexts parses
 * each box and rebuilds the mode's shape. NumberText formats numbers for the boxes.
 */
#include "propgrid/PointValueForm.h"

#include "core/modLocale.h"
#include "platform/AutomationError.h"

#include <cmath>
#include <optional>

namespace {

// Each number is stored as a Variant element of a VT_VARIANT array.
VariantArray arrayOfReals(const QList<double> &numbers) {
    QList<Variant> elements;
    elements.reserve(numbers.size());
    for (double d : numbers)
        elements.append(Variant(d));
    return VariantArray::fromList(VT_VARIANT, elements);
}

// Element i of a one-dimensional array, or nothing.
std::optional<Variant> elementAt(const Variant &value, qint32 i) {
    if (!value.isArray())
        return std::nullopt;
    // Any AutomationError from the lookup becomes nothing.
    try {
        return value.array().get({i});
    } catch (const AutomationError &) {
        return std::nullopt;
    }
}

// Follows the indices one level at a time, so path {1, 2} reads element 2 of element 1. Booleans
// and non-numbers give nothing.
std::optional<QString> numberAt(const Variant &value, std::initializer_list<qint32> path) {
    Variant current = value;
    for (qint32 i : path) {
        const std::optional<Variant> next = elementAt(current, i);
        if (!next)
            return std::nullopt;
        current = *next;
    }
    if (!current.isNumeric() || current.vt() == VT_BOOL)
        return std::nullopt;
    return PointValueForm::NumberText(current);
}

} // namespace

int PointValueForm::BoxCount(qint32 lMode) {
    switch (lMode) {
    case 0:
        return 6;
    case 1:
        return 4;
    case 2:
        return 9;
    case 3:
        return 2;
    default:
        return 0;
    }
}

QStringList PointValueForm::DefaultTexts(qint32 lMode) {
    // In mode 2, boxes 4 and 8 default to 1. An unknown mode gives an empty list.
    QStringList texts(BoxCount(lMode), QStringLiteral("0"));
    if (lMode == 2) {
        texts[4] = QStringLiteral("1");
        texts[8] = QStringLiteral("1");
    }
    return texts;
}

// Modes 0 and 1 read two inner arrays of 3 or 2 numbers; mode 1 reads paths (0,0), (0,1), (1,0),
// (1,1). The first missing or non-numeric element stops the walk, and then the defaults are
// returned, never a partial list.
QStringList PointValueForm::BoxTexts(qint32 lMode, const Variant &vntValue) {
    if (vntValue.isEmpty() || !IsMode(lMode))
        return DefaultTexts(lMode);
    QStringList texts;
    const auto add = [&](std::initializer_list<qint32> path) {
        const std::optional<QString> text = numberAt(vntValue, path);
        if (!text)
            return false;
        texts.append(*text);
        return true;
    };
    bool whole = true;
    switch (lMode) {
    case 0:
    case 1: {
        const qint32 per = lMode == 0 ? 3 : 2;
        for (qint32 pair = 0; pair < 2 && whole; ++pair) {
            for (qint32 i = 0; i < per && whole; ++i)
                whole = add({pair, i});
        }
        break;
    }
    default:
        for (qint32 i = 0; i < BoxCount(lMode) && whole; ++i)
            whole = add({i});
        break;
    }
    return whole ? texts : DefaultTexts(lMode);
}

bool PointValueForm::IsNumberText(const QString &text) {
    try {
        return parseAutomationNumber(text, QLatin1Char('.')).has_value();
    } catch (const AutomationError &) {
        return false; // beyond a double: not a number a box can hold
    }
}

// Every text is parsed before the count is checked. In mode 1, numbers a, b, c, d become
// Array(Array(a, b), Array(c, d)).
Variant PointValueForm::ValueFromTexts(qint32 lMode, const QStringList &texts) {
    QList<double> numbers;
    for (const QString &text : texts)
        numbers.append(StrToDbl(Variant(text)));
    if (numbers.size() != BoxCount(lMode))
        throw AutomationError(ErrNo::InvalidProcedureCall);
    switch (lMode) {
    case 0:
    case 1: {
        const qsizetype per = lMode == 0 ? 3 : 2;
        return Variant(VariantArray::fromList(VT_VARIANT, {Variant(arrayOfReals(numbers.mid(0, per))),
                                                           Variant(arrayOfReals(numbers.mid(per, per)))}));
    }
    default:
        return Variant(arrayOfReals(numbers));
    }
}

// Singles get 7 significant digits and doubles 15, with an upper-case exponent: 1.5e-07 shows as
// 1.5E-07. A currency's raw integer counts ten-thousandths, so raw 12345 shows as 1.2345.
QString PointValueForm::NumberText(const Variant &number) {
    if (number.vt() == VT_R8 || number.vt() == VT_R4) {
        const double d = number.rawReal();
        if (!std::isfinite(d))
            return number.toBstr();
        QString s = QString::number(d, 'g', number.vt() == VT_R4 ? 7 : 15);
        s.replace(QLatin1Char('e'), QLatin1Char('E'));
        return s;
    }
    if (number.vt() == VT_CY)
        return QString::number(double(number.rawInt()) / 10000.0, 'g', 19);
    return number.toBstr();
}
