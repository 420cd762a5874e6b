// The IPv4 address control: packing, reading and writing the address, typing and its fixed size.
#include "core/uctIPAddressCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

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
    ctrl.SetFontSize(10.5);
    EXPECT_EQ(ctrl.AppliedFont().pointSize(), 10); // halves go to the even neighbour
    ctrl.SetFontSize(11.5);
    EXPECT_EQ(ctrl.AppliedFont().pointSize(), 12);
    EXPECT_DOUBLE_EQ(ctrl.FontSize(), 11.5);
    ctrl.SetFontItalic(true);
    EXPECT_TRUE(ctrl.FontItalic());
    EXPECT_TRUE(ctrl.field(2)->font().italic());
}

} // namespace
