/*
 * Checks Variant's type numbers, its conversions between types, VariantArray bounds, storage
 * order, typed storage and resizing, OLE date arithmetic, AutomationError numbers and texts, and
 * RoundToLong. Expected failures are read through errorOf, which gives the number of the
 * AutomationError a call raises and 0 when it raises none, so a case row can carry 0 for success.
 * The regional decimal point is process-wide state, and the test that changes it sets it back to
 * '.' before its last check.
 */
#include "platform/Variant.h"
#include "platform/AutomationError.h"
#include "platform/VariantTextConverter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Each constructor takes its type from the C++ type it is given, so qint16 and qint32 of the same
// number get different type numbers; an array's number combines VT_ARRAY with its element type.
TEST(Variant, KeepsTheTypeNumbersApart) {
    EXPECT_EQ(Variant(qint16(1)).vt(), VT_I2);
    EXPECT_EQ(Variant(qint32(1)).vt(), VT_I4);
    EXPECT_EQ(Variant(1.0f).vt(), VT_R4);
    EXPECT_EQ(Variant(1.0).vt(), VT_R8);
    EXPECT_EQ(Variant(true).vt(), VT_BOOL);
    EXPECT_EQ(Variant(quint8(1)).vt(), VT_UI1);
    EXPECT_EQ(Variant("a").vt(), VT_BSTR);
    EXPECT_EQ(Variant::null().vt(), VT_NULL);
    EXPECT_EQ(Variant().vt(), VT_EMPTY);
    EXPECT_EQ(Variant(VariantArray(VT_I4, 3)).vt(), VT_ARRAY | VT_I4);
    // These two are pinned as plain numbers, the form the text converter writes at the front of an
    // array's text.
    EXPECT_EQ(Variant(VariantArray(VT_VARIANT, 3)).vt(), 8204);
    EXPECT_EQ(Variant::fromBytes(QByteArray("BM")).vt(), 8209);
    // I2 and I4 of one value are different values.
    EXPECT_FALSE(Variant(qint16(5)) == Variant(qint32(5)));
}

// One row of the conversion table: convert from to the type number to, then either compare with
// expected or, when error is non-zero, require that number to be raised.
struct ConversionCase {
    Variant from;
    int to;
    Variant expected; // Empty when an error is expected
    // Zero means the conversion must succeed.
    qint32 error;
};

// Numbers round half to even, so 2.5 gives 2 and 3.5 gives 4, and 32767.5 rounds to 32768, one
// past the I2 range, hence Overflow. True converts to -1 and "&HFF" reads as 255. Text that is no
// number, date text, an array and Null each fail with their own number.
TEST(Variant, ConvertsByTheAutomationRules) {
    const ConversionCase cases[] = {
        {Variant("12"), VT_I4, Variant(qint32(12)), 0},
        {Variant(" -3 "), VT_I2, Variant(qint16(-3)), 0},
        {Variant("1.5"), VT_R8, Variant(1.5), 0},
        {Variant(2.5), VT_I4, Variant(qint32(2)), 0}, // half to even
        {Variant(3.5), VT_I4, Variant(qint32(4)), 0},
        {Variant("&HFF"), VT_I4, Variant(qint32(255)), 0},
        {Variant("True"), VT_BOOL, Variant(true), 0},
        {Variant("false"), VT_BOOL, Variant(false), 0},
        {Variant("0"), VT_BOOL, Variant(false), 0},
        {Variant(true), VT_I4, Variant(qint32(-1)), 0},
        {Variant(qint32(7)), VT_BSTR, Variant("7"), 0},
        {Variant(0.1), VT_BSTR, Variant("0.1"), 0},
        {Variant("abc"), VT_I4, Variant(), ErrNo::TypeMismatch},
        {Variant("yes"), VT_BOOL, Variant(), ErrNo::TypeMismatch},
        {Variant("2020/01/01"), VT_I4, Variant(), ErrNo::TypeMismatch},
        {Variant(qint32(40000)), VT_I2, Variant(), ErrNo::Overflow},
        {Variant(32767.5), VT_I2, Variant(), ErrNo::Overflow},
        {Variant(qint32(-1)), VT_UI1, Variant(), ErrNo::Overflow},
        {Variant("1e400"), VT_R8, Variant(), ErrNo::Overflow},
        {Variant::null(), VT_I4, Variant(), ErrNo::InvalidUseOfNull},
        {Variant(VariantArray(VT_I4, 1)), VT_I4, Variant(), ErrNo::TypeMismatch},
        // A date beyond the years 100 to 9999 has no text.
        {Variant::fromDate(1e300), VT_BSTR, Variant(), ErrNo::Overflow},
        {Variant::fromDate(std::nan("")), VT_BSTR, Variant(), ErrNo::Overflow},
    };
    int row = 0;
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE("case " + std::to_string(row++));
        if (c.error) {
            // errorOf runs the conversion and catches what it throws, so a row that expects an
            // error never reaches the equality check.
            EXPECT_EQ(errorOf([&] { c.from.convert(c.to); }), c.error);
        } else {
            EXPECT_TRUE(c.from.convert(c.to) == c.expected);
        }
    }
}

