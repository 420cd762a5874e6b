/*
 * Tests the parameter-form functions against a full command catalogue: CallText builds a command's
 * script call text, FormParameter builds the Variant that Execute sends, FormRows and
 * HasParameterForm describe which rows a form reads, and WriteParameterValues puts a picked-up
 * Variant back onto the rows. The fixture loads the locale and builds the catalogue once per test,
 * and the helpers set row values, colour Tags and list entries the way the property grid leaves
 * them. Each call gets a FormSource made of the command's rows, the catalogue (for other commands'
 * results) and the window's image ID. Table-driven tests rebuild the catalogue for every case, so
 * that only that case's edits differ from the defaults. Failures are checked through the
 * AutomationError number and a part of its description.
 */
#include "imagewin/ParameterForms.h"

#include "catalog/CommandCatalog.h"
#include "core/modLocale.h"
#include "platform/AutomationError.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Builds a VT_VARIANT array, so each element keeps its own type; nesting calls gives the nested
// Array(Array(...)) shapes seen in the expected texts.
Variant arr(const QList<Variant> &values) {
    return VariantArray::fromList(VT_VARIANT, values);
}
// The parameter type picks the Variant constructor, so a value built here keeps the integer type
// that the tests compare through vt() as well as by value.
Variant i4(qint32 v) {
    return Variant(v);
}
// Same as i4 for reals; every real row value and real element in the expected parameters goes
// through here.
Variant r8(double v) {
    return Variant(v);
}
// Two reals in one array: point(1.5, 2.5) appears in call text as Array(1.5, 2.5).
Variant point(double x, double y) {
    return arr({r8(x), r8(y)});
}
// The first two coordinates form the first inner array and the last two the second, so
// pointPair(1, 2, 3, 4) is written Array(Array(1, 2), Array(3, 4)).
Variant pointPair(double bx, double by, double ax, double ay) {
    return arr({point(bx, by), point(ax, ay)});
}
// Two triples of consecutive reals: worldRobotPair(1, 4) gives Array(Array(1, 2, 3), Array(4, 5,
// 6)), and worldRobotPair(0.5, -2) gives Array(Array(0.5, 1.5, 2.5), Array(-2, -1, 0)).
Variant worldRobotPair(double w, double r) {
    return arr({arr({r8(w), r8(w + 1), r8(w + 2)}), arr({r8(r), r8(r + 1), r8(r + 2)})});
}

// Puts the regional decimal separator back however a test ends.
class DecimalPointGuard {
public:
    // The old separator is read in the initializer, before setDecimalPoint runs; reading it
    // afterwards would make the destructor restore the test's own separator.
    explicit DecimalPointGuard(QChar c) : m_old(RegionalSettings::decimalPoint()) {
        RegionalSettings::setDecimalPoint(c);
    }
    ~DecimalPointGuard() { RegionalSettings::setDecimalPoint(m_old); }

private:
    // The separator in force when the guard was made, written back by the destructor.
    QChar m_old;
};

// gtest makes a new fixture for each test, so SetUp's catalogue starts at its defaults; tests that
// loop over cases also reassign commands themselves between cases.
class ParameterForms : public ::testing::Test {
public:
    void SetUp() override {
        // The locale is loaded from the source tree's resource file before the catalogue is built,
        // so BuildCommandCatalog runs with it already in place.
        InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"));
        // The 101 shows up as the default image value in many expected results, such as Copy's
        // parameter i4(101) and the first argument of Text(101, ...).
        BuildCommandCatalog(commands, 101);
    }

    // Dereferences commands.Item(code) directly, so the code must be in the catalogue; callers
    // that may pass an unknown code test Contains first.
    std::shared_ptr<clsPropertyGridItems> params(qint32 code) { return commands.Item(code)->Params; }
    // Rows are keyed by their position as a 32-bit Variant; the reference points into the same
    // shared collection that CallText and FormParameter read, so edits through it reach them.
    clsPropertyGridItem &row(qint32 code, int k) { return *params(code)->Item(Variant(qint32(k))); }
    // Image ID 5 is the window image that the Video commands put first, as in GetCtrlMode(5).
    FormSource source(qint32 code) { return FormSource{params(code), &commands, 5}; }
    // Call text on the fixture's source, so window image 5 is assumed.
    QString callText(qint32 code, const QString &name) { return CallText(code, name, source(code)); }

    // A colour row as the grid leaves it once it has formed the row's text.
    void setColour(qint32 code, int k, qint32 r, qint32 g, qint32 b) {
        // Packs red into the low byte: (255, 128, 0) gives 255 + 128 * 256 = 33023, the number the
        // write test expects for PutColor's colour row.
        row(code, k).setValue(i4(r + 256 * g + 65536 * b));
        // The forms read a colour's components from this Tag, not from the number in Value; a row
        // without it makes forming fail with TypeMismatch.
        row(code, k).setTag(VariantArray::fromList(VT_I4, {i4(r), i4(g), i4(b)}));
    }

    // The grid's state after the user entered these list entries: the first list row and the rows after
    // it hold them, and one empty row closes the list.
    void enterEntries(qint32 code, int firstRow, const QString &caption, const QList<Variant> &entries) {
        // Works on the shared row collection, so the added rows become part of the command's own
        // parameters.
        auto rows = params(code);
        // An ASSERT in a helper returns only from the helper, so the calling test carries on; the
        // check needs a list of exactly one empty row starting at firstRow.
        ASSERT_EQ(rows->Count(), firstRow + 1) << "the catalogue's list holds only its empty row";
        if (entries.isEmpty())
            return;
        // Each added row copies the first list row's Contents, so it gets the same editor kind as
        // the row the catalogue made.
        const Variant contents = row(code, firstRow).Contents();
        for (int i = 0; i < entries.size(); ++i) {
            // The first entry fills the existing row; entry i then gets the caption numbered i +
            // 1, so three entries give the first list row plus rows captioned "Point Pair 2" and
            // "Point Pair 3".
            if (i == 0)
                row(code, firstRow).setValue(entries[0]);
            else
                rows->Add(caption.arg(i + 1), pgtCustom, entries[i], QString(), contents);
        }
        // Closing row numbered one past the entries ("Point Pair 4" after three entries) with no
        // value; the forms never copy it.
        rows->Add(caption.arg(entries.size() + 1), pgtCustom, std::nullopt, QString(), contents);
    }

