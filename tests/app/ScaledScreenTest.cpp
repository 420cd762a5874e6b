// The pointer and the marks at a device pixel ratio above 1: CTest runs this program at QT_SCALE_FACTOR
// 2 and 1.5, where the pointer over device pixel d is at d / ratio. What the picture shows is read from the
// grabbed widget itself: each picture pixel's colour encodes its place. A press or a drag at any device
// pixel of a picture pixel names that pixel in the image window's rows, GetColor's answer and the main
// screen's status bar; every mark covers exactly the picture pixels it covers at a ratio of 1. The
// property grid's cells and column border and the frame's bars take the pixel under the pointer too.
#include "platform/PointerPosition.h"
#include "propgrid/FlexGrid.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tests/support/XvfbServer.h"
#include "tools/frmScreen.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <functional>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 30;
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kBlue = 0x40;
const QPoint kPixel(11, 11);
const QPoint kNeighbour(12, 12);

// A picture whose pixel (x, y) is RGB(x, y, 0x40). No mark colour has that blue.
QImage codedPicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            line[3 * x] = uchar(x);
            line[3 * x + 1] = uchar(y);
            line[3 * x + 2] = kBlue;
        }
    }
    return image;
}

// A widget as it is on the screen, one image pixel per device pixel.
QImage onScreen(QWidget *w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The same widget painted at a ratio of 1.
QImage atRatioOne(QWidget *w) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::black);
    w->render(&image);
    return image;
}

// Which picture pixel each device pixel of an unmarked grab shows.
class PixelsShown {
public:
    explicit PixelsShown(const QImage &grab) : m_size(grab.size()) {
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                const QRgb c = grab.pixel(x, y);
                m_pixels.append(qBlue(c) == kBlue ? QPoint(qRed(c), qGreen(c)) : QPoint(-1, -1));
            }
        }
    }
    QSize size() const { return m_size; }
    QPoint at(int x, int y) const { return m_pixels[qsizetype(y) * m_size.width() + x]; }
    // The device pixels that show a picture pixel.
    QList<QPoint> devicePixelsOf(QPoint pixel) const {
        QList<QPoint> out;
        for (int y = 0; y < m_size.height(); ++y) {
            for (int x = 0; x < m_size.width(); ++x) {
                if (at(x, y) == pixel)
                    out.append(QPoint(x, y));
            }
        }
        return out;
    }
    // Every device pixel shows a picture pixel.
    bool whole() const { return !m_pixels.contains(QPoint(-1, -1)); }

private:
    QSize m_size;
    QList<QPoint> m_pixels;
};

// Where the pointer over a device pixel is, in logical pixels, as the window system reports it.
QPointF pointerAt(QPoint device, qreal ratio) {
    return QPointF(device.x() / ratio, device.y() / ratio);
}

// The pointer positions over the device pixels of one logical pixel along an axis.
QList<qreal> positionsIn(int pixel, qreal ratio) {
    QList<qreal> out;
    for (int d = int(std::ceil(pixel * ratio)); d < int(std::ceil((pixel + 1) * ratio)); ++d)
        out.append(d / ratio);
    return out;
}

std::string where(QPointF p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()).toStdString();
}

void mouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}
void press(QWidget *target, QPointF at) {
    mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
void moveTo(QWidget *target, QPointF at) {
    mouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
void release(QWidget *target, QPointF at) {
    mouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The device pixels of a grab that differ from the ratio-1 painting at the picture pixel they show: a
// marked picture pixel must be marked on every device pixel, an unmarked one on none.
QStringList differences(const QImage &seen, const PixelsShown &shown, const QImage &atOne) {
    QStringList out;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QPoint p = shown.at(x, y);
            if (seen.pixel(x, y) != atOne.pixel(p))
                out.append(QStringLiteral("device (%1, %2) of pixel (%3, %4): %5 for %6")
                               .arg(x)
                               .arg(y)
                               .arg(p.x())
                               .arg(p.y())
                               .arg(seen.pixel(x, y), 8, 16)
                               .arg(atOne.pixel(p), 8, 16));
        }
    }
    return out;
}

// How many pixels of the ratio-1 painting carry a colour.
int pixelsOf(const QImage &image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour.rgb() ? 1 : 0;
    }
    return n;
}

class Scaled : public ImageWindow {
protected:
    void SetUp() override {
        ImageWindow::SetUp();
        ASSERT_GT(qApp->devicePixelRatio(), 1.0)
            << "this program checks a device pixel ratio above 1: run it with QT_SCALE_FACTOR=2 or 1.5";
        world->localVexa().setImage(kId, codedPicture());
    }

