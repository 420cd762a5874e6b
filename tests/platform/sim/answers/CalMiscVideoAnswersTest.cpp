// The provider's answers to these families' commands.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/platform/sim/answers/AnswerTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace ozarsim;

namespace {

// Memory 1 of a fresh world already holds the test pattern that the calibration, Hough and reader
// tests read: a chessboard whose first inner corner lies at (80, 120) with 24-pixel squares, and a
// disc to its right.
constexpr qint32 kCamera = 1; // holds the test pattern
constexpr qint32 kWork = 101; // empty until written
// kOther is the second picture for the flow commands and the destination for drawn or undistorted
// images; DFTEx and IDFT also write kOther + 1 to kOther + 3, so those IDs must stay free of other
// test data.
constexpr qint32 kOther = 102;

// A point is a two-element array of doubles, which is the form the point-list commands and
// FindHomography read.
Variant pt(double x, double y) {
    return A({Variant(x), Variant(y)});
}

// This assumes v is an array; it is used only on answers that the test has already checked, or
// expects, to be arrays.
QList<Variant> elements(const Variant &v) {
    return v.array().toList();
}

// It reads element i of an array answer as a double, so Single point coordinates and R8 rows are
// compared the same way.
double num(const Variant &v, int i) {
    return v.array().at(i).toR8();
}

// Every pixel is 0, so any 255 the test paints is the only structure a command can find.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(0);
    return image;
}

// A grey image with a white rectangle.
QImage withRect(QRect r, int w = 200, int h = 150) {
    // QRect's bottom() and right() are inclusive. QRect(40, 30, 60, 50) paints x 40..99 and y
    // 30..79, which is 60 * 50 = 3000 pixels. The rectangle must lie inside w x h because nothing
    // is clipped.
    QImage image = blank(w, h);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image.scanLine(y)[x] = 255;
    return image;
}

// A textured grey image, smooth enough to follow, shifted by (dx, dy).
QImage texture(int dx, int dy) {
    // 160 x 120 also fixes the DFT output size that is checked further down.
    QImage image(160, 120, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The pixel at (x, y) of texture(dx, dy) equals the pixel at (x - dx, y - dy) of
            // texture(0, 0), so the content moves by (+dx, +dy). texture(3, -2) moves it 3 right
            // and 2 up. The levels stay within 128 ± 100, well inside a byte.
            const double u = x - dx, v = y - dy;
            image.scanLine(y)[x] =
                uchar(128 + 60 * std::sin(u / 5.0) * std::cos(v / 7.0) + 40 * std::sin((u + v) / 11.0));
        }
    return image;
}

// gtest builds the fixture anew for each test, so every test starts with its own SimWorld and no
// memory, calibration or description carries over from another test.
class CalMiscVideoAnswers : public AnswerTest {};

// --- Shapes of the answers -------------------------------------------------------------------------------

// A shape: the answer's type number and, per element, a check of that element.
struct ShapeCase {
    const char *name;
    // The image memory the command runs on: kWork for most cases, kCamera where the pattern is
    // needed, and kOther where kWork serves as the previous image.
    qint32 memory;
    // The parameter is built only when the case runs. Cases that capture earlier answers
    // (features, moments, pairs) therefore see the values computed before the table.
    std::function<Variant()> param;
    // Array answers are checked as VT_ARRAY | vt. VT_EMPTY and VT_BSTR are compared directly and
    // skip the count and each checks.
    int vt;
    int count;                                 // -1: any number of elements (a list)
    // nullptr leaves the elements unchecked; nested record groups are checked separately in
    // RecordLayoutsNestTheirGroups.
    std::function<void(const Variant &)> each; // checks every element of an array answer
};

// The size is read only when the answer really is an array, so a wrong type gives one failed
// expectation and array() is never called on a non-array.
void isArrayOf(const Variant &v, int vt, int count) {
    EXPECT_EQ(v.vt(), VT_ARRAY | vt);
    if (v.isArray()) {
        EXPECT_EQ(v.array().size(), count);
    }
}

// The lambda wraps isArrayOf for ShapeCase::each. For example, arrayOf(VT_R4, 2) checks that each
// element of a point list is a pair of Singles.
std::function<void(const Variant &)> arrayOf(int vt, int count) {
    return [vt, count](const Variant &e) { isArrayOf(e, vt, count); };
}

std::function<void(const Variant &)> numeric() {
    // The failure message prints the element's type number, so a non-numeric element shows which
    // type came back.
    return [](const Variant &e) { EXPECT_TRUE(e.isNumeric()) << e.vt(); };
}