// The decimal point is read at conversion time in both directions: with ',' set, "1,5" parses and
// 1.5 prints as "1,5". Once '.' is restored, the same text is a type mismatch.
TEST(Variant, ConvertingFollowsTheRegionalDecimalPoint) {
    RegionalSettings::setDecimalPoint(QLatin1Char(','));
    EXPECT_DOUBLE_EQ(Variant("1,5").toR8(), 1.5);
    EXPECT_EQ(Variant(1.5).toBstr(), QStringLiteral("1,5"));
    RegionalSettings::setDecimalPoint(QLatin1Char('.'));
    EXPECT_EQ(errorOf([] { Variant("1,5").toR8(); }), ErrNo::TypeMismatch);
}

// Each ArrayBound is a lower bound and a count, so the dimensions run 1..2 and 0..2, six elements
// in all. The stored offset is (i - 1) + 2 * j, which gives 1 for (2, 0) and 2 for (1, 1). An
// index below a lower bound, or fewer indices than dimensions, is SubscriptOutOfRange.
TEST(VariantArray, MultiDimensionalArraysRunTheFirstIndexFastest) {
    VariantArray a(VT_I4, {ArrayBound{1, 2}, ArrayBound{0, 3}});
    a.put({2, 0}, Variant(qint32(10)));
    a.put({1, 1}, Variant(qint32(11)));
    EXPECT_EQ(a.size(), 6);
    EXPECT_EQ(a.at(1).toI4(), 10); // (2,0) is the second stored element
    EXPECT_EQ(a.at(2).toI4(), 11); // (1,1) the third
    EXPECT_EQ(errorOf([&] { a.get({0, 0}); }), ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { a.get({1}); }), ErrNo::SubscriptOutOfRange);
}

// A typed array converts on set and keeps its element type, and it refuses what will not convert;
// a VT_VARIANT array keeps each value's own type. at and set index from 0 whatever the lower
// bound, so on the byte array at(1) is the element numbered 6, and I4 255 written through set is
// stored as the raw byte 255.
TEST(VariantArray, TypedArraysConvertWhatIsStoredAndKeepTheirType) {
    VariantArray longs(VT_I4, 2);
    longs.set(0, Variant("42"));
    EXPECT_EQ(longs.at(0).vt(), VT_I4);
    EXPECT_EQ(longs.at(0).toI4(), 42);
    EXPECT_EQ(errorOf([&] { longs.set(1, Variant("x")); }), ErrNo::TypeMismatch);

    VariantArray variants(VT_VARIANT, 1);
    variants.set(0, Variant("x"));
    EXPECT_EQ(variants.at(0).vt(), VT_BSTR);

    VariantArray bytes = VariantArray::fromBytes(QByteArray("\x01\x02", 2), 5);
    EXPECT_EQ(bytes.lBound(), 5);
    EXPECT_EQ(bytes.uBound(), 6);
    EXPECT_EQ(bytes.at(1).vt(), VT_UI1);
    bytes.set(0, Variant(qint32(255)));
    EXPECT_EQ(quint8(bytes.bytes()[0]), 255);
}

