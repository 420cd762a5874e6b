// The provider's answers to these families' commands.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/platform/sim/answers/AnswerTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ozarsim;

namespace {

// The error number that every refusal in these tests is expected to carry, written as a signed
// 32-bit value because AutomationError::number is compared against it directly.
constexpr qint32 kEFail = -2147467259;
constexpr qint32 kScene = 101;    // the shapes below
constexpr qint32 kTemplate = 105; // a disc like the scene's

// The canvas starts black, so anything the callback leaves unpainted reads as grey level 0 once it
// has been converted to RGB888 and passed through toGray.
QImage paint(int w, int h, const std::function<void(QPainter &)> &draw) {
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        // The painter lives in its own block, so it is destroyed and finishes painting before the
        // canvas is converted; converting while it was still active would not be valid.
        QPainter g(&canvas);
        draw(g);
    }
    return toGray(canvas.convertToFormat(QImage::Format_RGB888));
}

// A disc by the pixel rule, so its pixels do not depend on how a painter rasterises.
void addDisc(QImage &image, int cx, int cy, int r) {
    // Each pixel is written through scanLine with one byte per pixel, so the image must already be
    // grey and the disc must lie wholly inside it; the loops do not clip. With r = 25 the disc
    // spans 51 pixels across, from cx - 25 to cx + 25.
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                image.scanLine(y)[x] = 255;
        }
    }
}

// In raster order of their first pixels: a 3 x 3 square, a 40 x 40 square with a 10 x 10 hole, and a
// disc of radius 25 around (140, 75).
QImage scene() {
    // The hole is painted black after the 40 x 40 square, so the square's pixels run from (20, 30)
    // to (59, 69) and the hole's from (35, 45) to (44, 54).
    QImage image = paint(200, 150, [](QPainter &g) {
        g.fillRect(QRect(180, 10, 3, 3), Qt::white);
        g.fillRect(QRect(20, 30, 40, 40), Qt::white);
        g.fillRect(QRect(35, 45, 10, 10), Qt::black);
    });
    addDisc(image, 140, 75, 25);
    return image;
}

QImage disc() {
    // A 100 x 100 black image with a radius-25 disc at its centre, drawn by the same rule as the
    // scene's disc, so template matching can score them as alike.
    QImage image = paint(100, 100, [](QPainter &) {});
    addDisc(image, 50, 50, 25);
    return image;
}

// Reads one byte of the row, which is only the grey level for one-byte-per-pixel images such as
// Grayscale8.
int grey(const QImage &image, int x, int y) {
    return image.constScanLine(y)[x];
}

class DrawContoursBlobAnswers : public ::testing::Test {
protected:
    // Declared before vexa because vexa is initialised from world, and members are initialised in
    // the order they are declared.
    SimWorld world;
    ImageProvider &vexa = world.localVexa();

    // Image memory kScene holds the scene and kTemplate holds the lone disc before every test, so
    // each test starts from the same pixels.
    void SetUp() override {
        vexa.setImage(kScene, scene());
        vexa.setImage(kTemplate, disc());
    }
    Variant run(const QString &name, const Variant &param, qint32 id = kScene) {
        return vexa.execute(id, name, param);
    }
    // Returns the error the command threw; if nothing was thrown it records a failure and returns
    // error number 0, so the caller's check against kEFail fails as well.
    AutomationError refusal(const QString &name, const Variant &param, qint32 id = kScene) {
        try {
            run(name, param, id);
        } catch (const AutomationError &e) {
            return e;
        }
        ADD_FAILURE() << name.toStdString() << " was not refused";
        return AutomationError(0, QString());
    }
    // The answer as plain numbers, checking it is an array of n elements.
    static QList<double> numbers(const Variant &answer, qsizetype n) {
        // On a non-array answer it returns an empty list, so a caller's following ASSERT_EQ on the
        // size stops the test instead of indexing past the end.
        EXPECT_TRUE(answer.isArray()) << varTypeName(answer.vt()).toStdString();
        if (!answer.isArray())
            return {};
        QList<double> out;
        for (const Variant &v : answer.array().toList())
            out.append(v.toR8());
        EXPECT_EQ(out.size(), n);
        return out;
    }
    // Finds the contours with the catalogue's defaults: list them all, keep the corners.
    void findContours(int mode = 1) { run(QStringLiteral("FindContoursEx"), A({I2(mode), I2(2)})); }
    // FindBlobs with the catalogue's defaults.
    Variant findBlobs() { return run(QStringLiteral("FindBlobs"), A({I4(0), I4(125), true, I4(100)})); }
};