TEST_F(CalMiscVideoAnswers, EveryCommandAnswersTheShapeItsLayoutReads) {
    // The two rectangles differ by (2, 1). The flow case, which runs on kOther with kWork as the
    // previous image, therefore has motion to report.
    vexa.setImage(kWork, withRect(QRect(40, 30, 60, 50)));
    vexa.setImage(kOther, withRect(QRect(42, 31, 60, 50)));
    // Element 0 of the answer is the spatial group. MeasureInfo needs it as its parameter, so it
    // is taken before the table.
    const Variant moments = run(kWork, QStringLiteral("MomentsEx"), Variant(qint32(-1))).array().at(0);
    // Corners found here are the input to the FindCornerSubPixEx case.
    const Variant features = run(kWork, QStringLiteral("GoodFeaturesToTrackEx"),
                                 A({Variant(100), Variant(0.01), Variant(10), Variant(3)}));
    // Without at least one corner, the refinement case would only exercise an empty list.
    ASSERT_GT(features.array().size(), 0);
    // Four point pairs, each second point being the first plus (10, 5). That is enough for
    // FindHomography, which refuses fewer than four.
    const QList<Variant> pairs = {A({pt(0, 0), pt(10, 5)}), A({pt(100, 0), pt(110, 5)}),
                                  A({pt(100, 100), pt(110, 105)}), A({pt(0, 100), pt(10, 105)})};
    // A helper that builds a three-element world or robot point as an array of doubles.
    const auto xyz = [](double x, double y, double z) { return A({Variant(x), Variant(y), Variant(z)}); };
    // Four pairs whose world points span space, each robot point the world point shifted.
    const Variant robotPairs = A({A({xyz(0, 0, 0), xyz(1, 2, 3)}), A({xyz(10, 0, 0), xyz(11, 2, 3)}),
                                  A({xyz(0, 10, 0), xyz(1, 12, 3)}), A({xyz(0, 0, 10), xyz(1, 2, 13)})});

    const ShapeCase cases[] = {
        // Calibration: element-wise values, record layouts, texts, and Empty for the setters.
        {"GetCamCalDat", kWork, [] { return Variant(qint32(0)); }, VT_VARIANT, 3, nullptr},
        {"GetCamCalExtDat", kWork,
         [] {
             // The flag is the first element and the camera number the second. The true case below
             // asks for the inverse pose, as CalibrationDataComesBackAsSet shows.
             return A({Variant(false), Variant(0)});
         },
         VT_R8, 12, numeric()},
        {"GetCamCalExtDat", kWork,
         [] {
             return A({Variant(true), Variant(0)});
         },
         VT_R8, 12, numeric()},
        {"GetRobCalDat", kWork,
         [] {
             // Here the robot number comes first, then the flag; the answer is the twelve-value
             // matrix.
             return A({Variant(1), Variant(false)});
         },
         VT_R8, 12, numeric()},
        {"GetPosFromCam", kWork,
         [] {
             // Pixel (320, 240) at world z = 0 for camera 0 comes back as three world coordinates.
             return A({Variant(320.0), Variant(240.0), Variant(0.0), Variant(0), Variant(true)});
         },
         VT_R8, 3, numeric()},
        {"GetCamPos", kWork,
         [] {
             // A world point and a camera number come back as two pixel coordinates.
             return A({Variant(0.0), Variant(0.0), Variant(0.0), Variant(0)});
         },
         VT_R8, 2, numeric()},
        {"GetPosFromRob", kWork,
         [] {
             // The robot number comes first, then three coordinates; both directions of the robot
             // mapping answer three values.
             return A({Variant(1), Variant(1.0), Variant(2.0), Variant(3.0)});
         },
         VT_R8, 3, numeric()},
        {"GetRobPos", kWork,
         [] {
             return A({Variant(1), Variant(1.0), Variant(2.0), Variant(3.0)});
         },
         VT_R8, 3, numeric()},
        {"GetRobPosFromCam", kWork,
         [] {
             // Pixel, z, camera and robot give three robot coordinates.
             return A({Variant(10.0), Variant(20.0), Variant(0.0), Variant(0), Variant(1), Variant(true)});
         },
         VT_R8, 3, numeric()},
        {"GetCamPosFromRob", kWork,
         [] {
             // Robot coordinates, camera and robot give two pixel coordinates.
             return A({Variant(1.0), Variant(2.0), Variant(3.0), Variant(0), Variant(1)});
         },
         VT_R8, 2, numeric()},
        {"GetCamDescription", kWork, [] { return Variant(qint32(0)); }, VT_BSTR, 0, nullptr},
        {"GetRobDescription", kWork, [] { return Variant(qint32(1)); }, VT_BSTR, 0, nullptr},
        {"SetCamDescription", kWork,
         [] {
             // Both setters take a number and a text and answer Empty.
             return A({Variant(0), Variant("left")});
         },
         VT_EMPTY, 0, nullptr},
        {"SetRobDescription", kWork,
         [] {
             return A({Variant(1), Variant("arm")});
         },
         VT_EMPTY, 0, nullptr},
        {"SetCamCalExtDat", kWork,
         [] {
             // Twelve extrinsic values (nine rotation values, then the translation, as
             // CalibrationDataComesBackAsSet reads them back) followed by the camera number: an
             // identity rotation at (0, 0, 500).
             QList<Variant> ext;
             for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 500})
                 ext.append(Variant(v));
             return A({A(ext), Variant(2)});
         },
         VT_EMPTY, 0, nullptr},
        {"SetRobCalDat", kWork,
         [] {
             // The robot number comes first, then twelve values: rows of the matrix, then the
             // offset. Here that is the identity with offset (5, 6, 7).
             QList<Variant> v = {Variant(2)};
             for (double x : {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7})
                 v.append(Variant(x));
             return A(v);
         },
         VT_EMPTY, 0, nullptr},
        {"CalibrateRobot", kWork,
         [robotPairs] {
             // Robot 3 is fitted from the four spanning pairs above. Four is the minimum the fit
             // accepts.
             return A({Variant(3), robotPairs});
         },
         VT_EMPTY, 0, nullptr},
        // Misc: lists of points or shapes, record layouts, single texts.
        {"GoodFeaturesToTrackEx", kWork,
         [] {
             // The first element is the maximum number of corners, as the limit check in
             // FeaturesFindTheCornersOfARectangle shows. The answer is a list of Single pairs.
             return A({Variant(100), Variant(0.01), Variant(10), Variant(3)});
         },
         VT_VARIANT, -1, arrayOf(VT_R4, 2)},
        {"FindCornerSubPixEx", kWork,
         [features] {
             // The refinement answers one Single pair per input corner, so its list is as long as
             // features.
             return A({features, Variant(5), Variant(5), Variant(-1), Variant(-1), Variant(3), Variant(10),
                       Variant(0.01)});
         },
         VT_VARIANT, -1, arrayOf(VT_R4, 2)},
        {"MomentsEx", kWork, [] { return Variant(qint32(-1)); }, VT_VARIANT, 3, nullptr},
        {"MeasureInfo", kWork, [moments] { return moments; }, VT_R8, 4, numeric()},
        {"HoughLines", kWork,
         [] {
             // Method 0 with two trailing zero parameters. Each answered line is four I4 values,
             // x1, y1, x2, y2, as HoughFindsALineAndTheCircleOfThePattern reads them.
             return A({Variant(0), Variant(1.0), Variant(1.0), Variant(40), Variant(0.0), Variant(0.0)});
         },
         VT_VARIANT, -1, arrayOf(VT_I4, 4)},
        {"HoughLines", kWork,
         [] {
             // Method 1 takes the two trailing parameters non-zero; the answer shape is the same
             // as for method 0.
             return A({Variant(1), Variant(1.0), Variant(1.0), Variant(40), Variant(10.0), Variant(2.0)});
         },
         VT_VARIANT, -1, arrayOf(VT_I4, 4)},
        {"HoughCircles", kCamera,
         [] {
             // This runs on the pattern because kWork's plain rectangle holds no circle. Each
             // circle is three Singles: x, y, radius.
             return A({Variant(5.0), Variant(10.0), Variant(100.0), Variant(100.0), Variant(0), Variant(0)});
         },
         VT_VARIANT, -1, arrayOf(VT_R4, 3)},
        {"OpticalFlowEx", kOther,
         [] {
             // Runs on kOther with kWork as the previous image. Each vector is four I4 values, the
             // point in the previous image followed by where it is in this one.
             return A({Variant(kWork), Variant(5), Variant(5)});
         },
         VT_VARIANT, -1, arrayOf(VT_I4, 4)},
        {"BoxPoints", kWork,
         [] {
             // Centre (0, 0), width 10, height 10, angle 0 give exactly four corners.
             return A({Variant(0), Variant(0), Variant(10), Variant(10), Variant(0)});
         },
         VT_VARIANT, 4, arrayOf(VT_R4, 2)},
        {"QRDecode", kCamera, [] { return Variant(qint16(0)); }, VT_VARIANT, 2, nullptr},
        {"OCRead", kCamera, [] { return Variant(); }, VT_BSTR, 0, nullptr},
        {"FindHomography", kWork, [pairs] { return A(pairs); }, VT_R8, 9, numeric()},
        {"OpticalFlowPyrEx", kOther,
         [] {
             // Two points tracked from kWork into kOther give exactly two Single pairs.
             return A({Variant(kWork), A({pt(40, 30), pt(99, 79)}), Variant(10), Variant(10), Variant(4)});
         },
         VT_VARIANT, 2, arrayOf(VT_R4, 2)},
        {"CalcRatationMatrix", kWork,
         [] {
             // Four points give three rows of three R8 values.
             return A({Variant(1), A({pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)})});
         },
         VT_VARIANT, 3, arrayOf(VT_R8, 3)},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Variant answer;
        try {
            // c.param() is evaluated here, after all captured values exist.
            answer = run(c.memory, QString::fromLatin1(c.name), c.param());
        } catch (const AutomationError &e) {
            // A refusal is recorded and the loop goes on, so one refused command does not hide the
            // shapes of the others.
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        // Empty and text answers have no elements to count.
        if (c.vt == VT_EMPTY || c.vt == VT_BSTR) {
            EXPECT_EQ(answer.vt(), c.vt);
            continue;
        }
        // ASSERT leaves the whole test at the first command whose answer is not the expected array
        // type, so the later cases are not checked after such a failure.
        ASSERT_EQ(answer.vt(), VT_ARRAY | c.vt);
        // A count of -1 marks a list whose length depends on the image.
        if (c.count >= 0) {
            EXPECT_EQ(answer.array().size(), c.count);
        }
        if (c.each) {
            for (const Variant &e : elements(answer))
                c.each(e);
        }
    }
}

