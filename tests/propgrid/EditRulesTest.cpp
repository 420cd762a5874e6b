// The grid's value rules without widgets: the key filters, the texts rows show, how an edited text
// becomes a value, when a value counts as changed, the layout in twips and the point editor's shapes.
#include "platform/AutomationError.h"
#include "propgrid/PointValueForm.h"
#include "propgrid/PropertyEditRules.h"
#include "propgrid/PropertyGridLayout.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// Wraps the values in a VT_VARIANT array Variant, the shape these tests use for list contents and
// point values.
Variant arrayOf(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// Each kind is checked against a set it must accept and one it must drop: Long takes signs and
// digits but not '.', 'e' or hex letters; Hex takes A to F in both cases but no sign, 'x' or 'g';
// Double takes '.', but not ',' or 'E'; String has nothing in its dropped set.
TEST(KeyFilter, EachKindAcceptsOnlyItsCharacters) {
    const struct {
        qint32 kind;
        const char *accepted;
        const char *dropped;
    } cases[] = {
        {pgtLong, "+-0123456789", "abcxAF.,e "},
        {pgtHex, "0123456789ABCDEFabcdef", "gGxX+-. "},
        {pgtDouble, "+-.0123456789", "abcE, "},
        {pgtString, "abc +-.,xyz", ""},
    };
    for (const auto &c : cases) {
        for (const char ch : std::string(c.accepted))
            EXPECT_TRUE(PropertyEditRules::AcceptsChar(c.kind, QLatin1Char(ch))) << c.kind << " " << ch;
        for (const char ch : std::string(c.dropped))
            EXPECT_FALSE(PropertyEditRules::AcceptsChar(c.kind, QLatin1Char(ch))) << c.kind << " " << ch;
    }
    // Control characters (Backspace, Ctrl+V) always pass.
    for (const qint32 kind : {pgtLong, pgtHex, pgtDouble}) {
        // Codes 8 and 22 are the Backspace and Ctrl+V characters named above, checked for the
        // three filtered kinds.
        EXPECT_TRUE(PropertyEditRules::AcceptsChar(kind, QChar(8)));
        EXPECT_TRUE(PropertyEditRules::AcceptsChar(kind, QChar(22)));
    }
}

// Negative values show all eight digits of their 32-bit pattern, so -1 gives FFFFFFFF and the
// minimum gives 80000000, while both 0 and Empty give "0".
TEST(RowText, HexShowsUpperCaseTwosComplementWithoutPrefix) {
    const struct {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(qint32(255)), "FF"},     {Variant(qint32(-1)), "FFFFFFFF"},
        {Variant(qint32(0)), "0"},        {Variant(), "0"},
        {Variant(qint32(65535)), "FFFF"}, {Variant(qint32(std::numeric_limits<qint32>::min())), "80000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(PropertyEditRules::HexText(c.value), QString::fromLatin1(c.text));
}

// std::nullopt means the row keeps whatever text it already has. A list value is read as a
// position (1 gives "B") or as an entry's text ("C" gives "C"), and Empty counts as position 0.
TEST(RowText, DrawingRecomputesTheTextFromTheValueByKind) {
    const Variant abc = arrayOf({Variant("A"), Variant("B"), Variant("C")});
    const struct {
        const char *name;
        qint32 typeId;
        Variant value;
        Variant contents;
        std::optional<QString> text;
    } cases[] = {
        {"list position", pgtList, Variant(qint32(1)), abc, QStringLiteral("B")},
        {"list text", pgtList, Variant("C"), abc, QStringLiteral("C")},
        {"list Empty is position 0", pgtList, Variant(), abc, QStringLiteral("A")},
        {"hex", pgtHex, Variant(qint32(255)), Variant(), QStringLiteral("FF")},
        {"read-only number", pgtReadOnly, Variant(2.5), Variant(), QStringLiteral("2.5")},
        {"read-only Boolean", pgtReadOnly, Variant(true), Variant(), QStringLiteral("True")},
        {"read-only byte", pgtReadOnly, Variant(quint8(7)), Variant(), QStringLiteral("7")},
        {"read-only Empty keeps", pgtReadOnly, Variant(), Variant(), std::nullopt},
        {"read-only array keeps", pgtReadOnly, abc, Variant(), std::nullopt},
        {"read-only currency keeps", pgtReadOnly, Variant::fromCurrency(10000), Variant(), std::nullopt},
        {"custom keeps", pgtCustom, Variant(qint32(5)), Variant(), std::nullopt},
        {"kind 0 number", 0, Variant(qint16(3)), Variant(), QStringLiteral("3")},
    };
    for (const auto &c : cases) {
        // A new item for each case, so no type, value or contents carry over between cases.
        clsPropertyGridItem item;
        item.setTypeID(c.typeId);
        item.setValue(c.value);
        item.setContents(c.contents);
        EXPECT_EQ(PropertyEditRules::RecomputedText(item), c.text) << c.name;
    }
}

// With a single-entry list, position 3 raises SubscriptOutOfRange; with no contents array at all,
// the same value raises TypeMismatch instead.
TEST(RowText, AListPositionThatNamesNoEntryRaises) {
    clsPropertyGridItem item;
    item.setTypeID(pgtList);
    item.setValue(Variant(qint32(3)));
    item.setContents(arrayOf({Variant("A")}));
    EXPECT_EQ(errorOf([&] { PropertyEditRules::RecomputedText(item); }), ErrNo::SubscriptOutOfRange);
    item.setContents(Variant());
    EXPECT_EQ(errorOf([&] { PropertyEditRules::RecomputedText(item); }), ErrNo::TypeMismatch);
}

// vtBefore is the Variant type code the value had before the edit; error is 0 when the conversion
// must succeed, otherwise the expected ErrNo; stored is compared only in the success case.
struct ConvertCase {
    const char *name;
    QString text;
    int vtBefore;
    Variant stored;
    qint32 error;
};

class EditedText : public ::testing::TestWithParam<ConvertCase> {};

// The text an editor closes with is read by the type the value had before the edit.
TEST_P(EditedText, IsConvertedByTheTypeOfTheValueBefore) {
    const ConvertCase &c = GetParam();
    Variant stored;
    // errorOf gives 0 when the call raises nothing, which is what the no-error cases expect.
    EXPECT_EQ(errorOf([&] { stored = PropertyEditRules::ConvertEditedText(c.text, c.vtBefore); }), c.error);
    if (c.error == 0) {
        // Both the type code and equality are checked, so a result of the right number but the
        // wrong type, such as a double where a long is expected, fails.
        EXPECT_EQ(stored.vt(), c.stored.vt());
        EXPECT_TRUE(stored == c.stored) << stored.toBstr().toStdString();
    }
}

// Worked readings: a long takes the leading number, skips blanks (" 1 2" gives 12) and rounds
// halves to even (2.5 gives 2, and -7.5 as a two-byte integer gives -8). "&HFFFF" is read as 16
// bits and gives -1, while "&H0FFFF" gives 65535. A real stops at the comma (1,5 gives 1.0). An
// Empty value takes the text as it is. The last argument names each instantiated test after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Editors, EditedText,
    ::testing::Values(ConvertCase{"LongDigits", "42", VT_I4, Variant(qint32(42)), 0},
                      ConvertCase{"LongLeadingNumber", "12abc", VT_I4, Variant(qint32(12)), 0},
                      ConvertCase{"LongNoNumberIsZero", "x", VT_I4, Variant(qint32(0)), 0},
                      ConvertCase{"LongHalfToEven", "2.5", VT_I4, Variant(qint32(2)), 0},
                      ConvertCase{"LongBlanksSkipped", " 1 2", VT_I4, Variant(qint32(12)), 0},
                      ConvertCase{"LongBeyondRange", "3000000000", VT_I4, Variant(), ErrNo::Overflow},
                      ConvertCase{"HexShort", "&H0FF", VT_I4, Variant(qint32(255)), 0},
                      ConvertCase{"HexFourTypedDigits", "&H0FFFF", VT_I4, Variant(qint32(65535)), 0},
                      ConvertCase{"HexLowerCase", "&H0ffff", VT_I4, Variant(qint32(65535)), 0},
                      ConvertCase{"HexGivenPrefix16Bit", "&HFFFF", VT_I4, Variant(qint32(-1)), 0},
                      // Eight typed digits give nine after "&H0": read as 32 bits, as the row shows them.
                      ConvertCase{"HexEightTypedDigits", "&H0FFFFFFFF", VT_I4, Variant(qint32(-1)), 0},
                      ConvertCase{"HexEightTypedDigitsHigh", "&H080000000", VT_I4,
                                  Variant(qint32(std::numeric_limits<qint32>::min())), 0},
                      ConvertCase{"HexNineTypedDigits", "&H0123456789", VT_I4, Variant(), ErrNo::Overflow},
                      ConvertCase{"IntegerTwoBytes", "40000", VT_I2, Variant(), ErrNo::Overflow},
                      ConvertCase{"IntegerTwoBytesFits", "-7.5", VT_I2, Variant(qint16(-8)), 0},
                      ConvertCase{"Real", "1.5e2", VT_R8, Variant(150.0), 0},
                      ConvertCase{"RealCommaStops", "1,5", VT_R8, Variant(1.0), 0},
                      ConvertCase{"Single", "0.5", VT_R4, Variant(0.5f), 0},
                      ConvertCase{"Byte", "255", VT_UI1, Variant(quint8(255)), 0},
                      ConvertCase{"ByteTooBig", "256", VT_UI1, Variant(), ErrNo::Overflow},
                      ConvertCase{"BooleanWord", "true", VT_BOOL, Variant(true), 0},
                      ConvertCase{"BooleanZero", "0", VT_BOOL, Variant(false), 0},
                      ConvertCase{"BooleanNoWord", "yes", VT_BOOL, Variant(), ErrNo::TypeMismatch},
                      ConvertCase{"Date", "2024/02/29 10:20:30", VT_DATE,
                                  Variant::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30))), 0},
                      ConvertCase{"NoDate", "soon", VT_DATE, Variant(), ErrNo::TypeMismatch},
                      ConvertCase{"Text", "12abc", VT_BSTR, Variant("12abc"), 0},
                      ConvertCase{"EmptyGivesText", "abc", VT_EMPTY, Variant("abc"), 0}),
    [](const ::testing::TestParamInfo<ConvertCase> &p) { return std::string(p.param.name); });