// --- Contours ----------------------------------------------------------------------------------------

TEST_F(DrawContoursBlobAnswers, FindContoursExCountsObjectsAndHolesAsOneNumber) {
    struct Case {
        int mode;
        qint32 count;
    };
    // The outer-only mode leaves the hole out; the other three list it.
    for (const Case c : {Case{0, 3}, Case{1, 4}, Case{2, 4}, Case{3, 4}}) {
        // The second element, 2, is the same approximation argument that findContours passes; only
        // the retrieval mode varies here.
        const Variant answer = run(QStringLiteral("FindContoursEx"), A({I2(c.mode), I2(2)}));
        EXPECT_EQ(answer.vt(), VT_I4) << c.mode;
        EXPECT_EQ(answer.toI4(), c.count) << c.mode;
    }
}

TEST_F(DrawContoursBlobAnswers, BoundingRectIsALongArrayOfFourInRasterOrder) {
    findContours();
    struct Case {
        qint32 index;
        QList<qint32> rect;
    };
    // Index 3 is the disc: 140 - 25 = 115 and 75 - 25 = 50 give its corner, and 51 pixels span it
    // each way. Index 2 is the hole, listed after the square that encloses it.
    for (const Case &c : {Case{0, {180, 10, 3, 3}}, Case{1, {20, 30, 40, 40}}, Case{2, {35, 45, 10, 10}},
                          Case{3, {115, 50, 51, 51}}}) {
        const Variant answer = run(QStringLiteral("BoundingRect"), I4(c.index));
        ASSERT_EQ(answer.vt(), VT_ARRAY | VT_I4) << c.index;
        QList<qint32> rect;
        for (const Variant &v : answer.array().toList())
            rect.append(v.toI4());
        EXPECT_EQ(rect, c.rect) << c.index;
    }
}

TEST_F(DrawContoursBlobAnswers, ContoursNumberNamesTheContourUnderAPoint) {
    findContours();
    struct Case {
        qint32 x, y, contour;
    };
    // (40, 50) lies in the hole, so it names the hole's own contour, 2. The last three points lie
    // off every shape or outside the image, and each answers -1.
    for (const Case c : {Case{25, 35, 1}, Case{40, 50, 2}, Case{140, 75, 3}, Case{181, 11, 0},
                         Case{100, 100, -1}, Case{-5, 10, -1}, Case{500, 10, -1}}) {
        const Variant answer = run(QStringLiteral("ContoursNumber"), A({I4(c.x), I4(c.y)}));
        EXPECT_EQ(answer.vt(), VT_I4);
        EXPECT_EQ(answer.toI4(), c.contour) << c.x << ", " << c.y;
    }
    // Without its own contour a hole belongs to its object.
    findContours(0);
    // In mode 0 the square is contour 1, because the outer-only list keeps the same raster order
    // with the hole left out.
    EXPECT_EQ(run(QStringLiteral("ContoursNumber"), A({I4(40), I4(50)})).toI4(), 1);
}

