// The screen-capture window with a made-up screen: the BMP it stores, its binding, the areas it
// leaves alone, its failures, its closing, and the load that refuses a platform without a screen.
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"
#include "tools/CaptureBmp.h"
#include "tools/frmCapture.h"

#include <QPushButton>
#include <QTimer>
#include <QtEndian>

namespace {

using namespace imagewin_test;

class Capture : public ImageWindow {
protected:
    void SetUp() override {
        ImageWindow::SetUp();
        frame = loadLocal();
        logMark = logLines(frame).size();
    }
    // The pictures put into the capture file, in order.
    QList<QByteArray> storedPictures() const {
        QList<QByteArray> out;
        for (const ozarsim::JournalEntry &e : world->journal()) {
            if (e.member == QLatin1String("Value") && e.put &&
                e.object.endsWith(QLatin1String("CaptureImage")))
                out.append(e.args.value(0).isArray() ? e.args.value(0).array().bytes() : QByteArray());
        }
        return out;
    }
    // Sizes the window so that the copied area is w by h pixels.
    static void sizeArea(frmCapture &w, int width, int height) {
        w.resize(width, height + w.stbInfo->height());
    }

    FakeScreenCopy screen;
};

quint32 u32(const QByteArray &b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray &b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// The area of the Part's two examples, with and without fillers: every header field, every pixel
// the right way up in blue, green, red, and the fillers zero.
TEST_F(Capture, AStoredPictureIsTheWholeBottomUpBmpOfTheArea) {
    struct Case {
        int width, height;
        int stride;
    };
    const Case cases[] = {{101, 50, 304}, {100, 50, 300}, {1, 1, 4}, {2, 3, 8}};
    frmCapture &w = frmCapture::Instance();
    w.setImageID(120);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        world->clearJournal();
        sizeArea(w, c.width, c.height);
        w.timRefresh_Timer();
        ASSERT_EQ(screen.areas.size() > 0, true);
        EXPECT_EQ(screen.areas.last(), QRect(w.mapToGlobal(QPoint(0, 0)), QSize(c.width, c.height)));
        const QList<QByteArray> stored = storedPictures();
        ASSERT_EQ(stored.size(), 1);
        const QByteArray &b = stored.first();
        const int s = c.stride * c.height + 54;
        ASSERT_EQ(b.size(), s);
        EXPECT_EQ(b.left(2), QByteArray("BM"));
        EXPECT_EQ(u32(b, 2), quint32(s));
        EXPECT_EQ(u16(b, 6), 0);
        EXPECT_EQ(u16(b, 8), 0);
        EXPECT_EQ(u32(b, 10), 54u);
        EXPECT_EQ(u32(b, 14), 40u);
        EXPECT_EQ(u32(b, 18), quint32(c.width));
        EXPECT_EQ(u32(b, 22), quint32(c.height));
        EXPECT_EQ(u16(b, 26), 1);
        EXPECT_EQ(u16(b, 28), 24);
        EXPECT_EQ(u32(b, 30), 0u);
        EXPECT_EQ(u32(b, 34), quint32(c.stride * c.height));
        for (int at : {38, 42, 46, 50})
            EXPECT_EQ(u32(b, at), 0u) << at;
        int wrong = 0;
        for (int row = 0; row < c.height; ++row) {
            const int y = c.height - 1 - row; // the bottom row is stored first
            const char *line = b.constData() + 54 + row * c.stride;
            for (int x = 0; x < c.width; ++x) {
                const QRgb p = FakeScreenCopy::pattern(x, y);
                const uchar *px = reinterpret_cast<const uchar *>(line + 3 * x);
                wrong += px[0] != qBlue(p) || px[1] != qGreen(p) || px[2] != qRed(p);
            }
            for (int f = 3 * c.width; f < c.stride; ++f)
                wrong += line[f] != 0;
        }
        EXPECT_EQ(wrong, 0);
        // The first bytes are the bottom-left pixel; the last pixel is the top row's right end.
        const QRgb first = FakeScreenCopy::pattern(0, c.height - 1);
        EXPECT_EQ(uchar(b[54]), qBlue(first));
        EXPECT_EQ(uchar(b[56]), qRed(first));
        const QRgb last = FakeScreenCopy::pattern(c.width - 1, 0);
        const int lastPixel = s - c.stride + 3 * (c.width - 1);
        EXPECT_EQ(uchar(b[lastPixel]), qBlue(last));
        EXPECT_EQ(uchar(b[lastPixel + 2]), qRed(last));
        // The memory holds that picture.
        EXPECT_EQ(world->localVexa().memory(120).image.size(), QSize(c.width, c.height));
    }
}

// ImageID 0 copies nothing although the timer ticks; 7 shows in the bar and binds the file to 7.
TEST_F(Capture, ImageIdZeroStoresNothingAndSevenBindsMemorySeven) {
    frmCapture &w = frmCapture::Instance();
    EXPECT_EQ(w.ImageID(), 0);
    EXPECT_EQ(w.panelText(1), QStringLiteral("ID : 0"));
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile")),
              QStringList{QStringLiteral("ipr.AddFile(\"CaptureImage\", \"@IfNotMember, ID=0\")")});
    sizeArea(w, 40, 30);
    w.timRefresh_Timer();
    EXPECT_TRUE(screen.areas.isEmpty());
    EXPECT_TRUE(storedPictures().isEmpty());