    // Every row a value of its own, so that a row read twice, skipped or out of order shows in the text:
    // integer and slider row k holds 10 + k, real row k + 0.5, text and file row "t" + k, choice row
    // its own position k, Boolean row k True when k is odd, colour row k the components k, 100 + k,
    // 200 + k. Read-only rows and point rows keep what the catalogue gave them.
    void fillDistinct(qint32 code) {
        auto rows = params(code);
        // Commands with no rows are left alone, since params may return null for them.
        if (!rows)
            return;
        for (int k = 0; k < rows->Count(); ++k) {
            clsPropertyGridItem &item = row(code, k);
            switch (item.TypeID()) {
            case pgtString:
                item.setValue(QStringLiteral("t%1").arg(k));
                break;
            case pgtBoolean:
                // Only odd rows become True: PointPolygonTest's row 3 reads True while
                // GetCamCalExtDat's row 0 reads False.
                item.setValue(k % 2 == 1);
                break;
            case pgtLong:
            case pgtHex:
                // Integer rows get 10 + k, so SetROI's four rows give SetROI(10, 11, 12, 13).
                item.setValue(i4(10 + k));
                break;
            case pgtDouble:
                // Reals get k + 0.5: Distance's six rows give 0.5 to 5.5.
                item.setValue(r8(k + 0.5));
                break;
            case pgtList:
                // A choice stores its own position as a 16-bit value; SearchPoint's row 2 appears
                // as 2 and row 4 as 4.
                item.setValue(Variant(qint16(k)));
                break;
            case pgtCustom:
                // A custom row's editor kind is the first element of its Contents array.
                switch (item.Contents().array().at(0).toI4()) {
                case ceColor:
                    // Colour row k gets components k, 100 + k, 200 + k: PutColor's row 3 gives "3,
                    // 103, 203" in its call text.
                    setColour(code, k, k, 100 + k, 200 + k);
                    break;
                case ceXmlFile:
                    item.setValue(QStringLiteral("t%1").arg(k));
                    break;
                case ceSlider:
                    item.setValue(i4(10 + k));
                    break;
                // Any other custom kind, such as point rows, keeps the catalogue's value.
                default:
                    break;
                }
                break;
            default:
                break;
            }
        }
    }

    // Values in enumeration order; the write test compares before and after by this position.
    static QList<Variant> snapshot(const clsPropertyGridItems &rows) {
        QList<Variant> values;
        for (const auto &item : rows.NewEnum())
            values.append(item->Value());
        return values;
    }

    // Shared by the helpers and the test bodies; reassigning it discards every earlier edit and
    // every earlier result Tag.
    CommandCollection commands;
};

// ---------------------------------------------------------------------------------------------------
// Call text

struct CallTextCase {
    // Each case holds a command code, the name CallText prints, and the exact text expected once
    // fillDistinct has run.
    qint32 code;
    const char *name;
    const char *text;
};