TEST_F(DrawContoursBlobAnswers, SingleValueAnswersOfTheContourQueries) {
    findContours();
    struct Case {
        const char *command;
        Variant param;
        int vt;
        double value;
    };
    // For contour 1 the centres run from 20 to 59 and from 30 to 69, four sides of 39 each, giving
    // 156. The hole's 10 x 10 pixels give four sides of 9, giving 36. With measuring on, (39, 49)
    // lies 19 from the left edge x = 20, the nearest one. (0, 30) lies 20 outside it, so the
    // answer is negative. With measuring off only the sign is answered: 1 inside, -1 outside, 0 on
    // the border at (20, 40). VT_BOOL true is held as -1.
    const Case cases[] = {
        // Through the pixel centres of the 40 x 40 square's border.
        {"ArcLength", I4(1), VT_R8, 156},
        {"ArcLength", I4(2), VT_R8, 36},
        {"PointPolygonTest", A({I4(1), I4(39), I4(49), true}), VT_R8, 19},
        {"PointPolygonTest", A({I4(1), I4(0), I4(30), true}), VT_R8, -20},
        {"PointPolygonTest", A({I4(1), I4(39), I4(49), false}), VT_R8, 1},
        {"PointPolygonTest", A({I4(1), I4(0), I4(0), false}), VT_R8, -1},
        {"PointPolygonTest", A({I4(1), I4(20), I4(40), false}), VT_R8, 0},
        {"CheckContourConvexity", I4(1), VT_BOOL, -1},
        {"CheckContourConvexity", I4(3), VT_BOOL, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const Variant answer = run(QString::fromLatin1(c.command), c.param);
        EXPECT_EQ(answer.vt(), c.vt);
        EXPECT_DOUBLE_EQ(answer.toR8(), c.value);
    }
}

TEST_F(DrawContoursBlobAnswers, AnLShapeIsNotConvex) {
    // Two overlapping rectangles form an L from (10, 10) to (69, 69) with a notch in its upper
    // right, so the single outer contour has a concave corner.
    vexa.setImage(kScene, paint(100, 100, [](QPainter &g) {
                      g.fillRect(QRect(10, 10, 20, 60), Qt::white);
                      g.fillRect(QRect(10, 50, 60, 20), Qt::white);
                  }));
    findContours();
    EXPECT_FALSE(run(QStringLiteral("CheckContourConvexity"), I4(0)).toBool());
}

TEST_F(DrawContoursBlobAnswers, FitEllipseAnswersCentreAxesAndAngle) {
    findContours();
    const QList<double> square = numbers(run(QStringLiteral("FitEllipse"), I4(1)), 5);
    ASSERT_EQ(square.size(), 5);
    // The centre is the midpoint of the pixel span: (20 + 59) / 2 = 39.5 and (30 + 69) / 2 = 49.5.
    EXPECT_DOUBLE_EQ(square[0], 39.5);
    EXPECT_DOUBLE_EQ(square[1], 49.5);
    EXPECT_DOUBLE_EQ(square[2], square[3]); // as round as it is square
    const QList<double> round = numbers(run(QStringLiteral("FitEllipse"), I4(3)), 5);
    ASSERT_EQ(round.size(), 5);
    EXPECT_NEAR(round[0], 140, 0.01);
    EXPECT_NEAR(round[1], 75, 0.01);
    EXPECT_NEAR(round[2], 50, 1); // full axes: the diameter
    EXPECT_NEAR(round[3], 50, 1);
    // Only the range of the angle is checked, because for a circle any orientation fits equally
    // well.
    EXPECT_GE(round[4], 0);
    EXPECT_LT(round[4], 180);
}

TEST_F(DrawContoursBlobAnswers, AStretchedShapeHasItsLongAxisAlongItsDirection) {
    // The rectangle covers x 40 to 49 and y 10 to 69, ten wide and sixty tall, so the fitted
    // ellipse's first axis is the long one.
    vexa.setImage(kScene, paint(100, 100, [](QPainter &g) { g.fillRect(QRect(40, 10, 10, 60), Qt::white); }));
    findContours();
    const QList<double> e = numbers(run(QStringLiteral("FitEllipse"), I4(0)), 5);
    ASSERT_EQ(e.size(), 5);
    EXPECT_GT(e[2], e[3]);
    EXPECT_DOUBLE_EQ(e[4], 90); // vertical, the y axis pointing down
}

TEST_F(DrawContoursBlobAnswers, QueriesWithoutAFindUseTheDefaultFind) {
    // No FindContoursEx has run in this test, so asking for index 2 proves the query triggered a
    // find of its own.
    const Variant answer = run(QStringLiteral("BoundingRect"), I4(2));
    ASSERT_TRUE(answer.isArray());
    EXPECT_EQ(answer.array().at(0).toI4(), 35); // the hole is listed, as FindContoursEx(1, 2) lists it
}

TEST_F(DrawContoursBlobAnswers, ContourCoordinatesAreRelativeToTheRegionOfInterest) {
    // With the region starting at (10, 20) and 100 wide, the 3 x 3 square at x = 180 falls outside
    // it, so the 40 x 40 square becomes contour 0, found at (20 - 10, 30 - 20) = (10, 10).
    run(QStringLiteral("SetROI"), A({I4(10), I4(20), I4(100), I4(100)}));
    findContours();
    const Variant answer = run(QStringLiteral("BoundingRect"), I4(0));
    ASSERT_TRUE(answer.isArray());
    EXPECT_EQ(answer.array().at(0).toI4(), 10);
    EXPECT_EQ(answer.array().at(1).toI4(), 10);
    // The copy puts the contour back at its place in the whole image.
    EXPECT_TRUE(run(QStringLiteral("CopyContours"), A({I4(104), I4(0)})).isEmpty());
    // Memory 104 holds no image before this command, so its size and pixels come from CopyContours
    // alone. It is as large as the whole scene, not the 100 x 100 region.
    const QImage copy = vexa.memory(104).image;
    ASSERT_EQ(copy.size(), QSize(200, 150));
    EXPECT_EQ(grey(copy, 25, 35), 255);
    // (15, 25) lies inside the region but outside the square, so it stays black.
    EXPECT_EQ(grey(copy, 15, 25), 0);
}

TEST_F(DrawContoursBlobAnswers, CopyContoursWritesTheChosenContoursInWhite) {
    findContours();
    EXPECT_TRUE(run(QStringLiteral("CopyContours"), A({I4(104), I4(1)})).isEmpty());
    const QImage one = vexa.memory(104).image;
    ASSERT_EQ(one.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey(one, 25, 35), 255); // in the square
    EXPECT_EQ(grey(one, 40, 50), 0);   // its hole
    EXPECT_EQ(grey(one, 140, 75), 0);  // another contour
    // Index -1 copies every contour, so the disc's centre, left out of the index-1 copy, is now
    // white.
    run(QStringLiteral("CopyContours"), A({I4(104), I4(-1)}));
    EXPECT_EQ(grey(vexa.memory(104).image, 140, 75), 255);
    // Destination 0 answers the image as BMP bytes.
    const Variant bmp = run(QStringLiteral("CopyContours"), A({I4(0), I4(1)}));
    ASSERT_EQ(bmp.vt(), VT_ARRAY | VT_UI1);
    // decodeBmp comes from the test support; only the decoded size is compared with the scene's.
    EXPECT_EQ(decodeBmp(bmp.array().bytes()).size(), QSize(200, 150));
}

TEST_F(DrawContoursBlobAnswers, DrawContoursDrawsObjectsAndHolesInTheirColours) {
    findContours();
    // Destination, background (none: black), all contours, external red, hole green, level 0,
    // thickness 1, no smoothing, no offset: the fourteen elements of its form.
    const Variant param = A({I4(103), I4(0), I4(-1), I4(255), I4(0), I4(0), I4(0), I4(255), I4(0), I4(0),
                             I4(1), I4(0), I4(0), I4(0)});
    // Memory 103 is written as a colour image, so pixels are compared as QColor rather than as
    // grey bytes.
    EXPECT_TRUE(run(QStringLiteral("DrawContours"), param).isEmpty());
    const QImage drawn = vexa.memory(103).image;
    ASSERT_EQ(drawn.size(), QSize(200, 150));
    EXPECT_EQ(drawn.pixelColor(20, 30), QColor(255, 0, 0));
    // (59, 69) is the square's last corner pixel and (140, 50) is the top of the disc, 75 - 25.
    // Both lie on outer contours and are drawn in the outer colour.
    EXPECT_EQ(drawn.pixelColor(59, 69), QColor(255, 0, 0));
    EXPECT_EQ(drawn.pixelColor(35, 45), QColor(0, 255, 0));
    EXPECT_EQ(drawn.pixelColor(40, 50), QColor(0, 0, 0)); // outlines only
    EXPECT_EQ(drawn.pixelColor(140, 50), QColor(255, 0, 0));

    // One contour filled on a copy of the scene, shifted by the offset.
    const Variant filled = A({I4(103), I4(kScene), I4(3), I4(0), I4(0), I4(255), I4(0), I4(0), I4(0), I4(0),
                              I4(-1), I4(0), I4(-100), I4(0)});
    run(QStringLiteral("DrawContours"), filled);
    const QImage moved = vexa.memory(103).image;
    EXPECT_EQ(moved.pixelColor(40, 75), QColor(0, 0, 255));     // the disc's centre, 100 to the left
    EXPECT_EQ(moved.pixelColor(25, 35), QColor(255, 255, 255)); // the scene underneath
}

// An offset that, added to the region's origin, moves the contours past the 32-bit range is refused;
// the farthest offsets that keep them in range draw nothing on the image and succeed.
TEST_F(DrawContoursBlobAnswers, DrawContoursRefusesAnOffsetPastTheIntegerRange) {
    // Both limits are qint32 bounds, so every offset below is a value the I4 parameter can hold,
    // and only the sum with the region's origin can leave the range.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    // The region's origin (10, 20) is what each refused offset is added to. For example most + 10
    // is 2147483657, which is the first coordinate in the first message.
    run(QStringLiteral("SetROI"), A({I4(10), I4(20), I4(100), I4(100)}));
    findContours();
    const auto drawn = [](qint32 dx, qint32 dy) {
        // Apart from the offset, this matches the first form in the previous test: all contours,
        // red outer edges, green holes, thickness 1.
        return A({I4(103), I4(0), I4(-1), I4(255), I4(0), I4(0), I4(0), I4(255), I4(0), I4(0), I4(1), I4(0),
                  I4(dx), I4(dy)});
    };
    const struct {
        qint32 dx, dy;
        const char *says;
    } refused[] = {
        {most, 0, "the contours moved by the offset (2147483657, 20, 200, 150) is out of range"},
        {most - 100, 0, "(2147483557, 20, 200, 150) is out of range"},
        {0, most - 100, "(10, 2147483567, 200, 150) is out of range"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.says);
        const AutomationError e = refusal(QStringLiteral("DrawContours"), drawn(c.dx, c.dy));
        EXPECT_EQ(e.number(), kEFail);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("DrawContours: "))) << e.what();
        EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.says))) << e.what();
    }
    // most - 209 plus the region's x of 10 is most - 199, so a 200-wide span ends exactly at the
    // largest qint32. least plus 20 stays inside the range at the low end.
    EXPECT_TRUE(run(QStringLiteral("DrawContours"), drawn(most - 209, least)).isEmpty());
    const QImage away = vexa.memory(103).image;
    ASSERT_EQ(away.size(), QSize(200, 150));
    // allGray holds only if no red or green outline landed inside the image, as the moved contours
    // lie far outside it.
    EXPECT_TRUE(away.allGray()) << "nothing was drawn";
}

