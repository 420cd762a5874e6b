// The result layouts: a command's raw result laid out in its own result rows, rebuilt as lists,
// histograms and records, copied into the parameter rows of the Set commands, and the image's tree text.
#include "imagewin/ResultLayouts.h"
#include "catalog/CommandCatalog.h"
#include "core/modLocale.h"
#include "platform/AutomationError.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using RowsPtr = std::shared_ptr<clsPropertyGridItems>;

Variant I(qint32 v) {
    return Variant(v);
}
Variant D(double v) {
    return Variant(v);
}
Variant S(const char *s) {
    return Variant(QString::fromUtf8(s));
}
// Array(...) of Variants, as the provider answers most results.
Variant list(std::initializer_list<Variant> items) {
    return Variant(VariantArray::fromList(VT_VARIANT, QList<Variant>(items)));
}
Variant longs(std::initializer_list<qint32> items) {
    QList<Variant> values;
    for (qint32 v : items)
        values << Variant(v);
    return Variant(VariantArray::fromList(VT_I4, values));
}
// n elements first, first + 1, ... as reals.
Variant reals(int n, double first = 0) {
    QList<Variant> values;
    for (int i = 0; i < n; ++i)
        values << Variant(first + i);
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

QStringList captions(const RowsPtr &rows) {
    QStringList out;
    for (const auto &row : rows->NewEnum())
        out << row->Caption();
    return out;
}

class ResultLayout : public ::testing::Test {
protected:
    void SetUp() override {
        InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"));
        BuildCommandCatalog(commands, 101);
        context.commands = &commands;
        context.parameterValue = [this](qint32 k) { return parameters.value(k); };
        context.fileHelp = [] { return QStringLiteral("Line camera, left"); };
        context.setHelpString = [this](const QString &help) { helpStrings << help; };
    }
    void TearDown() override {
        InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"));
    }

    RowsPtr returnsOf(qint32 code) { return commands.Item(code)->Returns; }
    RowsPtr paramsOf(qint32 code) { return commands.Item(code)->Params; }
    Variant value(qint32 code, qint32 row) { return returnsOf(code)->Item(Variant(row))->Value(); }
    Variant tag(qint32 code, qint32 row) { return returnsOf(code)->Item(Variant(row))->Tag(); }
    Variant param(qint32 code, qint32 row) { return paramsOf(code)->Item(Variant(row))->Value(); }

    // Runs the layout and hands back the error it raised (number 0 for none).
    AutomationError failure(qint32 code, const Variant &r) {
        try {
            LayOutResult(code, r, context);
        } catch (const AutomationError &e) {
            return e;
        }
        return AutomationError(0, QString());
    }

    CommandCollection commands;
    LayoutContext context;
    QList<Variant> parameters;
    QStringList helpStrings;
};

// --- In-place layouts --------------------------------------------------------------------------------------

struct InPlaceCase {
    qint32 code;
    Variant r;
    std::vector<Variant> values; // the Values of rows 0.. afterwards
};

// Element i lands on row i (not shifted, not converted), and the layouts of one value put the whole
// answer, an array too, into row 0; the catalogue's rows stay, no row is added.
TEST_F(ResultLayout, InPlaceLayoutsWriteTheirRowsAndKeepTheCatalogueRows) {
    const Variant hist = reals(3, 1);
    const InPlaceCase cases[] = {
        {105, list({I(640), I(480)}), {I(640), I(480)}},
        {107, longs({3, 4, 50, 60}), {I(3), I(4), I(50), I(60)}},
        {110, list({D(0.5), D(-1), D(2)}), {D(0.5), D(-1), D(2)}},
        {1117, list({S("1.5"), D(2), D(3)}), {S("1.5"), D(2), D(3)}},
        {1212, reals(9, 11), {D(11), D(12), D(13), D(14), D(15), D(16), D(17), D(18), D(19)}},
        {704, list({D(1), D(2), D(3)}), {D(1), D(2), D(3), Variant(), Variant()}}, // fewer elements than rows
        {108, D(12.25), {D(12.25)}},
        {111, Variant(true), {Variant(true)}},
        {1211, S("LOT 42"), {S("LOT 42")}},
        {902, hist, {hist}},
        {600, Variant(), {Variant()}},
    };
    for (const InPlaceCase &c : cases) {
        SCOPED_TRACE(c.code);
        const qint32 rows = returnsOf(c.code)->Count();
        const LayoutOutcome outcome = LayOutResult(c.code, c.r, context);
        EXPECT_FALSE(outcome.rebuilt);
        EXPECT_FALSE(outcome.histogram);
        EXPECT_EQ(returnsOf(c.code)->Count(), rows);
        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_EQ(value(c.code, qint32(k)), c.values[k]) << "row " << k;
    }
}

// GetROI writes each element into its own row and into SetROI's row of the same position, which
// converts it to its whole number (halves to even).
TEST_F(ResultLayout, GetRoiCopiesTheRegionIntoSetRoi) {
    LayOutResult(101, list({D(10), D(20.5), D(30), D(41.5)}), context);
    EXPECT_EQ(value(101, 0), D(10));
    EXPECT_EQ(value(101, 1), D(20.5));
    EXPECT_EQ(value(101, 3), D(41.5));
    EXPECT_EQ(param(100, 0), I(10));
    EXPECT_EQ(param(100, 1), I(20));
    EXPECT_EQ(param(100, 2), I(30));
    EXPECT_EQ(param(100, 3), I(42));
}

// The mend: with no region set GetROI answers Empty, which is no elements, not a failure; the rows
// and SetROI keep the region read before.
TEST_F(ResultLayout, GetRoiWithNoRegionLeavesRowsAndSetRoiAlone) {
    LayOutResult(101, longs({1, 2, 3, 4}), context);
    EXPECT_NO_THROW(LayOutResult(101, Variant(), context));
    EXPECT_EQ(value(101, 2), I(3));
    EXPECT_EQ(param(100, 2), I(3));
    // The other element-wise layouts read Empty the same way.
    for (qint32 code : {105, 1212, 1214, 1001, 1209})
        EXPECT_NO_THROW(LayOutResult(code, Variant(), context)) << code;
}

// QVADRun keeps the whole answer in row 0's Tag for the QVAD transforms, and its elements as Values.
TEST_F(ResultLayout, QvadRunKeepsTheWholeResultInRowZerosTag) {
    const Variant r = reals(9, 1);
    LayOutResult(1001, r, context);
    EXPECT_EQ(tag(1001, 0), r);
    EXPECT_EQ(value(1001, 0), D(1));
    EXPECT_EQ(value(1001, 8), D(9));
    // An Empty answer still replaces the kept result; the Values stay.
    LayOutResult(1001, Variant(), context);
    EXPECT_EQ(tag(1001, 0), Variant());
    EXPECT_EQ(value(1001, 8), D(9));
}

// MeasureInfo: area, then the centre as a pair in row 1's Tag, then the angle (element 3, not 2).
TEST_F(ResultLayout, MeasureInfoPairsTheCentreInRowOnesTag) {
    LayOutResult(1203, list({D(1500), D(12), D(34), D(45)}), context);
    EXPECT_EQ(value(1203, 0), D(1500));
    EXPECT_EQ(tag(1203, 1), list({D(12), D(34)}));
    EXPECT_EQ(value(1203, 1), Variant());
    EXPECT_EQ(value(1203, 2), D(45));
}

// BoxPoints: the whole result as row 0's Value, the corners one below their element number.
TEST_F(ResultLayout, BoxPointsPutsTheCornersBelowTheWholeResult) {
    const Variant r = list({list({D(1), D(2)}), list({D(3), D(4)}), list({D(5), D(6)}), list({D(7), D(8)})});
    LayOutResult(1209, r, context);
    EXPECT_EQ(value(1209, 0), r);
    EXPECT_EQ(tag(1209, 0), Variant());
    EXPECT_EQ(tag(1209, 1), list({D(1), D(2)}));
    EXPECT_EQ(tag(1209, 4), list({D(7), D(8)}));
    // An Empty answer still empties row 0's Value.
    LayOutResult(1209, Variant(), context);
    EXPECT_EQ(value(1209, 0), Variant());
    EXPECT_EQ(tag(1209, 4), list({D(7), D(8)}));
}

TEST_F(ResultLayout, RotationMatrixRowsKeepOneMatrixRowEachInTheirTag) {
    LayOutResult(1214, list({reals(3, 1), reals(3, 4), reals(3, 7)}), context);
    EXPECT_EQ(tag(1214, 0), reals(3, 1));
    EXPECT_EQ(tag(1214, 2), reals(3, 7));
    EXPECT_EQ(value(1214, 0), Variant());
}

// CamShift: rows 1-4 the track window, 5 the area, 7-11 the track box; the heading rows 0 and 6 keep
// what they had.
TEST_F(ResultLayout, CamShiftSkipsItsHeadingRows) {
    returnsOf(905)->Item(Variant(0))->setValue(S("kept 0"));
    returnsOf(905)->Item(Variant(6))->setValue(S("kept 6"));
    LayOutResult(905, list({longs({10, 20, 30, 40}), D(1200), list({D(25), D(35), D(28), D(18), D(12.5)})}),
                 context);
    const std::vector<Variant> expected = {S("kept 0"), I(10), I(20), I(30), I(40), D(1200),
                                           S("kept 6"), D(25), D(35), D(28), D(18), D(12.5)};
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(value(905, qint32(k)), expected[k]) << k;
}

// --- GetColor
// --------------------------------------------------------------------------------------------------

struct ColorCase {
    Variant r;
    Variant tag;
    Variant colour;
};

// One level from a grey image stands for all three components, rounded to whole numbers with halves to
// even; three components are kept as they came. PutColor takes the point read and the colour number,
// component 0 in the lowest byte.
TEST_F(ResultLayout, GetColorKeepsTheColourAndCopiesItIntoPutColor) {
    const ColorCase cases[] = {
        {I(128), longs({128, 128, 128}), I(8421504)}, // 65793 x 128
        {D(2.5), longs({2, 2, 2}), I(131586)},
        {D(3.5), longs({4, 4, 4}), I(263172)},
        {S("7"), longs({7, 7, 7}), I(460551)},
        {longs({255, 128, 0}), longs({255, 128, 0}), I(33023)},
        {list({I(0), I(0), I(255)}), list({I(0), I(0), I(255)}), I(16711680)},
    };
    parameters = {Variant(qint16(12)), D(34)};
    for (const ColorCase &c : cases) {
        LayOutResult(104, c.r, context);
        EXPECT_EQ(tag(104, 0), c.tag);
        EXPECT_EQ(param(103, 1), I(12));
        EXPECT_EQ(param(103, 2), I(34));
        EXPECT_EQ(param(103, 3), c.colour);
    }
    EXPECT_EQ(param(103, 0), I(101)) << "the destination image is not PutColor's copy";
}

// --- Help texts
// ------------------------------------------------------------------------------------------------

TEST_F(ResultLayout, PutHelpAndExtConnectShowTheImagesHelpAndExtDisconnectEmptiesIt) {
    for (qint32 code : {115, 1313, 1314})
        EXPECT_FALSE(LayOutResult(code, S("ignored"), context).rebuilt);
    EXPECT_EQ(helpStrings, (QStringList{QStringLiteral("Line camera, left"),
                                        QStringLiteral("Line camera, left"), QString()}));
    EXPECT_EQ(value(1313, 0), Variant()) << "ExtConnect's row is the Video path's";
}

// The tree's own failure ends the layout.
TEST_F(ResultLayout, AHelpTextTheTreeRefusesIsRaised) {
    context.setHelpString = [](const QString &) {
        throw AutomationError(ErrNo::ElementNotFound, QStringLiteral("No node"));
    };
    EXPECT_EQ(failure(115, Variant()).number(), ErrNo::ElementNotFound);
}

// Codes without a layout touch nothing, the Video commands among them (their path fills its rows).
TEST_F(ResultLayout, CodesWithoutALayoutTouchNothing) {
    for (qint32 code : {100, 102, 103, 114, 200, 507, 601, 608, 803, 1000, 1002, 1102, 1123, 1206, 1300, 1302,
                        1311, 1315, 1316}) {
        const RowsPtr before = returnsOf(code);
        const LayoutOutcome outcome = LayOutResult(code, reals(30), context);
        EXPECT_FALSE(outcome.rebuilt) << code;
        EXPECT_EQ(returnsOf(code), before) << code;
        if (before) {
            for (const auto &row : before->NewEnum())
                EXPECT_EQ(row->Value(), Variant()) << code;
        }
    }
    EXPECT_TRUE(helpStrings.isEmpty());
    // Not even a command the window does not know is looked up.
    EXPECT_NO_THROW(LayOutResult(4242, reals(3), context));
}

// --- Rebuilt lists and histograms
// -------------------------------------------------------------------------------

struct ListCase {
    qint32 code;
    QString header;
    QString entry; // the caption of entry 0 without its number
};

// Header row with the whole list, then " Item0", " Item1", ... each with its entry in the Tag and no
// value; the record's own collection is refilled, so the grid and the next selection see the same rows.
TEST_F(ResultLayout, ListsAreRebuiltIntoTheRecordsOwnRows) {
    const ListCase cases[] = {
        {1204, QStringLiteral("Lines"), QStringLiteral(" Line")},
        {1205, QStringLiteral("Circles"), QStringLiteral(" Circle")},
        {705, QStringLiteral("Results"), QStringLiteral(" Item")},
        {900, QStringLiteral("Results"), QStringLiteral(" Item")},
        {904, QStringLiteral("Results"), QStringLiteral(" Item")},
        {1003, QStringLiteral("Results"), QStringLiteral(" Item")},
        {1007, QStringLiteral("Results"), QStringLiteral(" Item")},
        {1213, QStringLiteral("Results"), QStringLiteral(" Item")},
    };
    const Variant r = list({longs({12, 34, 56}), longs({1, 2, 3}), longs({7, 8, 9})});
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.code);
        const RowsPtr own = returnsOf(c.code);
        const auto oldFirst = own->Item(Variant(0));
        const LayoutOutcome outcome = LayOutResult(c.code, r, context);
        EXPECT_TRUE(outcome.rebuilt);
        EXPECT_FALSE(outcome.histogram);
        ASSERT_EQ(returnsOf(c.code), own);
        EXPECT_NE(own->Item(Variant(0)), oldFirst);
        EXPECT_EQ(captions(own), (QStringList{c.header, c.entry + u'0', c.entry + u'1', c.entry + u'2'}));
        EXPECT_EQ(tag(c.code, 0), r);
        EXPECT_EQ(tag(c.code, 2), longs({1, 2, 3}));
        for (const auto &row : own->NewEnum()) {
            EXPECT_EQ(row->TypeID(), 1);
            EXPECT_EQ(row->Value(), Variant());
            EXPECT_EQ(row->Text(), QString());
            EXPECT_EQ(row->Description(), QString());
        }
    }
}