// Every bound of a dimension has a 32-bit number, the upper bound of an empty one (one below its lower
// bound) too; an array too large to count is refused before anything is allocated.
TEST(VariantArray, RefusesBoundsNoIndexCanReach) {
    // With a count of 1 the upper bound equals the lower, so it fits for most - 1, least and most
    // alike. Five elements from most - 2 would end at most + 2, a count of 0 at least would end at
    // least - 1, and a negative count is refused. A zero count in any dimension makes the total 0,
    // so the four-dimension case passes; three counts of most overflow the total.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    const struct {
        QList<ArrayBound> bounds;
        qint32 error;
    } cases[] = {
        {{ArrayBound{most - 1, 1}}, 0},
        {{ArrayBound{least, 1}}, 0},
        {{ArrayBound{most, 1}}, 0},
        {{ArrayBound{most - 2, 5}}, ErrNo::InvalidProcedureCall},
        {{ArrayBound{least, 0}}, ErrNo::InvalidProcedureCall},
        {{ArrayBound{0, -1}}, ErrNo::InvalidProcedureCall},
        {{ArrayBound{0, most}, ArrayBound{0, most}, ArrayBound{0, 8}, ArrayBound{0, 0}}, 0},
        {{ArrayBound{0, most}, ArrayBound{0, most}, ArrayBound{0, most}}, ErrNo::Overflow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bounds.first().lower);
        EXPECT_EQ(errorOf([&] { (void)VariantArray(VT_I4, c.bounds); }), c.error);
    }
    EXPECT_EQ(VariantArray(VT_I4, {ArrayBound{most - 1, 1}}).uBound(), most - 1);
    EXPECT_EQ(VariantArray(VT_I4, {ArrayBound{least, 1}}).uBound(), least);
    EXPECT_EQ(VariantArray(VT_I4, {ArrayBound{most, 1}}).uBound(), most);
}

// A list or byte array given a lower bound, and a resize of the last dimension, keep the same rule:
// the upper bound has a 32-bit number, and an empty list at the lowest lower bound has none to give.
// An array that ends at the top of the range reads and writes its last element, and its text reads
// back as it.
TEST(VariantArray, ListsBytesAndResizesKeepTheirBoundsInRange) {
    // Two elements from most - 2 end at most - 1, from most - 1 they end at most, and from most
    // they would end one past it. An empty list from least would end at least - 1, while two bytes
    // from least end at least + 1. redimPreserve takes the new upper bound, and from -2 or from
    // least up to most the count outgrows 32 bits.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    const QList<Variant> two{Variant(qint32(1)), Variant(qint32(2))};
    const QByteArray bytes("\x01\x02", 2);
    const struct {
        const char *what;
        std::function<void()> make;
        qint32 error;
    } cases[] = {
        {"list ending one below the top", [&] { (void)VariantArray::fromList(VT_I4, two, most - 2); }, 0},
        {"list ending at the top", [&] { (void)VariantArray::fromList(VT_I4, two, most - 1); }, 0},
        {"list past the top", [&] { (void)VariantArray::fromList(VT_VARIANT, two, most); }, 5},
        {"empty list at the bottom", [&] { (void)VariantArray::fromList(VT_I4, {}, least); }, 5},
        {"bytes ending at the top", [&] { (void)VariantArray::fromBytes(bytes, most - 1); }, 0},
        {"bytes past the top", [&] { (void)VariantArray::fromBytes(bytes, most); }, 5},
        {"bytes from the bottom", [&] { (void)VariantArray::fromBytes(bytes, least); }, 0},
        {"resize to one below the top",
         [&] {
             VariantArray a = VariantArray::fromList(VT_I4, two, most - 2);
             a.redimPreserve(most - 1);
         },
         0},
        {"resize to the top",
         [&] {
             VariantArray a = VariantArray::fromList(VT_I4, two, most - 2);
             a.redimPreserve(most);
         },
         0},
        {"resize from below zero to the top",
         [&] {
             VariantArray a = VariantArray::fromList(VT_I4, two, -2);
             a.redimPreserve(most);
         },
         5},
        {"resize from the bottom to the top",
         [&] {
             VariantArray a = VariantArray::fromList(VT_I4, two, least);
             a.redimPreserve(most);
         },
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.make), c.error);
    }
    EXPECT_EQ(VariantArray::fromBytes(bytes, least).uBound(), least + 1);
    VariantArray top = VariantArray::fromList(VT_I4, two, most - 1);
    EXPECT_EQ(top.uBound(), most);
    top.put({most}, Variant(qint32(7)));
    EXPECT_EQ(top.get({most}).toI4(), 7);
    const VariantTextConverter converter;
    const Variant value(top);
    EXPECT_EQ(converter.FromText(converter.ToText(value)), value);
}