// --- Blobs -------------------------------------------------------------------------------------------

TEST_F(DrawContoursBlobAnswers, FindBlobsCountsBlobsOfTheMinimumArea) {
    const Variant answer = findBlobs();
    EXPECT_EQ(answer.vt(), VT_I4);
    // With minimum area 100, the 3 x 3 square's 9 pixels are dropped. Lowering the minimum to 1 in
    // the next call keeps it, giving three blobs.
    EXPECT_EQ(answer.toI4(), 2); // the 3 x 3 square is too small
    EXPECT_EQ(run(QStringLiteral("FindBlobs"), A({I4(0), I4(125), true, I4(1)})).toI4(), 3);
    // A threshold of -1 asks for automatic thresholding. On this black and white scene it splits
    // the same two blobs as 125 does.
    EXPECT_EQ(run(QStringLiteral("FindBlobs"), A({I4(0), I4(-1), true, I4(100)})).toI4(), 2); // automatic
    // Dark blobs: the background around everything and the square's hole.
    EXPECT_EQ(run(QStringLiteral("FindBlobs"), A({I4(0), I4(125), false, I4(100)})).toI4(), 2);
    // The memory records the last command run on it, and FindBlobs is recorded there even for the
    // dark-blob search.
    EXPECT_EQ(vexa.memory(kScene).last->name, QStringLiteral("FindBlobs"));
}

