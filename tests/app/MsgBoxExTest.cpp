/*
 * Tests drive the extended message box by filling its public fields: buttons, options, messages,
 * check box and expander text. Each test then either calls BuildLayout to inspect the controls and
 * their places in twips, or shows the box modally and acts on it from a queued callback. The value
 * returned is the clicked button's index, or 5005 for the cancel button and the close box. SetUp
 * loads the English strings so that ResStr turns numeric ids into the texts the box shows.
 */
#include "app/frmMsgBoxEx.h"
#include "core/modLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Wraps the values in a VT_VARIANT array, the form the button and option fields take.
Variant list(const QList<Variant> &v) {
    return Variant(VariantArray::fromList(VT_VARIANT, v));
}

class MsgBoxEx : public ::testing::Test {
protected:
    void SetUp() override { InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt")); }
    // Shows the box and lets the test act on it while it waits, as a user would.
    qint32 show(frmMsgBoxEx &box, const std::function<void(frmMsgBoxEx &)> &act) {
        // A zero-delay timer fires only once an event loop runs, so the action runs inside
        // ShowBox's wait and sees the finished box. The references it captures stay valid because
        // show does not return before ShowBox does.
        QTimer::singleShot(0, [&] { act(box); });
        return box.ShowBox(nullptr);
    }
};

TEST_F(MsgBoxEx, OneButtonGivesAPlainInformationBox) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("OK")});
    const qint32 result = show(box, [](frmMsgBoxEx &b) { b.Cmd[0]->click(); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(box.imgMsg[0]->isHidden());
    EXPECT_TRUE(box.lblMain->isHidden());
    EXPECT_TRUE(box.lblMsg->isHidden());
    EXPECT_TRUE(box.Opt[0]->isHidden());
    EXPECT_TRUE(box.Chk->isHidden());
    EXPECT_TRUE(box.lblExpand->isHidden());
    const QRect button = box.placeOf(box.Cmd[0]);
    EXPECT_GE(button.width(), 1500);
    // QRect::right() is left + width - 1, so the extra 1 turns it into the gap between the
    // button's right edge and the client edge.
    EXPECT_EQ(box.clientWidthTwips() - button.right() - 1, 150); // right-aligned 150 twips from the edge
    EXPECT_FALSE(box.hasCloseBox());                             // no cancel button, no close box
}

TEST_F(MsgBoxEx, TheCancelButtonIsTheOneGivenAs5005) {
    // Choice -1 means closing the window instead of clicking a button.
    for (int choice : {0, 1, 2, -1}) {
        frmMsgBoxEx box;
        box.m_varButtons = list({Variant("&Retry"), Variant("&Skip"), Variant(qint32(5005))});
        const qint32 result = show(box, [choice](frmMsgBoxEx &b) {
            if (choice >= 0)
                b.Cmd[choice]->click();
            else
                b.close(); // the close box acts as the cancel button
        });
        EXPECT_EQ(box.m_lCancel, 2);
        EXPECT_EQ(box.Cmd[2]->text(), ResStr(Variant(qint32(5005))));
        // Buttons 0 and 1 return their index, but the cancel button at index 2 and the close box
        // both return 5005.
        EXPECT_EQ(result, choice == 0 ? 0 : choice == 1 ? 1 : 5005) << choice;
    }
}

TEST_F(MsgBoxEx, OptionsGateTheButtonsUntilOneIsChosen) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("OK"), Variant(qint32(5005))});
    box.m_varOptions = list({Variant("&First"), Variant("&Second")});
    box.BuildLayout();
    EXPECT_FALSE(box.Cmd[0]->isEnabled());
    // Before any option is picked, only the cancel button stays usable.
    EXPECT_TRUE(box.Cmd[1]->isEnabled()); // only the cancel button
    box.Opt[1]->click();
    EXPECT_EQ(box.m_lOptValue, 1);
    EXPECT_TRUE(box.Cmd[0]->isEnabled());

    frmMsgBoxEx none;
    none.m_varButtons = list({Variant("OK")});
    none.m_varOptions = list({Variant("A")});
    none.BuildLayout();
    EXPECT_FALSE(none.Cmd[0]->isEnabled()); // no cancel button: none enabled
}