    w.setImageID(7);
    EXPECT_EQ(w.ImageID(), 7);
    EXPECT_EQ(w.panelText(1), QStringLiteral("ID : 7"));
    EXPECT_EQ(journal(QStringLiteral("ipr/CaptureImage.ID")),
              QStringList{QStringLiteral("ipr/CaptureImage.ID = 7")});
    w.timRefresh_Timer();
    EXPECT_EQ(storedPictures().size(), 1);
    EXPECT_EQ(world->localVexa().memory(7).image.size(), QSize(40, 30));

    w.setImageID(0);
    w.timRefresh_Timer();
    EXPECT_EQ(storedPictures().size(), 1);
    EXPECT_EQ(newLog(), QStringList());
}

// The "=" button binds the window to its image and starts it; a second image rebinds the same
// window where the user left it, with no second file.
TEST_F(Capture, RebindingFromTwelveToTwentyFiveLeavesTheWindowInPlace) {
    frmImage *first = open(frame, 112);
    frmImage *second = open(frame, 125);
    mark();
    first->cmdCapture->click();
    frmCapture &w = frmCapture::Instance();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.timRefresh->isActive());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Image Capture"));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(w.parentWidget(), nullptr);
    EXPECT_EQ(w.panelText(1), QStringLiteral("ID : 112"));
    w.move(w.pos() + QPoint(30, 20));
    const QRect placed = w.geometry();

    second->cmdCapture->click();
    EXPECT_EQ(&frmCapture::Instance(), &w);
    EXPECT_EQ(w.geometry(), placed);
    EXPECT_EQ(w.ImageID(), 125);
    EXPECT_EQ(w.panelText(1), QStringLiteral("ID : 125"));
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile(\"CaptureImage\"")).size(), 1);
    w.timRefresh_Timer();
    EXPECT_FALSE(world->localVexa().memory(125).image.isNull());
    EXPECT_EQ(newLog(), QStringList());
    w.timRefresh->stop();
}