// Nothing found: only the header row, its Tag Empty; a second result replaces the rows, never appends.
TEST_F(ResultLayout, AnEmptyListLeavesOnlyTheHeader) {
    LayOutResult(900, list({longs({1, 2, 3})}), context);
    EXPECT_TRUE(LayOutResult(900, Variant(), context).rebuilt);
    EXPECT_EQ(captions(returnsOf(900)), QStringList{QStringLiteral("Results")});
    EXPECT_EQ(tag(900, 0), Variant());
    LayOutResult(900, list({longs({1, 2, 3}), longs({4, 5, 6})}), context);
    EXPECT_EQ(returnsOf(900)->Count(), 3);
}

// A record without result rows gets a collection of its own.
TEST_F(ResultLayout, ARecordWithoutRowsGetsANewCollection) {
    commands.Item(1201)->Returns = nullptr;
    EXPECT_TRUE(LayOutResult(1201, list({longs({1, 2})}), context).rebuilt);
    ASSERT_NE(returnsOf(1201), nullptr);
    EXPECT_EQ(captions(returnsOf(1201)), (QStringList{QStringLiteral("Results"), QStringLiteral(" Item0")}));
}

// 256 bins give 257 rows, "Bin0" to "Bin255" with their counts as Values; only CalcHistEx's histogram is
// drawn in the histogram window.
TEST_F(ResultLayout, HistogramsGetOneRowPerBin) {
    QList<Variant> bins;
    for (qint32 i = 0; i < 256; ++i)
        bins << Variant(i * 3);
    const Variant r(VariantArray::fromList(VT_I4, bins));
    const std::pair<qint32, bool> cases[] = {{800, true}, {801, false}, {802, false}};
    for (const auto &[code, drawn] : cases) {
        SCOPED_TRACE(code);
        const LayoutOutcome outcome = LayOutResult(code, r, context);
        EXPECT_TRUE(outcome.rebuilt);
        EXPECT_EQ(outcome.histogram, drawn);
        const RowsPtr rows = returnsOf(code);
        ASSERT_EQ(rows->Count(), 257);
        EXPECT_EQ(rows->Item(Variant(0))->Caption(), QStringLiteral("Histogram"));
        EXPECT_EQ(tag(code, 0), r);
        EXPECT_EQ(value(code, 0), Variant());
        EXPECT_EQ(rows->Item(Variant(1))->Caption(), QStringLiteral("Bin0"));
        EXPECT_EQ(rows->Item(Variant(256))->Caption(), QStringLiteral("Bin255"));
        EXPECT_EQ(value(code, 1), I(0));
        EXPECT_EQ(value(code, 256), I(765));
        EXPECT_EQ(rows->Item(Variant(256))->Text(), QStringLiteral("765"));
        EXPECT_EQ(tag(code, 256), Variant());
    }
}