    // The image window on a command, its picture loaded and unmarked.
    frmImage *openShowing(qint32 code) {
        frmImage *w = openOnCommand(kId, code);
        if (!w)
            return nullptr;
        w->timRefresh_Timer();
        w->picImage->setMark(SelectionMark());
        EXPECT_EQ(w->picImage->size(), QSize(kWidth, kHeight));
        mark();
        return w;
    }

    // The main screen on the coded picture at full size, with the click mark off the picture.
    frmScreen *mainScreen() {
        frame = loadLocal();
        frame->ShowMainScreen();
        frmScreen *s = frame->MainScreen();
        s->SetOzarFile(kId, 0);
        s->m_lClickX = s->m_lClickY = -10;
        s->timRefresh_Timer();
        EXPECT_EQ(s->picImage[0]->size(), QSize(kWidth, kHeight));
        return s;
    }

    // What the picture shows where; every device pixel shows one picture pixel.
    static PixelsShown shownOn(QWidget *picture) {
        PixelsShown shown(onScreen(picture));
        EXPECT_TRUE(shown.whole()) << "a device pixel shows no picture pixel";
        return shown;
    }

    // The pointer positions over every device pixel of a picture pixel; it has at least one.
    static QList<QPointF> pointerOver(const PixelsShown &shown, QPoint pixel, qreal ratio) {
        QList<QPointF> out;
        for (const QPoint &d : shown.devicePixelsOf(pixel))
            out.append(pointerAt(d, ratio));
        EXPECT_FALSE(out.isEmpty()) << "no device pixel shows " << where(pixel);
        return out;
    }
};

// --- The pointer names the picture pixel under it ---------------------------------------------------

TEST_F(Scaled, APressOrADragOnTheImageWindowWritesThePixelsUnderThePointer) {
    frmImage *w = openShowing(100); // SetROI: X, Y, W, H in rows 0 to 3
    ASSERT_NE(w, nullptr);
    const qreal ratio = w->picImage->devicePixelRatioF();
    const PixelsShown shown = shownOn(w->picImage);

    // A click: both corners on the pixel, one pixel wide and high.
    for (const QPoint &pixel : {kPixel, kNeighbour}) {
        for (const QPointF &at : pointerOver(shown, pixel, ratio)) {
            press(w->picImage, at);
            release(w->picImage, at);
            EXPECT_EQ(selection(w), (QList<qint32>{pixel.x(), pixel.y(), pixel.x(), pixel.y()})) << where(at);
            EXPECT_EQ(values(w, {0, 1, 2, 3}), (QList<qint32>{pixel.x(), pixel.y(), 1, 1})) << where(at);
        }
    }
    // A drag either way between the two pixels: their rectangle, whichever device pixels it joins.
    for (const auto &[from, to] : {std::pair{kPixel, kNeighbour}, std::pair{kNeighbour, kPixel}}) {
        for (const QPointF &start : pointerOver(shown, from, ratio)) {
            for (const QPointF &end : pointerOver(shown, to, ratio)) {
                press(w->picImage, start);
                moveTo(w->picImage, end);
                EXPECT_EQ((QList<qint32>{w->m_lSelEndX, w->m_lSelEndY}), (QList<qint32>{to.x(), to.y()}))
                    << where(start) << " to " << where(end);
                release(w->picImage, end);
                EXPECT_EQ(values(w, {0, 1, 2, 3}), (QList<qint32>{11, 11, 2, 2}))
                    << where(start) << " to " << where(end);
            }
        }
    }
}

TEST_F(Scaled, GetColorReadsThePixelUnderThePointer) {
    frmImage *w = openShowing(104); // GetColor: X and Y in rows 0 and 1
    ASSERT_NE(w, nullptr);
    const qreal ratio = w->picImage->devicePixelRatioF();
    const PixelsShown shown = shownOn(w->picImage);
    for (const QPoint &pixel : {kPixel, kNeighbour}) {
        for (const QPointF &at : pointerOver(shown, pixel, ratio)) {
            press(w->picImage, at);
            release(w->picImage, at);
            EXPECT_EQ(values(w, {0, 1}), (QList<qint32>{pixel.x(), pixel.y()})) << where(at);
            w->cmdExec->click();
            // The colour read is the pixel's own: its place, and the picture's blue.
            EXPECT_EQ(ints(w->upgResult->Items()->Item(Variant(qint32(0)))->Tag()),
                      (QList<qint32>{pixel.x(), pixel.y(), kBlue}))
                << where(at);
        }
    }
}