// Differ gives std::nullopt where no answer exists, for arrays and Null. Empty equals both 0 and
// empty text, True equals -1, text compares case-sensitively, and the number 1 differs from the
// text "1".
TEST(Changed, ValuesCompareAsTheLanguageComparesThem) {
    const Variant array = arrayOf({Variant(1)});
    const struct {
        const char *name;
        Variant a;
        Variant b;
        std::optional<bool> differ;
    } cases[] = {
        {"same long", Variant(qint32(255)), Variant(qint32(255)), false},
        {"long and double equal", Variant(qint32(2)), Variant(2.0), false},
        {"long changed", Variant(qint32(2)), Variant(qint32(3)), true},
        {"Empty and 0", Variant(), Variant(qint32(0)), false},
        {"Empty and empty text", Variant(), Variant(QString()), false},
        {"Empty and text", Variant(), Variant("a"), true},
        {"texts", Variant("a"), Variant("A"), true},
        {"number and text", Variant(qint32(1)), Variant("1"), true},
        {"Booleans", Variant(true), Variant(false), true},
        {"Boolean and -1", Variant(true), Variant(qint32(-1)), false},
        {"arrays", array, array, std::nullopt},
        {"Null", Variant::null(), Variant(qint32(1)), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PropertyEditRules::Differ(c.a, c.b), c.differ) << c.name;
}

// ListEntries gives -1 and no entries when contents is not an array or is empty. An unknown text
// or position selects entry 0, and with equal texts the last match wins, so "A" in {"A","A"}
// selects 1.
TEST(ListEditor, TheChoiceFollowsTheValue) {
    const Variant abc = arrayOf({Variant("A"), Variant("B"), Variant("C")});
    const struct {
        const char *name;
        Variant contents;
        Variant value;
        int selected;
        int entries;
    } cases[] = {
        {"position", abc, Variant(qint32(1)), 1, 3},
        {"text", abc, Variant("C"), 2, 3},
        {"text not found", abc, Variant("Z"), 0, 3},
        {"position not found", abc, Variant(qint32(7)), 0, 3},
        {"Empty is position 0", abc, Variant(), 0, 3},
        {"last of equal entries", arrayOf({Variant("A"), Variant("A")}), Variant("A"), 1, 2},
        {"no array", Variant("A"), Variant(qint32(0)), -1, 0},
        {"empty array", Variant(VariantArray(VT_VARIANT, 0)), Variant(qint32(0)), -1, 0},
    };
    for (const auto &c : cases) {
        const auto choice = PropertyEditRules::ListEntries(c.contents, c.value);
        EXPECT_EQ(choice.selected, c.selected) << c.name;
        EXPECT_EQ(choice.entries.size(), c.entries) << c.name;
    }
}

// The array is built with a lower bound of 1, yet the entries come out in order and value 1
// selects "two", index 1, so positions count from zero whatever the array's bounds.
TEST(ListEditor, EntriesWithALowerBoundCountFromZero) {
    VariantArray based(VT_VARIANT, 2, 1);
    based.put({1}, Variant("one"));
    based.put({2}, Variant("two"));
    const auto choice = PropertyEditRules::ListEntries(Variant(based), Variant(qint32(1)));
    EXPECT_EQ(choice.entries, (QStringList{"one", "two"}));
    EXPECT_EQ(choice.selected, 1);
}

// All sizes are in twips. At the design size with an 800 help frame, the grid gets 4290 - 800 =
// 3490 and the frame starts 60 lower at 3550 with 800 - 60 = 740. A control 600 high, lower than
// the frame, places nothing. A frame of 100 is hidden, but the grid still gives up its 100,
// leaving 4190.
TEST(Layout, HelpFrameAndGridShareTheHeight) {
    const struct {
        const char *name;
        int width, height, helpFrame, nameColumn;
        bool gridPlaced;
        QRect grid;
        bool helpVisible;
        QRect help;
    } cases[] = {
        {"design size", 3045, 4290, 800, 1600, true, QRect(0, 0, 3045, 3490), true,
         QRect(0, 3550, 3045, 740)},
        {"no help frame", 3045, 4290, 0, 1600, true, QRect(0, 0, 3045, 4290), false, QRect()},
        {"lower than the help frame", 3045, 600, 800, 1600, false, QRect(), false, QRect()},
        {"help frame too small for its text", 3045, 4290, 100, 1600, true, QRect(0, 0, 3045, 4190), false,
         QRect()},
    };
    for (const auto &c : cases) {
        // Grid and help rectangles are checked only when the case expects them placed or visible,
        // since the others carry empty rectangles.
        const auto r = PropertyGridLayout::Arrange(c.width, c.height, c.helpFrame, c.nameColumn);
        EXPECT_EQ(r.gridPlaced, c.gridPlaced) << c.name;
        if (c.gridPlaced) {
            EXPECT_EQ(r.grid, c.grid) << c.name;
        }
        EXPECT_EQ(r.helpFrameVisible, c.helpVisible) << c.name;
        if (c.helpVisible) {
            EXPECT_EQ(r.helpFrame, c.help) << c.name;
        }
    }
}

TEST(Layout, ColumnsSplitTheWidthAndTheHelpTextsFollowIt) {
    // The value column is the rest of the width: 3045 - 1700 = 1345. Caption and description are
    // inset 60 on each side, giving 3045 - 120 = 2925 wide, and the description starts at 280, 40
    // below the caption's bottom edge of 60 + 180.
    const auto r = PropertyGridLayout::Arrange(3045, 4290, 800, 1700);
    EXPECT_EQ(r.nameColumn, 1700);
    EXPECT_EQ(r.valueColumn, 1345);
    EXPECT_EQ(r.caption, QRect(60, 60, 2925, 180));
    EXPECT_EQ(r.description, QRect(60, 280, 2925, 520));
    // A control narrower than the name column places the grid but sets no columns.
    const auto narrow = PropertyGridLayout::Arrange(1000, 4290, 800, 1600);
    EXPECT_TRUE(narrow.gridPlaced);
    EXPECT_FALSE(narrow.columnsSet);
    EXPECT_FALSE(narrow.helpFrameVisible);
}

// The mode picks how many boxes there are: 9 for mode 2, 6 for mode 0, 4 for mode 1 and 2 for mode
// 3. Mode 2's defaults put 1 in boxes 4 and 8. Any value whose shape or element types do not fit
// the mode, including a text element or a plain scalar, shows that mode's defaults.
TEST(PointValues, BoxesShowTheValueOrTheModesDefaults) {
    const Variant pair =
        arrayOf({arrayOf({Variant(1.0), Variant(2.0)}), arrayOf({Variant(3.0), Variant(4.5)})});
    const struct {
        const char *name;
        qint32 mode;
        Variant value;
        QStringList texts;
    } cases[] = {
        {"pose defaults", 2, Variant(), {"0", "0", "0", "0", "1", "0", "0", "0", "1"}},
        {"pair defaults", 0, Variant(), {"0", "0", "0", "0", "0", "0"}},
        {"point pair", 1, pair, {"1", "2", "3", "4.5"}},
        {"point", 3, arrayOf({Variant(qint32(12)), Variant(-0.25)}), {"12", "-0.25"}},
        {"world robot",
         0,
         arrayOf({arrayOf({Variant(1.0), Variant(2.0), Variant(3.0)}),
                  arrayOf({Variant(4.0), Variant(5.0), Variant(6.0)})}),
         {"1", "2", "3", "4", "5", "6"}},
        // Values of another shape show the defaults.
        {"pair for a point", 3, pair, {"0", "0"}},
        {"too short", 1, arrayOf({arrayOf({Variant(1.0), Variant(2.0)})}), {"0", "0", "0", "0"}},
        {"text element", 3, arrayOf({Variant("a"), Variant(1.0)}), {"0", "0"}},
        {"scalar", 2, Variant(5.0), {"0", "0", "0", "0", "1", "0", "0", "0", "1"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointValueForm::BoxTexts(c.mode, c.value), c.texts) << c.name;
}

TEST(PointValues, NumbersUseAPointWhateverTheRegionalSettings) {
    // The regional decimal point is set to ',' to show that the form still writes and reads '.',
    // and that "2,5" is rejected.
    RegionalSettings::setDecimalPoint(QLatin1Char(','));
    EXPECT_EQ(PointValueForm::NumberText(Variant(1.5)), QStringLiteral("1.5"));
    EXPECT_TRUE(PointValueForm::IsNumberText(QStringLiteral("2.5")));
    EXPECT_FALSE(PointValueForm::IsNumberText(QStringLiteral("2,5")));
    const Variant point = PointValueForm::ValueFromTexts(3, {"2.5", "-1e2"});
    // The setting is put back before the checks, after the point was already built under ',';
    // later tests run with '.'.
    RegionalSettings::setDecimalPoint(QLatin1Char('.'));
    EXPECT_EQ(point.array().at(0).toR8(), 2.5);
    EXPECT_EQ(point.array().at(1).toR8(), -100.0);
}

// Mode 2 gives a flat array of nine VT_R8 values, while mode 0 gives two inner arrays of three
// each, so box 6 lands at element 2 of the second array.
TEST(PointValues, SetBuildsTheModesShapeOfReals) {
    const Variant pose = PointValueForm::ValueFromTexts(2, {"0", "0", "0", "0", "1", "0", "0", "0", "1"});
    ASSERT_EQ(pose.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(pose.array().size(), 9);
    for (qsizetype i = 0; i < 9; ++i)
        EXPECT_EQ(pose.array().at(i).vt(), VT_R8);
    EXPECT_EQ(pose.array().at(4).toR8(), 1.0);

    const Variant pair = PointValueForm::ValueFromTexts(0, {"1", "2", "3", "4", "5", "6"});
    ASSERT_EQ(pair.array().size(), 2);
    EXPECT_EQ(pair.array().at(1).vt(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(pair.array().at(1).array().at(2).toR8(), 6.0);

    // Texts are read by their leading number ("12abc" gives 12) and one with none gives 0, yet a
    // value beyond the double range raises Overflow.
    const Variant point = PointValueForm::ValueFromTexts(3, {"12abc", "abc"});
    EXPECT_EQ(point.array().at(0).toR8(), 12.0);
    EXPECT_EQ(point.array().at(1).toR8(), 0.0);

    EXPECT_EQ(errorOf([] { PointValueForm::ValueFromTexts(3, {"1e999", "0"}); }), ErrNo::Overflow);
}

// IsNumberText is stricter than ValueFromTexts: the whole text must be a number, blanks around it
// allowed, so "12abc" and the overflowing "1e999" are rejected.
TEST(PointValues, OnlyWholeNumbersInThePointFormAreNumbers) {
    for (const char *yes : {"1", "-2.5", "+3", ".5", "1e3", " 7 "})
        EXPECT_TRUE(PointValueForm::IsNumberText(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"", "abc", "12abc", "1,5", "x1", "1e999"})
        EXPECT_FALSE(PointValueForm::IsNumberText(QString::fromLatin1(no))) << no;
}

} // namespace