// --- Rebuilt records and their copies
// ---------------------------------------------------------------------------

const QStringList kCalibrationValues = {QStringLiteral("R11"), QStringLiteral("R12"), QStringLiteral("R13"),
                                        QStringLiteral("R21"), QStringLiteral("R22"), QStringLiteral("R23"),
                                        QStringLiteral("R31"), QStringLiteral("R32"), QStringLiteral("R33"),
                                        QStringLiteral("Tx"),  QStringLiteral("Ty"),  QStringLiteral("Tz")};

TEST_F(ResultLayout, GetCamCalDatBuildsItsThreeGroupsAndFillsSetCamCalDat) {
    const Variant r = list({reals(4, 1), reals(4, 11), reals(12, 21)});
    EXPECT_TRUE(LayOutResult(1103, r, context).rebuilt);
    EXPECT_EQ(captions(returnsOf(1103)),
              QStringList({QStringLiteral("Camera Matrix"), QStringLiteral("fx"), QStringLiteral("fy"),
                           QStringLiteral("cx"), QStringLiteral("cy"), QStringLiteral("Distortion"),
                           QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("p1"),
                           QStringLiteral("p2"), QStringLiteral("Extrinsic Parameters")}) +
                  kCalibrationValues);
    EXPECT_EQ(tag(1103, 0), reals(4, 1));
    EXPECT_EQ(value(1103, 0), Variant());
    EXPECT_EQ(value(1103, 4), D(4));
    EXPECT_EQ(tag(1103, 5), reals(4, 11));
    EXPECT_EQ(value(1103, 6), D(11));
    EXPECT_EQ(tag(1103, 10), reals(12, 21));
    EXPECT_EQ(value(1103, 22), D(32));
    EXPECT_EQ(tag(1103, 22), Variant());
    // Row for row into SetCamCalDat; its headings take the empty values, its camera number stays.
    paramsOf(1102)->Item(Variant(23))->setValue(I(2));
    EXPECT_EQ(param(1102, 0), Variant());
    EXPECT_EQ(param(1102, 1), D(1));
    EXPECT_EQ(param(1102, 5), Variant());
    EXPECT_EQ(param(1102, 9), D(14));
    EXPECT_EQ(param(1102, 22), D(32));
    EXPECT_EQ(param(1102, 23), I(2));
}

