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
// id of its first parameter row and its result caption ids.
struct Shape {
    qint32 code;
    const char *name;
    const char *params;
    qint32 firstCaption;
    std::vector<qint32> results;
};

const std::vector<Shape> kGeneral = {
    {100, "SetROI", "4:0 4:0 4:0 4:0", 2130, {}},
    {101, "GetROI", "", 0, {2134, 2135, 2136, 2137}},
    {102, "ResetROI", "", 0, {}},
    {103, "PutColor", "4:w 4:0 4:0 9:0L{c}", 2138, {}},
    {104, "GetColor", "4:0 4:0", 2142, {2144}},
    {105, "ImageSize", "", 0, {2145, 2146}},
    {106, "SearchPoint", "4:0 4:0 7:0[4] 4:255 7:0[3]", 2147, {2159, 2160}},
    {107, "Trim", "4:128 7:0[2]", 2161, {2165, 2166, 2167, 2168}},
    {108, "Distance", "6:0 6:0 6:0 6:0 6:0 6:0", 2169, {2175}},
    {109, "InnerProduct", "6:0 6:0 6:0 6:0 6:0 6:0", 2176, {2182}},
    {110, "OuterProduct", "6:0 6:0 6:0 6:0 6:0 6:0", 2183, {2189, 2190, 2191}},
    {111, "IsColor", "", 0, {2991}},
    {112, "IsEmpty", "", 0, {2991}},
    {113, "IsUpdated", "", 0, {2991}},
    {114, "ClearUpdated", "", 0, {}},
    {115, "PutHelp", "2:-", 2992, {}},
};

TEST(GeneralTable, HoldsSixteenOfferedCommandsInCodeOrder) {
    const Family &f = GeneralFamily();
    EXPECT_EQ(f.tab, 1);
    EXPECT_STREQ(f.caption, "General#2009");
    ASSERT_EQ(f.commands.size(), kGeneral.size());
    for (size_t i = 0; i < kGeneral.size(); ++i) {
        EXPECT_EQ(f.commands[i].code, kGeneral[i].code);
        EXPECT_STREQ(f.commands[i].name, kGeneral[i].name);
        EXPECT_TRUE(f.commands[i].offered) << kGeneral[i].name;
    }
}

// Catches a row given to the wrong command, a lost or doubled row, a wrong type, default, choice
// count or editor.
TEST(GeneralTable, EveryCommandHasItsParameterRowsAndResultRows) {
    for (const Shape &s : kGeneral) {
        SCOPED_TRACE(s.name);
        const QStringList tokens = QString::fromLatin1(s.params).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const std::vector<const ParamRow *> rows = paramsOf(s.code);
        ASSERT_EQ(rows.size(), size_t(tokens.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            expectRow(*rows[i], tokens[qsizetype(i)]);
        }
        EXPECT_EQ(resultIdsOf(s.code), s.results);
    }
}

// The family's ids run on without gaps: a command's parameter captions, each choice row's choices
// after its caption, then its result captions, then the next command's. Only the shared caption of
// the three Is commands and PutHelp's caption lie outside the run.
TEST(GeneralTable, CaptionIdsRunOnThroughTheFamily) {
    qint32 next = 2130;
    for (const Shape &s : kGeneral) {
        SCOPED_TRACE(s.name);
        const std::vector<const ParamRow *> rows = paramsOf(s.code);
        if (!rows.empty() && s.firstCaption != 2992) {
            EXPECT_EQ(s.firstCaption, next);
        }
        if (!rows.empty()) {
            EXPECT_EQ(rows.front()->captionId, s.firstCaption);
            next = s.firstCaption;
        }
        for (const ParamRow *row : rows) {
            EXPECT_EQ(row->captionId, next);
            next = row->captionId + 1 + (row->choices.any() ? row->choices.last - row->choices.first + 1 : 0);
        }
        for (qint32 id : resultIdsOf(s.code)) {
            if (id == 2991)
                continue;
            EXPECT_EQ(id, next);
            next = id + 1;
        }
    }
    EXPECT_EQ(next, 2993); // PutHelp's caption closes the family
}

TEST(GeneralTable, PutColorsColourRowIsThirtyTwoBitBlackWithTheColourEditor) {
    const std::vector<const ParamRow *> rows = paramsOf(103);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3]->captionId, 2141);
    EXPECT_EQ(rows[3]->typeId, 9);
    EXPECT_EQ(rows[3]->value.kind, Default::Int32);
    EXPECT_EQ(rows[3]->value.number, 0);
    EXPECT_EQ(rows[3]->editor.kind, ceColor.kind);
}

class GeneralTableTexts : public CatalogTexts {};

// The image window recognises SetROI's rectangle rows and PutColor's colour row by their captions.
TEST_F(GeneralTableTexts, SetRoiRowsReadXYWHAndPutColorsColourRowReadsColor) {
    const std::vector<const ParamRow *> rows = paramsOf(100);
    ASSERT_EQ(rows.size(), 4u);
    const char *const expected[] = {"X", "Y", "W", "H"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ResStr(Variant(rows[i]->captionId)), QLatin1String(expected[i]));
    EXPECT_EQ(ResStr(Variant(qint32(2141))), QStringLiteral("Color"));
    EXPECT_EQ(ResStr(Variant(qint32(2141))), ResStr(Variant(qint32(2024))));
}

TEST_F(GeneralTableTexts, TabCaptionHelpTextsAndChoiceTextsExist) {
    EXPECT_EQ(ResolveCaption(QString::fromLatin1(GeneralFamily().caption)), QStringLiteral("General"));
    for (qint32 code = 100; code <= 115; ++code)
        EXPECT_FALSE(ResStr(Variant(qint32(3000 + code))).isEmpty()) << code;
    // Every choice text of the family, which the general check reads only through the rows.
    for (qint32 id : {2150, 2151, 2152, 2153, 2156, 2157, 2158, 2163, 2164})
        EXPECT_FALSE(ResStr(Variant(id)).isEmpty()) << id;
}

} // namespace