TEST_F(DrawContoursBlobAnswers, BlobResultsAnswersSeventeenFeatures) {
    findBlobs();
    const Variant answer = run(QStringLiteral("BlobResults"), I4(0));
    ASSERT_TRUE(answer.isArray());
    ASSERT_EQ(answer.array().size(), 17);
    const QList<Variant> v = answer.array().toList();
    // Area, perimeter, centre, bounds, width, height, mean, deviation, axes, orientation, compactness,
    // holes.
    EXPECT_EQ(v[0].vt(), VT_I4);
    // The square's area is 40 x 40 minus its 10 x 10 hole: 1600 - 100 = 1500 pixels. It is blob 0
    // because its first pixel, at row 30, comes before the disc's at row 50.
    EXPECT_EQ(v[0].toI4(), 1500);
    EXPECT_DOUBLE_EQ(v[1].toR8(), 156);
    EXPECT_DOUBLE_EQ(v[2].toR8(), 39.5);
    EXPECT_DOUBLE_EQ(v[3].toR8(), 49.5);
    const QList<qint32> bounds = {v[4].toI4(), v[5].toI4(), v[6].toI4(),
                                  v[7].toI4(), v[8].toI4(), v[9].toI4()};
    // The bounds are inclusive: the last column is 20 + 40 - 1 = 59 and the last row is 30 + 40 -
    // 1 = 69, followed by the width and height.
    EXPECT_EQ(bounds, QList<qint32>({20, 30, 59, 69, 40, 40}));
    // Every pixel of the blob is white, so the mean grey level is 255 and the deviation is 0.
    EXPECT_DOUBLE_EQ(v[10].toR8(), 255);
    EXPECT_DOUBLE_EQ(v[11].toR8(), 0);
    EXPECT_DOUBLE_EQ(v[12].toR8(), v[13].toR8());
    EXPECT_EQ(v[16].toI4(), 1);
}

