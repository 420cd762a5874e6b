/*
 * Checks VariantTextConverter, whose text for a value is its type number followed, for types that
 * carry one, by a comma and the value. Every supported kind, including nested and
 * multi-dimensional arrays with shifted bounds, must read back from its own text to an equal
 * value. Separate tests pin the exact forms written, the lenient forms accepted on reading, and
 * the refusals with their error numbers. Objects, unallocated arrays and dates outside the
 * calendar range have no text and throw.
 */
#include "platform/VariantTextConverter.h"
#include "platform/AutomationError.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Wraps a list in a Variant, using fromList's default lower bound of 0.
Variant list(int elemType, const QList<Variant> &values) {
    return Variant(VariantArray::fromList(elemType, values));
}

// Every type the system hands over comes back from its own text unchanged.
TEST(VariantTextConverter, FromTextOfToTextGivesTheValueBack) {
    const VariantTextConverter c;
    // A lower bound of 3, and a second dimension that starts at 1, must survive the text. set(3)
    // fills the fourth stored element, which in first-index-fastest order is (1, 2).
    VariantArray shifted = VariantArray::fromList(VT_I2, {Variant(qint16(1)), Variant(qint16(2))}, 3);
    VariantArray grid(VT_R8, {ArrayBound{0, 2}, ArrayBound{1, 2}});
    grid.set(3, Variant(0.25));
    const Variant values[] = {
        Variant(),
        Variant::null(),
        Variant(qint16(-32768)),
        Variant(qint32(2147483647)),
        Variant(0.1f),
        Variant(1.0 / 3.0),
        Variant(-1e-300),
        Variant::fromCurrency(-123456789),
        Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(14, 3, 7), Qt::UTC)),
        Variant(QString()),
        Variant("a, \"quoted\" {text} [x]"),
        Variant(" padded "),
        Variant(true),
        Variant(false),
        Variant(quint8(200)),
        list(VT_I2, {Variant(qint16(1)), Variant(qint16(-2))}),
        list(VT_I4, {Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))}),
        list(VT_R4, {Variant(0.5f), Variant(1.1f)}),
        list(VT_R8, {Variant(2.5), Variant(-0.125)}),
        list(VT_CY, {Variant::fromCurrency(10000)}),
        list(VT_DATE, {Variant::fromDate(45000.5)}),
        list(VT_BSTR, {Variant(""), Variant("a,b"), Variant("say \"hi\""), Variant("plain")}),
        list(VT_BSTR, {Variant("")}),
        list(VT_BOOL, {Variant(true), Variant(false)}),
        list(VT_VARIANT, {Variant(qint32(1)), Variant("a"), Variant(), Variant::null(),
                          list(VT_VARIANT, {Variant(qint16(2)), list(VT_I4, {Variant(qint32(3))})})}),
        list(VT_I4, {}),
        Variant::fromBytes(QByteArray("BM\x00\xff", 4)),
        Variant(shifted),
        Variant(grid),
        // Dates with milliseconds, finer than a millisecond, and before the epoch with a time of day.
        Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(14, 3, 7, 250), Qt::UTC)),
        Variant::fromDate(45000.5 + 1e-9),
        Variant::fromDate(-0.5),
        list(VT_DATE, {Variant::fromDate(1e-300)}),
        // Strings inside an element's braces that hold braces or quotes.
        list(VT_VARIANT, {Variant("a}b"), Variant("{"), Variant("\"q\""), Variant(" "), Variant("x,y"),
                          list(VT_BSTR, {Variant("x{\"}"), Variant("]")})}),
        // An empty array whose other dimensions are as long as they can be.
        Variant(VariantArray(VT_I4, {ArrayBound{0, 2147483647}, ArrayBound{-5, 0}})),
    };
    // Each text must start with the value's type number and must convert back to an equal value;
    // the trace shows the text when either check fails.
    for (const Variant &v : values) {
        const QString text = c.ToText(v, 0);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith(QString::number(v.vt())));
        EXPECT_TRUE(c.FromText(text) == v);
    }
}

// Empty and Null are their type numbers alone. Dates are year/month/day hours:minutes:seconds,
// with milliseconds written only when there are some. Strings stand bare at the top level, while
// inside a VT_VARIANT array each element is its own type,value pair in braces, and a string
// holding a brace is quoted.
TEST(VariantTextConverter, WritesTheDocumentedForms) {
    const VariantTextConverter c;
    EXPECT_EQ(c.ToText(Variant(), 0), QStringLiteral("0"));
    EXPECT_EQ(c.ToText(Variant::null(), 0), QStringLiteral("1"));
    EXPECT_EQ(c.ToText(Variant(qint32(42)), 0), QStringLiteral("3,42"));
    EXPECT_EQ(c.ToText(Variant(0.1), 0), QStringLiteral("5,0.1"));
    EXPECT_EQ(c.ToText(Variant(true), 0), QStringLiteral("11,True"));
    EXPECT_EQ(c.ToText(Variant::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)), 0),
              QStringLiteral("7,2026/01/02 03:04:05"));
    EXPECT_EQ(c.ToText(list(VT_I4, {Variant(qint32(1)), Variant(qint32(2))}), 0), QStringLiteral("8195,1,2"));
    EXPECT_EQ(c.ToText(Variant("abc"), 0), QStringLiteral("8,abc"));
    EXPECT_EQ(c.ToText(Variant::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 250), Qt::UTC)), 0),
              QStringLiteral("7,2026/01/02 03:04:05.250"));
    // A date the calendar form cannot hold exactly keeps its number.
    EXPECT_EQ(c.ToText(Variant::fromDate(0.1000000001), 0), QStringLiteral("7,0.1000000001"));
    // "a}b" is quoted so that its brace does not end the element early, while "ab" stays bare.
    EXPECT_EQ(c.ToText(list(VT_VARIANT, {Variant("a}b"), Variant("ab")}), 0),
              QStringLiteral("8204,{8,\"a}b\"},{8,ab}"));
}

