// The tables of these families against the record counts and sample rows of their description.
#include "catalog/CatalogData.h"
#include "tests/catalog/CatalogTestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace catalog;

namespace {

// One command as the description gives it: its parameter rows as "TypeID:default" tokens (defaults
// "-" none, "w" and "w+n" work image, "7" a 16-bit and "7L" a 32-bit integer, "0.5" a real; then
// "[n]" n localised choices after the caption, "<a,b>" a slider, "{c}" the colour editor), the caption
// id of its first parameter row. None of these commands has result rows.
struct Shape {
    qint32 code;
    const char *name;
    const char *params;
    qint32 firstCaption;
};

const std::vector<Shape> kEdit = {
    {200, "Copy", "4:w", 2192},
    {201, "Cut", "4:w 4:0 4:0 4:0 4:0", 2193},
    {202, "Paste", "4:w 4:w+1 4:0 4:0", 2198},
    {203, "Rotate", "4:w 6:0 6:0 6:0 4:9", 2202},
    {204, "Resize", "4:w 4:320 4:240 7:1[4]", 2207},
    {205, "Flip", "4:w 7:0[3]", 2215},
    {206, "Split", "4:w+1 4:w+2 4:w+3", 2220},
    {207, "Merge", "4:w 4:w+1 4:w+2 4:w+3", 2223},
};

const std::vector<Shape> kFilter = {
    {300, "ConvertGray", "4:w", 2227},
    {301, "ThresholdEx", "4:w 9:125L<0,255> 4:255 7:0[5]", 2228},
    {302, "Threshold2", "4:w 9:125L<0,255> 9:255L<0,255>", 2237},
    {303, "AdaptiveThresholdEx", "4:w 4:255 7:0[2] 7:0[2] 4:3 6:5", 2240},
    {304, "Smooth", "4:w 7:1[5] 4:7 4:0 4:0 4:0", 2250},
    {305, "Sobel", "4:w 4:1 4:0 4:3", 2261},
    {306, "Laplace", "4:w 4:3", 2265},
    {307, "CannyEx", "4:w 4:255 4:255 4:3", 2267},
    {308, "PreCornerDetectEx", "4:w 4:3", 2271},
    {309, "CornerHarrisEx", "4:w 4:3 4:3 6:0.04", 2273},
    {310, "CalcBackProjectEx", "4:w 4:w+1", 2277},
    {311, "Inpaint", "4:w 4:w+1 4:10 7:0[2]", 2279},
    {312, "Erode", "4:w 4:1 4:3 4:3 4:1 4:1 7:0[3]", 2285},
    {313, "Dilate", "4:w 4:1 4:3 4:3 4:1 4:1 7:0[3]", 2295},
    {314, "PyrDown", "4:w", 2305},
    {315, "PyrUp", "4:w", 2306},
    {316, "WarpAffine", "4:w 6:0 6:0 6:0 6:0 6:0 6:0 4:9", 2307},
    {317, "WarpPerspective", "4:w 6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:9", 2315},
};

const std::vector<Shape> kMask = {
    {400, "AND", "4:w 4:1", 2326},   {401, "OR", "4:w 4:1", 2328},  {402, "XOR", "4:w 4:1", 2330},
    {403, "ADD", "4:w 4:1", 2332},   {404, "SUB", "4:w 4:1", 2334}, {405, "MAXEx", "4:w 4:1", 2336},
    {406, "MINEx", "4:w 4:1", 2338}, {407, "ABS", "4:w 4:1", 2340}, {408, "NOT", "4:w", 2342},
    {409, "LUT", "4:w 4:1", 2975},
};

struct FamilyCase {
    const Family &(*family)();
    int tab;
    const char *caption;
    const std::vector<Shape> *shapes;
    qint32 firstId; // the family's first caption id
    qint32 endId;   // one past the last caption id of the family's own block
};

const FamilyCase kFamilies[] = {
    {EditFamily, 2, "Edit#2010", &kEdit, 2192, 2227},
    {FilterFamily, 3, "Filter#2011", &kFilter, 2227, 2326},
    {MaskFamily, 4, "Mask#2012", &kMask, 2326, 2343},
};

TEST(EditFilterMaskTable, EveryCommandIsOfferedInCodeOrderAndNoneHasResults) {
    for (const FamilyCase &c : kFamilies) {
        const Family &f = c.family();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(f.tab, c.tab);
        EXPECT_STREQ(f.caption, c.caption);
        ASSERT_EQ(f.commands.size(), c.shapes->size());
        for (size_t i = 0; i < c.shapes->size(); ++i) {
            EXPECT_EQ(f.commands[i].code, (*c.shapes)[i].code);
            EXPECT_STREQ(f.commands[i].name, (*c.shapes)[i].name);
            EXPECT_TRUE(f.commands[i].offered) << (*c.shapes)[i].name;
        }
        EXPECT_TRUE(f.results.empty());
    }
}

// Catches a row given to the wrong command, a lost or doubled row, a wrong type, default, choice
// count or slider range.
TEST(EditFilterMaskTable, EveryCommandHasItsParameterRows) {
    for (const FamilyCase &c : kFamilies) {
        const Family &f = c.family();
        size_t total = 0;
        for (const Shape &s : *c.shapes) {
            SCOPED_TRACE(s.name);
            const QStringList tokens =
                QString::fromLatin1(s.params).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const std::vector<const ParamRow *> rows = paramsOf(s.code);
            ASSERT_EQ(rows.size(), size_t(tokens.size()));
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE("row " + std::to_string(i));
                expectRow(*rows[i], tokens[qsizetype(i)]);
            }
            total += rows.size();
        }
        EXPECT_EQ(f.params.size(), total) << c.caption;
    }
}

