// The histogram window: the bar graph to the pixel (the layout alone, then the picture as grabbed), its
// picture across resizes, and the window's own life on a loaded frame.
#include "core/FrameLink.h"
#include "tests/support/FrameFixture.h"
#include "tools/HistogramGraph.h"
#include "tools/frmHistogram.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>

#include <limits>

namespace {

using HistogramGraph::Bar;

const QColor kBack(224, 224, 224);

Variant bins(const QList<Variant> &values, int elemType = VT_I4, qint32 lower = 0) {
    return Variant(VariantArray::fromList(elemType, values, lower));
}

// 256 bins led by 1000, 500 and 0; the rest stay below the largest.
Variant workedExampleBins() {
    QList<Variant> values{qint32(1000), qint32(500), qint32(0)};
    for (qint32 i = 3; i < 256; ++i)
        values.append(qint32((i * 37) % 1000));
    return bins(values);
}

// Rows first to last of a column, both painted.
struct Span {
    int x, first, last;
};

QImage expectedPicture(QSize size, const QList<Span> &spans, const QColor &fore) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBack);
    for (const Span &s : spans)
        for (int y = s.first; y <= s.last; ++y)
            image.setPixelColor(s.x, y, fore);
    return image;
}

// The first pixel that differs, or an empty text when the pictures match.
QString firstDifference(const QImage &actual, const QImage &expected) {
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixelColor(x, y).name(), expected.pixelColor(x, y).name());
    return QString();
}