// The copies convert through the target rows: whole numbers become reals in SetCamCalExtDat.
TEST_F(ResultLayout, GetCamCalExtDatFillsSetCamCalExtDatRowForRow) {
    QList<Variant> twelve;
    for (qint32 i = 1; i <= 12; ++i)
        twelve << Variant(i);
    LayOutResult(1105, Variant(VariantArray::fromList(VT_I4, twelve)), context);
    EXPECT_EQ(captions(returnsOf(1105)),
              QStringList{QStringLiteral("Extrinsic Parameters")} + kCalibrationValues);
    EXPECT_EQ(tag(1105, 0), Variant()) << "this heading keeps no Tag";
    EXPECT_EQ(value(1105, 1), I(1));
    EXPECT_EQ(value(1105, 12), I(12));
    EXPECT_EQ(param(1104, 0), Variant());
    EXPECT_EQ(param(1104, 1), D(1));
    EXPECT_EQ(param(1104, 12), D(12));
}

// SetRobCalDat's row 0 is the robot number: the copy starts one row lower and leaves it.
TEST_F(ResultLayout, GetRobCalDatKeepsTheRobotNumberOfSetRobCalDat) {
    paramsOf(1113)->Item(Variant(0))->setValue(I(3));
    LayOutResult(1114, reals(12, 0.5), context);
    EXPECT_EQ(captions(returnsOf(1114)),
              QStringList{QStringLiteral("Robot Calibration")} + kCalibrationValues);
    EXPECT_EQ(param(1113, 0), I(3));
    EXPECT_EQ(param(1113, 1), Variant());
    EXPECT_EQ(param(1113, 2), D(0.5));
    EXPECT_EQ(param(1113, 13), D(11.5));
}

