// One real capture on an X server: what lies beneath the see-through window is stored, the right way
// up, without the window's own colour. Run through xvfb-run; without a display it is skipped.
#include "tests/support/FrameFixture.h"
#include "tools/frmCapture.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

const QColor kTop(0, 200, 0);
const QColor kBottom(0, 0, 220);

// A window of two colours, the top half over the bottom half.
class TwoColours : public QWidget {
public:
    TwoColours() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(0, 0, width(), height() / 2, kTop);
        p.fillRect(0, height() / 2, width(), height() - height() / 2, kBottom);
    }
};

QColor onScreen(const QPoint &at) {
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

class RealCapture : public FrameFixture {};

TEST_F(RealCapture, TheAreaBeneathIsStoredTheRightWayUp) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (CTest runs it through xvfb-run); the platform here is \""
                     << QGuiApplication::platformName().toStdString() << '"';
    frmMDI *f = load(true);
    f->hide();

    TwoColours under;
    under.setGeometry(100, 100, 200, 200); // top half y 100-199, bottom half y 200-299
    under.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
    ASSERT_TRUE(QTest::qWaitFor([] { return onScreen(QPoint(150, 250)) == kBottom; }, 5000));

    frmCapture &w = frmCapture::Instance();
    w.setImageID(120);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Sized after it is shown, so the see-through part must follow the new size.
    const int bar = w.stbInfo->height();
    w.setGeometry(140, 150, 120, 100 + bar);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return w.geometry() == QRect(140, 150, 120, 100 + bar) &&
                   onScreen(QPoint(200, 250 + bar / 2)) != kBottom;
        },
        5000))
        << "the window's status bar never showed";
    ASSERT_EQ(w.captureArea(), QRect(140, 150, 120, 100));

    w.timRefresh_Timer();
    const QImage stored = world->localVexa().memory(120).image;
    ASSERT_EQ(stored.size(), QSize(120, 100));
    int top = 0, bottom = 0, own = 0, other = 0;
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            const QColor c = stored.pixelColor(x, y);
            if (c == frmCapture::kKeyColor)
                ++own;
            else if (c == (y < 50 ? kTop : kBottom))
                ++(y < 50 ? top : bottom);
            else
                ++other;
        }
    }
    EXPECT_EQ(own, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(top, 120 * 50);
    EXPECT_EQ(bottom, 120 * 50);
}

void printWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "Qt: %s\n", qPrintable(message));
}

} // namespace

// The shared main forces the offscreen platform; this program wants the X server's screen.
int main(int argc, char **argv) {
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(printWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