TEST_F(DrawContoursBlobAnswers, BlobResultAnswersOneFeatureAsOneValue) {
    findBlobs();
    struct Case {
        Variant param;
        int vt;
        double value;
    };
    // The second element selects the feature by number, and the last two are a point used only by
    // features such as 29. From (39, 49) to the centre (39.5, 49.5) the distance is sqrt(0.25 +
    // 0.25) = 0.5 * sqrt(2).
    const Case cases[] = {
        {A({I4(0), I2(0), I4(0), I4(0)}), VT_I4, 1500},                    // area
        {A({I4(0), I2(2), I4(0), I4(0)}), VT_I4, 0},                       // touches the border
        {A({I4(0), I2(6), I4(0), I4(0)}), VT_I4, 40},                      // width
        {A({I4(0), I2(27), I4(0), I4(0)}), VT_I4, 1},                      // holes
        {A({I4(0), I2(28), I4(0), I4(0)}), VT_I4, 100},                    // hole area
        {A({I4(0), I2(29), I4(39), I4(49)}), VT_R8, 0.5 * std::sqrt(2.0)}, // distance from the point
        {A({I4(0), I2(25), I4(0), I4(0)}), VT_R8, 1},                      // solidity of a square
        {A({I4(0), I2(30), I4(0), I4(0)}), VT_I4, 20},                     // x at the top
        {A({I4(0), I2(33), I4(0), I4(0)}), VT_I4, 69},                     // y at the left
    };
    for (const Case &c : cases) {
        const Variant answer = run(QStringLiteral("BlobResult"), c.param);
        EXPECT_EQ(answer.vt(), c.vt) << c.param.array().at(1).toI4();
        EXPECT_NEAR(answer.toR8(), c.value, 0.001) << c.param.array().at(1).toI4();
    }
}

TEST_F(DrawContoursBlobAnswers, BlobsFilterKeepsOrRemovesByACondition) {
    struct Case {
        int action, feature, condition;
        double low, high;
        qint32 left;
    };
    // Conditions 2 and 3 compare against low alone, while 6 and 7 use the range from low to high.
    // The square's 1500 lies inside 1000..1600 and the disc's area lies above it, so each case
    // leaves one blob, except the last, which excludes both.
    const Case cases[] = {
        {0, 0, 2, 1600, 0, 1},    // include area > 1600: the disc
        {1, 0, 2, 1600, 0, 1},    // exclude it: the square
        {0, 0, 6, 1000, 1600, 1}, // include inside 1000..1600
        {0, 0, 7, 1000, 1600, 1}, // include outside it
        {0, 27, 0, 1, 0, 1},      // include exactly one hole
        {1, 0, 3, 1.0e9, 0, 0},   // exclude everything smaller than huge
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh find, because a filter narrows the stored list and the
        // next case must not see the previous case's result.
        findBlobs();
        const Variant answer = run(QStringLiteral("BlobsFilter"),
                                   A({I2(c.action), I2(c.feature), I2(c.condition), c.low, c.high}));
        EXPECT_EQ(answer.vt(), VT_I4);
        EXPECT_EQ(answer.toI4(), c.left) << c.action << " " << c.feature << " " << c.condition;
    }
    // The filter narrows the list that later queries index.
    findBlobs();
    run(QStringLiteral("BlobsFilter"), A({I2(0), I2(0), I2(2), 1600.0, 0.0}));
    // The only blob left is the disc, whose pixel-rule area is close to pi * 25 * 25, about 1963,
    // so index 0 now answers more than 1900. Index 1 no longer exists.
    EXPECT_GT(run(QStringLiteral("BlobResult"), A({I4(0), I2(0), I4(0), I4(0)})).toI4(), 1900);
    EXPECT_EQ(refusal(QStringLiteral("BlobResults"), I4(1)).number(), kEFail);
}