TEST_F(ResultLayout, FindChessboardCornersListsTheCornersUnderTheirHeader) {
    const Variant corners = list({reals(2, 10), reals(2, 20), reals(2, 30)});
    LayOutResult(1109, list({Variant(true), corners}), context);
    EXPECT_EQ(captions(returnsOf(1109)),
              (QStringList{QStringLiteral("Board Found"), QStringLiteral("Results"),
                           QStringLiteral("Corner0"), QStringLiteral("Corner1"), QStringLiteral("Corner2")}));
    EXPECT_EQ(value(1109, 0), Variant(true));
    EXPECT_EQ(tag(1109, 0), Variant());
    EXPECT_EQ(tag(1109, 1), corners);
    EXPECT_EQ(value(1109, 1), Variant());
    EXPECT_EQ(tag(1109, 4), reals(2, 30));
    // A board not found, its corners Empty: no corner rows.
    LayOutResult(1109, list({Variant(false), Variant()}), context);
    EXPECT_EQ(returnsOf(1109)->Count(), 2);
}

TEST_F(ResultLayout, MomentsExBuildsTwentyRows) {
    const Variant r = list({reals(10, 1), reals(7, 101), D(0.125)});
    LayOutResult(1202, r, context);
    EXPECT_EQ(captions(returnsOf(1202)), (QStringList{QStringLiteral("Spatial Moments"),
                                                      QStringLiteral("m00"),
                                                      QStringLiteral("m10"),
                                                      QStringLiteral("m01"),
                                                      QStringLiteral("m20"),
                                                      QStringLiteral("m11"),
                                                      QStringLiteral("m02"),
                                                      QStringLiteral("m30"),
                                                      QStringLiteral("m21"),
                                                      QStringLiteral("m12"),
                                                      QStringLiteral("m03"),
                                                      QStringLiteral("Central Moments"),
                                                      QStringLiteral("mu20"),
                                                      QStringLiteral("mu11"),
                                                      QStringLiteral("mu02"),
                                                      QStringLiteral("mu30"),
                                                      QStringLiteral("mu21"),
                                                      QStringLiteral("mu12"),
                                                      QStringLiteral("mu03"),
                                                      QStringLiteral("Inverse Sqrt m00")}));
    EXPECT_EQ(tag(1202, 0), reals(10, 1)) << "MeasureInfo's parameter";
    EXPECT_EQ(value(1202, 10), D(10));
    EXPECT_EQ(tag(1202, 11), reals(7, 101));
    EXPECT_EQ(value(1202, 18), D(107));
    EXPECT_EQ(value(1202, 19), D(0.125));
    EXPECT_EQ(tag(1202, 19), D(0.125));
}