QImage shot(frmHistogram *h) {
    return h->picHist->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// --- The layout alone ------------------------------------------------------------------------------

// A 300 x 200 picture: columns from 22; 1000 reaches row 3, 500 row 100, 0 is a line of no length on the
// base line at row 197.
TEST(HistogramLayout, TheWorkedExampleGivesItsNumbers) {
    const HistogramGraph::Graph g = HistogramGraph::Layout(workedExampleBins(), 300, 200);
    EXPECT_TRUE(g.cleared);
    EXPECT_EQ(g.largest, 1000);
    EXPECT_EQ(g.left, 22);
    ASSERT_EQ(g.bars.size(), 256);
    EXPECT_EQ(g.bars[0], (Bar{22, 3, 197}));
    EXPECT_EQ(g.bars[1], (Bar{23, 100, 197}));
    EXPECT_EQ(g.bars[2], (Bar{24, 197, 197}));
    EXPECT_EQ(g.bars[255].x, 277);
}

// The largest bin is read before anything is cleared, so a value that is no array of one dimension from
// 0, or a largest bin beyond 32 bits, leaves the old graph.
TEST(HistogramLayout, WhatCannotBeReadClearsNothing) {
    VariantArray twoD(VT_I4, QList<ArrayBound>{{0, 3}, {0, 2}});
    const struct {
        const char *what;
        Variant value;
    } cases[] = {
        {"Empty", Variant()},
        {"a text", Variant(QStringLiteral("1000"))},
        {"a number", Variant(qint32(5))},
        {"Null", Variant::null()},
        {"a 2-D array", Variant(twoD)},
        {"an array from 1", bins({qint32(5), qint32(6)}, VT_I4, 1)},
        {"an array not dimensioned", Variant(VariantArray::unallocated(VT_I4))},
        {"a bin beyond 32 bits", bins({1.0, 1e10}, VT_R8)},
    };
    for (const auto &c : cases) {
        const HistogramGraph::Graph g = HistogramGraph::Layout(c.value, 300, 200);
        EXPECT_FALSE(g.cleared) << c.what;
        EXPECT_TRUE(g.bars.isEmpty()) << c.what;
    }
}

// --- The picture, pixel by pixel ---------------------------------------------------------------------

class HistogramPictureTest : public AppFixture {
protected:
    // A shown window whose picture has that size, holding a full old graph.
    frmHistogram *window(int width, int height) {
        auto *h = new frmHistogram;
        h->Load();
        h->show();
        h->resize(width, height);
        EXPECT_EQ(h->picHist->size(), QSize(width, height));
        QList<Variant> ones;
        for (int i = 0; i < 256; ++i)
            ones.append(qint32(1));
        h->DrawGraph(bins(ones));
        return h;
    }
};

TEST_F(HistogramPictureTest, BarsAreCentredScaledAndRoundedHalfToEven) {
    const struct {
        const char *what;
        int width, height;
        QList<Variant> draws; // in order; the last one is checked
        bool kept;            // the picture before the last draw stays
        QList<Span> spans;
    } cases[] = {
        {"odd width 301: (301 - 256) / 2 = 22.5 gives 22",
         301,
         200,
         {bins({qint32(1000), qint32(500)})},
         false,
         {{22, 3, 196}, {23, 100, 196}}},
        {"odd width 303: 23.5 gives 24", 303, 20, {bins({qint32(10)})}, false, {{24, 3, 16}}},
        {"bar heights 48.5 and 145.5 give 48 and 146",
         256,
         200,
         {bins({qint32(4), qint32(1), qint32(3)})},
         false,
         {{0, 3, 196}, {1, 149, 196}, {2, 51, 196}}},
        {"a 2.5 bar on a short picture gives 2",
         256,
         11,
         {bins({qint32(2), qint32(1)})},
         false,
         {{0, 3, 7}, {1, 6, 7}}},
        {"a largest bin of 2.5 counts as 2, so its own bar overshoots the top",
         256,
         200,
         {bins({2.5, 1.0}, VT_R8)},
         false,
         {{0, 0, 196}, {1, 100, 196}}},
        {"all zeros clears and draws nothing",
         256,
         200,
         {bins({qint32(0), qint32(0), qint32(0)})},
         false,
         {}},
        {"no positive bin clears and draws nothing", 256, 200, {bins({qint32(-5), qint32(0)})}, false, {}},
        {"an array of no bins clears", 256, 200, {Variant(VariantArray(VT_I4, 0))}, false, {}},
        {"all zeros, then a valid histogram draws normally",
         256,
         200,
         {bins({qint32(0), qint32(0)}), bins({qint32(10), qint32(5)})},
         false,
         {{0, 3, 196}, {1, 100, 196}}},
        {"a negative bin hangs below the base line",
         256,
         200,
         {bins({qint32(-100), qint32(100)})},
         false,
         {{0, 198, 199}, {1, 3, 196}}},
        {"a bin that is no number ends the drawing at its bar",
         256,
         200,
         {bins({qint32(100), QStringLiteral("x"), qint32(50)}, VT_VARIANT)},
         false,
         {{0, 3, 196}}},
        {"a bin that is no number is passed over when finding the largest",
         256,
         200,
         {bins({qint32(50), Variant::null(), qint32(100)}, VT_VARIANT)},
         false,
         {{0, 100, 196}}},
        {"a numeric text and Empty are numbers",
         256,
         200,
         {bins({QStringLiteral("100"), Variant(), qint32(50)}, VT_VARIANT)},
         false,
         {{0, 3, 196}, {2, 100, 196}}},
        {"bytes draw as numbers",
         256,
         200,
         {Variant::fromBytes(QByteArray("\x02\x01", 2))},
         false,
         {{0, 3, 196}, {1, 100, 196}}},
        {"Empty keeps the old graph", 256, 200, {Variant()}, true, {}},
        {"a text keeps the old graph", 256, 200, {Variant(QStringLiteral("abc"))}, true, {}},
        {"a 2-D array keeps the old graph",
         256,
         200,
         {Variant(VariantArray(VT_I4, QList<ArrayBound>{{0, 256}, {0, 1}}))},
         true,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmHistogram *h = window(c.width, c.height);
        for (qsizetype i = 0; i + 1 < c.draws.size(); ++i)
            h->DrawGraph(c.draws[i]);
        const QImage before = shot(h);
        h->DrawGraph(c.draws.last());
        const QImage expected =
            c.kept ? before : expectedPicture(QSize(c.width, c.height), c.spans, h->picHist->foreColor());
        EXPECT_EQ(firstDifference(shot(h), expected), QString());
        Forms::Unload(h);
    }
}

// Left of the picture's edge nothing is visible: a 100-pixel picture starts at bin 78 and ends at 177.
TEST_F(HistogramPictureTest, ANarrowPictureShowsTheMiddleBins) {
    frmHistogram *h = window(100, 50);
    QList<Variant> values(256, Variant(qint32(0)));
    values[77] = qint32(10);  // column -1
    values[78] = qint32(10);  // column 0
    values[177] = qint32(5);  // column 99
    values[178] = qint32(10); // column 100
    h->DrawGraph(bins(values));
    const QImage expected =
        expectedPicture(QSize(100, 50), {{0, 3, 46}, {99, 25, 46}}, h->picHist->foreColor());
    EXPECT_EQ(firstDifference(shot(h), expected), QString());
}

// Resizing redraws nothing: the graph stays where it was, cut at a smaller edge, and new area is
// background.
TEST_F(HistogramPictureTest, AResizeKeepsTheGraphAndShowsBackgroundInNewArea) {
    frmHistogram *h = window(300, 200);
    h->DrawGraph(bins({qint32(1000), qint32(500)}));
    const QColor fore = h->picHist->foreColor();

    h->resize(400, 250);
    EXPECT_EQ(h->picHist->size(), QSize(400, 250));
    EXPECT_EQ(
        firstDifference(shot(h), expectedPicture(QSize(400, 250), {{22, 3, 196}, {23, 100, 196}}, fore)),
        QString());

    h->resize(23, 150);
    EXPECT_EQ(firstDifference(shot(h), expectedPicture(QSize(23, 150), {{22, 3, 149}}, fore)), QString());

    // Drawing again uses the new size.
    h->DrawGraph(bins({qint32(1000), qint32(500)}));
    EXPECT_EQ(h->picHist->image().size(), QSize(23, 150));
    EXPECT_EQ(firstDifference(shot(h), expectedPicture(QSize(23, 150), {}, fore)), QString())
        << "every column lies left of the picture";
}

// --- The window on a frame ---------------------------------------------------------------------------

class HistogramWindow : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame = load(true);
    }
    // Made as an image window makes it: a child of the frame, loaded, captioned and shown.
    frmHistogram *opened() {
        auto *h = new frmHistogram;
        Frame()->AddChildWindow(h, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        h->Load();
        h->setWindowTitle(QStringLiteral("Histogram - img_5"));
        Frame()->ShowChildWindow(h);
        return h;
    }
    // Sizes the window so that its client area has that size.
    static void setClientSize(frmHistogram *h, QSize size) {
        QWidget *outer = h->frameWidget();
        outer->resize(outer->size() - h->size() + size);
    }
    frmMDI *frame = nullptr;
};

TEST_F(HistogramWindow, LoadGivesTheDesignSizeAndCaption) {
    auto *h = new frmHistogram;
    Frame()->AddChildWindow(h, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    h->Load();
    EXPECT_EQ(h->windowTitle(), QStringLiteral("Histogram"));
    Frame()->ShowChildWindow(h);
    ASSERT_NE(h->frameWidget(), h);
    EXPECT_EQ(h->frameWidget()->size(), QSize(282, 220)); // 4230 x 3300 twips, outer
    EXPECT_EQ(h->picHist->geometry(), h->rect());
    EXPECT_GT(h->picHist->width(), 256) << "the 256 columns fit the picture at load";
}

// The example a newcomer sees: a 300 x 200 picture with bins 1000, 500 and 0 at its left, grabbed as
// the screen shows it. Columns 22 to 24 and the margins are checked pixel by pixel.
TEST_F(HistogramWindow, TheWorkedExampleOnScreen) {
    frmHistogram *h = opened();
    setClientSize(h, QSize(300, 200));
    ASSERT_EQ(h->picHist->size(), QSize(300, 200));
    h->DrawGraph(workedExampleBins());
    const QImage picture = shot(h);
    EXPECT_TRUE(picture.save(QDir::current().filePath(QStringLiteral("HistogramWorkedExample.png"))));
    if (const QString keep = qEnvironmentVariable("GRAYLOOM_KEEP_SHOTS"); !keep.isEmpty())
        picture.save(keep + QStringLiteral("/HistogramWorkedExample.png"));
    ASSERT_EQ(picture.size(), QSize(300, 200));

    const QColor fore = h->picHist->foreColor();
    EXPECT_NE(fore, kBack);
    const struct {
        int x, first, last; // painted rows, both included; first > last paints none
    } columns[] = {{22, 3, 196}, {23, 100, 196}, {24, 1, 0}};
    for (const auto &c : columns)
        for (int y = 0; y < 200; ++y)
            EXPECT_EQ(picture.pixelColor(c.x, y), y >= c.first && y <= c.last ? fore : kBack)
                << "column " << c.x << ", row " << y;
    // The margins: three rows at the top and the bottom, and the columns beside the 256.
    for (int x = 0; x < 300; ++x)
        for (int y : {0, 1, 2, 197, 198, 199})
            EXPECT_EQ(picture.pixelColor(x, y), kBack) << x << ", " << y;
    for (int y = 0; y < 200; ++y)
        for (int x : {0, 21, 278, 299})
            EXPECT_EQ(picture.pixelColor(x, y), kBack) << x << ", " << y;
}

// The user's close only hides the window; it comes back, through its image window, with its graph.
TEST_F(HistogramWindow, AClosedWindowHidesAndReturnsWithItsGraph) {
    frmHistogram *h = opened();
    h->DrawGraph(workedExampleBins());
    const QImage graph = shot(h);

    h->frameWidget()->close();
    EXPECT_FALSE(h->frameWidget()->isVisible());
    EXPECT_FALSE(h->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Forms::Loaded().contains(h));

    Frame()->ShowChildWindow(h);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->windowTitle(), QStringLiteral("Histogram - img_5"));
    EXPECT_EQ(firstDifference(shot(h), graph), QString());
}

// Every other unload goes through, the frame's own closing included.
TEST_F(HistogramWindow, AnUnloadByCodeGoesThrough) {
    for (UnloadMode mode : {vbFormCode, vbFormMDIForm, vbAppWindows}) {
        QPointer<frmHistogram> h = opened();
        QPointer<QWidget> outer = h->frameWidget();
        EXPECT_TRUE(Forms::Unload(h, mode)) << mode;
        EXPECT_FALSE(Forms::Loaded().contains(h.data()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(h.isNull());
        EXPECT_TRUE(outer.isNull());
    }
    QPointer<frmHistogram> last = opened();
    EXPECT_TRUE(Forms::Unload(frame, vbFormCode));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull());
}