// The call text of every command of the catalogue on distinct row values (see fillDistinct); the Video
// commands run in the window of image 5. Guards against a wrong order, a skipped or doubled row, a
// colour written as its number, a missing or extra quote, a wrong nesting and a code without its form.
const CallTextCase kEveryCode[] = {
    {100, "SetROI", "SetROI(10, 11, 12, 13)"},
    {101, "GetROI", "GetROI()"},
    {102, "ResetROI", "ResetROI()"},
    {103, "PutColor", "PutColor(10, 11, 12, 3, 103, 203)"},
    {104, "GetColor", "GetColor(10, 11)"},
    {105, "ImageSize", "ImageSize()"},
    {106, "SearchPoint", "SearchPoint(10, 11, 2, 13, 4)"},
    {107, "Trim", "Trim(10, 1)"},
    {108, "Distance", "Distance(Array(0.5, 1.5, 2.5), Array(3.5, 4.5, 5.5))"},
    {109, "InnerProduct", "InnerProduct(Array(0.5, 1.5, 2.5), Array(3.5, 4.5, 5.5))"},
    {110, "OuterProduct", "OuterProduct(Array(0.5, 1.5, 2.5), Array(3.5, 4.5, 5.5))"},
    {111, "IsColor", "IsColor()"},
    {112, "IsEmpty", "IsEmpty()"},
    {113, "IsUpdated", "IsUpdated()"},
    {114, "ClearUpdated", "ClearUpdated()"},
    {115, "PutHelp", "PutHelp(\"t0\")"},
    {200, "Copy", "Copy(10)"},
    {201, "Cut", "Cut(10, 11, 12, 13, 14)"},
    {202, "Paste", "Paste(10, 11, 12, 13)"},
    {203, "Rotate", "Rotate(10, 1.5, 2.5, 3.5, 14)"},
    {204, "Resize", "Resize(10, 11, 12, 3)"},
    {205, "Flip", "Flip(10, 1)"},
    {206, "Split", "Split(10, 11, 12)"},
    {207, "Merge", "Merge(10, 11, 12, 13)"},
    {300, "ConvertGray", "ConvertGray(10)"},
    {301, "ThresholdEx", "ThresholdEx(10, 11, 12, 3)"},
    {302, "Threshold2", "Threshold2(10, 11, 12)"},
    {303, "AdaptiveThresholdEx", "AdaptiveThresholdEx(10, 11, 2, 3, 14, 5.5)"},
    {304, "Smooth", "Smooth(10, 1, 12, 13, 14, 15)"},
    {305, "Sobel", "Sobel(10, 11, 12, 13)"},
    {306, "Laplace", "Laplace(10, 11)"},
    {307, "CannyEx", "CannyEx(10, 11, 12, 13)"},
    {308, "PreCornerDetectEx", "PreCornerDetectEx(10, 11)"},
    {309, "CornerHarrisEx", "CornerHarrisEx(10, 11, 12, 3.5)"},
    {310, "CalcBackProjectEx", "CalcBackProjectEx(10, 11)"},
    {311, "Inpaint", "Inpaint(10, 11, 12, 3)"},
    {312, "Erode", "Erode(10, 11, 12, 13, 14, 15, 6)"},
    {313, "Dilate", "Dilate(10, 11, 12, 13, 14, 15, 6)"},
    {314, "PyrDown", "PyrDown(10)"},
    {315, "PyrUp", "PyrUp(10)"},
    {316, "WarpAffine", "WarpAffine(10, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 17)"},
    {317, "WarpPerspective", "WarpPerspective(10, Array(1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5), 10.5)"},
    {400, "AND", "AND(10, 11)"},
    {401, "OR", "OR(10, 11)"},
    {402, "XOR", "XOR(10, 11)"},
    {403, "ADD", "ADD(10, 11)"},
    {404, "SUB", "SUB(10, 11)"},
    {405, "MAXEx", "MAXEx(10, 11)"},
    {406, "MINEx", "MINEx(10, 11)"},
    {407, "ABS", "ABS(10, 11)"},
    {408, "NOT", "NOT(10)"},
    {409, "LUT", "LUT(10, 11)"},
    {500, "Line", "Line(10, 11, 12, 13, 14, 5, 105, 205, 16, 17)"},
    {501, "Line2", "Line2(10, 11, 12, 13, 14, 5, 105, 205, 16, 17)"},
    {502, "Rectangle", "Rectangle(10, 11, 12, 13, 14, 5, 105, 205, 16, 17)"},
    {503, "Circle", "Circle(10, 11, 12, 13, 4, 104, 204, 15, 16)"},
    {504, "Ellipse", "Ellipse(10, 11, 12, 13, 14, 15, 16, 17, 8, 108, 208, 19, 20)"},
    {505, "Sector", "Sector(10, 11, 12, 13, 14, 15, 16, 17, 8, 108, 208, 19, 20)"},
    {506, "Cross", "Cross(10, 11, 12, 13, 14, 15, 6, 106, 206, 17, 18)"},
    // The text of Text stands bare.
    {507, "Text", "Text(10, 11, 12, t3, 4, 104, 204, 5, 16, 17, 18, 19)"},
    {600, "FindContoursEx", "FindContoursEx(0, 1)"},
    {601, "CopyContours", "CopyContours(10, 11)"},
    {602, "ContoursNumber", "ContoursNumber(10, 11)"},
    {603, "BoundingRect", "BoundingRect(10)"},
    {604, "PointPolygonTest", "PointPolygonTest(10, 11, 12, True)"},
    {605, "FitEllipse", "FitEllipse(10)"},
    {606, "ArcLength", "ArcLength(10)"},
    {607, "CheckContourConvexity", "CheckContourConvexity(10)"},
    {608, "DrawContours", "DrawContours(10, 11, 12, 3, 103, 203, 4, 104, 204, 15, 16, 17, 18, 19)"},
    {700, "FindBlobs", "FindBlobs(10, 11, False, 13)"},
    {701, "BlobsFilter", "BlobsFilter(0, 1, 2, 3.5, 4.5)"},
    {702, "BlobResult", "BlobResult(10, 1, 12, 13)"},
    {703, "BlobResults", "BlobResults(10)"},
    {704, "BlobEllipse", "BlobEllipse(10)"},
    {705, "BlobMatchTemplate", "BlobMatchTemplate(10, 1, 2.5, 13, 14, 15, 16, 17, 18)"},
    {706, "BlobMatchShapes", "BlobMatchShapes(10, 1, 2.5, 3.5, 14)"},
    {800, "CalcHistEx", "CalcHistEx(10)"},
    {801, "NormalizeHistEx", "NormalizeHistEx()"},
    {802, "ThreshHistEx", "ThreshHistEx()"},
    {803, "EqualizeHistEx", "EqualizeHistEx(10)"},
    {804, "GetMinMaxHistValue", "GetMinMaxHistValue()"},
    {805, "HistAve", "HistAve()"},
    {806, "AutoThreshPTile", "AutoThreshPTile()"},
    {807, "AutoThreshMode", "AutoThreshMode()"},
    {808, "AutoThreshDiscrim", "AutoThreshDiscrim()"},
    {900, "MatchTemplate", "MatchTemplate(10, 1, 12)"},
    {901, "MatchTemplate2", "MatchTemplate2(10, 1, 2.5, 3.5, 4.5, 5.5, 16, 17, 18)"},
    {902, "MatchShapesEx", "MatchShapesEx(10, 1)"},
    {903, "MatchShapes2", "MatchShapes2(10, 1, 2.5, 3.5, 14)"},
    {904, "HaarDetect", "HaarDetect(\"t0\", 1.5, 12)"},
    {905, "CamShift", "CamShift(Array(10, 11, 12, 13), 14, 5.5)"},
    {1000, "QVADInit", "QVADInit(10, 11, 12, 13, 14, 5.5, 16)"},
    {1001, "QVADRun", "QVADRun()"},
    {1002, "QVADWarpTargetToMaster", "QVADWarpTargetToMaster()"},
    {1003, "QVADTransTargetToMaster", "QVADTransTargetToMaster()"},
    {1004, "QVADTransMasterToTarget", "QVADTransMasterToTarget()"},
    {1005, "QVADCompute2DPose", "QVADCompute2DPose()"},
    {1006, "QVADInit2", "QVADInit2(10, 11, 12)"},
    {1007, "QVADRun2", "QVADRun2(0.5)"},
    {1008, "QVADInitMulti", "QVADInitMulti(10, 1.5, 2.5, 13)"},
    {1009, "QVADRunMulti", "QVADRunMulti(0.5, 11, 2.5, 13)"},
    {1100, "CalibrateCamera", "CalibrateCamera(10, 11, 12, 13, 4.5, 15, 16)"},
    {1101, "ModifyCamCalExtDat", "ModifyCamCalExtDat(10, 11, 12, 3.5, 14, 15)"},
    // Rows 0, 5 and 10 are read-only headings and do not appear.
    {1102, "SetCamCalDat",
     "SetCamCalDat(Array(1.5, 2.5, 3.5, 4.5), Array(6.5, 7.5, 8.5, 9.5), Array(11.5, 12.5, 13.5, 14.5, 15.5, "
     "16.5, 17.5, 18.5, 19.5, 20.5, 21.5, 22.5), 33)"},
    {1103, "GetCamCalDat", "GetCamCalDat(10)"},
    {1104, "SetCamCalExtDat",
     "SetCamCalExtDat(Array(1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5), 23)"},
    {1105, "GetCamCalExtDat", "GetCamCalExtDat(False, 11)"},
    {1106, "GetPosFromCam", "GetPosFromCam(0.5, 1.5, 2.5, 13, False)"},
    {1107, "GetCamPos", "GetCamPos(0.5, 1.5, 2.5, 13)"},
    {1108, "Undistort2", "Undistort2(10, 11)"},
    {1109, "FindChessboardCorners", "FindChessboardCorners(10, 11, 12)"},
    {1110, "DrawChessboardCorners", "DrawChessboardCorners()"},
    {1111, "DrawXYAxes", "DrawXYAxes(10, 11, 2, 102, 202)"},
    // The catalogue's list holds only its empty row.
    {1112, "CalibrateRobot", "CalibrateRobot()"},
    {1113, "SetRobCalDat",
     "SetRobCalDat(10, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5, 13.5)"},
    {1114, "GetRobCalDat", "GetRobCalDat(10, True)"},
    {1115, "GetPosFromRob", "GetPosFromRob(10, 1.5, 2.5, 3.5)"},
    {1116, "GetRobPos", "GetRobPos(10, 1.5, 2.5, 3.5)"},
    {1117, "GetRobPosFromCam", "GetRobPosFromCam(0.5, 1.5, 2.5, 13, 14, True)"},
    {1118, "GetCamPosFromRob", "GetCamPosFromRob(0.5, 1.5, 2.5, 13, 14)"},
    {1119, "SetCamDescription", "SetCamDescription(10, \"t1\")"},
    {1120, "GetCamDescription", "GetCamDescription(10)"},
    {1121, "SetRobDescription", "SetRobDescription(10, \"t1\")"},
    {1122, "GetRobDescription", "GetRobDescription(10)"},
    {1123, "CalibrateCamRob", "CalibrateCamRob()"},
    {1200, "GoodFeaturesToTrackEx", "GoodFeaturesToTrackEx(10, 1.5, 12, 13)"},
    {1201, "FindCornerSubPixEx", "FindCornerSubPixEx()"},
    {1202, "MomentsEx", "MomentsEx(10)"},
    {1203, "MeasureInfo", "MeasureInfo()"},
    {1204, "HoughLines", "HoughLines(0, 1.5, 2.5, 13, 4.5, 5.5)"},
    {1205, "HoughCircles", "HoughCircles(0.5, 1.5, 2.5, 3.5, 14, 15)"},
    {1206, "DFTEx", "DFTEx(10, 11, 12)"},
    {1207, "IDFT", "IDFT(10, 11, 12)"},
    {1208, "OpticalFlowEx", "OpticalFlowEx(10, 11, 12)"},
    {1209, "BoxPoints", "BoxPoints(10, 11, 12, 13, 14)"},
    {1210, "QRDecode", "QRDecode(0)"},
    {1211, "OCRead", "OCRead()"},
    {1212, "FindHomography", "FindHomography()"},
    {1213, "OpticalFlowPyrEx", "OpticalFlowPyrEx()"},
    {1214, "CalcRatationMatrix", "CalcRatationMatrix()"},
    {1300, "GetCtrlMode", "GetCtrlMode(5)"},
    {1301, "SetCtrlMode", "SetCtrlMode(5, 10)"},
    {1302, "GetRangeCameraCtrl", "GetRangeCameraCtrl(5, 0)"},
    {1303, "GetCameraCtrl", "GetCameraCtrl(5, 0)"},
    {1304, "SetCameraCtrl", "SetCameraCtrl(5, 0, 11, 12)"},
    {1305, "GetRangeVideoProcAmp", "GetRangeVideoProcAmp(5, 0)"},
    {1306, "GetVideoProcAmp", "GetVideoProcAmp(5, 0)"},
    {1307, "SetVideoProcAmp", "SetVideoProcAmp(5, 0, 11, 12)"},
    {1308, "GetCameraFrameRate", "GetCameraFrameRate(5)"},
    {1309, "SetCameraFrameRate", "SetCameraFrameRate(5, 10)"},
    // Execute sends Array(ID) here; the call text shows the ID alone.
    {1310, "ExtExecSoftTrigger", "ExtExecSoftTrigger(5)"},
    {1311, "ExtInvoke", "ExtInvoke()"},
    {1312, "ExtRefreshImage", "ExtRefreshImage(5)"},
    {1313, "ExtConnect", "ExtConnect(5)"},
    {1314, "ExtDisconnect", "ExtDisconnect(5)"},
    {1315, "ExtIsConnected", "ExtIsConnected(5)"},
    {1316, "ExtGetConnectOption", "ExtGetConnectOption(5)"},
    // The option text stands bare.
    {1317, "ExtSetConnectOption", "ExtSetConnectOption(5, t0)"},
};

