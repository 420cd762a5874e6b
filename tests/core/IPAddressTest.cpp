// The IPv4 address control: packing, reading and writing the address, typing and its fixed size.
#include "core/uctIPAddressCtrl.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TEST(IPAddress, PacksTheAddressIntoFourBytes) {
    EXPECT_EQ(uctIPAddressCtrl::PackAddress(127, 0, 0, 1), 0x7F000001u);
    EXPECT_EQ(uctIPAddressCtrl::PackAddress(192, 168, 0, 1), 0xC0A80001u);
    EXPECT_EQ(uctIPAddressCtrl::PackRange(200, 10), 0xC80A);
    quint8 b[4];
    uctIPAddressCtrl::UnpackAddress(0xFFFFFFFFu, b[0], b[1], b[2], b[3]);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[3], 255);
}

TEST(IPAddress, SetGetClearAndBlank) {
    uctIPAddressCtrl ctrl;
    quint8 b[4];
    ctrl.GetIPAddress(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(QString::number(b[0]) + QString::number(b[3]), QStringLiteral("1271"));
    ctrl.SetIPAddress(192, 168, 0, 1);
    ctrl.GetIPAddress(b[0], b[1], b[2], b[3]);
    EXPECT_EQ((QList<int>{b[0], b[1], b[2], b[3]}), (QList<int>{192, 168, 0, 1}));
    EXPECT_FALSE(ctrl.IsBlank());
    ctrl.Clear();
    EXPECT_TRUE(ctrl.IsBlank());
    ctrl.GetIPAddress(b[0], b[1], b[2], b[3]);
    EXPECT_EQ((QList<int>{b[0], b[1], b[2], b[3]}), (QList<int>{0, 0, 0, 0}));
}

TEST(IPAddress, TypingMovesOnAndRangesHold) {
    uctIPAddressCtrl ctrl;
    ctrl.show();
    ctrl.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ctrl));
    ctrl.Clear();
    ctrl.SetFieldRange(1, 200, 10);
    ctrl.SetFieldRange(4, 1, 1); // no such field: nothing
    ctrl.SetFieldFocus(0);
    QTest::keyClicks(ctrl.field(0), QStringLiteral("10"));
    QTest::keyClick(ctrl.field(0), Qt::Key_Period);
    QTest::keyClicks(QApplication::focusWidget(),
                     QStringLiteral("250")); // three digits move on by themselves
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3."));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    quint8 b[4];
    ctrl.GetIPAddress(b[0], b[1], b[2], b[3]);
    EXPECT_EQ((QList<int>{b[0], b[1], b[2], b[3]}), (QList<int>{10, 200, 3, 4}));
    EXPECT_EQ(ctrl.field(1)->text(), QStringLiteral("200"));
    QTest::keyClicks(ctrl.field(3), QStringLiteral("x")); // no digit, no change
    EXPECT_EQ(ctrl.field(3)->text(), QStringLiteral("4"));
    // Over a shown address, a dotted address typed as written: the "." after three digits does not
    // skip a field.
    ctrl.SetFieldRange(1, 255, 0);
    ctrl.SetIPAddress(127, 0, 0, 1);
    ctrl.SetFieldFocus(0);
    ctrl.field(0)->selectAll();
    QTest::keyClicks(ctrl.field(0), QStringLiteral("192"));
    for (const char *rest : {".", "0", ".", "2", ".", "7"})
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(rest));
    ctrl.GetIPAddress(b[0], b[1], b[2], b[3]);
    EXPECT_EQ((QList<int>{b[0], b[1], b[2], b[3]}), (QList<int>{192, 0, 2, 7}));
}

TEST(IPAddress, KeepsItsSizeAndItsFieldsVisibilityApart) {
    QWidget host;
    uctIPAddressCtrl ctrl(&host);
    ctrl.resize(500, 100);
    EXPECT_EQ(ctrl.size(), QSize(160, 21));
    ctrl.SetAddressVisible(false);
    EXPECT_FALSE(ctrl.AddressVisible());
    EXPECT_FALSE(ctrl.isHidden());
    ctrl.SetAddressVisible(true);
    EXPECT_TRUE(ctrl.AddressVisible());
}

// The height the fields get: whole points with halves to the even neighbour, then the pixels at the
// vertical DPI rounded as MulDiv rounds. A font sized in pixels keeps its size.
TEST(IPAddressFont, AppliedHeightComesFromWholePointsAtTheDpi) {
    struct Case {
        double points;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {9, 96, 12},    {9, 120, 15},
        {10.5, 96, 13}, // 10 points: rounding half up would give 11 points and 15 pixels
        {11.5, 96, 16}, // 12 points
        {10, 96, 13},   {8.6, 96, 12},
        {0.3, 96, 1}, // below a whole point still shows
    };
    for (const Case &c : cases) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(c.points);
        EXPECT_EQ(uctIPAddressCtrl::FontToApply(f, c.dpi).pixelSize(), c.pixels)
            << c.points << " at " << c.dpi;
    }
    QFont pixels;
    pixels.setPixelSize(20);
    EXPECT_EQ(uctIPAddressCtrl::FontToApply(pixels, 96).pixelSize(), 20);
    EXPECT_EQ(uctIPAddressCtrl::FontToApply(pixels, 120).pixelSize(), 20);
}

