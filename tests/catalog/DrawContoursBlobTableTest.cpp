// The tables of these families against the record counts and sample rows of their description.
#include "catalog/CatalogData.h"
#include "tests/catalog/CatalogTestSupport.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

using namespace catalog;

namespace {

// One parameter row written the way the family tables write it:
// "code|#|caption id|TypeID|default" and, when the row has one, "|choices or editor".
QString describe(const ParamRow &row, int index) {
    // The value text depends on the default's kind: 16-bit integers print bare, 32-bit ones add "
    // (32-bit)", and TextId and WorkImage put their number after a word.
    QString value;
    switch (row.value.kind) {
    case Default::None:
        value = QStringLiteral("none");
        break;
    case Default::Int16:
        value = QString::number(qint64(row.value.number));
        break;
    case Default::Int32:
        value = QString::number(qint64(row.value.number)) + QStringLiteral(" (32-bit)");
        break;
    case Default::Real:
        // Fifteen significant digits print 0.8 as "0.8"; a real default equal to a whole number
        // such as 1 would print "1", so ".0" is added to make "1.0".
        value = QString::number(row.value.number, 'g', 15);
        if (!value.contains(QLatin1Char('.')))
            value += QStringLiteral(".0"); // a real is never read as a whole number
        break;
    case Default::Boolean:
        value = row.value.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case Default::EmptyText:
        value = QStringLiteral("\"\"");
        break;
    case Default::TextId:
        value = QStringLiteral("text ") + QString::number(qint64(row.value.number));
        break;
    case Default::WorkImage:
        value = QStringLiteral("work image");
        // Offset 0 prints as just "work image", and offset 1 as "work image + 1".
        if (row.value.number != 0)
            value += QStringLiteral(" + ") + QString::number(qint64(row.value.number));
        break;
    case Default::PointZeros:
        value = QStringLiteral("(0, 0)");
        break;
    }
    // A literal list prints as "literal", and a localised block as its id range, for example
    // "2408-2415".
    QString extra;
    if (!row.choices.literal.empty())
        extra = QStringLiteral("literal");
    else if (row.choices.any())
        extra = QStringLiteral("%1-%2").arg(row.choices.first).arg(row.choices.last);
    // A row with an editor gets the editor text in place of any choice text. Kind -1 falls to
    // default and leaves the choice text, or nothing, standing.
    switch (row.editor.kind) {
    case 0:
        extra = QStringLiteral("ceColor");
        break;
    case 1:
        extra = QStringLiteral("ceXmlFile");
        break;
    case 2:
        extra = QStringLiteral("ceSlider %1..%2").arg(row.editor.min).arg(row.editor.max);
        break;
    case 3:
        extra = QStringLiteral("ceWorldRobotPair");
        break;
    case 4:
        extra = QStringLiteral("ceRobotPose");
        break;
    case 5:
        extra = QStringLiteral("cePointPair");
        break;
    case 6:
        extra = QStringLiteral("cePoint");
        break;
    default:
        break;
    }
    // The fields are code, position within the command, caption id, TypeID and default; the extra
    // text and the numbering are appended only when present, for example "501|4|2358|9|45
    // (32-bit)|ceSlider 0..360".
    QString text = QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(row.code)
                       .arg(index)
                       .arg(row.captionId)
                       .arg(row.typeId)
                       .arg(value);
    if (!extra.isEmpty())
        text += QLatin1Char('|') + extra;
    if (row.numbered)
        text += QStringLiteral("|numbered %1").arg(row.numbered);
    return text;
}

// Every parameter row of the three families, in the notation of describe().
const char *const kExpectedParams[] = {
    "500|0|2343|4|work image",
    "500|1|2347|4|0",
    "500|2|2348|4|0",
    "500|3|2349|4|100",
    "500|4|2350|4|100",
    "500|5|2344|9|0 (32-bit)|ceColor",
    "500|6|2345|4|1",
    "500|7|2346|4|0",
    "501|0|2351|4|work image",
    "501|1|2355|4|0",
    "501|2|2356|4|0",
    "501|3|2357|4|100",
    "501|4|2358|9|45 (32-bit)|ceSlider 0..360",
    "501|5|2352|9|0 (32-bit)|ceColor",
    "501|6|2353|4|1",
    "501|7|2354|4|0",
    "502|0|2359|4|work image",
    "502|1|2363|4|0",
    "502|2|2364|4|0",
    "502|3|2365|4|100",
    "502|4|2366|4|100",
    "502|5|2360|9|0 (32-bit)|ceColor",
    "502|6|2361|4|1",
    "502|7|2362|4|0",
    "503|0|2367|4|work image",
    "503|1|2371|4|100",
    "503|2|2372|4|100",
    "503|3|2373|4|50",
    "503|4|2368|9|0 (32-bit)|ceColor",
    "503|5|2369|4|1",
    "503|6|2370|4|0",
    "504|0|2374|4|work image",
    "504|1|2378|4|100",
    "504|2|2379|4|100",
    "504|3|2380|4|10",
    "504|4|2381|4|20",
    "504|5|2382|9|0 (32-bit)|ceSlider 0..360",
    "504|6|2383|9|0 (32-bit)|ceSlider 0..360",
    "504|7|2384|9|360 (32-bit)|ceSlider 0..360",
    "504|8|2375|9|0 (32-bit)|ceColor",
    "504|9|2376|4|1",
    "504|10|2377|4|0",
    "505|0|2385|4|work image",
    "505|1|2389|4|100",
    "505|2|2390|4|100",
    "505|3|2391|4|10",
    "505|4|2392|4|20",
    "505|5|2393|9|0 (32-bit)|ceSlider 0..360",
    "505|6|2394|9|0 (32-bit)|ceSlider 0..360",
    "505|7|2395|9|360 (32-bit)|ceSlider 0..360",
    "505|8|2386|9|0 (32-bit)|ceColor",
    "505|9|2387|4|1",
    "505|10|2388|4|0",
    "506|0|2396|4|work image",
    "506|1|2400|4|100",
    "506|2|2401|4|100",
    "506|3|2402|4|10",
    "506|4|2403|4|20",
    "506|5|2404|9|0 (32-bit)|ceSlider 0..360",
    "506|6|2397|9|0 (32-bit)|ceColor",
    "506|7|2398|4|1",
    "506|8|2399|4|0",
    "507|0|2405|4|work image",
    "507|1|2420|4|100",
    "507|2|2421|4|100",
    "507|3|2422|2|\"\"",
    "507|4|2406|9|0 (32-bit)|ceColor",
    "507|5|2407|7|0|2408-2415",
    "507|6|2416|4|1",
    "507|7|2417|4|1",
    "507|8|2418|4|0",
    "507|9|2419|4|1",
    "600|0|2423|7|1|2424-2427",
    "600|1|2428|7|2|2429-2434",
    "601|0|2436|4|work image",
    "601|1|2437|4|0",
    "602|0|2438|4|100",
    "602|1|2439|4|100",
    "603|0|2441|4|0",
    "604|0|2452|4|0",
    "604|1|2453|4|0",
    "604|2|2454|4|0",
    "604|3|2455|3|True",
    "605|0|2446|4|0",
    "606|0|2457|4|0",
    "607|0|2459|4|0",
    "608|0|2965|4|work image",
    "608|1|2966|4|work image",
    "608|2|2967|4|0",
    "608|3|2968|9|0 (32-bit)|ceColor",
    "608|4|2969|9|0 (32-bit)|ceColor",
    "608|5|2970|4|0",
    "608|6|2971|4|1",
    "608|7|2972|4|0",
    "608|8|2973|4|0",
    "608|9|2974|4|0",
    "700|0|2461|4|0",
    "700|1|2462|9|125 (32-bit)|ceSlider -1..255",
    "700|2|2463|3|True",
    "700|3|20066|4|100 (32-bit)",
    "701|0|2465|7|0|2466-2467",
    "701|1|2468|7|0|2469-2504",
    "701|2|2505|7|0|2506-2513",
    "701|3|2514|6|0",
    "701|4|2515|6|0",
    "702|0|2517|4|0",
    "702|1|2518|7|0|2519-2554",
    "702|2|2555|4|0",
    "702|3|2556|4|0",
    "703|0|2558|4|0",
    "704|0|2576|4|0",
    "705|0|2582|4|work image",
    "705|1|2583|7|3|2584-2589",
    "705|2|2590|6|0.8",
    "705|3|2591|4|0",
    "705|4|2592|4|360",
    "705|5|2593|4|1",
    "705|6|2594|4|3",
    "705|7|2595|4|1",
    "705|8|2596|4|0",
    "706|0|2598|4|work image",
    "706|1|2599|7|2|2600-2602",
    "706|2|2603|6|0.5",
    "706|3|2604|6|0.2",
    "706|4|2605|4|1",
};

// One command of the Draw, Contours and Blob families, with its name, its number of parameter rows
// and its result caption ids.
struct ExpectedCommand {
    qint32 code;
    const char *name;
    int params;
    std::vector<qint32> results; // caption ids in order
};

// Listed in the same tab and table order as the families, because the order test compares the two
// lists element by element.
const ExpectedCommand kExpectedCommands[] = {
    {500, "Line", 8, {}},
    {501, "Line2", 8, {}},
    {502, "Rectangle", 8, {}},
    {503, "Circle", 7, {}},
    {504, "Ellipse", 11, {}},
    {505, "Sector", 11, {}},
    {506, "Cross", 9, {}},
    {507, "Text", 10, {}},
    {600, "FindContoursEx", 2, {2435}},
    {601, "CopyContours", 2, {}},
    {602, "ContoursNumber", 2, {2440}},
    {603, "BoundingRect", 1, {2442, 2443, 2444, 2445}},
    {604, "PointPolygonTest", 4, {2456}},
    {605, "FitEllipse", 1, {2447, 2448, 2449, 2450, 2451}},
    {606, "ArcLength", 1, {2458}},
    {607, "CheckContourConvexity", 1, {2460}},
    {608, "DrawContours", 10, {}},
    {700, "FindBlobs", 4, {2464}},
    {701, "BlobsFilter", 5, {2516}},
    {702, "BlobResult", 4, {2557}},
    {703,
     "BlobResults",
     1,
     {2559, 2560, 2561, 2562, 2563, 2564, 2565, 2566, 2567, 2568, 2569, 2570, 2571, 2572, 2573, 2574, 2575}},
    {704, "BlobEllipse", 1, {2577, 2578, 2579, 2580, 2581}},
    {705, "BlobMatchTemplate", 9, {2597}},
    {706, "BlobMatchShapes", 5, {2606}},
};

TEST(DrawContoursBlobTable, FamiliesSitOnTheirTabsWithTheirCaptions) {
    EXPECT_STREQ(FamilyOfTab(5).caption, "Draw#2013");
    EXPECT_STREQ(FamilyOfTab(6).caption, "Contours#2014");
    EXPECT_STREQ(FamilyOfTab(7).caption, "Blob#2015");
    // FamilyOfTab(5) must return the very object held at position 4 of Families(), not a copy.
    EXPECT_EQ(&FamilyOfTab(5), &Families()[4]);
    EXPECT_EQ(DrawFamily().tab, 5);
    EXPECT_EQ(ContoursFamily().tab, 6);
    EXPECT_EQ(BlobFamily().tab, 7);
}

TEST(DrawContoursBlobTable, RecordCountsAndEveryCommandOffered) {
    // Draw, Contours and Blob have 8, 9 and 7 commands, and every one of them must be marked as
    // offered.
    EXPECT_EQ(DrawFamily().commands.size(), 8u);
    EXPECT_EQ(ContoursFamily().commands.size(), 9u);
    EXPECT_EQ(BlobFamily().commands.size(), 7u);
    for (const int tab : {5, 6, 7}) {
        for (const CommandEntry &c : FamilyOfTab(tab).commands)
            EXPECT_TRUE(c.offered) << c.name;
    }
}

TEST(DrawContoursBlobTable, CommandsInBuildOrderWithTheirNames) {
    // Code and name pairs are collected tab by tab, so a wrong order, a wrong name or a missing
    // command all break the equality.
    QList<std::pair<qint32, QString>> actual;
    for (const int tab : {5, 6, 7}) {
        for (const CommandEntry &c : FamilyOfTab(tab).commands)
            actual.append({c.code, QString::fromLatin1(c.name)});
    }
    QList<std::pair<qint32, QString>> expected;
    for (const ExpectedCommand &c : kExpectedCommands)
        expected.append({c.code, QString::fromLatin1(c.name)});
    EXPECT_EQ(actual, expected);
}

// paramsOf counts the rows; resultIdsOf must give exactly the listed caption ids in order, so a
// missing, extra or reordered result row fails.
TEST(DrawContoursBlobTable, ParameterAndResultRowCountsOfEveryRecord) {
    for (const ExpectedCommand &c : kExpectedCommands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(paramsOf(c.code).size()), c.params);
        EXPECT_EQ(resultIdsOf(c.code), c.results);
    }
    // Draw has no result rows at all; CopyContours and DrawContours neither.
    EXPECT_TRUE(DrawFamily().results.empty());
}

