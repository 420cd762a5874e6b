// The texts the result grid shows for result rows: list entries, colours, points and headers, from a
// row's Tag, caption and position.
#include "imagewin/ResultTexts.h"
#include "core/modLocale.h"
#include "platform/AutomationError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

Variant I(qint32 v) {
    return Variant(v);
}
Variant D(double v) {
    return Variant(v);
}
Variant list(std::initializer_list<Variant> items) {
    return Variant(VariantArray::fromList(VT_VARIANT, QList<Variant>(items)));
}
Variant typed(int vt, std::initializer_list<Variant> items) {
    return Variant(VariantArray::fromList(vt, QList<Variant>(items)));
}
Variant longs(std::initializer_list<Variant> items) {
    return typed(VT_I4, items);
}
Variant singles(std::initializer_list<Variant> items) {
    return typed(VT_R4, items);
}

const std::optional<QString> kUnchanged = std::nullopt;

struct TextCase {
    qint32 code;
    const char *caption;
    Variant tag;
    std::optional<QString> text;
    qint32 index = 0;
};

class ResultText : public ::testing::Test {
protected:
    void SetUp() override { InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt")); }

    static std::optional<QString> textOf(const TextCase &c) {
        clsPropertyGridItem row;
        row.setCaption(QString::fromUtf8(c.caption));
        row.setTag(c.tag);
        row.setIndex(c.index);
        row.setText(QStringLiteral("default"));
        return ResultRowText(c.code, row);
    }

    static void check(std::initializer_list<TextCase> cases) {
        for (const TextCase &c : cases) {
            SCOPED_TRACE(testing::Message() << c.code << " \"" << c.caption << "\" row " << c.index);
            const std::optional<QString> got = textOf(c);
            ASSERT_EQ(got.has_value(), c.text.has_value()) << (got ? got->toStdString() : "unchanged");
            if (got) {
                EXPECT_EQ(*got, *c.text);
            }
        }
    }
};

// Only an array of 32-bit integers, or one 32-bit integer for a grey, is a colour; the components are
// upper-case hexadecimal without leading zeros.
TEST_F(ResultText, GetColorShowsItsTagAsRgbInHex) {
    check({
        {104, "Color", longs({I(128), I(128), I(128)}), QStringLiteral("RGB(80, 80, 80)")},
        {104, "Color", longs({I(255), I(128), I(0)}), QStringLiteral("RGB(FF, 80, 0)")},
        {104, "Color", longs({I(10), I(11), I(171)}), QStringLiteral("RGB(A, B, AB)")},
        {104, "Color", longs({I(-1), I(0), I(0)}), QStringLiteral("RGB(FFFFFFFF, 0, 0)")},
        {104, "Color", I(128), QStringLiteral("RGB(80, 80, 80)")},
        // Arrays of another element type, other single values, and a row before the first result.
        {104, "Color", list({I(255), I(128), I(0)}), QString()},
        {104, "Color", typed(VT_R8, {D(255), D(128), D(0)}), QString()},
        {104, "Color", Variant(qint16(128)), QString()},
        {104, "Color", D(128), QString()},
        {104, "Color", Variant(), QString()},
    });
}

// The match lists: an entry shows its point and its values, the header and the catalogue's row the
// hint text; an entry without a Tag shows nothing.
TEST_F(ResultText, MatchListsShowTheirEntries) {
    const QString seeMatches = QStringLiteral("(see the matches below)");
    check({
        {900, " Item0", list({I(12), I(34), I(56)}), QStringLiteral("(12, 34), 56")},
        {900, " Item17", list({D(1.5), D(-2), D(0.25)}), QStringLiteral("(1.5, -2), 0.25")},
        {900, " Item0", Variant(), QString()},
        {900, "Results", list({list({I(1), I(2), I(3)})}), seeMatches},
        {900, "Matches", Variant(), seeMatches},
        {705, " Item3", list({I(1), I(2), D(0.75), I(90)}), QStringLiteral("(1, 2), 0.75, 90")},
        {706, " Item0", longs({I(5), I(6), I(7), I(8)}), QStringLiteral("(5, 6), 7, 8")},
        {901, " Item0", list({I(5), I(6), I(7), I(8)}), QStringLiteral("(5, 6), 7, 8")},
        {903, " Item0", I(4), QString()},
        {903, "Results", Variant(), seeMatches},
        {705, "Matches", Variant(), seeMatches},
        // Patterns are case-sensitive.
        {901, " item0", list({I(5), I(6), I(7), I(8)}), seeMatches},
    });
}

// HaarDetect, HoughLines and OpticalFlowEx show two points, from 32-bit integers only.
TEST_F(ResultText, RectanglesAndLinesNeedThirtyTwoBitIntegers) {
    check({
        {904, " Item0", longs({I(1), I(2), I(3), I(4)}), QStringLiteral("(1, 2), (3, 4)")},
        {1204, " Line3", longs({I(0), I(10), I(640), I(10)}), QStringLiteral("(0, 10), (640, 10)")},
        {1208, " Item0", longs({I(-5), I(6), I(7), I(8)}), QStringLiteral("(-5, 6), (7, 8)")},
        // The same numbers as Variants, or as reals, are not shown.
        {904, " Item0", list({I(1), I(2), I(3), I(4)}), QString()},
        {1208, " Item0", typed(VT_R8, {D(1), D(2), D(3), D(4)}), QString()},
        // Header rows, whose Tag is the whole list, and rows before a result.
        {904, "Results", list({longs({I(1), I(2), I(3), I(4)})}), QString()},
        {1204, "Lines", list({longs({I(1), I(2), I(3), I(4)})}), QString()},
        {1208, "Flow Vectors", Variant(), QString()},
    });
}

// The point lists: entries show their point, the headers and the catalogue's "Results" the rows-below
// hint, and any other row its own text.
TEST_F(ResultText, PointListsShowPointsAndTheirHeadersAHint) {
    const QString seeRows = QStringLiteral("(see the rows below)");
    check({
        {1003, " Item0", list({D(3.5), D(4)}), QStringLiteral("(3.5, 4)")},
        {1004, " Item12", list({I(1), I(2), I(3)}), QStringLiteral("(1, 2)")},
        {1200, " Item0", singles({D(1.5), D(2.5)}), QStringLiteral("(1.5, 2.5)")},
        {1201, " Item0", Variant(), QString()},
        {1003, "Results", list({list({I(1), I(2)})}), seeRows},
        {1200, "Results", Variant(), seeRows},
        {1109, "Corner4", list({D(10), D(20)}), QStringLiteral("(10, 20)")},
        {1109, "Results", Variant(), seeRows},
        {1109, "Board Found", Variant(), kUnchanged},
        {1209, "Corner 1", list({D(7), D(8)}), QStringLiteral("(7, 8)")},
        {1209, "Corner 4", Variant(), QString()},
        {1209, "Results", list({list({D(7), D(8)})}), seeRows},
        {1201, "Something else", list({D(7), D(8)}), kUnchanged},
    });
}

TEST_F(ResultText, QvadRunListsShowFiveValues) {
    const QString seeResults = QStringLiteral("(see the results below)");
    check({
        {1007, " Item2", list({I(1), I(2), D(3.5), I(4), I(5)}), QStringLiteral("(1, 2), 3.5, 4, 5")},
        {1009, " Item0", list({I(1), I(2), I(3), I(4), I(5)}), QStringLiteral("(1, 2), 3, 4, 5")},
        {1009, " Item0", Variant(), QString()},
        {1007, "Results", Variant(), seeResults},
        {1009, "Matches", Variant(), seeResults},
    });
}

// MeasureInfo rewrites only the row built second, whatever its caption.
TEST_F(ResultText, MeasureInfoShowsOnlyTheCentreRow) {
    check({
        {1203, "Center", list({D(12), D(34)}), QStringLiteral("(12, 34)"), 1},
        {1203, "Center", Variant(), QString(), 1},
        {1203, "Anything", list({D(1), D(2)}), QStringLiteral("(1, 2)"), 1},
        {1203, "Area", list({D(12), D(34)}), kUnchanged, 0},
        {1203, "Angle", D(45), kUnchanged, 2},
    });
}

TEST_F(ResultText, HoughCirclesShowCentreAndRadius) {
    const QString seeCircles = QStringLiteral("(see the circles below)");
    check({
        {1205, " Circle0", list({I(10), I(20), I(5)}), QStringLiteral("(10, 20), 5")},
        {1205, " Circle7", longs({I(1), I(2), I(3)}), QStringLiteral("(1, 2), 3")},
        // An entry without an array, the header and the catalogue's row all show the hint.
        {1205, " Circle0", Variant(), seeCircles},
        {1205, "Circles", list({list({I(1), I(2), I(3)})}), seeCircles},
        {1205, " Item0", list({I(1), I(2), I(3)}), seeCircles},
    });
}

// OpticalFlowPyrEx shows single reals only; CalcRatationMatrix any three values.
TEST_F(ResultText, TrackedPointsAndMatrixRows) {
    check({
        {1213, " Item0", singles({D(1.5), D(2.25)}), QStringLiteral("(1.5, 2.25)")},
        {1213, " Item0", typed(VT_R8, {D(1.5), D(2.25)}), QString()},
        {1213, " Item0", list({Variant(1.5f), Variant(2.25f)}), QString()},
        {1213, "Results", list({singles({D(1), D(2)})}), QString()},
        {1214, "Row 1", list({D(1), D(0), D(0)}), QStringLiteral("(1, 0, 0)")},
        {1214, "Row 2", longs({I(0), I(-1), I(0)}), QStringLiteral("(0, -1, 0)")},
        {1214, "Row 3", Variant(), QString()},
    });
}

// Commands the texts do not name keep the default text of every row.
TEST_F(ResultText, OtherCommandsKeepTheirTexts) {
    check({
        {105, "Width", list({I(1), I(2)}), kUnchanged},
        {101, " Item0", list({I(1), I(2)}), kUnchanged},
        {800, "Bin0", I(5), kUnchanged},
        {1300, "Control Mode", Variant(), kUnchanged},
    });
}

// A Tag counted from another lower bound reads by position, as one counted from 0.
TEST_F(ResultText, ATagCountedFromAnotherLowerBoundReadsByPosition) {
    const auto from = [](qint32 lower, int vt, const QList<Variant> &values) {
        return Variant(VariantArray::fromList(vt, values, lower));
    };
    for (const qint32 lower : {1, -5, 2147483647 - 4}) {
        SCOPED_TRACE(lower);
        check({
            {104, "Color", from(lower, VT_I4, {I(255), I(16), I(1)}), QStringLiteral("RGB(FF, 10, 1)")},
            {1204, " Line0", from(lower, VT_I4, {I(1), I(2), I(3), I(4)}), QStringLiteral("(1, 2), (3, 4)")},
            {1213, " Item0", from(lower, VT_R4, {D(1.5), D(2)}), QStringLiteral("(1.5, 2)")},
            {1007, " Item0", from(lower, VT_VARIANT, {I(1), I(2), I(3), I(4), I(5)}),
             QStringLiteral("(1, 2), 3, 4, 5")},
        });
    }
}

// A Tag shorter than its text reads raises 9, for every length the texts read.
TEST_F(ResultText, ATagShorterThanItsTextRaisesNine) {
    const TextCase cases[] = {
        {104, "Color", longs({I(1), I(2)}), {}},                        // three
        {900, " Item0", list({I(1), I(2)}), {}},                        // three
        {1205, " Circle0", list({I(1), I(2)}), {}},                     // three
        {1214, "Row 1", list({I(1), I(2)}), {}},                        // three
        {705, " Item0", list({I(1), I(2), I(3)}), {}},                  // four
        {904, " Item0", longs({I(1), I(2), I(3)}), {}},                 // four
        {1204, " Line0", longs({I(1)}), {}},                            // four
        {1007, " Item0", list({I(1), I(2), I(3), I(4)}), {}},           // five
        {1003, " Item0", list({I(1)}), {}},                             // two
        {1213, " Item0", singles({D(1)}), {}},                          // two
        {1203, "Center", list({D(1)}), {}, 1},                          // two
        {1209, "Corner 2", Variant(VariantArray(VT_VARIANT, 0)), {}},   // two, of none
        {1109, "Corner0", Variant(VariantArray(VT_VARIANT, 1, 1)), {}}, // two, of one counted from 1
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " \"" << c.caption << "\"");
        try {
            textOf(c);
            ADD_FAILURE() << "no error";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), ErrNo::SubscriptOutOfRange);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.caption)))
                << e.description().toStdString();
        }
    }
}

} // namespace
