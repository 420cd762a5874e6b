// The tables of these families against the record counts and sample rows of their description.
#include "catalog/CatalogData.h"
#include "tests/catalog/CatalogTestSupport.h"

#include <QList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace catalog;

namespace {

// One command's expected entry. offered is compared with the command's CommandEntry::offered, and
// params and results with the number of rows that paramsOf and resultsOf return for its code.
struct Record {
    qint32 code;
    const char *name;
    bool offered;
    int params;
    int results;
};

// Codes, names, list entries and row counts of the three families.
constexpr Record kRecords[] = {
    {800, "CalcHistEx", true, 1, 1},
    {801, "NormalizeHistEx", true, 2, 1},
    {802, "ThreshHistEx", true, 2, 1},
    {803, "EqualizeHistEx", true, 1, 0},
    {804, "GetMinMaxHistValue", true, 1, 4},
    {805, "HistAve", true, 1, 1},
    {806, "AutoThreshPTile", true, 3, 1},
    {807, "AutoThreshMode", true, 1, 1},
    {808, "AutoThreshDiscrim", true, 1, 1},
    {900, "MatchTemplate", true, 3, 1},
    {901, "MatchTemplate2", true, 9, 1},
    {902, "MatchShapesEx", true, 2, 1},
    {903, "MatchShapes2", true, 5, 1},
    {904, "HaarDetect", true, 3, 1},
    {905, "CamShift", false, 6, 12},
    {1000, "QVADInit", false, 7, 0},
    {1001, "QVADRun", false, 0, 9},
    {1002, "QVADWarpTargetToMaster", false, 2, 0},
    {1003, "QVADTransTargetToMaster", false, 2, 1},
    {1004, "QVADTransMasterToTarget", false, 2, 1},
    {1005, "QVADCompute2DPose", false, 3, 4},
    {1006, "QVADInit2", true, 3, 1},
    {1007, "QVADRun2", true, 1, 1},
    {1008, "QVADInitMulti", true, 4, 1},
    {1009, "QVADRunMulti", true, 4, 1},
};

// Each family is reached through its tab. The caption is compared raw, with its "#id" suffix still
// on it. Commands are counted as a whole and again by the offered flag, so Matching's 6 commands
// leave 5 offered because CamShift is not, and QVAD's 10 leave only 1006 to 1009.
TEST(HistogramMatchingQVADTables, FamiliesHoldTheirCommandsInCodeOrder) {
    const struct {
        int tab;
        const char *caption;
        int commands;
        int offered;
    } families[] = {
        {8, "Histogram#2016", 9, 9},
        {9, "Matching#2017", 6, 5},
        {10, "QVAD#20026", 10, 4},
    };
    for (const auto &f : families) {
        SCOPED_TRACE(f.caption);
        // Checking family.tab again confirms that the lookup returned the family belonging to that
        // tab.
        const Family &family = FamilyOfTab(f.tab);
        EXPECT_EQ(family.tab, f.tab);
        EXPECT_STREQ(family.caption, f.caption);
        EXPECT_EQ(int(family.commands.size()), f.commands);
        int offered = 0;
        for (const CommandEntry &c : family.commands)
            offered += c.offered ? 1 : 0;
        EXPECT_EQ(offered, f.offered);
    }
}

// The name check is exact, so a command renamed only in case fails here. ASSERT_NE ends the whole
// test at the first code FindCommand does not know, and the records after it go unchecked.
TEST(HistogramMatchingQVADTables, EveryRecordHasItsNameListEntryAndRowCounts) {
    for (const Record &r : kRecords) {
        SCOPED_TRACE(r.code);
        const CommandEntry *entry = FindCommand(r.code);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, r.name); // case-sensitive, as the provider is called
        EXPECT_EQ(entry->offered, r.offered);
        EXPECT_EQ(int(paramsOf(r.code).size()), r.params);
        EXPECT_EQ(int(resultsOf(r.code).size()), r.results);
    }
}

// Every parameter row of the three families, by command and position.
struct Row {
    qint32 code;
    int index;
    qint32 caption;
    int typeId;
    Default::Kind kind;
    double number;
    // The defaults 0 and -1 form an empty range, with last below first, and are compared as they
    // stand for each row without choices. A choice row lists its first and last text ids, such as
    // 2640 to 2645 for MatchTemplate's six methods.
    qint32 choiceFirst = 0;
    qint32 choiceLast = -1;
    // -1 stands for no editor. HaarDetect's first row expects 1, and the second rows of 1003 and
    // 1004 expect 6.
    int editor = -1;
    // Non-zero only on the two rows captioned 2983, whose text takes a number to tell the rows
    // apart.
    int numbered = 0;
};

// Short names keep each row of kRows on a single line.
constexpr auto I16 = Default::Int16;
constexpr auto R8 = Default::Real;
constexpr auto Txt = Default::TextId;
constexpr auto Work = Default::WorkImage;