// Every row of the three tabs is described and compared with kExpectedParams line by line.
TEST(DrawContoursBlobTable, EveryParameterRowAsTheFamilyTablesGiveIt) {
    QStringList actual;
    for (const int tab : {5, 6, 7}) {
        // The map restarts for each tab, and index[row.code]++ numbers each command's rows from 0
        // in table order, which matches the "#" field of describe.
        std::map<qint32, int> index;
        for (const ParamRow &row : FamilyOfTab(tab).params)
            actual.append(describe(row, index[row.code]++));
    }
    QStringList expected;
    for (const char *line : kExpectedParams)
        expected.append(QString::fromUtf8(line));
    // The ASSERT keeps the loop from indexing past the end of actual when rows are missing.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "row " << i;
}

// Spot checks written straight from the rows, for the kinds of row that are easy to get wrong.
TEST(DrawContoursBlobTable, UnusualRows) {
    struct Case {
        qint32 code;
        int index;
        qint32 caption;
        qint8 typeId;
        Default::Kind kind;
        double value;
    };
    const Case cases[] = {
        {500, 0, 2343, 4, Default::WorkImage, 0}, // destination: the work image
        {500, 5, 2344, 9, Default::Int32, 0},     // colour row
        {501, 4, 2358, 9, Default::Int32, 45},    // slider row
        {504, 7, 2384, 9, Default::Int32, 360},   // slider row at its end
        {506, 6, 2397, 9, Default::Int32, 0},     // Cross's colour row comes after its slider
        {507, 3, 2422, 2, Default::EmptyText, 0}, // the text to draw
        {507, 5, 2407, 7, Default::Int16, 0},     // font choice
        {600, 0, 2423, 7, Default::Int16, 1},     // choice starting at its second entry
        {600, 1, 2428, 7, Default::Int16, 2},     // choice starting at its third entry
        {604, 3, 2455, 3, Default::Boolean, 1},   // Boolean True
        {608, 1, 2966, 4, Default::WorkImage, 0}, // second work image row
        {608, 3, 2968, 9, Default::Int32, 0},     // external colour
        {608, 4, 2969, 9, Default::Int32, 0},     // hole colour
        {700, 1, 2462, 9, Default::Int32, 125},   // slider from -1
        {700, 3, 20066, 4, Default::Int32, 100},  // caption outside the block, 32-bit default
        {701, 3, 2514, 6, Default::Int16, 0},     // real row with a whole default
        {705, 1, 2583, 7, Default::Int16, 3},     // choice starting at its fourth entry
        {705, 2, 2590, 6, Default::Real, 0.8},    // real
        {705, 4, 2592, 4, Default::Int16, 360},   // whole number, not a slider
        {706, 1, 2599, 7, Default::Int16, 2},     // choice starting at its third entry
        {706, 2, 2603, 6, Default::Real, 0.5},    // real
        {706, 3, 2604, 6, Default::Real, 0.2},    // real
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " row " + std::to_string(c.index));
        const std::vector<const ParamRow *> rows = paramsOf(c.code);
        // The ASSERT stops before rows[c.index] could read past the end for a command with fewer
        // rows.
        ASSERT_LT(c.index, rows.size());
        const ParamRow &row = *rows[c.index];
        EXPECT_EQ(row.captionId, c.caption);
        EXPECT_EQ(row.typeId, c.typeId);
        EXPECT_EQ(row.value.kind, c.kind);
        EXPECT_DOUBLE_EQ(row.value.number, c.value);
        // None of these rows is numbered.
        EXPECT_EQ(row.numbered, 0);
    }
}