// Every way of changing the control's font, and what the getters and the fields then show.
TEST(IPAddressFont, EveryChangeReachesTheFieldsExactly) {
    QWidget host;
    uctIPAddressCtrl ctrl(&host);
    ctrl.SetFont(uctIPAddressCtrl::HostDialogFont());
    const int dpi = ctrl.logicalDpiY();
    const auto pixelsOf = [dpi](double points) {
        return int(std::floor(std::nearbyint(points) * dpi / 72.0 + 0.5));
    };
    const auto shown = [&ctrl](int i) { return ctrl.field(i)->font(); };

    // The host's face at 9 points.
    EXPECT_EQ(ctrl.FontName(), host.font().family());
    EXPECT_DOUBLE_EQ(ctrl.FontSize(), 9);
    EXPECT_EQ(shown(0).pixelSize(), pixelsOf(9));
    EXPECT_EQ(shown(0).weight(), QFont::Normal);

    struct Step {
        const char *what;
        std::function<void()> change;
        std::function<bool()> holds;
    };
    const Step steps[] = {
        {"bold", [&] { ctrl.SetFontBold(true); },
         [&] { return ctrl.FontBold() && shown(3).weight() == 700; }},
        {"not bold", [&] { ctrl.SetFontBold(false); },
         [&] { return !ctrl.FontBold() && shown(3).weight() == 400; }},
        {"italic", [&] { ctrl.SetFontItalic(true); }, [&] { return ctrl.FontItalic() && shown(1).italic(); }},
        {"face", [&] { ctrl.SetFontName(QStringLiteral("DejaVu Serif")); },
         [&] {
             return ctrl.FontName() == QLatin1String("DejaVu Serif") &&
                    shown(2).family() == QLatin1String("DejaVu Serif");
         }},
        {"10.5 points", [&] { ctrl.SetFontSize(10.5); },
         [&] { return ctrl.FontSize() == 10.5 && shown(0).pixelSize() == pixelsOf(10); }},
        {"11.5 points", [&] { ctrl.SetFontSize(11.5); },
         [&] { return ctrl.FontSize() == 11.5 && shown(0).pixelSize() == pixelsOf(12); }},
        // No size: the font stays as it was.
        {"0 points", [&] { ctrl.SetFontSize(0); },
         [&] { return ctrl.FontSize() == 11.5 && shown(0).pixelSize() == pixelsOf(12); }},
        {"NaN points", [&] { ctrl.SetFontSize(std::nan("")); },
         [&] { return ctrl.FontSize() == 11.5 && shown(0).pixelSize() == pixelsOf(12); }},
        // The getter's font and the setter share one font: underline set on it comes through.
        {"Font",
         [&] {
             QFont f = ctrl.Font();
             f.setUnderline(true);
             ctrl.SetFont(f);
         },
         [&] { return ctrl.Font().underline() && shown(0).underline() && shown(0).italic(); }},
        // The host's own setFont on the control arrives as a font change.
        {"setFont by the host", [&] { ctrl.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 14)); },
         [&] {
             return shown(1).family() == QLatin1String("DejaVu Sans Mono") &&
                    shown(1).pixelSize() == pixelsOf(14) && !shown(1).italic();
         }},
        // A face that does not exist still gives a font that shows.
        {"no such face", [&] { ctrl.SetFontName(QStringLiteral("No Such Face Anywhere")); },
         [&] { return QFontInfo(shown(0)).pixelSize() > 0 && shown(0).pixelSize() == pixelsOf(14); }},
    };
    for (const Step &step : steps) {
        step.change();
        EXPECT_TRUE(step.holds()) << step.what;
    }
}

// A control that follows its host: the host's font reaches the fields through the change event.
TEST(IPAddressFont, AFontInheritedFromTheHostReachesTheFields) {
    QWidget host;
    uctIPAddressCtrl ctrl(&host);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSize(16);
    f.setBold(true);
    host.setFont(f);
    const int pixels = int(std::floor(16.0 * ctrl.logicalDpiY() / 72.0 + 0.5));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ctrl.field(i)->font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(ctrl.field(i)->font().pixelSize(), pixels);
        EXPECT_EQ(ctrl.field(i)->font().weight(), 700);
    }
}

} // namespace
