// The main-screen view's arithmetic, without widgets: rounding, fit, scale, overlay geometry and
// scroll ranges.
#include "tools/ScreenRender.h"
#include "platform/AutomationError.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ScreenRender;

namespace {

constexpr qint32 kDivisionByZero = 11;

// The error number a call raises, or 0.
qint32 raised(const std::function<void()> &call) {
    try {
        call();
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}

// The first 26 bytes of a BMP file with a width and a height, padded to a length.
Variant bmpBytes(qint32 w, qint32 h, qsizetype length = 54) {
    QByteArray b(length, '\0');
    if (length >= 26) {
        qToLittleEndian<qint32>(w, b.data() + 18);
        qToLittleEndian<qint32>(h, b.data() + 22);
    }
    return Variant::fromBytes(b);
}

// The diameters among the overlay's lines, each as its rounded end points in a fixed order, so that a
// line drawn twice or in the other direction counts once.
QSet<QString> distinctDiameters(const ScreenOverlay &o) {
    QSet<QString> out;
    for (qsizetype i = 2; i < o.lines.size(); ++i) { // the first two are the centre lines
        QPoint a = o.lines[i].p1().toPoint();
        QPoint b = o.lines[i].p2().toPoint();
        if (std::pair(a.x(), a.y()) > std::pair(b.x(), b.y()))
            std::swap(a, b);
        out.insert(QStringLiteral("%1,%2-%3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()));
    }
    return out;
}

} // namespace

TEST(ScreenRender, SizeIsReadFromBytes18And22AndBadBytesFail) {
    EXPECT_EQ(ReadBmpSize(bmpBytes(640, 480)).w, 640);
    EXPECT_EQ(ReadBmpSize(bmpBytes(640, -480)).h, -480);
    EXPECT_EQ(ReadBmpSize(bmpBytes(640, -480)).absH(), 480);
    // Exactly 26 bytes hold both values.
    EXPECT_EQ(ReadBmpSize(bmpBytes(3, 2, 26)).w, 3);

    EXPECT_EQ(raised([] { ReadBmpSize(bmpBytes(640, 480, 25)); }), ErrNo::SubscriptOutOfRange);
    EXPECT_EQ(raised([] { ReadBmpSize(Variant()); }), ErrNo::TypeMismatch);
    EXPECT_EQ(raised([] { ReadBmpSize(Variant(VariantArray(VT_I4, 30))); }), ErrNo::TypeMismatch);
    // The absolute value of the smallest height fits no 32-bit integer.
    EXPECT_EQ(raised([] { ReadBmpSize(bmpBytes(640, std::numeric_limits<qint32>::min())); }),
              ErrNo::Overflow);
}

// Every division of the pass fails its step on a zero divisor instead of making NaN or infinity.
TEST(ScreenRender, ZeroDivisorsFailTheirStep) {
    EXPECT_EQ(raised([] { AspectRatio(BmpSize{640, 0}); }), kDivisionByZero);
    EXPECT_EQ(raised([] { StretchFit(0, 200, 0.0); }), kDivisionByZero); // W / aspect
    EXPECT_EQ(raised([] { StretchScale(300, 0); }), kDivisionByZero);
    EXPECT_EQ(raised([] { ClickToImage(150, 100, 0.0); }), kDivisionByZero);

    EXPECT_DOUBLE_EQ(AspectRatio(BmpSize{640, -480}), 640.0 / 480.0);
    EXPECT_DOUBLE_EQ(StretchScale(300, 640), 0.46875);
    EXPECT_EQ(ClickToImage(150, 100, 0.46875), QPoint(320, 213));
    EXPECT_EQ(ClickToImage(7, 9, 1.0), QPoint(7, 9));
}

TEST(ScreenRender, StretchFitsTheFrameWithTheImagesAspect) {
    const double aspect = 640.0 / 480.0;
    const struct {
        qint32 frameWidth, frameHeight;
        double aspect;
        QSize expected;
    } cases[] = {
        {300, 240, aspect, QSize(300, 225)},  // the width limits
        {300, 225, aspect, QSize(300, 225)},  // exactly the picture's shape
        {1000, 225, aspect, QSize(300, 225)}, // the height limits
        {301, 100, aspect, QSize(133, 100)},  // 133.33 rounded
        {0, 0, aspect, QSize(0, 0)},          // a tiny window: nothing, and no failure
        {300, 0, aspect, QSize(0, 0)},
        {300, 200, 0.0, QSize(0, 200)}, // a zero-width picture in a wide frame
    };
    for (const auto &c : cases)
        EXPECT_EQ(StretchFit(c.frameWidth, c.frameHeight, c.aspect), c.expected)
            << c.frameWidth << " x " << c.frameHeight;
    // A negative width makes no picture size.
    EXPECT_EQ(raised([] { StretchFit(300, 200, -1.0); }), ErrNo::InvalidPropertyValue);
}

TEST(ScreenRender, CentreAndRadiusAtFullSizeAndStretched) {
    const struct {
        BmpSize size;
        double scale;
        qint32 cx, cy, r;
    } cases[] = {
        {{640, 480}, 1.0, 320, 240, 240},
        {{640, -480}, 1.0, 320, 240, 240},    // rows stored top-down
        {{640, 480}, 0.46875, 150, 112, 112}, // 112.5 rounds to even
        {{480, 640}, 1.0, 240, 320, 240},     // a tall picture: the smaller half
        {{0, 0}, 0.0, 0, 0, 0},               // a failed fetch leaves everything 0
    };
    for (const auto &c : cases) {
        const CentreGeometry g = CentreOf(c.size, c.scale);
        EXPECT_EQ(g.cx, c.cx);
        EXPECT_EQ(g.cy, c.cy);
        EXPECT_EQ(g.r, c.r);
    }
}

TEST(ScreenRender, CentreLinesRunEdgeToEdgeAroundTheCircle) {
    ScreenOverlay o;
    AddCentreLines(o, BmpSize{640, 480}, 1.0, QSize(640, 480), 90);
    ASSERT_GE(o.lines.size(), 2);
    EXPECT_EQ(o.lines[0], QLineF(320, 0, 320, 480));
    EXPECT_EQ(o.lines[1], QLineF(0, 240, 640, 240));
    ASSERT_EQ(o.circles.size(), 1);
    EXPECT_EQ(o.circles[0], (OverlayCircle{QPointF(320, 240), 240}));
    // Every diameter passes through the centre and is as long as the circle is wide.
    for (qsizetype i = 2; i < o.lines.size(); ++i) {
        EXPECT_NEAR(o.lines[i].center().x(), 320, 1e-9);
        EXPECT_NEAR(o.lines[i].center().y(), 240, 1e-9);
        EXPECT_NEAR(o.lines[i].length(), 480, 1e-9);
    }
}

// Each multiple of the step up to 360 degrees is drawn both ways, so the steps that divide 180 draw
// some diameters twice; what counts is the set of distinct ones.
TEST(ScreenRender, RotationStepsGiveTheirDistinctDiameters) {
    const struct {
        int step;
        int diameters;
    } cases[] = {{90, 2}, {45, 4}, {30, 6}, {10, 18}};
    for (const auto &c : cases) {
        ScreenOverlay o;
        AddCentreLines(o, BmpSize{640, 480}, 1.0, QSize(640, 480), c.step);
        EXPECT_EQ(distinctDiameters(o).size(), c.diameters) << c.step;
    }
    ScreenOverlay o;
    AddCentreLines(o, BmpSize{640, 480}, 1.0, QSize(640, 480), 90);
    EXPECT_EQ(distinctDiameters(o),
              (QSet<QString>{QStringLiteral("80,240-560,240"), QStringLiteral("320,0-320,480")}));
    // A step that is no angle draws the centre lines and the circle alone, and never loops for ever.
    for (int step : {0, -10}) {
        ScreenOverlay none;
        AddCentreLines(none, BmpSize{640, 480}, 1.0, QSize(640, 480), step);
        EXPECT_EQ(none.lines.size(), 2);
    }
}

TEST(ScreenRender, GridLinesFallOnScaledMultiplesOfTheStep) {
    const struct {
        const char *why;
        qint32 extent;
        double scale;
        int step;
        qint32 target;
        QList<qint32> expected;
    } cases[] = {
        {"640 at full size, step 50",
         640,
         1.0,
         50,
         640,
         {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600}},
        {"480 at full size, step 50", 480, 1.0, 50, 480, {0, 50, 100, 150, 200, 250, 300, 350, 400, 450}},
        {"640 stretched to 300, step 100", 640, 0.46875, 100, 300, {0, 47, 94, 141, 188, 234, 281}},
        {"the last multiple is drawn", 600, 1.0, 100, 600, {0, 100, 200, 300, 400, 500, 600}},
        {"lines past the target draw nothing", 2592, 1.0, 500, 1200, {0, 500, 1000}},
        {"less than a pixel apart: every pixel", 100, 0.05, 10, 300, {0, 1, 2, 3, 4, 5}},
        {"no step", 640, 1.0, 0, 640, {}},
        {"no width", -5, 1.0, 50, 640, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridPositions(c.extent, c.scale, c.step, c.target), c.expected) << c.why;

    // A lying header's huge width, scaled into a small picture, costs no loop over its pixels.
    const QList<qint32> huge = GridPositions(std::numeric_limits<qint32>::max(),
                                             300.0 / std::numeric_limits<qint32>::max(), 10, 300);
    EXPECT_EQ(huge.size(), 301);
    EXPECT_EQ(huge.last(), 300);
}

TEST(ScreenRender, GridDrawsVerticalThenHorizontalLinesAcrossTheTarget) {
    ScreenOverlay o;
    AddGrid(o, BmpSize{640, 480}, 0.46875, QSize(300, 225), 100);
    QList<QLineF> expected;
    for (qint32 x : {0, 47, 94, 141, 188, 234, 281})
        expected.append(QLineF(x, 0, x, 225));
    for (qint32 y : {0, 47, 94, 141, 188}) // 0 to 400 image pixels
        expected.append(QLineF(0, y, 300, y));
    EXPECT_EQ(o.lines, expected);
    EXPECT_TRUE(o.circles.isEmpty());
}

TEST(ScreenRender, BottomUpAndTopDownGiveTheSameOverlay) {
    for (double scale : {1.0, 0.46875}) {
        ScreenOverlay up, down;
        AddCentreLines(up, BmpSize{640, 480}, scale, QSize(640, 480), 30);
        AddCentreLines(down, BmpSize{640, -480}, scale, QSize(640, 480), 30);
        AddGrid(up, BmpSize{640, 480}, scale, QSize(640, 480), 50);
        AddGrid(down, BmpSize{640, -480}, scale, QSize(640, 480), 50);
        EXPECT_EQ(up.lines, down.lines);
        EXPECT_EQ(up.circles, down.circles);
    }
}

TEST(ScreenRender, OverlayPaintsGreenOnePixelLinesAndAFilledRedClickMark) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    ScreenOverlay o;
    o.lines.append(QLineF(10, 0, 10, 40));
    o.circles.append(OverlayCircle{QPointF(25, 20), 8});
    o.clickMark = QPoint(30, 5);
    {
        QPainter p(&image);
        PaintOverlay(p, o, QColor(0, 255, 0), QColor(255, 0, 0));
    }
    const QRgb green = qRgb(0, 255, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(10, 20), green);
    // One pixel wide.
    EXPECT_EQ(image.pixel(9, 20), white);
    EXPECT_EQ(image.pixel(11, 20), white);
    // The circle is an outline: its centre stays as it was.
    EXPECT_EQ(image.pixel(33, 20), green);
    EXPECT_EQ(image.pixel(25, 20), white);
    // The click mark is red and filled, and small.
    EXPECT_EQ(image.pixel(30, 5), red);
    EXPECT_EQ(image.pixel(34, 5), white);
}

TEST(ScreenRender, ScrollRangesArePixelsWithoutA16BitLimit) {
    const struct {
        const char *why;
        qint32 target, frame;
        ScrollRange expected;
    } cases[] = {
        {"fits exactly", 480, 480, {false, 0, 1, 1}},
        {"smaller than the frame", 100, 480, {false, 0, 1, 1}},
        {"a maximum of 10 or less steps by 1", 110, 100, {true, 10, 1, 1}},
        {"11", 111, 100, {true, 11, 1, 1}},
        {"25: 2.5 rounds to even", 125, 100, {true, 25, 2, 1}},
        {"35: 3.5 rounds to even", 135, 100, {true, 35, 4, 1}},
        {"1944 high in 193", 1944, 193, {true, 1751, 175, 18}},
        {"2592 wide in 299", 2592, 299, {true, 2293, 229, 23}},
        {"more than 32767 layout units", 40000, 100, {true, 39900, 3990, 399}},
    };
    for (const auto &c : cases) {
        const ScrollRange r = ScrollRangeFor(c.target, c.frame);
        EXPECT_EQ(r.enabled, c.expected.enabled) << c.why;
        EXPECT_EQ(r.maximum, c.expected.maximum) << c.why;
        if (c.expected.enabled) {
            EXPECT_EQ(r.largeChange, c.expected.largeChange) << c.why;
            EXPECT_EQ(r.smallChange, c.expected.smallChange) << c.why;
        }
    }
}