TEST_F(ResultLayout, QrDecodeBuildsTwentyFiveRows) {
    const Variant info = reals(23, 1);
    LayOutResult(1210, list({S("HELLO"), info}), context);
    const QStringList c = captions(returnsOf(1210));
    ASSERT_EQ(c.size(), 25);
    EXPECT_EQ(c.mid(0, 4), (QStringList{QStringLiteral("Decoded Text"), QStringLiteral("Code Information"),
                                        QStringLiteral("Codes Found"), QStringLiteral("Version")}));
    EXPECT_EQ(c.last(), QStringLiteral("Status"));
    EXPECT_EQ(value(1210, 0), S("HELLO"));
    EXPECT_EQ(tag(1210, 0), S("HELLO"));
    EXPECT_EQ(tag(1210, 1), info);
    EXPECT_EQ(value(1210, 2), D(1));
    EXPECT_EQ(value(1210, 24), D(23));
}

// --- Failures
// ---------------------------------------------------------------------------------------------------

// More elements than rows: the rows before the missing one are written, then 9 says which row lacked.
TEST_F(ResultLayout, TooManyElementsFailAfterTheRowsBeforeWereWritten) {
    const AutomationError e = failure(101, longs({1, 2, 3, 4, 5}));
    EXPECT_EQ(e.number(), ErrNo::SubscriptOutOfRange);
    EXPECT_TRUE(
        e.description().contains(QStringLiteral("The result has 5 elements but GetROI has 4 result rows")))
        << e.description().toStdString();
    EXPECT_EQ(value(101, 3), I(4));
    EXPECT_EQ(param(100, 3), I(4));

    const AutomationError box = failure(1209, reals(5));
    EXPECT_EQ(box.number(), ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(tag(1209, 4), D(3));
}

// An answer counted from another lower bound, on its top level or on every level, lays out as the same
// answer counted from 0: the same rows, Values and Tags, and the same copies into the Set commands.
TEST_F(ResultLayout, AnAnswerCountedFromAnotherLowerBoundLaysOutAsOneFromZero) {
    const std::function<Variant(const Variant &, qint32, bool)> rebased = [&](const Variant &v, qint32 lower,
                                                                              bool nested) {
        if (!v.isArray())
            return v;
        QList<Variant> out;
        for (const Variant &e : v.array().toList())
            out << (nested ? rebased(e, lower, true) : e);
        return Variant(VariantArray::fromList(v.array().elemType(), out, lower));
    };
    // What the layout left: every result row, and the parameter rows of the command copied into.
    const auto laidOut = [this](qint32 code, qint32 target) {
        QStringList out;
        const auto text = [](const Variant &v) {
            QStringList parts;
            for (const Variant &e : v.isArray() ? v.array().toList() : QList<Variant>{v})
                parts << (e.isArray() ? QStringLiteral("[%1]").arg(e.array().size()) : e.toDisplayText());
            return parts.join(QLatin1Char(','));
        };
        for (const auto &row : returnsOf(code)->NewEnum())
            out << row->Caption() + QLatin1Char('=') + text(row->Value()) + QLatin1Char('/') +
                       text(row->Tag());
        if (target)
            for (const auto &row : paramsOf(target)->NewEnum())
                out << QStringLiteral("param ") + text(row->Value());
        return out;
    };
    const struct {
        qint32 code, target;
        Variant r;
    } cases[] = {
        {101, 100, longs({4, 3, 40, 30})},
        {104, 103, list({I(10), I(20), I(30)})},
        {1203, 0, list({D(100), D(10), D(20), D(45)})},
        {1204, 0, list({longs({0, 0, 10, 10}), longs({5, 5, 6, 6})})},
        {800, 0, reals(4, 1)},
        {1103, 1102, list({reals(4, 1), reals(4, 5), reals(12, 9)})},
        {1109, 0, list({Variant(true), list({list({D(1), D(2)}), list({D(3), D(4)})})})},
        {905, 0, list({reals(4, 1), D(7), reals(5, 2)})},
    };
    parameters = {I(5), I(6)};
    for (const auto &c : cases) {
        LayOutResult(c.code, c.r, context);
        const QStringList fromZero = laidOut(c.code, c.target);
        for (const qint32 lower : {-5, 1, 2147483647 - 12}) {
            for (const bool nested : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.code << " from " << lower << (nested ? " on every level" : ""));
                // Fresh records, so that a row left from before cannot pass for one written.
                commands = CommandCollection();
                BuildCommandCatalog(commands, 101);
                LayOutResult(c.code, rebased(c.r, lower, nested), context);
                EXPECT_EQ(laidOut(c.code, c.target), fromZero);
            }
        }
    }
}