TEST_F(MsgBoxEx, TheFirstControlToClaimALetterKeepsIt) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("&Apply"), Variant("&apart"), Variant(qint32(5005))});
    bool claimedTwice = true;
    const qint32 result = show(box, [&](frmMsgBoxEx &b) {
        // "&apart" asks for the same letter as "&Apply" in another case. The call returns false
        // because Cmd[0] already holds A, so pressing A clicks the first button and the result is
        // 0.
        claimedTwice = b.RegisterAccessKey(QStringLiteral("&A"), b.Cmd[1]);
        QTest::keyClick(&b, Qt::Key_A);
    });
    EXPECT_FALSE(claimedTwice);
    EXPECT_EQ(result, 0);
}

TEST_F(MsgBoxEx, TextsComeAsTextsOrIdsAndAnEmptyIdIsNoText) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("OK")});
    box.m_strLargeMsg = Variant(qint32(5005));
    // An id with no text counts as no message, so its label is hidden.
    box.m_strSmallMsg = Variant(qint32(65000)); // no such text
    box.m_strCheck = Variant("&Don't ask again");
    box.m_lCheckVal = 1;
    box.BuildLayout();
    // BuildLayout replaces the numeric id in the field with the text it names.
    EXPECT_EQ(box.m_strLargeMsg.rawString(), ResStr(Variant(qint32(5005))));
    EXPECT_TRUE(box.lblMsg->isHidden());
    EXPECT_FALSE(box.Chk->isHidden());
    EXPECT_TRUE(box.Chk->isChecked());
    box.Chk->click();
    EXPECT_EQ(box.m_lCheckVal, 0);
}

TEST_F(MsgBoxEx, ALongMessageWrapsAtHalfTheScreen) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("OK")});
    box.m_MsgIcon = 4;
    box.m_strLargeMsg =
        Variant(QString(400, QLatin1Char('w')).replace(QStringLiteral("wwwww"), QStringLiteral("wwww ")));
    box.BuildLayout();
    // Screen pixels times 15 give twips, then halved: a 1920-pixel screen gives 14400.
    const int half = QGuiApplication::primaryScreen()->geometry().width() * 15 / 2;
    const QRect large = box.placeOf(box.lblMain);
    EXPECT_EQ(large.width(), half);
    // The message must take more than two lines, measured in twips.
    EXPECT_GT(large.height(), QFontMetrics(box.lblMain->font()).lineSpacing() * 15 * 2);
}

TEST_F(MsgBoxEx, AShortTextBesideTheIconIsCentredOnIt) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("OK")});
    box.m_strSmallMsg = Variant("Short");
    box.BuildLayout();
    const QRect icon = box.placeOf(box.imgMsg[0]);
    const QRect text = box.placeOf(box.lblMsg);
    // The centres may differ by at most 15 twips, one pixel.
    EXPECT_NEAR(text.top() + text.height() / 2.0, icon.top() + icon.height() / 2.0, 15);
}

TEST_F(MsgBoxEx, TheExpanderOpensAndClosesTheDetail) {
    frmMsgBoxEx box;
    box.m_varButtons = list({Variant("OK")});
    box.m_strSmallMsg = Variant("Something happened.");
    box.m_strExpand = Variant("line one\nline two");
    box.BuildLayout();
    const int closed = box.clientHeightTwips();
    EXPECT_EQ(box.lblExpand->text(), ResStr(Variant(qint32(5002))));
    // When collapsed, the client area stops at the top of the separator above the detail.
    EXPECT_EQ(closed, box.placeOf(box.lnExpand[0]).top()); // the window ends at the separator
    QTest::mouseClick(box.lblExpand, Qt::LeftButton);
    EXPECT_TRUE(box.m_bExpand);
    EXPECT_EQ(box.lblExpand->text(), ResStr(Variant(qint32(5003))));
    const QRect detail = box.placeOf(box.lblExpanded);
    // When open, a 150-twip margin follows the detail text.
    EXPECT_EQ(box.clientHeightTwips(), detail.top() + detail.height() + 150);
    QTest::mouseClick(box.lblExpand, Qt::LeftButton);
    EXPECT_FALSE(box.m_bExpand);
    // A second click restores exactly the collapsed height.
    EXPECT_EQ(box.clientHeightTwips(), closed);
}

} // namespace