// Assigning copies the elements, so a write through b leaves a's element at 0.
TEST(VariantArray, CopiesAreIndependent) {
    VariantArray a(VT_I4, 2);
    VariantArray b = a;
    b.set(0, Variant(qint32(9)));
    EXPECT_EQ(a.at(0).toI4(), 0);
    EXPECT_EQ(b.at(0).toI4(), 9);
}

// fromList starts at 0 when no lower bound is given. Shrinking to upper bound 1 keeps indices
// 0..1, and growing to 3 adds elements that read as 0.
TEST(VariantArray, RedimPreserveKeepsTheElementsThatFit) {
    VariantArray a =
        VariantArray::fromList(VT_I4, {Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))});
    a.redimPreserve(1);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.at(1).toI4(), 2);
    a.redimPreserve(3);
    EXPECT_EQ(a.at(3).toI4(), 0);
}

// An OLE date counts days from midnight of 1899-12-30, which is 0.0, so 06:00 on the day before is
// -1.25. Each value in the last loop is too far from the epoch for any date, or NaN, and gives an
// invalid QDateTime without throwing.
TEST(Variant, OleDatesRoundTrip) {
    const QDateTime dt(QDate(2026, 12, 14), QTime(14, 3, 7), Qt::UTC);
    const Variant v = Variant::fromDateTime(dt);
    EXPECT_EQ(Variant::oleDateToDateTime(v.rawReal()), dt);
    EXPECT_DOUBLE_EQ(Variant::dateTimeToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)), 0.0);
    // Before the epoch the day counts back and the time of day forward.
    EXPECT_DOUBLE_EQ(Variant::dateTimeToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)), -1.25);
    // What no date holds gives no date-time.
    for (const double notADate : {1e300, -1e300, 2958466.0, -657435.0, std::nan("")})
        EXPECT_FALSE(Variant::oleDateToDateTime(notADate).isValid()) << notADate;
}

// Classic error numbers carry their descriptions, and a number without one gives an empty string.
TEST(AutomationError, ClassicNumbersCarryTheirTexts) {
    EXPECT_EQ(AutomationError(ErrNo::TypeMismatch).description(), QStringLiteral("Type mismatch"));
    EXPECT_EQ(AutomationError(ErrNo::DuplicateKey).number(), 457);
    EXPECT_EQ(classicErrorDescription(12345), QString());
}

// Outside a handler no error is current and the number is 0. Inside a catch the exception in
// flight is read: an AutomationError gives its own number and text, and a std::runtime_error gives
// InvalidProcedureCall with its what() text.
TEST(AutomationError, TheErrorBeingHandledIsReadInsideACatch) {
    EXPECT_EQ(currentAutomationError().number(), 0);
    try {
        throw AutomationError(5, QStringLiteral("D"));
    } catch (...) {
        EXPECT_EQ(currentAutomationError().number(), 5);
        EXPECT_EQ(currentAutomationError().description(), QStringLiteral("D"));
    }
    try {
        throw std::runtime_error("boom");
    } catch (...) {
        EXPECT_EQ(currentAutomationError().number(), ErrNo::InvalidProcedureCall);
        EXPECT_EQ(currentAutomationError().description(), QStringLiteral("boom"));
    }
}

} // namespace

// Halves go to the even neighbour on both sides of zero, and other fractions round to the nearest,
// so 2147483647.4 still fits. 2147483647.5 rounds to 2147483648, past qint32, and is refused just
// as NaN and the infinities are.
TEST(RoundToLong, RoundsHalfToEvenAndRefusesWhatNoLongHolds) {
    const struct {
        double in;
        qint32 out;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {3.5, 4},
                 {-0.5, 0},
                 {-2.5, -2},
                 {-3.5, -4},
                 {0.49, 0},
                 {46.875, 47},
                 {212.9, 213},
                 {2147483647.4, 2147483647},
                 {-2147483648.0, std::numeric_limits<qint32>::min()}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundToLong(c.in), c.out) << c.in;
    // ADD_FAILURE is reached only when RoundToLong returns; each value must throw an
    // AutomationError numbered Overflow.
    for (double bad : {2147483647.5, 2147483648.0, -2147483649.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        try {
            RoundToLong(bad);
            ADD_FAILURE() << bad;
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), ErrNo::Overflow) << bad;
        }
    }
}