// Checked in two ways: the count of colour editors (kind 0) per Draw command must be 1, and the
// editor must sit at the mapped position, for example row 8 of Ellipse.
TEST(DrawContoursBlobTable, EditorsAndChoiceLists) {
    // Each Draw command has exactly one colour row, at the position its parameter form expects.
    const std::map<qint32, int> colourRow = {{500, 5}, {501, 5}, {502, 5}, {503, 4},
                                             {504, 8}, {505, 8}, {506, 6}, {507, 4}};
    for (const auto &[code, at] : colourRow) {
        SCOPED_TRACE(code);
        const std::vector<const ParamRow *> rows = paramsOf(code);
        int colours = 0;
        for (const ParamRow *row : rows)
            colours += row->editor.kind == 0 ? 1 : 0;
        EXPECT_EQ(colours, 1);
        EXPECT_EQ(rows[at]->editor.kind, 0);
    }
    // Sliders: 0..360 on Line2, Ellipse, Sector and Cross; -1..255 on FindBlobs.
    QList<std::pair<qint32, QString>> sliders;
    // Sliders are gathered across all three tabs in table order, so the expected list also fixes
    // their order. There are nine of them, and all but the last use 0..360.
    for (const int tab : {5, 6, 7}) {
        for (const ParamRow &row : FamilyOfTab(tab).params) {
            if (row.editor.kind == 2)
                sliders.append(
                    {row.captionId, QStringLiteral("%1..%2").arg(row.editor.min).arg(row.editor.max)});
        }
    }
    const QString deg = QStringLiteral("0..360");
    const QList<std::pair<qint32, QString>> expectedSliders = {
        {2358, deg}, {2382, deg}, {2383, deg},
        {2384, deg}, {2393, deg}, {2394, deg},
        {2395, deg}, {2404, deg}, {2462, QStringLiteral("-1..255")},
    };
    EXPECT_EQ(sliders, expectedSliders);

    // Choice lists and their lengths.
    const QList<std::pair<qint32, int>> expectedChoices = {
        {2407, 8}, {2423, 4}, {2428, 6}, {2465, 2}, {2468, 36}, {2505, 8}, {2518, 36}, {2583, 6}, {2599, 3}};
    QList<std::pair<qint32, int>> choices;
    for (const int tab : {5, 6, 7}) {
        for (const ParamRow &row : FamilyOfTab(tab).params) {
            // Every choice row in these tabs must use a localised block. Its length is last -
            // first + 1, so caption 2468 with 2469..2504 gives 36.
            if (row.typeId == 7) {
                EXPECT_TRUE(row.choices.literal.empty()) << row.captionId;
                choices.append({row.captionId, row.choices.last - row.choices.first + 1});
            }
        }
    }
    EXPECT_EQ(choices, expectedChoices);
}