// Within each family the caption ids run on without gaps, each choice row's choices after its
// caption; only LUT's two captions lie outside the Mask block.
TEST(EditFilterMaskTable, CaptionIdsRunOnThroughEachFamily) {
    for (const FamilyCase &c : kFamilies) {
        qint32 next = c.firstId;
        for (const Shape &s : *c.shapes) {
            SCOPED_TRACE(s.name);
            const std::vector<const ParamRow *> rows = paramsOf(s.code);
            ASSERT_FALSE(rows.empty());
            if (s.code == 409) {
                EXPECT_EQ(rows[0]->captionId, 2975);
                EXPECT_EQ(rows[1]->captionId, 2976);
                continue;
            }
            EXPECT_EQ(s.firstCaption, next);
            for (const ParamRow *row : rows) {
                EXPECT_EQ(row->captionId, next);
                next = row->captionId + 1 +
                       (row->choices.any() ? row->choices.last - row->choices.first + 1 : 0);
            }
        }
        EXPECT_EQ(next, c.endId) << c.caption;
    }
}

// The spots where the description's defaults are easy to mistype.
TEST(EditFilterMaskTable, UnusualDefaultsKeepTheirWidth) {
    struct Case {
        qint32 code;
        size_t row;
        Default::Kind kind;
        double value;
    };
    const Case cases[] = {
        {206, 0, Default::WorkImage, 1},                              // Split starts at the work image + 1
        {203, 4, Default::Int16, 9},                                  // Rotate's flags are an integer row
        {316, 7, Default::Int16, 9},                                  // so are WarpAffine's
        {309, 3, Default::Real, 0.04},                                // CornerHarrisEx's k
        {301, 1, Default::Int32, 125},                                // slider positions are 32-bit
        {302, 2, Default::Int32, 255},   {304, 1, Default::Int16, 1}, // Smooth starts at its second choice
        {204, 3, Default::Int16, 1},                                  // Resize too
    };
    for (const Case &c : cases) {
        const std::vector<const ParamRow *> rows = paramsOf(c.code);
        ASSERT_LT(c.row, rows.size()) << c.code;
        EXPECT_EQ(rows[c.row]->value.kind, c.kind) << c.code << " row " << c.row;
        EXPECT_DOUBLE_EQ(rows[c.row]->value.number, c.value) << c.code << " row " << c.row;
    }
    // WarpPerspective's last row is real, WarpAffine's integer.
    EXPECT_EQ(paramsOf(317).back()->typeId, 6);
    EXPECT_EQ(paramsOf(316).back()->typeId, 4);
}

class EditFilterMaskTableTexts : public CatalogTexts {};

// The image window recognises Cut's rectangle rows by their captions.
TEST_F(EditFilterMaskTableTexts, CutsRectangleRowsReadXYWH) {
    const std::vector<const ParamRow *> rows = paramsOf(201);
    ASSERT_EQ(rows.size(), 5u);
    const char *const expected[] = {"X", "Y", "W", "H"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ResStr(Variant(rows[i + 1]->captionId)), QLatin1String(expected[i]));
}

TEST_F(EditFilterMaskTableTexts, TabCaptionsResolve) {
    EXPECT_EQ(ResolveCaption(QStringLiteral("Edit#2010")), QStringLiteral("Edit"));
    EXPECT_EQ(ResolveCaption(QStringLiteral("Filter#2011")), QStringLiteral("Filter"));
    EXPECT_EQ(ResolveCaption(QStringLiteral("Mask#2012")), QStringLiteral("Mask"));
}

} // namespace