// Shrunk to its status bar (or below), the window asks for no copy and stores nothing; the bar
// shows the whole client area and stays the only visible part.
TEST_F(Capture, AnAreaWithNoHeightOrWidthStoresNothing) {
    frmCapture &w = frmCapture::Instance();
    w.setImageID(120);
    w.show(); // a hidden window hears of its size only when shown
    const int bar = w.stbInfo->height();
    ASSERT_GT(bar, 0);
    for (const QSize size : {QSize(120, bar), QSize(120, bar - 5), QSize(0, bar + 30)}) {
        w.resize(size);
        w.timRefresh_Timer();
        EXPECT_EQ(w.panelText(2), QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(w.mask(), QRegion(w.stbInfo->geometry()));
    }
    EXPECT_TRUE(screen.areas.isEmpty());
    EXPECT_TRUE(storedPictures().isEmpty());
    sizeArea(w, 120, 1);
    w.timRefresh_Timer();
    EXPECT_EQ(storedPictures().size(), 1);
    EXPECT_EQ(w.stbInfo->geometry().bottom(), w.height() - 1);
}

// Only the area above the bar takes the see-through key colour: the bar's panels keep readable colours.
TEST_F(Capture, TheStatusBarKeepsTheDesktopColours) {
    frmCapture &w = frmCapture::Instance();
    w.show();
    const QColor key = w.palette().color(QPalette::Window);
    const QPalette bar = w.stbInfo->palette();
    EXPECT_NE(bar.color(QPalette::Window), key);
    EXPECT_EQ(bar.color(QPalette::Window), QGuiApplication::palette().color(QPalette::Window));
    EXPECT_NE(bar.color(QPalette::WindowText), bar.color(QPalette::Window));
    const QImage shot = w.stbInfo->grab().toImage();
    EXPECT_NE(shot.pixelColor(shot.width() - 3, shot.height() / 2), key);
}

// A copy that fails and a picture the provider refuses are passed over; the next tick stores.
TEST_F(Capture, FailuresPassSilentlyAndTheNextTickTriesAgain) {
    frmCapture &w = frmCapture::Instance();
    w.setImageID(120);
    sizeArea(w, 16, 8);
    screen.fail = true;
    w.timRefresh_Timer();
    EXPECT_TRUE(storedPictures().isEmpty());
    screen.fail = false;
    world->injectFault({QStringLiteral("Value="), QString(), 5, QStringLiteral("refused"), false});
    EXPECT_NO_THROW(w.timRefresh_Timer());
    w.timRefresh_Timer();
    EXPECT_EQ(storedPictures().size(), 2); // the refused put and the stored one
    EXPECT_EQ(world->localVexa().memory(120).image.size(), QSize(16, 8));
    EXPECT_EQ(newLog(), QStringList());
    EXPECT_EQ(boxes.shown.size(), 0);
}

// The user's close stops the timer and unloads the window; the ID and the file stay, so the next
// use needs no second file and shows the ID it had.
TEST_F(Capture, ClosingKeepsTheBindingForTheNextShow) {
    frmImage *image = open(frame, 130);
    mark();
    image->cmdCapture->click();
    QPointer<frmCapture> w = &frmCapture::Instance();
    QTimer *timer = w->timRefresh;
    ASSERT_TRUE(timer->isActive());
    w->close();
    EXPECT_FALSE(timer->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCapture")), nullptr);

    frmCapture &again = frmCapture::Instance();
    EXPECT_EQ(again.ImageID(), 130);
    EXPECT_EQ(again.panelText(1), QStringLiteral("ID : 130"));
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.timRefresh->isActive());
    image->cmdCapture->click();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(journal(QStringLiteral("ipr.AddFile(\"CaptureImage\"")).size(), 1);
    EXPECT_EQ(newLog(), QStringList());
    again.timRefresh->stop();
}

// Where the screen cannot be copied the load refuses, naming the platform: the "=" button writes
// the error line, and no window or timer is left running.
TEST_F(Capture, OnAPlatformWithoutAScreenTheButtonWritesTheError) {
    Services::setScreenCopy(nullptr); // the real copy, on the offscreen platform
    const QString reason = QStringLiteral("The screen cannot be copied on the \"offscreen\" platform, which "
                                          "shows only this program's windows");
    try {
        frmCapture::Instance();
        ADD_FAILURE() << "the load went through";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(), reason);
    }
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCapture")), nullptr);

    frmImage *image = open(frame, 120);
    mark();
    const QString script = g_oScriptGen->ScriptText();
    image->cmdCapture->click();
    EXPECT_EQ(newLog(), QStringList{QStringLiteral("Failed. (0x00000005: ") + reason + QLatin1Char(')')});
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCapture")), nullptr);
    EXPECT_EQ(journal(QStringLiteral("ipr/CaptureImage")), QStringList());
    EXPECT_EQ(g_oScriptGen->ScriptText(), script);
}

// Creation failures pass to the button as well, and the next press tries the creation again.
TEST_F(Capture, AFailedCreationIsReportedAndRetried) {
    frmImage *image = open(frame, 120);
    mark();
    world->injectFault(
        {QStringLiteral("AddFile"), QStringLiteral("CaptureImage"), 7, QStringLiteral("no room"), false});
    image->cmdCapture->click();
    EXPECT_EQ(newLog(), QStringList{QStringLiteral("Failed. (0x00000007: no room)")});
    EXPECT_EQ(Forms::Find(QStringLiteral("frmCapture")), nullptr);
    image->cmdCapture->click();
    EXPECT_EQ(newLog().size(), 1);
    EXPECT_EQ(frmCapture::Instance().ImageID(), 120);
    frmCapture::Instance().timRefresh->stop();
}

// The encoder alone: a null picture and a non-32-bit picture.
TEST(CaptureBmpEncoding, NullGivesNothingAndOtherFormatsAreConverted) {
    CaptureBmp bmp;
    EXPECT_TRUE(bmp.encode(QImage()).isEmpty());
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(200);
    const QByteArray b = bmp.encode(grey);
    ASSERT_EQ(b.size(), 54 + 12 * 2);
    EXPECT_EQ(b.mid(54, 9), QByteArray(9, char(200)));
    EXPECT_EQ(b.mid(63, 3), QByteArray(3, '\0'));
}

} // namespace