TEST_F(CalMiscVideoAnswers, RecordLayoutsNestTheirGroups) {
    const Variant cal = run(kCamera, QStringLiteral("GetCamCalDat"), Variant(qint32(0)));
    // The three groups have 4, 4 and 12 values: the same split that SetCamCalDat takes in
    // CalibrationDataComesBackAsSet.
    ASSERT_EQ(cal.array().size(), 3);
    isArrayOf(cal.array().at(0), VT_R8, 4);
    isArrayOf(cal.array().at(1), VT_R8, 4);
    isArrayOf(cal.array().at(2), VT_R8, 12);

    // -1 selects grey-level weighting, as MomentsMeasureTheRegion shows.
    const Variant moments = run(kCamera, QStringLiteral("MomentsEx"), Variant(qint32(-1)));
    ASSERT_EQ(moments.array().size(), 3);
    // 10 spatial values, then 7 more (element 1 of which is mu11), then one R8 equal to 1 /
    // sqrt(area) for the rectangle.
    isArrayOf(moments.array().at(0), VT_R8, 10);
    isArrayOf(moments.array().at(1), VT_R8, 7);
    EXPECT_EQ(moments.array().at(2).vt(), VT_R8);

    // A text followed by 23 R8 values. ReadersAnswerEmptyTextsOnThePattern reads elements 0, 19
    // and 22.
    const Variant qr = run(kCamera, QStringLiteral("QRDecode"), Variant(qint16(0)));
    ASSERT_EQ(qr.array().size(), 2);
    EXPECT_EQ(qr.array().at(0).vt(), VT_BSTR);
    isArrayOf(qr.array().at(1), VT_R8, 23);
}

// --- Calibration -------------------------------------------------------------------------------------------