TEST_F(Scaled, AClickOnTheMainScreenShowsThePixelUnderThePointer) {
    frmScreen *s = mainScreen();
    ScreenPicture *picture = s->picImage[0];
    const qreal ratio = picture->devicePixelRatioF();
    const PixelsShown shown = shownOn(picture);
    for (const QPoint &pixel : {kPixel, kNeighbour}) {
        for (const QPointF &at : pointerOver(shown, pixel, ratio)) {
            press(picture, at);
            release(picture, at);
            EXPECT_EQ(QPoint(s->m_lClickX, s->m_lClickY), pixel) << where(at);
            s->timRefresh_Timer();
            EXPECT_EQ(s->panelText(5), QStringLiteral("%1, %2").arg(pixel.x()).arg(pixel.y())) << where(at);
        }
    }
}

// --- Every mark covers whole picture pixels ----------------------------------------------------------

TEST_F(Scaled, TheImageWindowsMarksCoverThePixelsTheyName) {
    const struct {
        qint32 code;
        QList<qint32> corners; // start x, start y, end x, end y
        const char *why;
    } cases[] = {
        {100, {11, 11, 40, 30}, "SetROI: the outline, its centre cross and its side ticks"},
        {500, {11, 11, 50, 37}, "Line: a slanting segment"},
        {104, {11, 11, 11, 11}, "GetColor: the dot"},
    };
    frmImage *w = openShowing(100);
    ASSERT_NE(w, nullptr);
    const PixelsShown shown = shownOn(w->picImage);
    for (const auto &c : cases) {
        w->chooseCommand(c.code);
        if (w->m_lCmdCode != c.code)
            showRecord(w, c.code);
        w->m_lSelStartX = c.corners[0];
        w->m_lSelStartY = c.corners[1];
        w->m_lSelEndX = c.corners[2];
        w->m_lSelEndY = c.corners[3];
        w->timRefresh_Timer();
        ASSERT_FALSE(w->picImage->mark().isEmpty()) << c.why;
        const QImage atOne = atRatioOne(w->picImage);
        EXPECT_GT(pixelsOf(atOne, QColor(255, 0, 0)), 0) << c.why;
        EXPECT_EQ(differences(onScreen(w->picImage), shown, atOne).mid(0, 8), QStringList()) << c.why;
    }
}

TEST_F(Scaled, TheMainScreensLinesAndClickMarkCoverThePixelsTheyName) {
    frmScreen *s = mainScreen();
    ScreenPicture *picture = s->picImage[0];
    const PixelsShown shown = shownOn(picture);
    s->mnuRotItem_Click(2);  // every 30 degrees: slanting diameters
    s->mnuGridItem_Click(3); // every 10 pixels
    s->m_lClickX = kPixel.x();
    s->m_lClickY = kPixel.y();
    for (const char *overlay : {"NoLine", "CenterLine", "Grid"}) {
        s->button(QString::fromLatin1(overlay))->trigger();
        s->timRefresh_Timer();
        const QImage atOne = atRatioOne(picture);
        EXPECT_GT(pixelsOf(atOne, picture->fillColor), 0) << overlay;
        if (QLatin1String(overlay) != QLatin1String("NoLine")) {
            EXPECT_GT(pixelsOf(atOne, picture->foreColor), 0) << overlay;
        }
        EXPECT_EQ(differences(onScreen(picture), shown, atOne).mid(0, 8), QStringList()) << overlay;
    }
}

// --- The grid and the frame's bars -------------------------------------------------------------------

class ScaledControls : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_GT(qApp->devicePixelRatio(), 1.0)
            << "this program checks a device pixel ratio above 1: run it with QT_SCALE_FACTOR=2 or 1.5";
    }
};

// A press picks the row of the pixel under the pointer; the column border's grip and the width a drag
// gives the first column are that pixel's too.
TEST_F(ScaledControls, TheGridsCellsAndColumnBorderAreThePixelsUnderThePointer) {
    FlexGrid grid;
    grid.resize(300, 200);
    grid.setRows(6);
    // 21 pixels high: at a ratio of 1.5 the last device pixel of a row then reports a position two thirds
    // into that pixel.
    grid.setRowHeight(21);
    grid.show();
    QWidget *viewport = grid.viewport();
    const qreal ratio = viewport->devicePixelRatioF();
    const int valueColumn = grid.colWidth(0) + 40;
    for (int pixel = 0; pixel < 4 * 21; ++pixel) {
        for (const qreal y : positionsIn(pixel, ratio)) {
            press(viewport, QPointF(valueColumn, y));
            release(viewport, QPointF(valueColumn, y));
            EXPECT_EQ(grid.row(), pixel / 21) << "y = " << y;
        }
    }

    const int border = grid.colWidth(0);
    for (const qreal grip : positionsIn(border + 3, ratio)) {
        for (int width = 40; width < 44; ++width) {
            for (const qreal x : positionsIn(width, ratio)) {
                grid.setColWidth(0, border);
                press(viewport, QPointF(grip, 10));
                moveTo(viewport, QPointF(x, 10));
                release(viewport, QPointF(x, 10));
                EXPECT_EQ(grid.colWidth(0), width) << "from " << grip << " to " << x;
            }
        }
    }
}