struct FailureCase {
    qint32 code;
    Variant r;
    qint32 number;
    const char *says; // words the error's description holds
};

// Reading into something that is no array is 13, an element beyond the end 9; both name the place.
TEST_F(ResultLayout, ResultsOfTheWrongShapeFailWithTheirNumbers) {
    const FailureCase cases[] = {
        {105, I(640), ErrNo::TypeMismatch, "single value"},
        {1214, D(1), ErrNo::TypeMismatch, "single value"},
        {900, I(3), ErrNo::TypeMismatch, "single value"},
        {800, S("bins"), ErrNo::TypeMismatch, "single value"},
        {1203, list({D(1), D(2), D(3)}), ErrNo::SubscriptOutOfRange, "element 3"},
        {1203, Variant(), ErrNo::TypeMismatch, "no array"},
        {905, list({D(1), D(2), reals(5)}), ErrNo::TypeMismatch, "Element 0 of the result is no array"},
        {905, list({reals(4), D(2), reals(4)}), ErrNo::SubscriptOutOfRange, "element 4"},
        {104, longs({1, 2}), ErrNo::SubscriptOutOfRange, "element 2"},
        {104, S("red"), ErrNo::TypeMismatch, ""},
        {1103, list({reals(4), reals(4), reals(11)}), ErrNo::SubscriptOutOfRange,
         "Element 2 of the result has 11"},
        {1103, list({reals(4), D(0)}), ErrNo::TypeMismatch, "Element 1 of the result is no array"},
        {1109, list({Variant(true), D(5)}), ErrNo::TypeMismatch, "single value"},
        {1210, list({S("x")}), ErrNo::SubscriptOutOfRange, "element 1"},
        {1202, reals(2), ErrNo::TypeMismatch, "Element 0 of the result is no array"},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.code);
        const AutomationError e = failure(c.code, c.r);
        EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
    }
}

