// The tables of these families against the record counts and sample rows of their description.
#include "catalog/CatalogData.h"
#include "core/Like.h"
#include "core/modMain.h"
#include "tests/catalog/CatalogTestSupport.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace catalog;

namespace {

// --- Commands ------------------------------------------------------------------------------------------

struct FamilyCase {
    // Tab number of the family; each of its command codes is expected to be tab × 100 plus the
    // command's position in names.
    int tab;
    const char *caption;
    std::vector<const char *> names; // in code order from tab x 100
    // Codes whose entries must have offered set to false; every other command of the family must
    // be offered.
    std::vector<qint32> notOffered;
};

// The three families, tabs 11 to 13. Positions follow from the name lists: CalibrateCamRob is the
// 24th CAL name, so its code is 1123; CalcRatationMatrix is the 15th Misc. name (1214);
// GetCameraFrameRate and SetCameraFrameRate are the 9th and 10th Video names (1308, 1309). These
// are the codes listed as not offered.
const FamilyCase kFamilies[] = {
    {11,
     "CAL#2018",
     {"CalibrateCamera",   "ModifyCamCalExtDat",    "SetCamCalDat",          "GetCamCalDat",
      "SetCamCalExtDat",   "GetCamCalExtDat",       "GetPosFromCam",         "GetCamPos",
      "Undistort2",        "FindChessboardCorners", "DrawChessboardCorners", "DrawXYAxes",
      "CalibrateRobot",    "SetRobCalDat",          "GetRobCalDat",          "GetPosFromRob",
      "GetRobPos",         "GetRobPosFromCam",      "GetCamPosFromRob",      "SetCamDescription",
      "GetCamDescription", "SetRobDescription",     "GetRobDescription",     "CalibrateCamRob"},
     {1123}},
    {12,
     "Misc.#2019",
     {"GoodFeaturesToTrackEx", "FindCornerSubPixEx", "MomentsEx", "MeasureInfo", "HoughLines", "HoughCircles",
      "DFTEx", "IDFT", "OpticalFlowEx", "BoxPoints", "QRDecode", "OCRead", "FindHomography",
      "OpticalFlowPyrEx", "CalcRatationMatrix"},
     {1214}},
    {13,
     "Video#2020",
     {"GetCtrlMode", "SetCtrlMode", "GetRangeCameraCtrl", "GetCameraCtrl", "SetCameraCtrl",
      "GetRangeVideoProcAmp", "GetVideoProcAmp", "SetVideoProcAmp", "GetCameraFrameRate",
      "SetCameraFrameRate", "ExtExecSoftTrigger", "ExtInvoke", "ExtRefreshImage", "ExtConnect",
      "ExtDisconnect", "ExtIsConnected", "ExtGetConnectOption", "ExtSetConnectOption"},
     {1308, 1309}},
};

// For each family, checks the tab, the caption, the command count, and then each entry's code,
// name and offered flag by position. ASSERT_EQ returns from the whole test body, so a count
// mismatch also skips the remaining families.
TEST(CalMiscVideoTables, FamiliesHoldTheirCommandsInCodeOrderWithTheirOfferedFlags) {
    for (const FamilyCase &c : kFamilies) {
        const Family &f = FamilyOfTab(c.tab);
        // Failures inside the loop are labelled with the family caption, such as "Misc.#2019".
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(f.tab, c.tab);
        EXPECT_STREQ(f.caption, c.caption);
        ASSERT_EQ(f.commands.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            const CommandEntry &e = f.commands[i];
            // For example, tab 12 with i = 4 gives 1204, which must be HoughLines.
            EXPECT_EQ(e.code, c.tab * 100 + qint32(i));
            EXPECT_STREQ(e.name, c.names[i]);
            // A command is hidden exactly when its code appears in notOffered.
            const bool hidden =
                std::find(c.notOffered.begin(), c.notOffered.end(), e.code) != c.notOffered.end();
            EXPECT_EQ(e.offered, !hidden) << e.name;
        }
    }
}

// --- Row counts and kinds of every record ----------------------------------------------------------------

struct RecordCase {
    // Command code whose parameter rows and result ids are checked.
    qint32 code;
    // Each character is one row's type id, read as the character minus '0'. A type id must
    // therefore be a single digit.
    const char *typeIds; // the TypeIDs of the parameter rows in order, "" for none
    // Caption text id of each parameter row, in row order. It must have as many entries as typeIds
    // has characters.
    std::vector<qint32> captions;
    // Result text ids in order, compared as a whole with resultIdsOf. An empty vector means the
    // command lists no result ids.
    std::vector<qint32> results;
};

// Inclusive range of ids. For example, run(2713, 2716) gives 2713, 2714, 2715 and 2716. If first
// is greater than last, the result is empty.
std::vector<qint32> run(qint32 first, qint32 last) {
    std::vector<qint32> ids;
    for (qint32 id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Concatenates the parts in the order given, so join({{2712}, run(2713, 2716)}) is five ids
// starting with 2712.
std::vector<qint32> join(std::initializer_list<std::vector<qint32>> parts) {
    std::vector<qint32> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Function-local static, built once on first use and shared by later calls. In 1102 the joined
// captions are 1+4+1+4+1+12+1 = 24, one for each of the 24 type digits. Repeated captions are
// deliberate: the four numbered rows of 1214 share 2986, and 1302 to 1304 all start with 2933.
const std::vector<RecordCase> &recordCases() {
    static const std::vector<RecordCase> cases = {
        {1100, "4444644", {2701, 2702, 2703, 2704, 2705, 2706, 2993}, {}},
        {1101, "444644", {2707, 2708, 2709, 2710, 2711, 2994}, {}},
        {1102,
         "166661666616666666666664",
         join({{2712}, run(2713, 2716), {2717}, run(2718, 2721), {2722}, run(2723, 2734), {2995}}),
         {}},
        {1103, "4", {2996}, {2735, 2736, 2737}},
        {1104, "16666666666664", join({{2738}, run(2739, 2750), {2997}}), {}},
        {1105, "34", {2751, 2998}, {2752}},
        {1106, "66643", {2753, 2754, 2755, 2756, 2977}, {2757, 2758, 2759}},
        {1107, "6664", {2760, 2761, 2762, 2763}, {2764, 2765}},
        {1108, "44", {2766, 2767}, {}},
        {1109, "444", {2768, 2769, 2770}, {2771, 2027}},
        {1110, "44411", {2773, 2774, 2775, 2776, 2778}, {}},
        {1111, "449", {2780, 2781, 2782}, {}},
        {1112, "49", {2783, 2784}, {}},
        {1113, "41666666666666", join({{2785, 2786}, run(2787, 2798)}), {}},
        {1114, "43", {2799, 2800}, {2801}},
        {1115, "4666", {2802, 2803, 2804, 2805}, {2812, 2813, 2814}},
        {1116, "4666", {2821, 2822, 2823, 2824}, {2831, 2832, 2833}},
        {1117, "666443", run(20000, 20005), run(20006, 20008)},
        {1118, "66644", run(20009, 20013), {20014, 20015}},
        {1119, "42", {20016, 20017}, {}},
        {1120, "4", {20018}, {20019}},
        {1121, "42", {20020, 20021}, {}},
        {1122, "4", {20022}, {20023}},
        {1123, "44446449", run(2840, 2847), {}},

        {1200, "4644", {2848, 2849, 2850, 2851}, {2027}},
        {1201, "14444444", join({{2853}, run(2855, 2861)}), {2027}},
        {1202, "4", {2863}, {2864, 2865, 2866}},
        {1203, "1", {2867}, {2869, 2870, 2871}},
        {1204, "766466", {2872, 2876, 2877, 2878, 2879, 2880}, {2881}},
        {1205, "666644", run(2882, 2887), {2888}},
        {1206, "444", {2889, 2890, 2891}, {}},
        {1207, "444", {2892, 2893, 2894}, {}},
        {1208, "444", {2895, 2896, 2897}, {2898}},
        {1209, "44444", run(2899, 2903), {2027, 2905, 2906, 2907, 2908}},
        {1210, "7", {2909}, {2917, 2918}},
        {1211, "", {}, {2919}},
        {1212, "9", {2920}, run(2921, 2929)},
        {1213, "44449", {2979, 2980, 2981, 2982, 2983}, {2984}},
        {1214, "49999", {2985, 2986, 2986, 2986, 2986}, {2987, 2988, 2989}},

        {1300, "", {}, {2930}},
        {1301, "4", {2931}, {}},
        {1302, "7", {2933}, run(2941, 2945)},
        {1303, "7", {2933}, {2946, 2947}},
        {1304, "744", {2933, 2946, 2947}, {}},
        {1305, "7", {2948}, run(2959, 2963)},
        {1306, "7", {2948}, {2964, 2965}},
        {1307, "744", {2948, 2964, 2947}, {}},
        {1308, "", {}, {20024}},
        {1309, "4", {20025}, {}},
        {1310, "", {}, {}},
        {1311, "272", {20056, 20057, 20058}, {20059}},
        {1312, "", {}, {}},
        {1313, "", {}, {20064}},
        {1314, "", {}, {}},
        {1315, "", {}, {20065}},
        {1316, "", {}, {20065}},
        {1317, "2", {20058}, {}},
    };
    return cases;
}

// Checks each listed record row by row: the row count against both the type string and the caption
// list, then each row's type id and caption id, and then the result ids. Afterwards it checks that
// every command of tabs 11 to 13 has a case in recordCases.
TEST(CalMiscVideoTables, EveryRecordHasItsRowsInOrder) {
    // Collects the codes that have a case, for the coverage check at the end.
    QSet<qint32> seen;
    for (const RecordCase &c : recordCases()) {
        SCOPED_TRACE(c.code);
        seen.insert(c.code);
        // Rows come back as pointers in row order, so rows[i] matches character i of typeIds and
        // captions[i].
        const std::vector<const ParamRow *> rows = paramsOf(c.code);
        // An empty type string means the record must have no parameter rows. A mismatch stops the
        // test before the rows are indexed.
        ASSERT_EQ(rows.size(), std::strlen(c.typeIds));
        ASSERT_EQ(rows.size(), c.captions.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // For example, the character '6' must match typeId 6.
            EXPECT_EQ(rows[i]->typeId, c.typeIds[i] - '0') << "row " << i;
            EXPECT_EQ(rows[i]->captionId, c.captions[i]) << "row " << i;
        }
        EXPECT_EQ(resultIdsOf(c.code), c.results);
    }
    // Every command of the three families is covered above.
    for (int tab : {11, 12, 13}) {
        // Each command's code must have appeared in recordCases. Extra cases without a command are
        // not caught here.
        for (const CommandEntry &e : FamilyOfTab(tab).commands)
            EXPECT_TRUE(seen.contains(e.code)) << e.code;
    }
}

// Across all three families, every result row must have a valueTextId of zero.
TEST(CalMiscVideoTables, ResultRowsCarryNoValueText) {
    for (int tab : {11, 12, 13}) {
        for (const ResultRow &r : FamilyOfTab(tab).results)
            EXPECT_EQ(r.valueTextId, 0) << r.code << " caption " << r.captionId;
    }
}

// --- Defaults, choices and editors of sample rows ------------------------------------------------------

struct RowCase {
    qint32 code;
    // Position of the row in paramsOf(code). The test asserts that it is in range before reading
    // the row.
    size_t index;
    Default::Kind kind;
    double number;
    // Expected editor kind. Cases that leave it out expect -1.
    qint8 editor = -1;
    // Expected numbered value. Zero means the row is not numbered.
    qint16 numbered = 0;
    // firstChoice and lastChoice give the expected localised choice range. The defaults (0 and -1)
    // have last below first, so the choices are not checked for that case.
    qint32 firstChoice = 0;
    qint32 lastChoice = -1;
};

// Fields after number are optional in aggregate order. {1112, 1, None, 0, 3, 1} expects editor 3
// and numbered 1. {1204, 0, Int16, 0, -1, 0, 2873, 2875} keeps the default editor and numbering
// but expects choices 2873 to 2875 with no literal list.
const RowCase kRows[] = {
    // Calibration
    {1100, 0, Default::WorkImage, 0},
    {1100, 1, Default::Int16, 5},
    {1100, 4, Default::Int16, 10}, // a whole number on a real row
    {1100, 6, Default::Int16, 1},
    {1101, 0, Default::WorkImage, 0},
    {1101, 3, Default::Int16, 10},
    {1102, 0, Default::None, 0},
    {1102, 5, Default::None, 0},
    {1102, 10, Default::None, 0},
    {1102, 22, Default::Int16, 0},
    {1102, 23, Default::Int16, 0},
    {1104, 0, Default::None, 0},
    {1105, 0, Default::Boolean, 0},
    {1105, 1, Default::Int16, 0},
    {1106, 4, Default::Boolean, 1},
    {1108, 0, Default::WorkImage, 0},
    {1109, 0, Default::Int16, 14},
    {1109, 1, Default::Int16, 11},
    {1109, 2, Default::Int16, 1},
    {1110, 0, Default::WorkImage, 0},
    {1110, 3, Default::TextId, 2777},
    {1110, 4, Default::TextId, 2779},
    {1111, 0, Default::WorkImage, 0},
    {1111, 2, Default::Int32, 0, 0},
    {1112, 0, Default::Int16, 1},
    {1112, 1, Default::None, 0, 3, 1},
    {1113, 0, Default::Int16, 1},
    {1113, 1, Default::None, 0},
    {1114, 1, Default::Boolean, 0},
    {1117, 4, Default::Int16, 1},
    {1117, 5, Default::Boolean, 1},
    {1118, 4, Default::Int16, 1},
    {1119, 1, Default::None, 0},
    {1121, 0, Default::Int16, 1},
    {1121, 1, Default::None, 0},
    {1123, 0, Default::WorkImage, 0},
    {1123, 4, Default::Int16, 10},
    {1123, 7, Default::None, 0, 4, 1},
    // Misc
    {1200, 0, Default::Int16, 100},
    {1200, 1, Default::Real, 0.001},
    {1200, 2, Default::Int16, 50},
    {1200, 3, Default::Int16, 3},
    {1201, 0, Default::TextId, 2854},
    {1201, 3, Default::Int16, -1},
    {1201, 4, Default::Int16, -1},
    {1201, 6, Default::Int16, 10},
    {1202, 0, Default::Int16, -1},
    {1203, 0, Default::TextId, 2868},
    {1204, 0, Default::Int16, 0, -1, 0, 2873, 2875},
    {1204, 1, Default::Int16, 1},
    {1204, 3, Default::Int16, 100},
    {1205, 0, Default::Int16, 5},
    {1205, 2, Default::Int16, 100},
    {1206, 0, Default::WorkImage, 0},
    {1206, 1, Default::WorkImage, 1},
    {1206, 2, Default::WorkImage, 2},
    {1207, 0, Default::WorkImage, 0},
    {1207, 1, Default::WorkImage, 1},
    {1207, 2, Default::WorkImage, 2},
    {1208, 0, Default::WorkImage, 0},
    {1208, 1, Default::Int16, 5},
    {1209, 2, Default::Int16, 10},
    {1209, 4, Default::Int16, 0},
    {1210, 0, Default::Int16, 0, -1, 0, 2910, 2916},
    {1212, 0, Default::None, 0, 5, 1},
    {1213, 0, Default::WorkImage, 0},
    {1213, 3, Default::Int16, 4},
    {1213, 4, Default::None, 0, 6, 1},
    {1214, 0, Default::Int16, 0},
    {1214, 1, Default::PointZeros, 0, 6, 1},
    {1214, 2, Default::PointZeros, 0, 6, 2},
    {1214, 3, Default::PointZeros, 0, 6, 3},
    {1214, 4, Default::PointZeros, 0, 6, 4},
    // Video
    {1301, 0, Default::Int16, 0},
    {1302, 0, Default::Int16, 0, -1, 0, 2934, 2940},
    {1303, 0, Default::Int16, 0, -1, 0, 2934, 2940},
    {1304, 0, Default::Int16, 0, -1, 0, 2934, 2940},
    {1304, 2, Default::Int16, 2},
    {1305, 0, Default::Int16, 0, -1, 0, 2949, 2958},
    {1306, 0, Default::Int16, 0, -1, 0, 2949, 2958},
    {1307, 0, Default::Int16, 0, -1, 0, 2949, 2958},
    {1307, 2, Default::Int16, 2},
    {1309, 0, Default::Int16, 0},
    {1311, 0, Default::None, 0},
    {1311, 1, Default::Int16, 10},
    {1311, 2, Default::None, 0},
    {1317, 0, Default::None, 0},
};

// For each sample row, compares the default's kind and number, the editor kind and the numbered
// value. Where a range is given, it also checks the choice bounds and that the literal list is
// empty.
TEST(CalMiscVideoTables, SampleRowsHaveTheirDefaultsChoicesAndEditors) {
    for (const RowCase &c : kRows) {
        // The trace names both code and row, such as "1214 row 3", because one code has several
        // cases.
        SCOPED_TRACE(std::to_string(c.code) + " row " + std::to_string(c.index));
        const std::vector<const ParamRow *> rows = paramsOf(c.code);
        // An index past the end stops the whole test instead of dereferencing past the vector.
        ASSERT_LT(c.index, rows.size());
        const ParamRow &r = *rows[c.index];
        EXPECT_EQ(r.value.kind, c.kind);
        // EXPECT_DOUBLE_EQ allows a few units of rounding, so a real default such as 0.001
        // compares reliably.
        EXPECT_DOUBLE_EQ(r.value.number, c.number);
        EXPECT_EQ(r.editor.kind, c.editor);
        EXPECT_EQ(r.numbered, c.numbered);
        // A range is checked only when the case gives one; the defaults (last -1, first 0) skip
        // it.
        if (c.lastChoice >= c.firstChoice) {
            EXPECT_EQ(r.choices.first, c.firstChoice);
            EXPECT_EQ(r.choices.last, c.lastChoice);
            EXPECT_TRUE(r.choices.literal.empty());
        }
    }
}

// Counts, over every parameter row of the three families, the rows with a nonzero numbered value
// and the rows with type id 9. From recordCases, type 9 occurs once each in 1111, 1112, 1123, 1212
// and 1213, and four times in 1214: nine rows in all.
TEST(CalMiscVideoTables, OnlyTheListedRowsAreNumberedOrCustom) {
    // Numbered rows and custom editors appear nowhere else in these families.
    int numbered = 0, custom = 0;
    for (int tab : {11, 12, 13}) {
        for (const ParamRow &r : FamilyOfTab(tab).params) {
            // The comparison adds 1 for each numbered row and 0 otherwise.
            numbered += r.numbered != 0;
            custom += r.typeId == 9;
        }
    }
    EXPECT_EQ(numbered, 8); // 1112, 1123, 1212, 1213 and the four of 1214
    EXPECT_EQ(custom, 9);   // those and DrawXYAxes' colour
}

// Row 1 of 1311 (ExtInvoke), of type 7, must carry a fixed list of 21 literal names instead of a
// localised range. Its default number indexes that list.
TEST(CalMiscVideoTables, ExtInvokeOffersTheFixedValueTypeNames) {
    const std::vector<const ParamRow *> rows = paramsOf(1311);
    ASSERT_EQ(rows.size(), 3u);
    const Choices &c = rows[1]->choices;
    // First above last is how a row signals that it has no localised choice range.
    EXPECT_GT(c.first, c.last); // no localised choices
    // The count is asserted so that the loops below can index positions 0 to 20 directly.
    ASSERT_EQ(c.literal.size(), 21u);
    const QStringList expected = {"EMPTY",        "NULL",         "BOOL",
                                  "UI1",          "I2",           "I4",
                                  "R4",           "R8",           "CY",
                                  "DATE",         "BSTR",         "ARRAY | BOOL",
                                  "ARRAY | UI",   "ARRAY | I2",   "ARRAY | I4",
                                  "ARRAY | R4",   "ARRAY | R8",   "ARRAY | CY",
                                  "ARRAY | DATE", "ARRAY | BSTR", "ARRAY | VARIANT"};
    for (size_t i = 0; i < 21; ++i)
        EXPECT_EQ(QString::fromLatin1(c.literal[i]), expected[qsizetype(i)]) << i;
    // The default number of this row is 10 (see kRows), and position 10 of the list is "BSTR".
    EXPECT_EQ(QString::fromLatin1(c.literal[size_t(rows[1]->value.number)]), QStringLiteral("BSTR"));
    // Every position converts to a variant type.
    for (qint16 i = 0; i < 21; ++i)
        EXPECT_NE(ComboIndexToVarType(i), -1) << i;
}

// --- Texts -------------------------------------------------------------------------------------------------

class CalMiscVideoTexts : public CatalogTexts {
protected:
    // Static, so the capture-less lambdas in the tests below can call it.
    static QString T(qint32 id) { return text(id); }
};

// The caption ids of numbered rows in 1112, 1123, 1212 and 1214 must contain the "%1%"
// placeholder. Formatting with 1 and with 2 must give different text, which shows the number is
// actually substituted.
TEST_F(CalMiscVideoTexts, NumberedCaptionsTakeTheirNumber) {
    for (qint32 id : {2784, 2847, 2920, 2986}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(T(id).contains(QStringLiteral("%1%")));
        EXPECT_NE(ResStrFormat(Variant(id), {Variant(qint32(1))}),
                  ResStrFormat(Variant(id), {Variant(qint32(2))}));
    }
    // The same placeholder check for two captions that take a number but are not parameter rows.
    EXPECT_TRUE(T(2023).contains(QStringLiteral("%1%"))); // the histogram window's caption
    EXPECT_TRUE(T(2129).contains(QStringLiteral("%1%"))); // the elapsed time
}

// 2782 is the caption of DrawXYAxes' third row (1111, type 9). It must read "Color" and equal text
// 2024.
TEST_F(CalMiscVideoTexts, TheAxesColourRowReadsLikeAColourRow) {
    EXPECT_EQ(T(2782), QStringLiteral("Color"));
    EXPECT_EQ(T(2782), T(2024));
}

// Each tab caption must resolve to the part before '#'. Texts 2021 to 2129 must all be non-empty,
// except 2024 and 2025, which are skipped.
TEST_F(CalMiscVideoTexts, TabCaptionsAndSharedResultTextsExist) {
    EXPECT_EQ(ResolveCaption(QStringLiteral("CAL#2018")), QStringLiteral("CAL"));
    EXPECT_EQ(ResolveCaption(QStringLiteral("Misc.#2019")), QStringLiteral("Misc."));
    EXPECT_EQ(ResolveCaption(QStringLiteral("Video#2020")), QStringLiteral("Video"));
    for (qint32 id = 2021; id <= 2129; ++id) {
        if (id == 2024 || id == 2025)
            continue;
        EXPECT_FALSE(T(id).isEmpty()) << id;
    }
}

// The rules shown: '#' is one digit, '*' is any run, '?' is one character, '[...]' is a list,
// '[!...]' negates it, and matching is case-sensitive.
TEST(CalMiscVideoLike, FollowsTheRules) {
    EXPECT_TRUE(Like(u" Item12", u" Item#*"));
    EXPECT_FALSE(Like(u" Items", u" Item#*"));
    EXPECT_TRUE(Like(u"abc", u"a?c"));
    EXPECT_TRUE(Like(u"b1", u"[abc]#"));
    EXPECT_FALSE(Like(u"d1", u"[abc]#"));
    EXPECT_TRUE(Like(u"d1", u"[!abc]#"));
    EXPECT_FALSE(Like(u"ABC", u"abc"));
}

// One Like check: the text, the pattern, and whether they must match.
struct LikeCase {
    const char16_t *text;
    const char16_t *pattern;
    bool matches;
};

// Ranges in a list, the list's edges, an unclosed "[" and the places where a star must give back
// characters it took.
TEST(CalMiscVideoLike, ListsRangesAndStarsFollowTheRules) {
    // Star cases such as "abcbc" against "a*bc" only match if the star gives back the characters
    // it first took. "aaa" against "a*a*a*a" fails because four literal a's cannot fit in three.
    const LikeCase cases[] = {
        {u"b", u"[a-c]", true},
        {u"c", u"[a-c]", true},
        {u"d", u"[a-c]", false},
        {u"B", u"[a-c]", false}, // ranges compare case-sensitively
        {u"x7", u"[a-cx-z]#", true},
        {u"w7", u"[a-cx-z]#", false},
        {u"d", u"[!a-c]", true},
        {u"b", u"[!a-c]", false},
        {u"-", u"[a-]", true}, // a "-" at the end of a list is itself
        {u"-", u"[-a]", true},
        {u"*", u"[*]", true}, // special characters inside a list are themselves
        {u"x", u"[*]", false},
        {u"?", u"[?]", true},
        {u"#", u"[#]", true},
        // A "[" without "]" matches nothing, not even the text that reads like the pattern.
        {u"[abc", u"[abc", false},
        {u"a", u"[a", false},
        {u"ab", u"a*[b", false},
        {u"", u"", true},
        {u"", u"*", true},
        {u"a", u"", false},
        {u"abc", u"*c", true},
        {u"abcbc", u"a*bc", true},
        {u"abcbd", u"a*bc", false},
        {u"mississippi", u"m*iss*ppi", true},
        {u"aaab", u"*a*b", true},
        {u"aaa", u"a*a*a*a", false},
        {u"5", u"#", true},
        {u"x", u"#", false},
        {u"12", u"#", false}, // # stands for one digit only
    };
    // The UTF-16 strings are converted only to label failure messages.
    for (const LikeCase &c : cases)
        EXPECT_EQ(Like(c.text, c.pattern), c.matches) << QString::fromUtf16(c.text).toStdString() << " like "
                                                      << QString::fromUtf16(c.pattern).toStdString();
}

// A matcher that retries every split of every star takes years on this; one that backs up to the last
// star only is done at once. The test has no clock: it only has to finish.
TEST(CalMiscVideoLike, ManyStarsOverALongRunDoNotBacktrackExponentially) {
    // This local QString named run hides the run() helper within this test.
    const QString run(5000, QLatin1Char('a'));
    // The text has no 'b', so every placement of the five stars must be rejected. That is cheap
    // only if the matcher backs up to the last star alone.
    EXPECT_FALSE(Like(run, u"*a*a*a*a*a*b"));
    EXPECT_TRUE(Like(run + QLatin1Char('b'), u"*a*a*a*a*a*b"));
    // With ten stars and a final list of 'b' to 'z', the text ends in 'a', so there is no match.
    EXPECT_FALSE(Like(run, u"*a*a*a*a*a*a*a*a*a*a*[b-z]"));
}

// For each pattern text, checks which result captions must and must not match it. entry(2040, 57)
// builds " " + T(2040) + "57". The numbers 0, 1, 9, 10, 57 and 255 cover one, two and three
// digits.
TEST_F(CalMiscVideoTexts, ResultCaptionsMatchTheirPatterns) {
    // The leading space is part of the built entry.
    const auto entry = [](qint32 textId, int n) { return QLatin1Char(' ') + T(textId) + QString::number(n); };
    const QList<int> numbers = {0, 1, 9, 10, 57, 255};

    struct Expect {
        qint32 pattern;
        QStringList match;
        QStringList noMatch;
    };
    QList<Expect> cases;
    // Pattern 2026 must reject the header texts 2039, 2126 and 2027, and texts 2125 and 2771. Its
    // match list is filled below with numbered entries, with T(2127) plus a number, and with texts
    // 2905 to 2908.
    Expect e2026{2026, {}, {T(2039), T(2126), T(2027), T(2125), T(2771)}};
    // Pattern 2027 has fixed lists only: it must match texts 2039, 2126 and itself, and reject
    // 2125 and 2771.
    Expect e2027{2027, {T(2039), T(2126), T(2027)}, {T(2125), T(2771)}};
    Expect e2029{2029, {}, {T(2037), T(2888)}};
    Expect e2032{2032, {}, {T(2039), T(2597), T(2606), T(2647), T(2663), T(2678)}};
    Expect e20054{20054, {}, {T(2039), T(20053)}};
    // The numbered entries are added for every number, so each pattern is tried on one-, two- and
    // three-digit suffixes.
    for (int n : numbers) {
        e2026.match << entry(2040, n) << T(2127) + QString::number(n);
        e2029.match << entry(2038, n);
        e2032.match << entry(2040, n);
        e20054.match << entry(2040, n);
    }
    // 2905 to 2908 are among the result ids of 1209 in recordCases.
    for (qint32 id = 2905; id <= 2908; ++id)
        e2026.match << T(id);
    cases << e2026 << e2027 << e2029 << e2032 << e20054;

    // A pattern is the text of its id, not the id itself.
    for (const Expect &c : cases) {
        const QString pattern = T(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        for (const QString &s : c.match)
            EXPECT_TRUE(Like(s, pattern)) << '"' << s.toStdString() << '"';
        for (const QString &s : c.noMatch)
            EXPECT_FALSE(Like(s, pattern)) << '"' << s.toStdString() << '"';
    }
}

// The captions of one rebuilt result layout are its rows' keys: they must differ without regard to case.
TEST_F(CalMiscVideoTexts, RebuiltLayoutsHaveDistinctCaptions) {
    // Builds a layout from a header caption and 300 numbered entries (0 to 299), each starting
    // with lead. This reaches three-digit numbers, where suffixes such as "1" and "10" must still
    // give distinct captions.
    const auto entries = [](qint32 header, qint32 entry, const QString &lead) {
        QStringList captions = {T(header)};
        for (int n = 0; n < 300; ++n)
            captions << lead + T(entry) + QString::number(n);
        return captions;
    };
    // Builds a layout from the texts of the given ids, in order.
    const auto ids = [](std::vector<qint32> list) {
        QStringList captions;
        for (qint32 id : list)
            captions << T(id);
        return captions;
    };
    // The FindChessboardCorners layout is 300 entries built from 2126 and 2127, with T(2125)
    // appended. The two calibration-data layouts share 2068 to 2079 and differ only in their first
    // id.
    const QList<QStringList> layouts = {
        entries(2035, 2036, QStringLiteral(" ")),  // HoughLines
        entries(2037, 2038, QStringLiteral(" ")),  // HoughCircles
        entries(2039, 2040, QStringLiteral(" ")),  // the other lists
        entries(2041, 2042, QString()),            // histograms
        ids(run(2043, 2065)),                      // GetCamCalDat
        ids(join({{2066}, run(2068, 2079)})),      // GetCamCalExtDat
        ids(join({{2067}, run(2068, 2079)})),      // GetRobCalDat
        entries(2126, 2127, QString()) << T(2125), // FindChessboardCorners
        ids(run(2080, 2099)),                      // MomentsEx
        ids(run(2100, 2124)),                      // QRDecode
    };
    for (const QStringList &layout : layouts) {
        SCOPED_TRACE(layout.first().toStdString());
        // Duplicates are looked for only within one layout; the same caption may appear in
        // different layouts.
        QSet<QString> seen;
        for (const QString &caption : layout) {
            // Trimming first means a lead of " " alone does not count as a caption.
            EXPECT_FALSE(caption.trimmed().isEmpty());
            // Captions are lowered before the lookup and before insertion, so two captions that
            // differ only in case count as a duplicate.
            EXPECT_FALSE(seen.contains(caption.toLower())) << caption.toStdString();
            seen.insert(caption.toLower());
        }
    }
}

// The Get commands copy their result rows into the Set commands' rows by position, so the captions of
// the two read alike.
TEST_F(CalMiscVideoTexts, CalibrationDataRowsLineUpWithTheirResultLayouts) {
    // The captions are compared as text because the ids differ. Row 0 of 1102 has caption id 2712
    // but must read like result text 2043. Rows 0 to 22 line up with 2043 to 2065; row 23 (caption
    // 2995) is not compared. The indexing relies on 1102 having 24 rows, as recordCases lists.
    const std::vector<const ParamRow *> setCam = paramsOf(1102);
    for (qint32 i = 0; i <= 22; ++i)
        EXPECT_EQ(T(setCam[size_t(i)]->captionId), T(2043 + i)) << i;
    const std::vector<const ParamRow *> setExt = paramsOf(1104);
    // Row 0 of 1104 lines up with 2066, the first GetCamCalExtDat result text.
    EXPECT_EQ(T(setExt[0]->captionId), T(2066));
    const std::vector<const ParamRow *> setRob = paramsOf(1113);
    // 1113's rows are shifted by one: its row 1 lines up with 2067, the first GetRobCalDat result
    // text.
    EXPECT_EQ(T(setRob[1]->captionId), T(2067));
    // Both layouts then share texts 2068 to 2079: rows 1 to 12 of 1104 and rows 2 to 13 of 1113.
    for (qint32 i = 1; i <= 12; ++i) {
        EXPECT_EQ(T(setExt[size_t(i)]->captionId), T(2067 + i)) << i;
        EXPECT_EQ(T(setRob[size_t(i + 1)]->captionId), T(2067 + i)) << i;
    }
}

} // namespace