// A date beyond the years 100 to 9999 has no text: none would read back.
TEST(VariantTextConverter, AValueNoDateHoldsHasNoText) {
    // The same refusal comes whether the date stands alone or sits inside an array.
    const VariantTextConverter c;
    for (const double notADate : {1e300, -657435.0, 2958466.0, std::nan("")}) {
        SCOPED_TRACE(notADate);
        EXPECT_EQ(errorOf([&] { c.ToText(Variant::fromDate(notADate), 0); }), ErrNo::Overflow);
        EXPECT_EQ(errorOf([&] { c.ToText(list(VT_VARIANT, {Variant::fromDate(notADate)}), 0); }),
                  ErrNo::Overflow);
    }
}

TEST(VariantTextConverter, AnArrayWithoutBoundsHasNoText) {
    const VariantTextConverter c;
    // An array with no bounds yet has nothing to write; inside a VT_VARIANT array it still fails
    // with SubscriptOutOfRange and is not skipped.
    const Variant unallocated(VariantArray::unallocated(VT_UI1));
    const Variant nested(VariantArray::fromList(VT_VARIANT, {Variant(qint32(1)), unallocated}));
    for (const Variant &v : {unallocated, nested}) {
        try {
            c.ToText(v, 0);
            ADD_FAILURE() << "no failure for type " << v.vt();
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), ErrNo::SubscriptOutOfRange);
        }
    }
}

// Reading is more lenient than writing: spaces around a number are dropped, lower-case true is
// accepted, "8," is an empty string and "8195," an empty list. A date without a time is midnight,
// and spaces inside a braced string element are kept.
TEST(VariantTextConverter, ReadsWhatAUserTypes) {
    const VariantTextConverter c;
    EXPECT_TRUE(c.FromText(QStringLiteral("3,12")) == Variant(qint32(12)));
    EXPECT_TRUE(c.FromText(QStringLiteral("2, 7 ")) == Variant(qint16(7)));
    EXPECT_TRUE(c.FromText(QStringLiteral("11,true")) == Variant(true));
    EXPECT_TRUE(c.FromText(QStringLiteral("8,")) == Variant(QString()));
    EXPECT_TRUE(c.FromText(QStringLiteral("8195,1, 2,3")) ==
                list(VT_I4, {Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))}));
    EXPECT_TRUE(c.FromText(QStringLiteral("8200,a,b")) == list(VT_BSTR, {Variant("a"), Variant("b")}));
    EXPECT_TRUE(c.FromText(QStringLiteral("8195,")) == list(VT_I4, {}));
    EXPECT_TRUE(c.FromText(QStringLiteral("7,2026/01/02")) ==
                Variant::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC)));
    EXPECT_TRUE(c.FromText(QStringLiteral("7,2026/01/02 03:04:05.250")) ==
                Variant::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 250), Qt::UTC)));
    EXPECT_TRUE(c.FromText(QStringLiteral("8204,{8,\"a}b\"},{8, c }")) ==
                list(VT_VARIANT, {Variant("a}b"), Variant(" c ")}));
}

struct BadText {
    const char *text;
    qint32 error;
};

// Besides values that fail to convert, a missing comma or a type that is no number is
// TypeMismatch, while a number that names no supported type is InvalidProcedureCall. Bounds are
// written as [lower:upper], with dimensions separated by ';'. [0:2147483647] needs 2^31 elements,
// one more than qint32 counts. The year 50 lies before the range a date holds, with or without
// milliseconds.
TEST(VariantTextConverter, RefusesValuesThatDoNotFitTheirType) {
    const VariantTextConverter c;
    const BadText cases[] = {
        {"3,abc", ErrNo::TypeMismatch},
        {"2,70000", ErrNo::Overflow},
        {"17,256", ErrNo::Overflow},
        {"11,yes", ErrNo::TypeMismatch},
        {"8195,1,x", ErrNo::TypeMismatch},
        {"3", ErrNo::TypeMismatch},
        {"x,1", ErrNo::TypeMismatch},
        {"99,1", ErrNo::InvalidProcedureCall},
        {"9,1", ErrNo::InvalidProcedureCall},
        {"8204,{3,1", ErrNo::TypeMismatch},
        {"7,not a date", ErrNo::TypeMismatch},
        {"5,1.5.2", ErrNo::TypeMismatch},
        // Bounds whose count, or whose end, has no 32-bit number.
        {"8195,[-2147483648:2147483647]", ErrNo::TypeMismatch},
        {"8195,[0:2147483647]", ErrNo::TypeMismatch},
        {"8195,[2147483647:2147483648]1,2", ErrNo::TypeMismatch},
        {"8195,[0:2147483646;0:2147483646;0:2147483646]1", ErrNo::TypeMismatch},
        {"7,0050/01/01", ErrNo::Overflow},
        {"7,0050/01/01 00:00:00.250", ErrNo::Overflow},
    };
    for (const BadText &b : cases) {
        SCOPED_TRACE(b.text);
        try {
            c.FromText(QString::fromLatin1(b.text));
            ADD_FAILURE() << "no error";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), b.error);
            // Every refusal carries a description as well as its number.
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
}

// A Variant holding an AutomationObject has no text form, whatever its type name.
TEST(VariantTextConverter, AnObjectHasNoTextForm) {
    struct Thing : AutomationObject {
        QString typeName() const override { return QStringLiteral("Thing"); }
    };
    EXPECT_THROW(VariantTextConverter().ToText(Variant(std::make_shared<Thing>()), 0), AutomationError);
}

} // namespace
