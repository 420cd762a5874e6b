#pragma once

#include "propgrid/clsPropertyGridItem.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// The value rules of the grid's rows and in-place editors, kept apart from the widgets so they can be
// checked on their own.
class PropertyEditRules {
public:
    // Whether a character typed into the text editor passes its filter for the editing kind. Codes
    // below 32 always pass.
    static bool AcceptsChar(qint32 lEditKind, QChar ch);

    // A 32-bit value in upper-case hexadecimal without prefix or leading zeros; negative values as
    // their two's complement (-1 gives FFFFFFFF). Raises when the value is no 32-bit integer.
    static QString HexText(const Variant &value);

    // The text a row's drawing computes from its value while no editor is open, or nothing when the
    // text stays as it is. Raises when a pgtList row's position names no entry of its Contents.
    static std::optional<QString> RecomputedText(const clsPropertyGridItem &item);

    // The text an edited value is stored from, by the variant type the value had before the edit:
    // the leading number for integers, reals and bytes, a date, a Boolean, or the text itself.
    // Raises 6 when the number does not fit and 13 when the text is no date or Boolean.
    static Variant ConvertEditedText(const QString &text, int vtBefore);

    // Whether two values differ, compared as the language compares variants: numbers by value (Empty
    // as 0), texts exactly (Empty as ""), a number and a text always differ. No answer when the
    // values cannot be compared (arrays, objects, Null).
    static std::optional<bool> Differ(const Variant &a, const Variant &b);

    // The entries of a list editor and the entry chosen for the value: a text value chooses the last
    // entry equal to it, any other value the last entry whose position equals it, else entry 0.
    // Contents that is no array gives no entries and no choice.
    struct ListChoice {
        QStringList entries;
        int selected = -1;
    };
    static ListChoice ListEntries(const Variant &contents, const Variant &value);

    // The entries of Contents as texts, in order; none when Contents is no array. Elements without a
    // text form show as "".
    static QStringList ContentsTexts(const Variant &contents);
};