TEST_F(DrawContoursBlobAnswers, BlobEllipseAnswersFiveReals) {
    findBlobs();
    // Index 1 is the disc, the second blob in raster order, so its centre and full axes match
    // FitEllipse on the disc's contour.
    const QList<double> e = numbers(run(QStringLiteral("BlobEllipse"), I4(1)), 5);
    ASSERT_EQ(e.size(), 5);
    EXPECT_NEAR(e[0], 140, 0.01);
    EXPECT_NEAR(e[1], 75, 0.01);
    EXPECT_NEAR(e[2], 50, 1);
    EXPECT_NEAR(e[3], 50, 1);
}

// Each entry of a match list is (x, y, angle, score), so the window can show and draw it.
TEST_F(DrawContoursBlobAnswers, BlobMatchTemplateAnswersAListOfEntriesOfFour) {
    findBlobs();
    auto match = [&](double minScore) {
        return run(QStringLiteral("BlobMatchTemplate"),
                   A({I4(kTemplate), I2(3), minScore, I4(0), I4(360), I4(1), I4(3), I4(1), I4(0)}));
    };
    const Variant best = match(0.8);
    ASSERT_TRUE(best.isArray());
    // At a minimum of 0.8 only the disc is listed; the square's score lies below that.
    ASSERT_EQ(best.array().size(), 1);
    const QList<double> entry = numbers(best.array().at(0), 4);
    ASSERT_EQ(entry.size(), 4);
    EXPECT_DOUBLE_EQ(entry[0], 140);
    EXPECT_DOUBLE_EQ(entry[1], 75);
    EXPECT_GE(entry[2], 0);
    EXPECT_LE(entry[2], 360);
    EXPECT_GT(entry[3], 0.95);

    const Variant both = match(0.5);
    ASSERT_TRUE(both.isArray());
    ASSERT_EQ(both.array().size(), 2);
    EXPECT_DOUBLE_EQ(numbers(both.array().at(0), 4).value(0), 140); // best first
    // Entries are sorted by score, so the disc comes before the square. The square's centre, 39.5,
    // is answered rounded to 40.
    EXPECT_DOUBLE_EQ(numbers(both.array().at(1), 4).value(0), 40);  // 39.5 to whole pixels

    // Scores never reach 1.5, so no entry qualifies and the answer is empty rather than an empty
    // array.
    EXPECT_TRUE(match(1.5).isEmpty()); // nothing found
}

TEST_F(DrawContoursBlobAnswers, BlobMatchShapesAnswersTheClosestShapesFirst) {
    findBlobs();
    // Method 2, maximum distance 0.5 and a count of 1, so only the nearest shape, the disc, is
    // answered.
    const Variant answer = run(QStringLiteral("BlobMatchShapes"), A({I4(kTemplate), I2(2), 0.5, 0.2, I4(1)}));
    ASSERT_TRUE(answer.isArray());
    ASSERT_EQ(answer.array().size(), 1);
    const QList<double> entry = numbers(answer.array().at(0), 4);
    ASSERT_EQ(entry.size(), 4);
    EXPECT_NEAR(entry[0], 140, 0.01);
    EXPECT_NEAR(entry[1], 75, 0.01);
    EXPECT_LT(entry[3], 0.05);
    // No limit on the count and a loose distance: both blobs, the disc first.
    const Variant all = run(QStringLiteral("BlobMatchShapes"), A({I4(kTemplate), I2(0), 10.0, 0.2, I4(0)}));
    ASSERT_TRUE(all.isArray());
    EXPECT_EQ(all.array().size(), 2);
}

TEST_F(DrawContoursBlobAnswers, BlobQueriesWithoutAFindUseTheDefaultFind) {
    // Without a FindBlobs first, the query runs a default find, whose first blob is the square
    // with area 1500.
    const Variant answer = run(QStringLiteral("BlobResults"), I4(0));
    ASSERT_TRUE(answer.isArray());
    EXPECT_EQ(answer.array().at(0).toI4(), 1500);
}