// The rows written before the failure stay, and the copy that follows the layout never runs.
TEST_F(ResultLayout, AShortCalibrationResultKeepsItsRowsAndCopiesNothing) {
    EXPECT_EQ(failure(1103, list({reals(4, 1), reals(4, 11), reals(11, 21)})).number(),
              ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(returnsOf(1103)->Count(), 22);
    EXPECT_EQ(value(1103, 21), D(31));
    EXPECT_EQ(param(1102, 1), D(0));
    // A list answer of one value still has its header row.
    EXPECT_EQ(failure(1204, I(7)).number(), ErrNo::TypeMismatch);
    EXPECT_EQ(captions(returnsOf(1204)), QStringList{QStringLiteral("Lines")});
    // GetColor sets its Tag and the point before the short colour fails.
    parameters = {I(5), I(6)};
    EXPECT_EQ(failure(104, longs({1, 2})).number(), ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(tag(104, 0), longs({1, 2}));
    EXPECT_EQ(param(103, 2), I(6));
    EXPECT_EQ(param(103, 3), I(0));
}

// A value the target row cannot take fails with its conversion error after the result row got it.
TEST_F(ResultLayout, ACopyTheTargetRowRefusesFails) {
    const AutomationError e = failure(101, list({S("left"), I(2)}));
    EXPECT_EQ(e.number(), ErrNo::TypeMismatch);
    EXPECT_TRUE(e.description().contains(QStringLiteral("SetROI"))) << e.description().toStdString();
    EXPECT_EQ(value(101, 0), S("left"));
    EXPECT_EQ(value(101, 1), Variant());
    EXPECT_EQ(param(100, 0), I(0));
}

// Captions are keys: string tables that lack the texts of a record's captions make them read alike,
// and the second such row fails with the duplicate-key error.
TEST_F(ResultLayout, DuplicateCaptionsFailWithTheDuplicateKeyError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("LangRes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[1033]\n0\tEnglish\n2043\tCamera Matrix\n2044\tfx\n");
    file.close();
    InitLocale(1033, file.fileName());
    const AutomationError e = failure(1103, list({reals(4), reals(4), reals(12)}));
    EXPECT_EQ(e.number(), ErrNo::DuplicateKey);
    EXPECT_TRUE(e.description().contains(QStringLiteral("GetCamCalDat"))) << e.description().toStdString();
    EXPECT_EQ(captions(returnsOf(1103)),
              (QStringList{QStringLiteral("Camera Matrix"), QStringLiteral("fx"), QString()}));
}

} // namespace
