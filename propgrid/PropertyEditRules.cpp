/*
 * Holds the grid's edit rules: which characters an edit kind accepts while typing, how a row's
 * value shows as text, how edited text returns to the value's former type, and how two values
 * compare. ListEntries uses Differ to find the entry a numeric value marks.
 */
#include "propgrid/PropertyEditRules.h"

#include "core/modLocale.h"
#include "platform/AutomationError.h"

namespace {

// The types Differ compares as numbers through toR8.
bool isComparableNumber(int vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

} // namespace

// Control characters always pass, so editing keys keep working. Hex digits match without case, so
// 'a' passes for pgtHex, and other kinds accept everything.
bool PropertyEditRules::AcceptsChar(qint32 lEditKind, QChar ch) {
    if (ch.unicode() < 32)
        return true;
    switch (lEditKind) {
    case pgtLong:
        return QStringLiteral("+-0124356789").contains(ch);
    case pgtHex:
        return QStringLiteral("0124356789ABCDEF").contains(ch, Qt::CaseInsensitive);
    case pgtDouble:
        return QStringLiteral("+-.0124356789").contains(ch);
    default:
        return true;
    }
}

// The value is read as unsigned, so -1 shows as FFFFFFFF.
QString PropertyEditRules::HexText(const Variant &value) {
    return QString::number(quint32(value.toI4()), 16).toUpper();
}

// A list row shows a text value as it is, or else the contents entry at its numeric index. Custom
// rows give nothing, and other rows give text only for the listed types.
std::optional<QString> PropertyEditRules::RecomputedText(const clsPropertyGridItem &item) {
    const Variant value = item.Value();
    switch (item.TypeID()) {
    case pgtList: {
        if (value.vt() == VT_BSTR)
            return value.rawString();
        const Variant contents = item.Contents();
        return contents.array().get({value.toI4()}).toBstr();
    }
    case pgtHex:
        return HexText(value);
    case pgtCustom:
        return std::nullopt;
    default:
        switch (value.vt()) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_BOOL:
        case VT_UI1:
            return value.toBstr();
        default:
            return std::nullopt;
        }
    }
}

// Numeric types are parsed as a double and then converted to the former type. Dates and booleans
// convert from the text directly, and other types keep the text.
Variant PropertyEditRules::ConvertEditedText(const QString &text, int vtBefore) {
    switch (vtBefore) {
    case VT_I2:
        return Variant(StrToDbl(Variant(text))).convert(VT_I2);
    case VT_I4:
        return Variant(StrToDbl(Variant(text))).convert(VT_I4);
    case VT_R4:
        return Variant(StrToDbl(Variant(text))).convert(VT_R4);
    case VT_R8:
        return Variant(StrToDbl(Variant(text)));
    case VT_DATE:
        return Variant(text).convert(VT_DATE);
    case VT_BOOL:
        return Variant(text).convert(VT_BOOL);
    case VT_UI1:
        return Variant(StrToDbl(Variant(text))).convert(VT_UI1);
    default:
        return Variant(text);
    }
}

// Nothing means the pair cannot be compared. A text against an empty value differs only when
// non-empty, and a text against a number always differs. Two numbers compare as doubles, so VT_I4
// 2 and VT_R8 2.0 do not differ.
std::optional<bool> PropertyEditRules::Differ(const Variant &a, const Variant &b) {
    const int va = a.vt();
    const int vb = b.vt();
    if (va == VT_EMPTY && vb == VT_EMPTY)
        return false;
    const bool aText = va == VT_BSTR;
    const bool bText = vb == VT_BSTR;
    if (aText || bText) {
        if (aText && bText)
            return a.rawString() != b.rawString();
        if (aText && vb == VT_EMPTY)
            return !a.rawString().isEmpty();
        if (bText && va == VT_EMPTY)
            return !b.rawString().isEmpty();
        if (isComparableNumber(aText ? vb : va))
            return true; // a number is always less than a text
        return std::nullopt;
    }
    if (!isComparableNumber(va) || !isComparableNumber(vb))
        return std::nullopt;
    try {
        return a.toR8() != b.toR8();
    } catch (const AutomationError &) {
        return std::nullopt;
    }
}

// An entry that cannot become text leaves an empty string, keeping positions aligned with indices.
QStringList PropertyEditRules::ContentsTexts(const Variant &contents) {
    QStringList texts;
    if (!contents.isArray())
        return texts;
    const VariantArray &entries = contents.array();
    texts.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        try {
            texts.append(entries.at(i).toBstr());
        } catch (const AutomationError &) {
            texts.append(QString());
        }
    }
    return texts;
}

// A text value matches an entry's text, and a numeric value matches a position. The last match
// wins and no match selects 0, so value 2 against three entries selects 2.
PropertyEditRules::ListChoice PropertyEditRules::ListEntries(const Variant &contents, const Variant &value) {
    ListChoice choice;
    choice.entries = ContentsTexts(contents);
    if (choice.entries.isEmpty())
        return choice;
    const bool byText = value.vt() == VT_BSTR;
    int marked = -1;
    for (int position = 0; position < choice.entries.size(); ++position) {
        if (byText) {
            if (value.rawString() == choice.entries[position])
                marked = position;
        } else if (Differ(value, Variant(qint32(position))) == false) {
            marked = position;
        }
    }
    choice.selected = marked >= 0 ? marked : 0;
    return choice;
}