// Reuses CatalogTexts so these tests run against the English string table.
class DrawContoursBlobTexts : public CatalogTexts {};

TEST_F(DrawContoursBlobTexts, TabCaptions) {
    // ResolveCaption must turn "Draw#2013" into the plain text "Draw"; the other two tabs follow
    // the same pattern.
    EXPECT_EQ(ResolveCaption(QString::fromLatin1(DrawFamily().caption)), QStringLiteral("Draw"));
    EXPECT_EQ(ResolveCaption(QString::fromLatin1(ContoursFamily().caption)), QStringLiteral("Contours"));
    EXPECT_EQ(ResolveCaption(QString::fromLatin1(BlobFamily().caption)), QStringLiteral("Blob"));
}

// The window knows a colour row only by its caption text, so the colour rows must read a colour text and
// no other row of these commands may.
TEST_F(DrawContoursBlobTexts, ColourRowsAndOnlyThemReadAColourText) {
    // The size check makes sure the three colour texts are distinct, and the second check makes
    // sure none of them is missing (an empty text).
    const QSet<QString> colourTexts = {text(2024), text(2968), text(2969)};
    ASSERT_EQ(colourTexts.size(), 3);
    ASSERT_FALSE(colourTexts.contains(QString()));
    for (const int tab : {5, 6}) {
        for (const ParamRow &row : FamilyOfTab(tab).params) {
            // Only DrawContours (608) is checked from the Contours tab; Blob is outside this loop
            // altogether.
            if (tab == 6 && row.code != 608)
                continue;
            SCOPED_TRACE(std::to_string(row.code) + " caption " + std::to_string(row.captionId));
            // A row reads a colour text exactly when it carries the colour editor, so a colour
            // caption on any other row fails as well.
            EXPECT_EQ(colourTexts.contains(text(row.captionId)), row.editor.kind == 0);
        }
    }
    // Every Draw colour caption id must resolve to the same text as 2024.
    for (const qint32 id : {2344, 2352, 2360, 2368, 2375, 2386, 2397, 2406})
        EXPECT_EQ(text(id), text(2024)) << id;
    EXPECT_EQ(text(2968), QStringLiteral("External Color"));
    EXPECT_EQ(text(2969), QStringLiteral("Hole Color"));
}

// The provider reads the feature choice of BlobsFilter and BlobResult by position, so both lists name
// the same features in the same order.
TEST_F(DrawContoursBlobTexts, BothFeatureListsNameTheSameFeatures) {
    // Position i in BlobsFilter's list (2469 + i) and in BlobResult's list (2519 + i) must read
    // the same non-empty name, for all 36 entries; i = 0, for example, compares 2469 with 2519.
    for (int i = 0; i < 36; ++i) {
        EXPECT_FALSE(text(2469 + i).isEmpty()) << 2469 + i;
        EXPECT_EQ(text(2469 + i), text(2519 + i)) << i;
    }
}

// Each command of the three tabs must have a help text at id 3000 + code.
TEST_F(DrawContoursBlobTexts, HelpTextsOfEveryCommand) {
    for (const int tab : {5, 6, 7}) {
        for (const CommandEntry &c : FamilyOfTab(tab).commands)
            EXPECT_FALSE(text(3000 + c.code).isEmpty()) << c.name;
    }
}

} // namespace