TEST_F(DrawContoursBlobAnswers, TheCameraPatternAnswersEveryShape) {
    // The third argument sends the commands to image memory 1 instead of the scene. Only counts
    // and answer sizes are checked, not positions.
    EXPECT_GT(run(QStringLiteral("FindContoursEx"), A({I2(1), I2(2)}), 1).toI4(), 0);
    EXPECT_EQ(numbers(run(QStringLiteral("BoundingRect"), I4(0), 1), 4).size(), 4);
    EXPECT_GT(run(QStringLiteral("FindBlobs"), A({I4(0), I4(125), true, I4(100)}), 1).toI4(), 0);
    EXPECT_EQ(numbers(run(QStringLiteral("BlobResults"), I4(0), 1), 17).size(), 17);
    EXPECT_EQ(numbers(run(QStringLiteral("BlobEllipse"), I4(0), 1), 5).size(), 5);
}

// --- Wrong shapes --------------------------------------------------------------------------------------

TEST_F(DrawContoursBlobAnswers, ParametersOfTheWrongShapeAreRefusedClearly) {
    // Both finds run first, so each refusal below comes from the shape or value of its parameter,
    // not from a missing result.
    findContours();
    findBlobs();
    struct Case {
        const char *command;
        Variant param;
        const char *says;
    };
    // Each says fragment must appear in a description that starts with the command's name and a
    // colon. For example, BoundingRect index 4 is refused because only indices 0 to 3 exist, and
    // BlobResults index 2 because only blobs 0 and 1 exist.
    const Case cases[] = {
        {"FindContoursEx", I2(1), "array of 2"},
        {"FindContoursEx", A({I2(4), I2(2)}), "retrieval mode"},
        {"BoundingRect", A({I4(0), I4(1)}), "too many"},
        {"BoundingRect", Variant(), "Empty"},
        {"BoundingRect", I4(4), "contour index"},
        {"PointPolygonTest", A({I4(0), I4(1), I4(2)}), "too few"},
        // A colour sent as one number instead of its three components.
        {"DrawContours", A({I4(103), I4(0), I4(-1), I4(255), I4(0), I4(0), I4(0), I4(0), I4(1), I4(0)}),
         "too few"},
        {"CopyContours", A({I4(99999), I4(0)}), "names no image memory"},
        {"FindBlobs", A({I4(0), I4(256), true, I4(100)}), "threshold"},
        {"FindBlobs", A({I4(0), I4(125), true}), "too few"},
        {"BlobsFilter", A({I2(0), I2(36), I2(0), 0.0, 0.0}), "feature"},
        {"BlobResult", A({I4(0), I2(0), I4(0), QStringLiteral("left")}), "no number"},
        {"BlobResults", I4(2), "blob index"},
        {"BlobMatchTemplate", A({I4(106), I2(3), 0.8, I4(0), I4(360), I4(1), I4(3), I4(1), I4(0)}),
         "holds no image"},
        {"BlobMatchTemplate", A({I4(kTemplate), I2(3), 0.8, I4(0), I4(360), I4(0), I4(3), I4(1), I4(0)}),
         "angle step"},
        {"BlobMatchShapes", A({I4(kTemplate), I2(3), 0.5, 0.2, I4(1)}), "method"},
        {"BlobMatchShapes", A({I4(kTemplate), I2(2), 0.5, 0.2}), "too few"},
    };
    for (const Case &c : cases) {
        const AutomationError e = refusal(QString::fromLatin1(c.command), c.param);
        EXPECT_EQ(e.number(), kEFail) << c.command;
        EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.command) + QStringLiteral(": ")))
            << e.what();
        EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.says))) << c.command << ": " << e.what();
    }
}

TEST_F(DrawContoursBlobAnswers, CommandsOnTheControllerAreRefused) {
    // Id 0 is passed in place of an image memory, and both families of commands refuse it with the
    // same error number.
    EXPECT_EQ(refusal(QStringLiteral("FindBlobs"), A({I4(0), I4(125), true, I4(100)}), 0).number(), kEFail);
    EXPECT_EQ(refusal(QStringLiteral("BoundingRect"), I4(0), 0).number(), kEFail);
}

} // namespace