// The bars move the panes by the pixel under the pointer, 15 twips each.
TEST_F(ScaledControls, TheFramesBarsMoveByThePixelUnderThePointer) {
    frmMDI *frame = load(true);
    ASSERT_TRUE(frame->picHBar->isVisible());
    const qreal ratio = frame->picHBar->devicePixelRatioF();
    const struct {
        QWidget *bar;
        std::function<int()> place; // in twips
        std::function<QPointF(qreal)> at;
        QList<int> pixels;
    } cases[] = {
        {frame->picVBar,
         [frame] { return frame->panes.frameWidth; },
         [](qreal v) { return QPointF(v, 10); },
         {3, -1}},
        {frame->picHBar,
         [frame] { return frame->panes.picHBar.top(); },
         [](qreal v) { return QPointF(10, v); },
         {-1, -3}},
    };
    for (const auto &c : cases) {
        for (const int pixel : c.pixels) {
            for (const qreal v : positionsIn(pixel, ratio)) {
                const int before = c.place();
                press(c.bar, c.at(0));
                moveTo(c.bar, c.at(v));
                release(c.bar, c.at(v));
                EXPECT_EQ(c.place() - before, 15 * pixel) << c.bar->objectName().toStdString() << " at " << v;
            }
        }
    }
}

// --- The real pointer on an X server ----------------------------------------------------------------

// On X, Qt rounds the pointer's position to whole logical pixels before any widget sees it: the device
// pixel comes from the X server's own event. Runs in a child of the test below, on an X server of its own
// at the same scale factor. Each click is a real one, made with xdotool at a device pixel of the frame's
// window that shows the picture pixel.
TEST_F(Scaled, DISABLED_RealClicksNameThePixelsShownUnderThePointer) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WatchPointerEvents();
    frmImage *w = openShowing(100); // SetROI: X, Y, W, H in rows 0 to 3
    ASSERT_NE(w, nullptr);
    QWidget *top = w->window();
    top->raise();
    top->activateWindow();
    // What the X server shows in the frame's window, device pixel by device pixel, once it shows the picture.
    QImage seen;
    QElapsedTimer painted;
    painted.start();
    do {
        QTest::qWait(50);
        seen = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    } while (PixelsShown(seen).devicePixelsOf(kNeighbour).isEmpty() && painted.elapsed() < 10000);
    const PixelsShown shown(seen);
    const QString window = QString::number(top->winId());
    for (const QPoint &pixel : {kPixel, kNeighbour}) {
        const QList<QPoint> devices = shown.devicePixelsOf(pixel);
        ASSERT_FALSE(devices.isEmpty()) << "no device pixel shows " << where(pixel);
        for (const QPoint &d : devices) {
            w->m_lSelStartX = w->m_lSelStartY = -1;
            // Apart enough that no two clicks make a double click.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                      window, QString::number(d.x()), QString::number(d.y()),
                                                      QStringLiteral("click"), QStringLiteral("1")});
            ASSERT_TRUE(xdotool.waitForFinished(10000) && xdotool.exitCode() == 0);
            QElapsedTimer timer;
            timer.start();
            while (w->m_lSelStartX == -1 && timer.elapsed() < 5000)
                QTest::qWait(10);
            QTest::qWait(50); // the release, which writes the rows
            EXPECT_EQ(values(w, {0, 1}), (QList<qint32>{pixel.x(), pixel.y()})) << "device " << where(d);
        }
    }
}

TEST(ScaledOnX, RealClicksNameThePixelsShownUnderThePointer) {
    XvfbServer x;
    if (!x.running())
        GTEST_SKIP() << x.failure().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QProcess child;
    child.setProcessEnvironment(x.environment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                // The test main picks the offscreen platform; the command line's platform comes first.
                {QStringLiteral("-platform"), QStringLiteral("xcb"),
                 QStringLiteral("--gtest_filter=Scaled.DISABLED_RealClicksNameThePixelsShownUnderThePointer"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    child.waitForFinished();
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(ended) << "the clicks did not end\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[       OK ] Scaled.DISABLED_RealClicks"), std::string::npos) << output;
}

} // namespace