// Checks both ways: every catalogue key has a case, and every case names a command the catalogue
// has.
TEST_F(ParameterForms, EveryCodeCopiesItsRowsInItsFormsOrder) {
    // Indexes the table by code so each catalogue key can be looked up.
    std::map<qint32, const CallTextCase *> byCode;
    for (const CallTextCase &c : kEveryCode)
        byCode[c.code] = &c;
    // A catalogue command that has no entry in the table makes this test fail.
    for (const QString &key : commands.Keys())
        EXPECT_TRUE(byCode.count(key.toInt())) << "no expected call text for " << key.toStdString();
    for (const CallTextCase &c : kEveryCode) {
        // ASSERT stops the whole test at the first code the catalogue lacks, since the later calls
        // would dereference a missing item.
        ASSERT_TRUE(commands.Contains(c.code)) << c.code;
        // All codes share SetUp's catalogue; each fill touches only that code's own rows.
        fillDistinct(c.code);
        // E.g. PutColor: rows 0 to 2 give 10, 11, 12 and colour row 3 expands into 3, 103, 203,
        // which shows both the order and the colour's expansion.
        EXPECT_EQ(callText(c.code, QString::fromLatin1(c.name)), QString::fromUtf8(c.text)) << c.code;
    }
}

struct RealCase {
    double value;
    const char *text;
};

// Reals keep at most 15 significant digits, drop trailing zeros and switch to the exponent form below
// 1E-04 and from 1E+15 on.
TEST_F(ParameterForms, RealsAreWrittenWithFifteenDigitsAndTheExponentForm) {
    // Each value goes through the same row and is compared as the first element of Distance's
    // first array.
    const RealCase cases[] = {
        {0.5, "0.5"},        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},  {0.00001, "1E-05"},
        {2.5E16, "2.5E+16"}, {0.1, "0.1"},
        {0.1 + 0.2, "0.3"}, // rounded to 15 digits, not 0.30000000000000004
        {100.0, "100"},      {-1.25, "-1.25"},
        {-0.0, "0"},         {0.000123, "0.000123"},
        {1.5E-7, "1.5E-07"}, {999999999999999.0, "999999999999999"},
        {1E15, "1E+15"},     {123456789012345678.0, "1.23456789012346E+17"},
        {1E100, "1E+100"},
    };
    for (const RealCase &c : cases) {
        // Only row 0 changes; the other five rows keep the catalogue's 0 and print as "0".
        row(108, 0).setValue(r8(c.value));
        EXPECT_EQ(
            callText(108, QStringLiteral("Distance")),
            QStringLiteral("Distance(Array(%1, 0, 0), Array(0, 0, 0))").arg(QString::fromLatin1(c.text)))
            << c.text;
    }
}

// The call text is script text, so a regional "," must not turn a real into two arguments.
TEST_F(ParameterForms, RealsUseAPointWhateverTheRegionalSettings) {
    // Every real below is formed while the regional separator is a comma.
    DecimalPointGuard comma(QLatin1Char(','));
    row(108, 0).setValue(r8(0.5));
    // Row 4 is the middle element of Distance's second triple, so the exponent form is checked
    // under the comma too.
    row(108, 4).setValue(r8(2.5E16));
    EXPECT_EQ(callText(108, QStringLiteral("Distance")),
              QStringLiteral("Distance(Array(0.5, 0, 0), Array(0, 2.5E+16, 0))"));
}

// A Single keeps 7 significant digits by the same rules.
TEST_F(ParameterForms, SinglesAreWrittenWithSevenDigits) {
    // FindHomography's list starts at row 0; the entry holds Single values, so 1/3 prints as
    // 0.3333333 and 1E-5 takes the exponent form as 1E-05.
    enterEntries(1212, 0, QStringLiteral("Point Pair %1"),
                 {arr({arr({Variant(0.1f), Variant(1.0f / 3.0f)}), arr({Variant(1E-5f), Variant(2.5f)})})});
    EXPECT_EQ(callText(1212, QStringLiteral("FindHomography")),
              QStringLiteral("FindHomography(Array(Array(Array(0.1, 0.3333333), Array(1E-05, 2.5))))"));
}

struct RowValueCase {
    qint32 code;
    int row;
    Variant value;
    const char *name;
    const char *text;
};