TEST_F(CalMiscVideoAnswers, CalibrationDataComesBackAsSet) {
    // Four matrix values, four distortion values and twelve extrinsic values, written to camera 3
    // and then read back unchanged.
    QList<Variant> matrix, distortion, ext;
    for (double v : {900.0, 910.0, 300.0, 200.0})
        matrix.append(Variant(v));
    for (double v : {0.01, -0.002, 0.0005, 0.0})
        distortion.append(Variant(v));
    for (double v : {0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 10.0, 20.0, 800.0})
        ext.append(Variant(v));
    // The last element, 3, is the camera number.
    run(kWork, QStringLiteral("SetCamCalDat"), A({A(matrix), A(distortion), A(ext), Variant(3)}));
    // Every value must come back exactly, because the data is stored and not computed.
    const Variant back = run(kWork, QStringLiteral("GetCamCalDat"), Variant(qint32(3)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(num(back.array().at(0), i), matrix[i].toR8());
        EXPECT_DOUBLE_EQ(num(back.array().at(1), i), distortion[i].toR8());
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(num(back.array().at(2), i), ext[i].toR8());
    // The inverse maps camera to world: R^T and -R^T t.
    const Variant inv = run(kWork, QStringLiteral("GetCamCalExtDat"), A({Variant(true), Variant(3)}));
    // The rotation rows are (0, -1, 0), (1, 0, 0), (0, 0, 1) and t = (10, 20, 800). R^T has rows
    // (0, 1, 0), (-1, 0, 0), (0, 0, 1), and -R^T t = -(20, -10, 800) = (-20, 10, -800).
    const double expected[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, -20, 10, -800};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(num(inv, i), expected[i], 1e-9) << i;
    // Another camera keeps its own data.
    EXPECT_NE(num(run(kWork, QStringLiteral("GetCamCalDat"), Variant(qint32(4))).array().at(0), 0), 900.0);
    // Projection and back-projection undo each other, distortion included.
    const Variant pixel =
        run(kWork, QStringLiteral("GetCamPos"), A({Variant(30.0), Variant(-40.0), Variant(5.0), Variant(3)}));
    // The pixel from GetCamPos is sent back with the same z = 5 and camera 3. x and y must return
    // to within 1e-6 despite the distortion, and z, which the caller supplies, to within 1e-12.
    const Variant worldPoint =
        run(kWork, QStringLiteral("GetPosFromCam"),
            A({pixel.array().at(0), pixel.array().at(1), Variant(5.0), Variant(3), Variant(true)}));
    EXPECT_NEAR(num(worldPoint, 0), 30, 1e-6);
    EXPECT_NEAR(num(worldPoint, 1), -40, 1e-6);
    EXPECT_NEAR(num(worldPoint, 2), 5, 1e-12);
}

// 14 x 11 counts the board's corners, as the refusal below quotes. 10.0 is the world size of a
// square, since 10 world units come out as 24 pixels below.
TEST_F(CalMiscVideoAnswers, CalibrateCameraPutsTheWorldOnTheBoard) {
    // The test pattern's board: 24-pixel squares, the first inner corner at (80, 120).
    run(kCamera, QStringLiteral("CalibrateCamera"),
        A({Variant(kCamera), Variant(2), Variant(14), Variant(11), Variant(10.0), Variant(1), Variant(1)}));
    // This projects a point on the world plane z = 0 into camera 1's image.
    const auto at = [this](double x, double y) {
        return run(kCamera, QStringLiteral("GetCamPos"),
                   A({Variant(x), Variant(y), Variant(0.0), Variant(1)}));
    };
    const Variant origin = at(0, 0), alongX = at(10, 0), alongY = at(0, 10);
    // The world origin must fall within one pixel of the first inner corner at (80, 120).
    EXPECT_NEAR(num(origin, 0), 79.5, 1.0);
    EXPECT_NEAR(num(origin, 1), 119.5, 1.0);
    // One square along world x is 24 pixels to the right, and one along world y is 24 pixels down,
    // with no sideways drift above half a pixel.
    EXPECT_NEAR(num(alongX, 0) - num(origin, 0), 24, 0.5);
    EXPECT_NEAR(num(alongX, 1) - num(origin, 1), 0, 0.5);
    EXPECT_NEAR(num(alongY, 0) - num(origin, 0), 0, 0.5);
    EXPECT_NEAR(num(alongY, 1) - num(origin, 1), 24, 0.5);
    // The extrinsic pose is what GetCamCalExtDat reads.
    const Variant ext = run(kCamera, QStringLiteral("GetCamCalExtDat"), A({Variant(false), Variant(1)}));
    // Element 11 is the last translation value after the nine rotation values. 1.25 * 640 * 10 /
    // 24 is about 333.3, checked to within 5.
    EXPECT_NEAR(num(ext, 11), 1.25 * 640 * 10 / 24, 5);
    // A view without the board refuses, and the camera keeps its calibration.
    vexa.setImage(kWork, blank(64, 48));
    // The refused call names the board size it looked for.
    EXPECT_TRUE(refusal(kCamera, QStringLiteral("ModifyCamCalExtDat"),
                        A({Variant(kWork), Variant(14), Variant(11), Variant(10.0), Variant(1), Variant(1)}))
                    .contains(QStringLiteral("no chessboard of 14 x 11")));
    // The origin must project exactly as before, so the refused call left camera 1's calibration
    // unchanged.
    EXPECT_NEAR(num(at(0, 0), 0), num(origin, 0), 1e-9);
}

TEST_F(CalMiscVideoAnswers, CalibrateRobotFitsTheMappingItWasShown) {
    // robot = (-y + 100, x + 200, z + 5)
    const auto robotOf = [](double x, double y, double z) {
        // The matrix has rows (0, -1, 0), (1, 0, 0), (0, 0, 1) and the offset is (100, 200, 5).
        return std::array<double, 3>{-y + 100, x + 200, z + 5};
    };
    // Five world points, the first four spanning space, with their robot images.
    QList<Variant> pairs;
    for (const auto &w :
         {std::array<double, 3>{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {50, 50, 50}}) {
        // r is the robot point the fit should map w onto.
        const auto r = robotOf(w[0], w[1], w[2]);
        pairs.append(A({A({Variant(w[0]), Variant(w[1]), Variant(w[2])}),
                        A({Variant(r[0]), Variant(r[1]), Variant(r[2])})}));
    }
    // Robot 2 is fitted from the five pairs.
    run(kWork, QStringLiteral("CalibrateRobot"), A({Variant(2), A(pairs)}));
    const Variant r =
        run(kWork, QStringLiteral("GetRobPos"), A({Variant(2), Variant(7.0), Variant(8.0), Variant(9.0)}));
    // (7, 8, 9) maps to (-8 + 100, 7 + 200, 9 + 5) = (92, 207, 14).
    EXPECT_NEAR(num(r, 0), 92, 1e-6);
    EXPECT_NEAR(num(r, 1), 207, 1e-6);
    EXPECT_NEAR(num(r, 2), 14, 1e-6);
    // The inverse mapping must take (92, 207, 14) back to (7, 8, 9).
    const Variant w = run(kWork, QStringLiteral("GetPosFromRob"),
                          A({Variant(2), Variant(92.0), Variant(207.0), Variant(14.0)}));
    EXPECT_NEAR(num(w, 0), 7, 1e-6);
    EXPECT_NEAR(num(w, 1), 8, 1e-6);
    EXPECT_NEAR(num(w, 2), 9, 1e-6);
    // Its matrix is what SetRobCalDat would write: rows of A, then b.
    const Variant m = run(kWork, QStringLiteral("GetRobCalDat"), A({Variant(2), Variant(false)}));
    // The expected values are the rows of robotOf's matrix, then its offset (100, 200, 5).
    const double expected[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 100, 200, 5};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(num(m, i), expected[i], 1e-6) << i;
}

// The mapping has twelve unknowns: pairs that cannot fix them are refused with their cause, and the
// robot keeps the calibration it had.
TEST_F(CalMiscVideoAnswers, CalibrateRobotRefusesPairsThatCannotFixTheMapping) {
    // Each robot point is its world point plus (1, 2, 3). Only where the world points lie decides
    // the refusal.
    const auto pair = [](double x, double y, double z) {
        return A(
            {A({Variant(x), Variant(y), Variant(z)}), A({Variant(x + 1), Variant(y + 2), Variant(z + 3)})});
    };
    const struct {
        QList<Variant> pairs;
        const char *says;
    } cases[] = {
        {{pair(0, 0, 0)}, "needs at least 4 point pairs whose world points span space, 1 given"},
        // Three pairs are enough to enable the wizard's run; the provider still needs a fourth.
        {{pair(0, 0, 0), pair(10, 0, 0), pair(0, 10, 0)},
         "needs at least 4 point pairs whose world points span space, 3 given"},
        {{pair(0, 0, 5), pair(10, 0, 5), pair(0, 10, 5), pair(10, 10, 5), pair(3, 7, 5)},
         "the world points of the 5 point pairs lie in one plane"},
        // A tilted plane: x + y + z = 10.
        {{pair(10, 0, 0), pair(0, 10, 0), pair(0, 0, 10), pair(5, 5, 0)},
         "the world points of the 4 point pairs lie in one plane"},
        {{pair(0, 0, 0), pair(1, 1, 1), pair(2, 2, 2), pair(3, 3, 3)},
         "the world points of the 4 point pairs lie in one plane"},
        {{pair(4, 5, 6), pair(4, 5, 6), pair(4, 5, 6), pair(4, 5, 6)},
         "the world points of the 4 point pairs lie in one plane"},
    };
    // Robot 2 first gets stored values that no fit below would produce, so any refused fit that
    // overwrote them would show.
    const QList<Variant> kept = {Variant(2),   Variant(0.0), Variant(0.0), Variant(0.0), Variant(2.0),
                                 Variant(0.0), Variant(0.0), Variant(0.0), Variant(2.0), Variant(0.0),
                                 Variant(7.0), Variant(8.0), Variant(9.0)};
    run(kWork, QStringLiteral("SetRobCalDat"), A(kept));
    // Each message starts with the command's name and names the cause.
    for (const auto &c : cases) {
        const QString text = refusal(kWork, QStringLiteral("CalibrateRobot"), A({Variant(2), A(c.pairs)}));
        EXPECT_TRUE(text.startsWith(QStringLiteral("CalibrateRobot: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
    }
    // Exact equality holds because stored values are read back, not recomputed.
    const Variant m = run(kWork, QStringLiteral("GetRobCalDat"), A({Variant(2), Variant(false)}));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(num(m, i), kept[i + 1].toR8()) << i;
    // The same points lifted out of their plane by a fifth are fitted.
    QList<Variant> spanning = cases[2].pairs;
    // The five points of cases[2] all lie at z = 5. (0, 0, 9) lifts them out of that plane, so the
    // fit is accepted.
    spanning.append(pair(0, 0, 9));
    run(kWork, QStringLiteral("CalibrateRobot"), A({Variant(2), A(spanning)}));
    const Variant q =
        run(kWork, QStringLiteral("GetRobPos"), A({Variant(2), Variant(4.0), Variant(5.0), Variant(6.0)}));
    // (4, 5, 6) plus (1, 2, 3) is (5, 7, 9).
    EXPECT_NEAR(num(q, 0), 5, 1e-9);
    EXPECT_NEAR(num(q, 1), 7, 1e-9);
    EXPECT_NEAR(num(q, 2), 9, 1e-9);
}

TEST_F(CalMiscVideoAnswers, DescriptionsAreKeptPerCameraAndRobot) {
    // Camera 2 and robot 2 share the number but hold separate texts.
    run(kWork, QStringLiteral("SetCamDescription"), A({Variant(2), Variant("overhead")}));
    run(kWork, QStringLiteral("SetRobDescription"), A({Variant(2), Variant("gripper")}));
    EXPECT_EQ(run(kWork, QStringLiteral("GetCamDescription"), Variant(qint32(2))).toBstr(),
              QStringLiteral("overhead"));
    EXPECT_EQ(run(kWork, QStringLiteral("GetRobDescription"), Variant(qint32(2))).toBstr(),
              QStringLiteral("gripper"));
    // Camera 1 was never given a text, so it reads as the empty text.
    EXPECT_EQ(run(kWork, QStringLiteral("GetCamDescription"), Variant(qint32(1))).toBstr(), QString());
    // Another provider has calibrations of its own.
    SimWorld other;
    // A second world's provider starts with no descriptions: the texts belong to the provider of
    // one world.
    EXPECT_EQ(
        other.localVexa().execute(kWork, QStringLiteral("GetCamDescription"), Variant(qint32(2))).toBstr(),
        QString());
}

TEST_F(CalMiscVideoAnswers, ImageCommandsOfCalibrationWriteTheirDestination) {
    // Without distortion Undistort2 is a copy.
    run(kCamera, QStringLiteral("Undistort2"), A({Variant(kWork), Variant(0)}));
    // Camera 0 has no calibration in this fresh world.
    EXPECT_EQ(vexa.memory(kWork).image, vexa.memory(kCamera).image);
    // DrawXYAxes draws in the colour asked for, from the world origin.
    QList<Variant> ext;
    // Identity rotation at distance 1000 along z, written to camera 0.
    for (double v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1000})
        ext.append(Variant(v));
    run(kCamera, QStringLiteral("SetCamCalExtDat"), A({A(ext), Variant(0)}));
    // The destination is kOther, the camera 0, and the colour (255, 0, 0); the trailing 0 is
    // passed as given.
    run(kCamera, QStringLiteral("DrawXYAxes"),
        A({Variant(kOther), Variant(0), Variant(255), Variant(0), Variant(0)}));
    // The drawing has the pattern's 640 x 480 size but is in colour.
    const QImage drawn = vexa.memory(kOther).image;
    ASSERT_EQ(drawn.size(), QSize(640, 480));
    EXPECT_EQ(drawn.format(), QImage::Format_RGB888);
    // The X axis runs right from the centre (319.5, 239.5) for about 100 pixels.
    EXPECT_EQ(drawn.pixelColor(370, 240), QColor(255, 0, 0));
    // Both axes use the colour that was asked for.
    EXPECT_EQ(drawn.pixelColor(320, 290), QColor(255, 0, 0)); // the Y axis runs down
    // Destination 0 answers the picture.
    EXPECT_EQ(run(kCamera, QStringLiteral("Undistort2"), A({Variant(0), Variant(0)})).vt(),
              VT_ARRAY | VT_UI1);
}

// A calibration whose distortion sends pixels past the whole numbers leaves them black; only the
// centre, which no distortion moves, keeps its pixel.
TEST_F(CalMiscVideoAnswers, Undistort2LeavesPixelsMappedFarOffBlack) {
    // Every pixel is 200, so any pixel that is not 200 in the output was set by Undistort2.
    QImage image = blank(6, 4);
    image.fill(200);
    vexa.setImage(kWork, image);
    // The first distortion value 1e300 sends every moved pixel far outside the image. The
    // calibration is for camera 2.
    run(kWork, QStringLiteral("SetCamCalDat"),
        A({A({R8(1), R8(1), R8(0), R8(0)}), A({R8(1e300), R8(0), R8(0), R8(0)}),
           A({R8(1), R8(0), R8(0), R8(0), R8(1), R8(0), R8(0), R8(0), R8(1), R8(0), R8(0), R8(1)}),
           Variant(2)}));
    // The output goes to kOther with the source's 6 x 4 size.
    run(kWork, QStringLiteral("Undistort2"), A({Variant(kOther), Variant(2)}));
    const QImage out = vexa.memory(kOther).image;
    ASSERT_EQ(out.size(), QSize(6, 4));
    // Only (0, 0) keeps 200; every other pixel must be 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out.constScanLine(y)[x], x == 0 && y == 0 ? 200 : 0) << x << "," << y;
}

// --- Misc --------------------------------------------------------------------------------------------------

TEST_F(CalMiscVideoAnswers, FeaturesFindTheCornersOfARectangle) {
    // The rectangle covers x 40..99 and y 30..79, so its corner pixels are the four points
    // expected below.
    vexa.setImage(kWork, withRect(QRect(40, 30, 60, 50)));
    // Up to 10 corners are allowed, but exactly four are answered.
    const Variant found = run(kWork, QStringLiteral("GoodFeaturesToTrackEx"),
                              A({Variant(10), Variant(0.1), Variant(10), Variant(3)}));
    ASSERT_EQ(found.array().size(), 4);
    // These are the corner pixels of the inclusive rectangle, each to be matched within 2 pixels
    // by some answered point.
    const QList<QPointF> expected = {{40, 30}, {99, 30}, {40, 79}, {99, 79}};
    for (const QPointF &e : expected) {
        bool near = false;
        for (const Variant &f : elements(found))
            near = near || std::hypot(num(f, 0) - e.x(), num(f, 1) - e.y()) <= 2;
        EXPECT_TRUE(near) << e.x() << ", " << e.y();
    }
    // The refinement keeps each corner within its window and answers one point per corner.
    const Variant refined = run(
        kWork, QStringLiteral("FindCornerSubPixEx"),
        A({found, Variant(5), Variant(5), Variant(-1), Variant(-1), Variant(3), Variant(10), Variant(0.01)}));
    ASSERT_EQ(refined.array().size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The refinement must stay within 5 of each input corner, matching the 5 passed as the
        // first window parameter.
        EXPECT_LE(std::abs(num(refined.array().at(i), 0) - num(found.array().at(i), 0)), 5);
        EXPECT_LE(std::abs(num(refined.array().at(i), 1) - num(found.array().at(i), 1)), 5);
    }
    // The max corner count limits the list.
    EXPECT_EQ(run(kWork, QStringLiteral("GoodFeaturesToTrackEx"),
                  A({Variant(2), Variant(0.1), Variant(10), Variant(3)}))
                  .array()
                  .size(),
              2);
}

// A threshold of 128 counts each white pixel once.
TEST_F(CalMiscVideoAnswers, MomentsMeasureTheRegion) {
    vexa.setImage(kWork, withRect(QRect(40, 30, 60, 50)));
    // The spatial group, central group and final value all come from one answer.
    const Variant m = run(kWork, QStringLiteral("MomentsEx"), Variant(qint32(128)));
    const Variant spatial = m.array().at(0);
    // Area is 60 * 50 = 3000. The centre is ((40 + 99) / 2, (30 + 79) / 2) = (69.5, 54.5).
    EXPECT_DOUBLE_EQ(num(spatial, 0), 3000);        // area
    EXPECT_DOUBLE_EQ(num(spatial, 1) / 3000, 69.5); // centre x
    EXPECT_DOUBLE_EQ(num(spatial, 2) / 3000, 54.5); // centre y
    EXPECT_NEAR(num(m.array().at(1), 1), 0, 1e-6);  // mu11 of an upright rectangle
    // 1 / sqrt(3000) is about 0.01826.
    EXPECT_NEAR(m.array().at(2).toR8(), 1 / std::sqrt(3000.0), 1e-12);
    // Grey levels as weights.
    EXPECT_DOUBLE_EQ(num(run(kWork, QStringLiteral("MomentsEx"), Variant(qint32(-1))).array().at(0), 0),
                     3000.0 * 255);
    // MeasureInfo reads the spatial group and answers area, centre x, centre y and an angle.
    const Variant info = run(kWork, QStringLiteral("MeasureInfo"), spatial);
    EXPECT_DOUBLE_EQ(num(info, 0), 3000);
    EXPECT_NEAR(num(info, 1), 69.5, 1e-9);
    EXPECT_NEAR(num(info, 2), 54.5, 1e-9);
    // The angle is 0 because the 60-pixel side lies along x.
    EXPECT_NEAR(num(info, 3), 0, 1e-9); // the long side lies along x
    // Positions are relative to the region of interest.
    run(kWork, QStringLiteral("SetROI"), A({Variant(20), Variant(10), Variant(150), Variant(120)}));
    const Variant inRoi = run(kWork, QStringLiteral("MomentsEx"), Variant(qint32(128))).array().at(0);
    EXPECT_DOUBLE_EQ(num(inRoi, 1) / 3000, 49.5);
}

// A resolution so fine that the accumulator's angles, distances or cells have no 32-bit count is
// refused by name; it is neither cut to one angle nor converted out of range. Steps wider than the
// image still answer: a theta step wider than the half turn gives the one angle 0, and the horizontal
// line's pixels vote for no vertical line.
TEST_F(CalMiscVideoAnswers, HoughLinesRefusesAResolutionThatGivesNoCount) {
    // A white horizontal line at y = 50 across the whole 200-pixel width.
    QImage image = blank(200, 100);
    for (int x = 0; x < 200; ++x)
        image.scanLine(50)[x] = 255;
    vexa.setImage(kWork, image);
    // Method 0 with a vote threshold of 100. The line has 200 pixels, so a matching cell reaches
    // the threshold.
    const auto hough = [](double rho, double theta) {
        return A({Variant(0), Variant(rho), Variant(theta), Variant(100), Variant(0.0), Variant(0.0)});
    };
    // Each too-fine resolution is named with its value in the refusal.
    const struct {
        double rho, theta;
        const char *says;
    } refused[] = {
        {1, 1e-300, "the theta resolution (1e-300) gives more angles than the accumulator can count"},
        {1, 1e-8, "the theta resolution (1e-08) gives more angles"},
        {1e-300, 1, "the rho resolution (1e-300) gives more distances than the accumulator can count"},
        {1e-7, 1, "the rho resolution (1e-07) gives more distances"},
        {1e-3, 1e-3, "the rho (0.001) and theta (0.001) resolutions give more cells than the accumulator"},
    };
    // Every refusal starts with the command's name.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.says);
        const QString text = refusal(kWork, QStringLiteral("HoughLines"), hough(c.rho, c.theta));
        EXPECT_TRUE(text.startsWith(QStringLiteral("HoughLines: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
    }
    // 1e300 and the largest 32-bit integer are steps far wider than the image. A wide theta step
    // leaves no matching angle and an empty list; a wide rho step still answers an array.
    for (const double coarse : {1e300, 2147483647.0}) {
        EXPECT_TRUE(elements(run(kWork, QStringLiteral("HoughLines"), hough(1, coarse))).isEmpty());
        EXPECT_TRUE(run(kWork, QStringLiteral("HoughLines"), hough(coarse, 1)).isArray());
    }
}

TEST_F(CalMiscVideoAnswers, HoughFindsALineAndTheCircleOfThePattern) {
    QImage image = blank(200, 100);
    for (int x = 0; x < 200; ++x)
        image.scanLine(50)[x] = 255;
    vexa.setImage(kWork, image);
    const Variant lines =
        run(kWork, QStringLiteral("HoughLines"),
            A({Variant(0), Variant(1.0), Variant(1.0), Variant(100), Variant(0.0), Variant(0.0)}));
    // The line must be found at least once; the first answer is checked.
    ASSERT_GE(lines.array().size(), 1);
    const Variant first = lines.array().at(0);
    // The segment's x ends are 0 and 199, in either order, and both y values are within 1 of 50.
    EXPECT_EQ(std::min(first.array().at(0).toI4(), first.array().at(2).toI4()), 0);
    EXPECT_EQ(std::max(first.array().at(0).toI4(), first.array().at(2).toI4()), 199);
    EXPECT_NEAR(first.array().at(1).toI4(), 50, 1);
    EXPECT_NEAR(first.array().at(3).toI4(), 50, 1);

    // Camera 1's disc: centre (537, 106), radius 31; the board's squares are no circles.
    const Variant circles =
        run(kCamera, QStringLiteral("HoughCircles"),
            A({Variant(5.0), Variant(10.0), Variant(100.0), Variant(100.0), Variant(0), Variant(0)}));
    // The disc is centred at (537, 106) with radius 31 and must appear within 3 on each count.
    bool disc = false;
    for (const Variant &c : elements(circles)) {
        // 14 inner corners mean 15 squares. Starting 24 pixels before the first corner at 80, the
        // board ends at 56 + 15 * 24 = 416, so every circle must lie to its right.
        EXPECT_GT(num(c, 0), 56 + 15 * 24) << num(c, 0) << ", " << num(c, 1);
        disc = disc || (std::hypot(num(c, 0) - 537, num(c, 1) - 106) < 3 && std::abs(num(c, 2) - 31) < 3);
    }
    EXPECT_TRUE(disc);
}

// Points at the ends of the whole numbers, or no numbers at all: a corner that far off the image keeps
// its place, and a tracked point moves as one just beyond the image's reach does. The answers are
// Singles, which round such coordinates.
TEST_F(CalMiscVideoAnswers, PointsFarOffTheImageAreFollowedLikeNearerOnes) {
    // The same rectangle as before, so the refinement has real corners nearer the image.
    vexa.setImage(kWork, withRect(QRect(40, 30, 60, 50)));
    // The 32-bit extremes become doubles, so the points can be given as R8 values.
    const double most = std::numeric_limits<qint32>::max();
    const double least = std::numeric_limits<qint32>::min();
    // The last two points are nearer (-5000) and not a number at all (NaN).
    const QList<QPointF> far = {{most, 40}, {least, 40}, {50, most}, {-5000, 79}, {std::nan(""), 40}};
    QList<Variant> corners;
    for (const QPointF &f : far)
        corners.append(pt(f.x(), f.y()));
    const Variant refined = run(kWork, QStringLiteral("FindCornerSubPixEx"),
                                A({A(corners), Variant(5), Variant(5), Variant(-1), Variant(-1), Variant(3),
                                   Variant(10), Variant(0.01)}));
    // One answer per point, including the NaN point.
    ASSERT_EQ(refined.array().size(), far.size());
    for (int i = 0; i < far.size(); ++i) {
        SCOPED_TRACE(i);
        // A NaN x must stay NaN.
        if (std::isnan(far[i].x()))
            EXPECT_TRUE(std::isnan(num(refined.array().at(i), 0)));
        else
            EXPECT_EQ(num(refined.array().at(i), 0), double(float(far[i].x())));
        // The y values 40, 79 and the largest integer are likewise compared after Single rounding.
        EXPECT_EQ(num(refined.array().at(i), 1), double(float(far[i].y())));
    }

    // The tracker follows points from kOther into kWork, where the texture has moved by (3, -2).
    vexa.setImage(kOther, texture(0, 0)); // the previous image
    vexa.setImage(kWork, texture(3, -2));
    // One point is tracked with a 10 x 10 window and 1 as the last parameter.
    const auto track = [this](double x, double y) {
        const Variant answer = run(kWork, QStringLiteral("OpticalFlowPyrEx"),
                                   A({Variant(kOther), A({pt(x, y)}), Variant(10), Variant(10), Variant(1)}));
        return QPointF(num(answer.array().at(0), 0), num(answer.array().at(0), 1));
    };
    // Beyond the 160 pixels and the block's reach every block reads the edge column alike.
    for (const auto &[x, near] : {std::pair{most, 1000.0}, std::pair{least, -1000.0}}) {
        SCOPED_TRACE(x);
        // The shift the tracker gives a point 1000 pixels out.
        const QPointF shift = track(near, 60) - QPointF(near, 60);
        const QPointF moved = track(x, 60);
        // The extreme point must move by exactly that shift, compared as Singles because the
        // answer is made of Singles.
        EXPECT_FLOAT_EQ(moved.x(), float(x + shift.x()));
        EXPECT_FLOAT_EQ(moved.y(), float(60 + shift.y()));
    }
}

TEST_F(CalMiscVideoAnswers, FlowFollowsAShift) {
    // The flow measures from kOther to kWork, so it should find the texture's shift of (3, -2).
    vexa.setImage(kOther, texture(0, 0)); // the previous image
    vexa.setImage(kWork, texture(3, -2));
    const Variant flow =
        run(kWork, QStringLiteral("OpticalFlowEx"), A({Variant(kOther), Variant(5), Variant(5)}));
    // More than four vectors, so the shift is checked across much of the image.
    ASSERT_GT(flow.array().size(), 4);
    for (const Variant &v : elements(flow)) {
        // Each vector is (x0, y0, x1, y1). x1 - x0 must be 3 and y1 - y0 must be -2, exactly as
        // whole numbers.
        EXPECT_EQ(v.array().at(2).toI4() - v.array().at(0).toI4(), 3);
        EXPECT_EQ(v.array().at(3).toI4() - v.array().at(1).toI4(), -2);
    }
    const Variant tracked =
        run(kWork, QStringLiteral("OpticalFlowPyrEx"),
            A({Variant(kOther), A({pt(80, 60), pt(40.5, 30)}), Variant(10), Variant(10), Variant(1)}));
    ASSERT_EQ(tracked.array().size(), 2);
    // (80, 60) moves to (83, 58) within 0.3.
    EXPECT_NEAR(num(tracked.array().at(0), 0), 83, 0.3);
    EXPECT_NEAR(num(tracked.array().at(0), 1), 58, 0.3);
    // The half-pixel start 40.5 should reach 43.5, checked to within 0.6.
    EXPECT_NEAR(num(tracked.array().at(1), 0), 43.5, 0.6);
    // The same image twice: no motion.
    const Variant still =
        run(kOther, QStringLiteral("OpticalFlowEx"), A({Variant(kOther), Variant(5), Variant(5)}));
    // kOther against itself gives no motion for any vector.
    for (const Variant &v : elements(still)) {
        EXPECT_EQ(v.array().at(0).toI4(), v.array().at(2).toI4());
        EXPECT_EQ(v.array().at(1).toI4(), v.array().at(3).toI4());
    }
}

TEST_F(CalMiscVideoAnswers, GeometryCommandsComputeTheirShapes) {
    // Centre (0, 0), width 10, height 4 and angle 0 put the corners at x ±5 and y ±2, in the order
    // listed below.
    const Variant box = run(kWork, QStringLiteral("BoxPoints"),
                            A({Variant(0), Variant(0), Variant(10), Variant(4), Variant(0)}));
    const double corners[4][2] = {{-5, 2}, {-5, -2}, {5, -2}, {5, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(num(box.array().at(i), 0), corners[i][0], 1e-6) << i;
        EXPECT_NEAR(num(box.array().at(i), 1), corners[i][1], 1e-6) << i;
    }
    // A homography of scale 2 and shift (10, 5).
    QList<Variant> pairs;
    // Five pairs, each mapped by (2x + 10, 2y + 5).
    for (const QPointF &p :
         {QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(0, 50), QPointF(30, 20)})
        pairs.append(A({pt(p.x(), p.y()), pt(2 * p.x() + 10, 2 * p.y() + 5)}));
    // The nine values are row-major, with the last value scaled to 1.
    const Variant h = run(kWork, QStringLiteral("FindHomography"), A(pairs));
    const double expected[9] = {2, 0, 10, 0, 2, 5, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(num(h, i), expected[i], 1e-9) << i;
    // A square seen face-on and turned by 90 degrees.
    const Variant r = run(kWork, QStringLiteral("CalcRatationMatrix"),
                          A({Variant(1), A({pt(0, 0), pt(0, 1), pt(-1, 1), pt(-1, 0)})}));
    // The points (0, 0), (0, 1), (-1, 1), (-1, 0) are the unit square turned by +90 degrees, which
    // takes (1, 0) to (0, 1). That gives rows (0, -1, 0), (1, 0, 0), (0, 0, 1).
    const double rows[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(num(r.array().at(i), j), rows[i][j], 1e-9) << i << j;
}

TEST_F(CalMiscVideoAnswers, FourierTransformsWriteTheirImages) {
    // The 160 x 120 texture is the input.
    vexa.setImage(kWork, texture(0, 0));
    // Three outputs at kOther, kOther + 1 and kOther + 2; the third holds the spectrum checked
    // below.
    run(kWork, QStringLiteral("DFTEx"), A({Variant(kOther), Variant(kOther + 1), Variant(kOther + 2)}));
    // 256 and 128 are the powers of two just above 160 and 120.
    for (qint32 id : {kOther, kOther + 1, kOther + 2}) {
        EXPECT_EQ(vexa.memory(id).image.size(), QSize(256, 128)) << id;
    }
    // The spectrum's brightest point is the zero frequency, in the middle.
    EXPECT_EQ(qGray(vexa.memory(kOther + 2).image.pixel(128, 64)), 255);
    // IDFT reads the first two outputs and writes kOther + 3 at the same padded size.
    run(kWork, QStringLiteral("IDFT"), A({Variant(kOther), Variant(kOther + 1), Variant(kOther + 3)}));
    EXPECT_EQ(vexa.memory(kOther + 3).image.size(), QSize(256, 128));
    // Destination 0 answers the picture as bytes instead of writing a memory.
    EXPECT_EQ(run(kWork, QStringLiteral("IDFT"), A({Variant(kOther), Variant(kOther + 1), Variant(0)})).vt(),
              VT_ARRAY | VT_UI1);
}

TEST_F(CalMiscVideoAnswers, ReadersAnswerEmptyTextsOnThePattern) {
    // Type 0 on the pattern, which holds no code.
    const Variant qr = run(kCamera, QStringLiteral("QRDecode"), Variant(qint16(0)));
    EXPECT_EQ(qr.array().at(0).toBstr(), QString());
    // Element 0 is 0 when nothing is found, element 19 exceeds 200 on the board, and element 22 is
    // -1.
    EXPECT_EQ(num(qr.array().at(1), 0), 0);    // no code found
    EXPECT_GT(num(qr.array().at(1), 19), 200); // the board's contrast
    EXPECT_EQ(num(qr.array().at(1), 22), -1);
    // OCRead takes no parameter and finds no text in the pattern.
    EXPECT_EQ(run(kCamera, QStringLiteral("OCRead")).toBstr(), QString());
}

// --- Refusals ----------------------------------------------------------------------------------------------

struct RefusalCase {
    // The refusal must start with this name.
    const char *name;
    qint32 memory;
    std::function<Variant()> param;
    // A fragment the refusal's text must contain.
    const char *says;
};

TEST_F(CalMiscVideoAnswers, ParametersOfTheWrongShapeAreRefusedClearly) {
    // Every case runs on kCamera except MomentsEx, which runs on kWork so that an empty memory is
    // what gets refused.
    const RefusalCase cases[] = {
        {"GetCamPos", kCamera,
         [] {
             return A({Variant(0.0), Variant(0.0), Variant(0.0)});
         },
         "too few elements: 3 given, 4 needed"},
        {"GetCamCalDat", kCamera, [] { return Variant(qint32(16)); },
         "the camera number (16) must lie in 0..15"},
        {"SetCamCalDat", kCamera,
         [] {
             // The first group has 3 values where 4 are needed. The refusal names the group as
             // element 0.
             return A({A({Variant(1.0), Variant(1.0), Variant(0.0)}), A({}), A({}), Variant(0)});
         },
         "SetCamCalDat (element 0): too few elements: 3 given, 4 needed"},
        {"SetRobCalDat", kCamera,
         [] {
             // 13 = the robot number plus twelve matrix values.
             return A({Variant(1), Variant(1.0)});
         },
         "too few elements: 2 given, 13 needed"},
        {"CalibrateRobot", kCamera,
         [] {
             // The world point of the only pair has just 2 coordinates.
             return A(
                 {Variant(1),
                  A({A({A({Variant(1.0), Variant(2.0)}), A({Variant(1.0), Variant(2.0), Variant(3.0)})})})});
         },
         "(element 0): too few elements: 2 given, 3 needed"},
        {"CalibrateRobot", kCamera,
         [] {
             return A({Variant(1), Variant()});
         },
         "element 1 is Empty where an array is needed"},
        {"CalibrateCamera", kCamera,
         [] {
             // kWork holds no image, so the first memory named is refused.
             return A({Variant(kWork), Variant(1), Variant(14), Variant(11), Variant(10.0), Variant(1),
                       Variant(0)});
         },
         "image memory 101 holds no image"},
        {"CalibrateCamRob", kCamera,
         [] {
             // One pose is given but the image count is 2.
             QList<Variant> pose;
             for (int i = 0; i < 9; ++i)
                 pose.append(Variant(0.0));
             return A({Variant(kCamera), Variant(2), Variant(14), Variant(11), Variant(10.0), Variant(1),
                       Variant(0), A({A(pose)})});
         },
         "needs one robot pose per image: 1 poses for 2 images"},
        {"GetPosFromCam", kCamera,
         [] {
             // A text where a coordinate is expected is quoted in the refusal.
             return A({Variant("x"), Variant(0.0), Variant(0.0), Variant(0), Variant(true)});
         },
         "element 0 (\"x\") is no number"},
        {"MeasureInfo", kCamera, [] { return Variant(); },
         "the parameter is Empty where an array of 10 elements is needed"},
        {"FindCornerSubPixEx", kCamera,
         [] {
             return A({Variant(), Variant(5), Variant(5), Variant(-1), Variant(-1), Variant(3), Variant(10),
                       Variant(1)});
         },
         "element 0 is Empty where an array is needed"},
        {"FindHomography", kCamera,
         [] {
             // Three pairs, one fewer than FindHomography needs.
             return A({A({pt(0, 0), pt(1, 1)}), A({pt(1, 0), pt(2, 1)}), A({pt(0, 1), pt(1, 2)})});
         },
         "needs at least 4 point pairs, 3 given"},
        {"FindHomography", kCamera,
         [] {
             // Four pairs whose first points all lie on y = 0 cannot fix a homography.
             return A({A({pt(0, 0), pt(1, 1)}), A({pt(1, 0), pt(2, 1)}), A({pt(2, 0), pt(3, 1)}),
                       A({pt(3, 0), pt(4, 1)})});
         },
         "degenerate"},
        {"OpticalFlowEx", kCamera,
         [] {
             return A({Variant(kWork), Variant(5), Variant(5)});
         },
         "image memory 101 (element 0) holds no image"},
        {"OpticalFlowPyrEx", kCamera,
         [] {
             // The single point is a plain number instead of a pair.
             return A({Variant(kCamera), A({Variant(3.0)}), Variant(10), Variant(10), Variant(4)});
         },
         "OpticalFlowPyrEx (element 1): element 0 is a single value where an array is needed"},
        {"DFTEx", kCamera,
         [] {
             // ID 0 names no memory here, although 0 elsewhere is the destination that answers the
             // picture.
             return A({Variant(0), Variant(kWork), Variant(kOther)});
         },
         "ID 0 (element 0) names no image memory"},
        {"HoughLines", kCamera,
         [] {
             // Method 3 lies outside 0..2.
             return A({Variant(3), Variant(1.0), Variant(1.0), Variant(100), Variant(0.0), Variant(0.0)});
         },
         "the method (3) must lie in 0..2"},
        {"HoughCircles", kCamera,
         [] {
             // A min radius of 50 above a max radius of 10 is refused.
             return A(
                 {Variant(5.0), Variant(10.0), Variant(100.0), Variant(100.0), Variant(50), Variant(10)});
         },
         "the max radius (10) is below the min radius (50)"},
        {"QRDecode", kCamera, [] { return Variant(qint32(7)); }, "the code type (7) must lie in 0..6"},
        {"OCRead", kCamera, [] { return Variant(qint32(1)); }, "takes no parameter"},
        {"CalcRatationMatrix", kCamera,
         [] {
             // Four equal points enclose no area.
             return A({Variant(0), A({pt(0, 0), pt(0, 0), pt(0, 0), pt(0, 0)})});
         },
         "the four points span no quadrilateral"},
        {"MomentsEx", kWork, [] { return Variant(qint32(-1)); }, "image memory 101 holds no image"},
    };
    // Every refusal starts with its command's name before the cause.
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = refusal(c.memory, QString::fromLatin1(c.name), c.param());
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
    }
}

TEST_F(CalMiscVideoAnswers, CommandsRecordTheirResultExceptStoredDataReads) {
    // BoxPoints is recorded as memory kCamera's last result.
    run(kCamera, QStringLiteral("BoxPoints"),
        A({Variant(0), Variant(0), Variant(10), Variant(10), Variant(0)}));
    // Without a recorded result the name checks below cannot run.
    ASSERT_TRUE(vexa.memory(kCamera).last.has_value());
    EXPECT_EQ(vexa.memory(kCamera).last->name, QStringLiteral("BoxPoints"));
    // These three commands only read stored calibration or description data, so they leave the
    // last result as it was.
    for (const auto &[name, param] :
         {std::pair{"GetCamCalDat", Variant(qint32(0))}, std::pair{"GetCamDescription", Variant(qint32(0))},
          std::pair{"GetRobCalDat", A({Variant(1), Variant(false)})}}) {
        run(kCamera, QString::fromLatin1(name), param);
        EXPECT_EQ(vexa.memory(kCamera).last->name, QStringLiteral("BoxPoints")) << name;
    }
    // GetCamPos computes its result and replaces the recorded one.
    run(kCamera, QStringLiteral("GetCamPos"), A({Variant(0.0), Variant(0.0), Variant(0.0), Variant(0)}));
    EXPECT_EQ(vexa.memory(kCamera).last->name, QStringLiteral("GetCamPos"));
}

// --- Video (through the controller, the camera's ID first) -------------------------------------------------

TEST_F(CalMiscVideoAnswers, VideoCommandsAnswerTheirShapes) {
    // ID 0 addresses the controller; each video command names its camera as the first parameter
    // element.
    const auto onController = [this](const char *name, const Variant &param) {
        return vexa.execute(0, QString::fromLatin1(name), param);
    };
    // The range answers five I4 values and the current setting two, for property 0 of camera 1.
    const Variant range = onController("GetRangeCameraCtrl", A({Variant(kCamera), Variant(qint16(0))}));
    isArrayOf(range, VT_I4, 5);
    isArrayOf(onController("GetCameraCtrl", A({Variant(kCamera), Variant(qint16(0))})), VT_I4, 2);
    // The same shapes hold for property 9 of the proc-amp family.
    isArrayOf(onController("GetRangeVideoProcAmp", A({Variant(kCamera), Variant(qint16(9))})), VT_I4, 5);
    isArrayOf(onController("GetVideoProcAmp", A({Variant(kCamera), Variant(qint16(9))})), VT_I4, 2);
    EXPECT_TRUE(onController("GetCtrlMode", Variant(kCamera)).isNumeric());
    EXPECT_EQ(onController("ExtIsConnected", Variant(kCamera)).vt(), VT_BOOL);
    EXPECT_EQ(onController("ExtGetConnectOption", Variant(kCamera)).vt(), VT_BSTR);
    // ExtInvoke answers the value it was passed, 5.
    EXPECT_EQ(onController("ExtInvoke", A({Variant(kCamera), Variant("Gain"), Variant(qint32(5))})),
              Variant(qint32(5)));
    // The setter answers Empty.
    EXPECT_TRUE(
        onController("SetCameraCtrl", A({Variant(kCamera), Variant(qint16(0)), Variant(0), Variant(2)}))
            .isEmpty());
}

} // namespace