// Rows are looked up by code and index, so their order here is not checked. The count at the end
// of the test below does require as many entries as the three families have parameter rows.
const Row kRows[] = {
    // Histogram: CalcHistEx's bin count, then a placeholder for its histogram first in the others.
    {800, 0, 2607, 4, I16, 256},
    {801, 0, 2609, 1, Txt, 2610},
    {801, 1, 2611, 4, I16, 255},
    {802, 0, 2613, 1, Txt, 2614},
    {802, 1, 2615, 4, I16, 255},
    {803, 0, 2617, 4, Work, 0},
    {804, 0, 2618, 1, Txt, 2619},
    {805, 0, 2635, 1, Txt, 2636},
    {806, 0, 2624, 1, Txt, 2625},
    {806, 1, 2626, 6, R8, 0.5},
    {806, 2, 2627, 3, Default::Boolean, 1},
    {807, 0, 2629, 1, Txt, 2630},
    {808, 0, 2632, 1, Txt, 2633},
    // Matching.
    {900, 0, 2638, 4, Work, 0},
    {900, 1, 2639, 7, I16, 4, 2640, 2645},
    {900, 2, 2646, 4, I16, 1},
    {901, 0, 2648, 4, Work, 0},
    {901, 1, 2649, 7, I16, 3, 2650, 2655},
    {901, 2, 2656, 6, R8, 0.8},
    {901, 3, 2657, 6, I16, 0},
    {901, 4, 2658, 6, I16, 360},
    {901, 5, 2659, 6, I16, 1},
    {901, 6, 2660, 4, I16, 3},
    {901, 7, 2661, 4, I16, 1},
    {901, 8, 2662, 4, I16, 0},
    {902, 0, 2664, 4, Work, 0},
    {902, 1, 2665, 7, I16, 2, 2666, 2668},
    {903, 0, 2670, 4, Work, 0},
    {903, 1, 2671, 7, I16, 2, 2672, 2674},
    {903, 2, 2675, 6, R8, 0.5},
    {903, 3, 2676, 6, R8, 0.2},
    {903, 4, 2677, 4, I16, 1},
    {904, 0, 2679, 9, Default::EmptyText, 0, 0, -1, 1},
    {904, 1, 2680, 6, R8, 1.1},
    {904, 2, 2681, 4, I16, 3},
    {905, 0, 2683, 4, I16, 0},
    {905, 1, 2684, 4, I16, 0},
    {905, 2, 2685, 4, I16, 10},
    {905, 3, 2686, 4, I16, 10},
    {905, 4, 2687, 4, I16, 10},
    {905, 5, 2688, 6, I16, 1},
    // QVAD.
    {1000, 0, 20027, 4, I16, 0},
    {1000, 1, 20028, 4, I16, 0},
    {1000, 2, 20029, 4, I16, 0},
    {1000, 3, 20030, 4, I16, 100},
    {1000, 4, 20031, 4, I16, 100},
    {1000, 5, 20032, 6, R8, 0.025},
    {1000, 6, 20033, 4, I16, 10000},
    {1002, 0, 2343, 4, I16, 101}, // a fixed ID, not the work image
    {1002, 1, 20043, 1, Txt, 20044},
    {1003, 0, 20043, 1, Txt, 20044},
    {1003, 1, 2983, 9, Default::None, 0, 0, -1, 6, 1},
    {1004, 0, 20043, 1, Txt, 20044},
    {1004, 1, 2983, 9, Default::None, 0, 0, -1, 6, 1},
    {1005, 0, 20043, 1, Txt, 20044},
    {1005, 1, 20045, 4, I16, 0},
    {1005, 2, 20046, 4, I16, 0},
    {1006, 0, 20060, 4, I16, 0},
    {1006, 1, 20061, 4, I16, -1},
    {1006, 2, 20062, 4, I16, -1},
    {1007, 0, 20051, 6, I16, 0},
    {1008, 0, 20060, 4, I16, 0},
    {1008, 1, 20061, 6, I16, 0},
    {1008, 2, 20062, 6, I16, 0},
    {1008, 3, 20067, 4, I16, 0},
    {1009, 0, 20051, 6, I16, 0},
    {1009, 1, 20052, 4, I16, 1},
    {1009, 2, 20068, 6, I16, -1},
    {1009, 3, 20069, 4, I16, 0},
};