// Booleans as True/False, a choice as the number of its entry (never the entry's text), a text as it
// is, and the quotes only where the form quotes the row, with an inner quote left as it is.
TEST_F(ParameterForms, ValuesAndQuotesFollowTheValueRules) {
    // Each case sets one row of one command, and the rest of the expected text is the catalogue's
    // defaults, e.g. SearchPoint's row 3 stays 255.
    const RowValueCase cases[] = {
        {604, 3, Variant(true), "PointPolygonTest", "PointPolygonTest(0, 0, 0, True)"},
        {604, 3, Variant(false), "PointPolygonTest", "PointPolygonTest(0, 0, 0, False)"},
        {1105, 0, Variant(true), "GetCamCalExtDat", "GetCamCalExtDat(True, 0)"},
        {106, 2, Variant(qint16(3)), "SearchPoint", "SearchPoint(0, 0, 3, 255, 0)"},
        {106, 4, Variant(qint16(2)), "SearchPoint", "SearchPoint(0, 0, 0, 255, 2)"},
        {100, 0, i4(-7), "SetROI", "SetROI(-7, 0, 0, 0)"},
        {115, 0, Variant(QString()), "PutHelp", "PutHelp(\"\")"},
        {115, 0, Variant(QStringLiteral("say \"hi\"")), "PutHelp", "PutHelp(\"say \"hi\"\")"},
        {507, 3, Variant(QStringLiteral("a \"b\", c")), "Text",
         "Text(101, 100, 100, a \"b\", c, 0, 0, 0, 0, 1, 1, 0, 1)"},
        {1119, 1, Variant(QStringLiteral("Left camera")), "SetCamDescription",
         "SetCamDescription(0, \"Left camera\")"},
        {1121, 1, Variant(QStringLiteral("Arm")), "SetRobDescription", "SetRobDescription(1, \"Arm\")"},
        {904, 0, Variant(QStringLiteral("/data/face.xml")), "HaarDetect",
         "HaarDetect(\"/data/face.xml\", 1.1, 3)"},
        {1317, 0, Variant(QStringLiteral("Timeout=5")), "ExtSetConnectOption",
         "ExtSetConnectOption(5, Timeout=5)"},
    };
    for (const RowValueCase &c : cases) {
        // A fresh catalogue, so that only this case's row differs from the defaults.
        commands = CommandCollection();
        BuildCommandCatalog(commands, 101);
        // Every colour row is given black components first, since a colour row without its Tag
        // makes CallText raise TypeMismatch instead of giving text.
        for (int k = 0; k < params(c.code)->Count(); ++k) {
            if (row(c.code, k).TypeID() == pgtCustom &&
                row(c.code, k).Contents().array().at(0).toI4() == ceColor)
                setColour(c.code, k, 0, 0, 0);
        }
        // Only after the colours are set does the case's own row change, so the text differs from
        // the defaults at that one place.
        row(c.code, c.row).setValue(c.value);
        EXPECT_EQ(callText(c.code, QString::fromLatin1(c.name)), QString::fromUtf8(c.text)) << c.text;
    }
}

// PutHelp whose row was never given a value still copies the two quotes.
TEST_F(ParameterForms, AnEmptyQuotedRowGivesTwoQuotes) {
    // The test only means something if the catalogue leaves PutHelp's row without a value.
    ASSERT_TRUE(row(115, 0).Value().isEmpty());
    EXPECT_EQ(callText(115, QStringLiteral("PutHelp")), QStringLiteral("PutHelp(\"\")"));
}

// A colour is written as its three components from the row's Tag, never as its number.
TEST_F(ParameterForms, ALineInPureRedCopiesTheComponentsAtTheColoursPlace) {
    // Line's row 5 is its colour, so 255, 0, 0 land between row 4's 100 and row 6's 1.
    setColour(500, 5, 255, 0, 0);
    EXPECT_EQ(callText(500, QStringLiteral("Line")),
              QStringLiteral("Line(101, 0, 0, 100, 100, 255, 0, 0, 1, 0)"));
}

struct ListCase {
    qint32 code;
    QList<Variant> entries;
    const char *text;
};

// The lists write their entered rows only, never the closing empty row; a list without an entry gives
// no parameters, while one entered pair is copied (the copy used to need two pairs).
TEST_F(ParameterForms, GrowableListsCopyTheirEnteredEntries) {
    // An empty entry list drops every argument, even the other rows: CalibrateRobot() rather than
    // CalibrateRobot(1).
    const ListCase cases[] = {
        {1112, {}, "CalibrateRobot()"},
        {1112, {worldRobotPair(1, 4)}, "CalibrateRobot(1, Array(Array(Array(1, 2, 3), Array(4, 5, 6))))"},
        {1112,
         {worldRobotPair(1, 4), worldRobotPair(0.5, -2)},
         "CalibrateRobot(1, Array(Array(Array(1, 2, 3), Array(4, 5, 6)), Array(Array(0.5, 1.5, 2.5), "
         "Array(-2, -1, "
         "0))))"},
        {1212, {}, "FindHomography()"},
        {1212, {pointPair(1, 2, 3, 4)}, "FindHomography(Array(Array(Array(1, 2), Array(3, 4))))"},
        {1212,
         {pointPair(1, 2, 3, 4), pointPair(5.5, 6, 7, 8)},
         "FindHomography(Array(Array(Array(1, 2), Array(3, 4)), Array(Array(5.5, 6), Array(7, 8))))"},
        {1213, {}, "OpticalFlowPyrEx()"},
        {1213, {point(1.5, 2.5)}, "OpticalFlowPyrEx(101, Array(Array(1.5, 2.5)), 10, 10, 4)"},
        {1213,
         {point(1.5, 2.5), point(3, 4)},
         "OpticalFlowPyrEx(101, Array(Array(1.5, 2.5), Array(3, 4)), 10, 10, 4)"},
    };
    // Where each list's first row sits and how its rows are captioned; OpticalFlowPyrEx's list
    // starts at row 4, yet its text puts the list second, after 101.
    const std::map<qint32, std::pair<int, QString>> lists = {
        {1112, {1, QStringLiteral("Point Pair %1")}},
        {1212, {0, QStringLiteral("Point Pair %1")}},
        {1213, {4, QStringLiteral("Point %1")}},
    };
    const std::map<qint32, QString> names = {{1112, QStringLiteral("CalibrateRobot")},
                                             {1212, QStringLiteral("FindHomography")},
                                             {1213, QStringLiteral("OpticalFlowPyrEx")}};
    for (const ListCase &c : cases) {
        commands = CommandCollection();
        BuildCommandCatalog(commands, 101);
        // Each case on a fresh catalogue, so the list holds only its empty row before enterEntries
        // runs.
        const auto &[firstRow, caption] = lists.at(c.code);
        // With no entries enterEntries changes nothing, leaving the list as the catalogue made it.
        enterEntries(c.code, firstRow, caption, c.entries);
        EXPECT_EQ(callText(c.code, names.at(c.code)), QString::fromLatin1(c.text)) << c.text;
    }
}

// The Video commands begin with the window's image ID; the ID-only ones show it alone.
TEST_F(ParameterForms, VideoCommandsCopyTheImageIdFirst) {
    // SetCtrlMode's row 0 follows the ID; GetCtrlMode reads no rows at all.
    row(1301, 0).setValue(i4(3));
    // The source is spelled out here to show that the ID in the text comes from FormSource.
    EXPECT_EQ(CallText(1300, QStringLiteral("GetCtrlMode"), FormSource{params(1300), &commands, 5}),
              QStringLiteral("GetCtrlMode(5)"));
    EXPECT_EQ(CallText(1301, QStringLiteral("SetCtrlMode"), FormSource{params(1301), &commands, 5}),
              QStringLiteral("SetCtrlMode(5, 3)"));
    // An image ID of 12 instead of 5 shows the ID is taken from the source, not from the
    // catalogue.
    EXPECT_EQ(CallText(1314, QStringLiteral("ExtDisconnect"), FormSource{params(1314), &commands, 12}),
              QStringLiteral("ExtDisconnect(12)"));
}

// Copy cannot build a text from a colour row whose components were never formed; it fails as Execute
// does, rather than copying a partial text.
TEST_F(ParameterForms, ACopyWithoutColourComponentsFails) {
    // The catalogue leaves PutColor's colour row without a Tag; the test depends on that.
    ASSERT_TRUE(row(103, 3).Tag().isEmpty());
    // FAIL() returns from the test if nothing is thrown; any other exception type is not caught
    // here.
    try {
        callText(103, QStringLiteral("PutColor"));
        FAIL() << "no error";
    } catch (const AutomationError &e) {
        // The number is checked; the description is checked in
        // FormingFailsWithTheNumberAndNameOfWhatIsWrong.
        EXPECT_EQ(e.number(), ErrNo::TypeMismatch);
    }
}

// ---------------------------------------------------------------------------------------------------
// The rows the forms read

// A form that names a row the catalogue lacks, or a read-only placeholder, reads the wrong value.
TEST_F(ParameterForms, EveryRowAFormReadsExistsAndIsEditable) {
    // Checks each form against the rows the catalogue builds for its command.
    for (const QString &key : commands.Keys()) {
        const qint32 code = key.toInt();
        const auto rows = params(code);
        // An empty FormRows list, as for the Video ID-only commands, needs no rows at all.
        for (int k : FormRows(code)) {
            // A command that has no rows but whose form reads one stops the test here, before the
            // Count call below dereferences null.
            ASSERT_TRUE(rows) << code << " has no rows but its form reads row " << k;
            ASSERT_LT(k, rows->Count()) << code << " row " << k;
            // A read-only row is a heading; a form that reads one would copy its placeholder
            // value.
            EXPECT_NE(row(code, k).TypeID(), pgtReadOnly) << code << " row " << k;
        }
    }
}

// The rows of a form in form order: a skipped read-only row and the colour rows show here.
TEST_F(ParameterForms, FormRowsFollowTheFormsOrder) {
    // Row 1 is skipped, which matches SetRobCalDat's thirteen values in the call text.
    EXPECT_EQ(FormRows(1113), (QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // The colour rows 3 and 4 count once each here, though each gives three components in the
    // text.
    EXPECT_EQ(FormRows(608), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Only row 1: NormalizeHistEx's first element comes from CalcHistEx's result, not from a row.
    EXPECT_EQ(FormRows(801), (QList<int>{1}));
    // A growable list is given by its first row alone.
    EXPECT_EQ(FormRows(1212), (QList<int>{0}));
    // An empty row list still counts as a form: the Video command's parameter is the image ID
    // alone.
    EXPECT_EQ(FormRows(1300), QList<int>{});
    EXPECT_TRUE(HasParameterForm(1300));
    EXPECT_TRUE(HasParameterForm(804));
    // GetROI has no form and no parameter, so Execute's parameter is Empty.
    EXPECT_FALSE(HasParameterForm(101));
    EXPECT_FALSE(HasParameterForm(1211));
    EXPECT_FALSE(HasParameterForm(9999));
}

// ---------------------------------------------------------------------------------------------------
// Execute's parameter

struct ParameterCase {
    qint32 code;
    std::function<void(ParameterForms &)> prepare;
    Variant expected;
    const char *what;
};

// Guards the nesting, the values' types (I4 from integer rows, R8 from real rows), the components of a
// colour, the skipped rows, the results of other commands and the lists.
TEST_F(ParameterForms, ExecuteGetsEachCommandsForm) {
    // h is placed as the Tag of another command's result; finding it in the formed parameter shows
    // the form reads that result.
    const Variant h = arr({i4(1), i4(2), i4(3)});
    const ParameterCase cases[] = {
        {100,
         [](ParameterForms &f) {
             // SetROI's four integer rows, formed in row order.
             f.row(100, 0).setValue(i4(10));
             f.row(100, 1).setValue(i4(20));
             f.row(100, 2).setValue(i4(100));
             f.row(100, 3).setValue(i4(50));
         },
         arr({i4(10), i4(20), i4(100), i4(50)}), "SetROI"},
        {200, [](ParameterForms &) {}, i4(101), "Copy itself"},
        {101, [](ParameterForms &) {}, Variant(), "GetROI"},
        {103, [](ParameterForms &f) { f.setColour(103, 3, 255, 128, 0); },
         arr({i4(101), i4(0), i4(0), i4(255), i4(128), i4(0)}), "PutColor"},
        {108, [](ParameterForms &f) { f.fillDistinct(108); },
         arr({arr({r8(0.5), r8(1.5), r8(2.5)}), arr({r8(3.5), r8(4.5), r8(5.5)})}), "Distance"},
        {317, [](ParameterForms &f) { f.fillDistinct(317); },
         arr({i4(10), arr({r8(1.5), r8(2.5), r8(3.5), r8(4.5), r8(5.5), r8(6.5), r8(7.5), r8(8.5), r8(9.5)}),
              r8(10.5)}),
         "WarpPerspective"},
        {1113, [](ParameterForms &f) { f.fillDistinct(1113); },
         arr({i4(10), r8(2.5), r8(3.5), r8(4.5), r8(5.5), r8(6.5), r8(7.5), r8(8.5), r8(9.5), r8(10.5), r8(11.5),
              r8(12.5), r8(13.5)}),
         "SetRobCalDat"},
        {1102, [](ParameterForms &f) { f.fillDistinct(1102); },
         arr({arr({r8(1.5), r8(2.5), r8(3.5), r8(4.5)}), arr({r8(6.5), r8(7.5), r8(8.5), r8(9.5)}),
              arr({r8(11.5), r8(12.5), r8(13.5), r8(14.5), r8(15.5), r8(16.5), r8(17.5), r8(18.5), r8(19.5),
                   r8(20.5), r8(21.5), r8(22.5)}),
              i4(33)}),
         "SetCamCalDat"},
        {801, [](ParameterForms &) {}, arr({Variant(), i4(255)}), "NormalizeHistEx before CalcHistEx"},
        {801, [h](ParameterForms &f) { f.commands.Item(800)->Returns->Item(Variant(qint32(0)))->setTag(h); },
         arr({h, i4(255)}), "NormalizeHistEx after CalcHistEx"},
        {804, [](ParameterForms &) {}, Variant(), "GetMinMaxHistValue before CalcHistEx"},
        {806, [h](ParameterForms &f) { f.commands.Item(800)->Returns->Item(Variant(qint32(0)))->setTag(h); },
         arr({h, r8(0.5), Variant(true)}), "AutoThreshPTile"},
        {1110,
         [h](ParameterForms &f) {
             // DrawChessboardCorners reads two results of FindChessboardCorners: the Value of
             // result 0 and the Tag of result 1.
             auto results = f.commands.Item(1109)->Returns;
             results->Item(Variant(qint32(0)))->setValue(Variant(true));
             results->Item(Variant(qint32(1)))->setTag(h);
         },
         arr({i4(101), i4(14), i4(11), Variant(true), h}), "DrawChessboardCorners"},
        {1203, [h](ParameterForms &f) { f.commands.Item(1202)->Returns->Item(Variant(qint32(0)))->setTag(h); }, h,
         "MeasureInfo itself"},
        {1112,
         [](ParameterForms &f) {
             // Three entries followed by the closing empty row; the parameter must hold the three
             // and leave out the closing row.
             f.enterEntries(1112, 1, QStringLiteral("Point Pair %1"),
                            {worldRobotPair(1, 4), worldRobotPair(7, 10), worldRobotPair(13, 16)});
         },
         arr({i4(1), arr({worldRobotPair(1, 4), worldRobotPair(7, 10), worldRobotPair(13, 16)})}),
         "CalibrateRobot with three pairs"},
        {1212,
         [](ParameterForms &f) {
             // Two pairs go straight into the parameter's outer array with no other element.
             f.enterEntries(1212, 0, QStringLiteral("Point Pair %1"), {pointPair(1, 2, 3, 4), pointPair(5, 6, 7, 8)});
         },
         arr({pointPair(1, 2, 3, 4), pointPair(5, 6, 7, 8)}), "FindHomography itself"},
        {1213,
         [](ParameterForms &f) { f.enterEntries(1213, 4, QStringLiteral("Point %1"), {point(1, 2)}); },
         arr({i4(101), arr({point(1, 2)}), i4(10), i4(10), i4(4)}), "OpticalFlowPyrEx"},
        {1214,
         [](ParameterForms &f) {
             // The four point rows 1 to 4 all get values, and the expected array keeps all four in
             // order.
             for (int k = 1; k <= 4; ++k)
                 f.row(1214, k).setValue(point(k, 10 * k));
         },
         arr({i4(0), arr({point(1, 10), point(2, 20), point(3, 30), point(4, 40)})}),
         "CalcRatationMatrix: no empty row left out"},
        {1300, [](ParameterForms &) {}, i4(5), "GetCtrlMode: the ID alone"},
        {1310, [](ParameterForms &) {}, arr({i4(5)}), "ExtExecSoftTrigger: Array(ID)"},
        {1304, [](ParameterForms &f) { f.fillDistinct(1304); }, arr({i4(5), Variant(qint16(0)), i4(11), i4(12)}),
         "SetCameraCtrl"},
        {1311,
         [](ParameterForms &f) {
             // ExtInvoke's parameter leaves out row 1 itself; the text "42" of row 2 comes out as
             // a 32-bit integer, after the image ID and "Fn".
             f.row(1311, 0).setValue(QStringLiteral("Fn"));
             f.row(1311, 1).setValue(Variant(qint16(5))); // I4
             f.row(1311, 2).setValue(QStringLiteral("42"));
         },
         arr({i4(5), Variant(QStringLiteral("Fn")), i4(42)}), "ExtInvoke with a typed I4"},
        {9999, [](ParameterForms &) {}, Variant(), "a code without a form"},
    };
    // Each case gets a fresh catalogue before prepare runs, so Tags set on other commands' results
    // in one case do not carry over.
    for (const ParameterCase &c : cases) {
        commands = CommandCollection();
        BuildCommandCatalog(commands, 101);
        c.prepare(*this);
        // An unknown code such as 9999 gets null rows, since params would dereference a missing
        // item.
        const Variant formed = FormParameter(
            c.code, FormSource{commands.Contains(c.code) ? params(c.code) : nullptr, &commands, 5});
        // The type is compared on its own, so a real where an integer is expected is reported even
        // if the values compare equal.
        EXPECT_EQ(formed.vt(), c.expected.vt()) << c.what;
        EXPECT_TRUE(formed == c.expected) << c.what;
    }
}

// The parameter holds copies: editing a row after forming must not reach a parameter already sent.
TEST_F(ParameterForms, TheParameterHoldsCopiesOfTheValues) {
    // The list and SetROI's row are set before forming, then changed afterwards.
    enterEntries(1212, 0, QStringLiteral("Point Pair %1"), {pointPair(1, 2, 3, 4)});
    row(100, 0).setValue(i4(10));
    const Variant roi = FormParameter(100, source(100));
    const Variant pairs = FormParameter(1212, source(1212));
    // The rows change after both parameters were formed; the earlier Variants must keep the old
    // values.
    row(100, 0).setValue(i4(99));
    row(1212, 0).setValue(pointPair(9, 9, 9, 9));
    EXPECT_TRUE(roi == arr({i4(10), i4(0), i4(0), i4(0)}));
    EXPECT_TRUE(pairs == arr({pointPair(1, 2, 3, 4)}));
}

struct FailureCase {
    qint32 code;
    std::function<FormSource(ParameterForms &)> source;
    qint32 number;
    // A substring the error's description must contain, such as a row number, a command code or a
    // row's caption.
    const char *named; // a part of the description
};

// Each failure has its number and says what is wrong, before anything reaches the provider.
TEST_F(ParameterForms, FormingFailsWithTheNumberAndNameOfWhatIsWrong) {
    const FailureCase cases[] = {
        // A record whose rows are gone.
        {100,
         [](ParameterForms &) {
             // An empty collection: SetROI's first read, row 0, finds nothing.
             return FormSource{std::make_shared<clsPropertyGridItems>(), nullptr, 5};
         },
         ErrNo::ObjectNotSet, "row 0"},
        {1113,
         [](ParameterForms &f) {
             // Only rows 0 to 4 are copied; the form reads 0, 2, 3, 4 and then 5, so row 5 is the
             // first it cannot find.
             auto rows = std::make_shared<clsPropertyGridItems>();
             for (int k = 0; k < 5; ++k)
                 rows->Add(f.row(1113, k).Caption(), f.row(1113, k).TypeID(), f.row(1113, k).Value());
             return FormSource{rows, &f.commands, 5};
         },
         ErrNo::ObjectNotSet, "row 5"},
        {1301,
         [](ParameterForms &) {
             // Null rows fail the same way as an empty collection, naming the first row the form
             // reads.
             return FormSource{nullptr, nullptr, 5};
         },
         ErrNo::ObjectNotSet, "row 0"},
        // Another command's record is not there.
        {801,
         [](ParameterForms &f) {
             // No catalogue, so NormalizeHistEx cannot reach CalcHistEx's record and names 800.
             return FormSource{f.params(801), nullptr, 5};
         },
         ErrNo::ObjectNotSet, "800"},
        {1203,
         [](ParameterForms &f) {
             // A function-local static outlives the lambda, so the pointer in the returned source
             // stays valid; the empty catalogue has no 1202.
             static CommandCollection withoutMoments;
             return FormSource{f.params(1203), &withoutMoments, 5};
         },
         ErrNo::ObjectNotSet, "1202"},
        // Colour rows whose Tag was never formed, or is no triple.
        {103, [](ParameterForms &f) { return f.source(103); }, ErrNo::TypeMismatch, "Color"},
        {608,
         [](ParameterForms &f) {
             // Only the first colour row gets components, so the failure names the second, "Hole
             // Color".
             f.setColour(608, 3, 1, 2, 3);
             return f.source(608);
         },
         ErrNo::TypeMismatch, "Hole Color"},
        {500,
         [](ParameterForms &f) {
             // A Tag of two components is no triple, and fails as an unformed Tag does.
             f.row(500, 5).setTag(arr({i4(255), i4(0)}));
             return f.source(500);
         },
         ErrNo::TypeMismatch, "Color"},
        // Lists that hold only their empty row.
        {1112, [](ParameterForms &f) { return f.source(1112); }, ErrNo::SubscriptOutOfRange, "Point Pair"},
        {1212, [](ParameterForms &f) { return f.source(1212); }, ErrNo::SubscriptOutOfRange, "Point Pair"},
        {1213, [](ParameterForms &f) { return f.source(1213); }, ErrNo::SubscriptOutOfRange, "Point"},
        {1123, [](ParameterForms &f) { return f.source(1123); }, ErrNo::SubscriptOutOfRange, "Robot Pose"},
    };
    // Each case on a fresh catalogue, so edits made by one case's source lambda do not reach the
    // next.
    for (const FailureCase &c : cases) {
        commands = CommandCollection();
        BuildCommandCatalog(commands, 101);
        const FormSource src = c.source(*this);
        try {
            FormParameter(c.code, src);
            // ADD_FAILURE records the failure and lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.code << ": no error";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number) << c.code;
            // The description must name what is wrong, not only give the number.
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.named)))
                << c.code << ": " << e.description().toStdString();
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Writing a picked-up parameter back

struct WriteCase {
    qint32 code;
    Variant values;
    bool written;
    std::map<int, Variant> rows; // the rows that change, with their new values; every other row keeps its own
    const char *what;
};

// The values land on the rows the form reads them from; a value the form cannot take writes nothing at
// all, not even the rows before the fault.
TEST_F(ParameterForms, PickedUpValuesLandOnTheRowsOfTheForm) {
    // SetRobCalDat's thirteen values: 2 first, then the reals 0.5 to 11.5.
    QList<Variant> robCal = {i4(2)};
    // Twelve reals, matching rows 2 to 13 of the form.
    for (int i = 0; i < 12; ++i)
        robCal.append(r8(i + 0.5));
    const WriteCase cases[] = {
        {100,
         arr({i4(10), i4(20), i4(100), i4(50)}),
         true,
         {{0, i4(10)}, {1, i4(20)}, {2, i4(100)}, {3, i4(50)}},
         "SetROI's four"},
        // Numeric texts and I2 become the rows' 32-bit integers.
        {100,
         arr({Variant(qint16(1)), Variant(QStringLiteral("2")), i4(3), r8(4)}),
         true,
         {{0, i4(1)}, {1, i4(2)}, {2, i4(3)}, {3, i4(4)}},
         "SetROI converted"},
        {103,
         arr({i4(102), i4(5), i4(6), i4(255), i4(128), i4(0)}),
         true,
         {{0, i4(102)}, {1, i4(5)}, {2, i4(6)}, {3, i4(255 + 128 * 256)}},
         "PutColor: the colour number"},
        {507,
         arr({i4(101), i4(1), i4(2), Variant(QStringLiteral("hello")), i4(0), i4(0), i4(255),
              Variant(qint16(1)), i4(2), i4(3), i4(1), i4(0)}),
         true,
         {{1, i4(1)},
          {2, i4(2)},
          {3, Variant(QStringLiteral("hello"))},
          {4, i4(255 * 65536)},
          {5, Variant(qint16(1))},
          {6, i4(2)},
          {7, i4(3)},
          {8, i4(1)},
          {9, i4(0)}},
         "Text: colour in the middle"},
        {200, i4(102), true, {{0, i4(102)}}, "Copy's single value"},
        {801,
         arr({arr({i4(1), i4(2)}), i4(128)}),
         true,
         {{1, i4(128)}},
         "NormalizeHistEx passes over element 0"},
        {1113,
         arr(robCal),
         true,
         {{0, i4(2)},
          {2, r8(0.5)},
          {3, r8(1.5)},
          {4, r8(2.5)},
          {5, r8(3.5)},
          {6, r8(4.5)},
          {7, r8(5.5)},
          {8, r8(6.5)},
          {9, r8(7.5)},
          {10, r8(8.5)},
          {11, r8(9.5)},
          {12, r8(10.5)},
          {13, r8(11.5)}},
         "SetRobCalDat: element 1 to row 2"},
        {108,
         arr({arr({i4(1), i4(2), i4(3)}), arr({i4(4), i4(5), i4(6)})}),
         true,
         {{0, r8(1)}, {1, r8(2)}, {2, r8(3)}, {3, r8(4)}, {4, r8(5)}, {5, r8(6)}},
         "Distance nested"},
        // The histogram itself comes from CalcHistEx's result: there is nothing to write, and nothing fails.
        {804, arr({i4(1), i4(2)}), true, {}, "GetMinMaxHistValue passes over the whole value"},
        {100, arr({i4(1), i4(2), i4(3)}), false, {}, "a short array"},
        {100, arr({i4(1), i4(2), i4(3), i4(4), i4(5)}), false, {}, "a long array"},
        {100, i4(7), false, {}, "a scalar where an array is needed"},
        {100, Variant(), false, {}, "Empty where an array is needed"},
        {100,
         arr({i4(1), i4(2), Variant(QStringLiteral("wide")), i4(4)}),
         false,
         {},
         "a text into an integer row"},
        {200, arr({i4(1)}), false, {}, "an array into Copy's integer row"},
        {108, arr({arr({i4(1), i4(2)}), arr({i4(4), i4(5), i4(6)})}), false, {}, "an inner array of two"},
        {108, arr({i4(1), i4(2), i4(3), i4(4), i4(5), i4(6)}), false, {}, "flat where nested is needed"},
        {103, arr({i4(102), i4(5), i4(6), i4(255)}), false, {}, "PutColor without its components"},
        {103, arr({i4(102), i4(5), i4(6), i4(256), i4(0), i4(0)}), false, {}, "a component beyond 255"},
        {1112, arr({i4(1), arr({worldRobotPair(1, 4)})}), false, {}, "CalibrateRobot's list"},
        {1212, arr({pointPair(1, 2, 3, 4)}), false, {}, "FindHomography's list"},
        {1301, arr({i4(5), i4(3)}), false, {}, "SetCtrlMode, a Video form"},
        {1309, arr({i4(5), i4(30)}), false, {}, "SetCameraFrameRate, a Video form"},
        {101, Variant(), false, {}, "GetROI, no form"},
    };
    // Each case on a fresh catalogue, with every row compared against the snapshot taken just
    // before writing.
    for (const WriteCase &c : cases) {
        commands = CommandCollection();
        BuildCommandCatalog(commands, 101);
        // A code without rows gets a fresh empty collection, so WriteParameterValues still gets a
        // collection to write to.
        const auto rows = params(c.code) ? params(c.code) : std::make_shared<clsPropertyGridItems>();
        const QList<Variant> before = snapshot(*rows);
        // The return says whether anything was written; a false case must leave every row as it
        // was.
        EXPECT_EQ(WriteParameterValues(c.code, c.values, *rows), c.written) << c.what;
        const QList<Variant> after = snapshot(*rows);
        // Rows missing from the case's map must keep their old value and type, so a write to the
        // wrong row or a partial write shows up here.
        for (int k = 0; k < after.size(); ++k) {
            const auto changed = c.rows.find(k);
            // Unlisted rows are expected to hold exactly their value from before the write.
            const Variant expected = changed == c.rows.end() ? before[k] : changed->second;
            EXPECT_EQ(after[k].vt(), expected.vt()) << c.what << ", row " << k;
            EXPECT_TRUE(after[k] == expected) << c.what << ", row " << k;
        }
    }
}

// A code with nowhere to write, or no form, never raises.
TEST_F(ParameterForms, WritingForAnUnknownCodeWritesNothing) {
    // An empty collection: there is no row for any value to land on.
    clsPropertyGridItems none;
    // 9999 has no form, so the result is false and nothing is thrown.
    EXPECT_FALSE(WriteParameterValues(9999, arr({i4(1)}), none));
    // SetROI's four values are valid, yet with no rows to hold them the write reports false rather
    // than raising.
    EXPECT_FALSE(WriteParameterValues(100, arr({i4(1), i4(2), i4(3), i4(4)}), none));
}

} // namespace