TEST(HistogramMatchingQVADTables, ParameterRowsMatchTheirDescription) {
    int total = 0;
    for (const Row &e : kRows) {
        // The trace reads like "901 P3", naming the command and the row that failed.
        SCOPED_TRACE(std::to_string(e.code) + " P" + std::to_string(e.index));
        const auto rows = paramsOf(e.code);
        // An index past the command's rows ends the whole test instead of reading out of range.
        ASSERT_LT(size_t(e.index), rows.size());
        const ParamRow &row = *rows[size_t(e.index)];
        EXPECT_EQ(row.captionId, e.caption);
        EXPECT_EQ(row.typeId, e.typeId);
        EXPECT_EQ(row.value.kind, e.kind);
        // Defaults are held as doubles, so 0.025 and 0.8 are compared within a few ULPs rather
        // than exactly.
        EXPECT_DOUBLE_EQ(row.value.number, e.number);
        EXPECT_EQ(row.choices.first, e.choiceFirst);
        EXPECT_EQ(row.choices.last, e.choiceLast);
        // None of these rows carries a literal list of choices; every choice here comes from text
        // ids.
        EXPECT_TRUE(row.choices.literal.empty());
        EXPECT_EQ(row.editor.kind, e.editor);
        EXPECT_EQ(row.numbered, e.numbered);
        ++total;
    }
    // Every row of the three families is listed above.
    int rows = 0;
    // The rows of tabs 8, 9 and 10 are totalled across the three families' parameter lists.
    for (int tab : {8, 9, 10})
        rows += int(FamilyOfTab(tab).params.size());
    EXPECT_EQ(total, rows);
}

// Commands with no result rows, such as 803, 1000 and 1002, are listed with empty lists so that a
// stray row would fail the size check.
TEST(HistogramMatchingQVADTables, ResultRowsMatchTheirDescription) {
    const struct {
        qint32 code;
        QList<qint32> captions;
    } cases[] = {
        {800, {2608}},
        {801, {2612}},
        {802, {2616}},
        {803, {}},
        {804, {2620, 2621, 2622, 2623}},
        {805, {2637}},
        {806, {2628}},
        {807, {2631}},
        {808, {2634}},
        {900, {2647}},
        {901, {2663}},
        {902, {2669}},
        {903, {2678}},
        {904, {2682}},
        {905, {2689, 2690, 2691, 2692, 2693, 2694, 2695, 2696, 2697, 2698, 2699, 2700}},
        {1000, {}},
        {1001, {20034, 20035, 20036, 20037, 20038, 20039, 20040, 20041, 20042}},
        {1002, {}},
        {1003, {2027}},
        {1004, {2027}},
        {1005, {20047, 20048, 20049, 20050}},
        {1006, {20063}},
        {1007, {20053}},
        {1008, {20063}},
        {1009, {20053}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto rows = resultsOf(c.code);
        // A wrong count stops the test before rows[i] is indexed against the expected captions.
        ASSERT_EQ(rows.size(), size_t(c.captions.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->captionId, c.captions[qsizetype(i)]) << "R" << i;
            // Only the first result rows of 1003 and 1004 start with a text.
            const bool withText = c.code == 1003 || c.code == 1004;
            // 1003 and 1004 each have only one result row, captioned 2027, and it must carry text
            // 2028; every other result row expects 0.
            EXPECT_EQ(rows[i]->valueTextId, withText ? 2028 : 0) << "R" << i;
        }
    }
}

class HistogramMatchingQVADTexts : public CatalogTexts {};

// Text 2983 holds a "%1%" placeholder. Filled with 1 and with 2, the results must have no "%" left
// and must differ even when case is ignored, so the numbered rows of 1003 and 1004 do not read
// alike.
TEST_F(HistogramMatchingQVADTexts, NumberedPointRowsGetDistinctCaptions) {
    const QString first = ResStrFormat(Variant(qint32(2983)), {Variant(qint32(1))});
    const QString second = ResStrFormat(Variant(qint32(2983)), {Variant(qint32(2))});
    EXPECT_TRUE(ResStr(Variant(qint32(2983))).contains(QStringLiteral("%1%")));
    EXPECT_FALSE(first.contains(QLatin1Char('%')));
    EXPECT_TRUE(first.contains(QLatin1Char('1')));
    EXPECT_NE(first.toLower(), second.toLower());
}

// The ids in the second loop are the TextId defaults listed in kRows.
TEST_F(HistogramMatchingQVADTexts, TabCaptionsAndPlaceholderTextsExist) {
    for (int tab : {8, 9, 10})
        EXPECT_FALSE(ResolveCaption(QString::fromLatin1(FamilyOfTab(tab).caption)).isEmpty()) << tab;
    // A placeholder row shows its text, so the text must say what stands in its place.
    for (qint32 id : {2610, 2614, 2619, 2625, 2630, 2633, 2636, 20044})
        EXPECT_FALSE(ResStr(Variant(id)).isEmpty()) << id;
}

// Id 2024's text is the same text that PutColor's colour caption reads as "Color" in the General
// table test.
TEST_F(HistogramMatchingQVADTexts, NoCaptionIsAColourText) {
    // None of these families is drawn with colour rows; a caption reading like one would be formatted
    // as a colour on the commands that handle colour rows.
    const QStringList colours = {ResStr(Variant(qint32(2024))), ResStr(Variant(qint32(2968))),
                                 ResStr(Variant(qint32(2969)))};
    // Every parameter row of the three tabs is covered, and the failure message names its code and
    // caption id.
    for (int tab : {8, 9, 10}) {
        for (const ParamRow &row : FamilyOfTab(tab).params)
            EXPECT_FALSE(colours.contains(ResStr(Variant(row.captionId))))
                << row.code << " " << row.captionId;
    }
}

} // namespace
