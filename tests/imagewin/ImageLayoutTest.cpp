// The image window's two layouts, in twips, and how the window follows them.
#include "imagewin/ImageLayout.h"
#include "imagewin/frmImage.h"
#include "tests/support/FrameFixture.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// Each test starts from this opening size, 5490 x 11400 twips; m_bLayoutBusy is cleared first so
// that this Resize lays the controls out.
ImageLayout opened() {
    ImageLayout layout;
    layout.m_bLayoutBusy = false;
    layout.Resize(QSize(5490, 11400));
    return layout;
}

TEST(ImageLayout, TheOpeningSizeGivesTheDesignPlaces) {
    const ImageLayout l = opened();
    EXPECT_EQ(l.picFrame, QRect(120, 120, 4875, 3675));
    EXPECT_EQ(l.chkToMain.top(), 3795);
    EXPECT_EQ(l.hsbImage, QRect(390, 3795, 4620, 255));
    EXPECT_EQ(l.cmdEffect.topLeft(), QPoint(4995, 3795));
    EXPECT_EQ(l.vsbImage, QRect(4995, 375, 255, 3420));
    EXPECT_EQ(l.fraExec, QRect(120, 4100, 5115, 6255));
    for (const QRect &r : {l.cmdHist, l.cmdClearImage, l.cmdSaveImage, l.cmdLoadImage})
        EXPECT_EQ(r.top(), 10455);
    EXPECT_FALSE(l.m_bLayoutBusy);
}

TEST(ImageLayout, ASmallerWindowSnapsToTheMinimumOfItsState) {
    ImageLayout l = opened();
    // Below the minimum, Resize returns the expanded minimum and leaves the places as opened.
    EXPECT_EQ(l.Resize(QSize(3000, 9000)), QSize(5490, 11400));
    EXPECT_EQ(l.picFrame.size(), QSize(4875, 3675));

    // A wider window: the picture, its scroll bar and the small buttons follow; the rest stays.
    EXPECT_EQ(l.Resize(QSize(8490, 12400)), QSize(8490, 12400));
    // Growth of 3000 wide and 1000 high goes to the picture (4875 x 3675 becomes 7875 x 4675) and
    // its horizontal bar (4620 to 7620).
    EXPECT_EQ(l.picFrame.size(), QSize(7875, 4675));
    EXPECT_EQ(l.hsbImage.width(), 7620);
    EXPECT_EQ(l.cmdCapture.left(), 7995);
    // The frame and the buttons below it move down by the 1000 of extra height and keep their
    // size.
    EXPECT_EQ(l.fraExec, QRect(120, 5100, 5115, 6255));
    EXPECT_EQ(l.cmdLoadImage, QRect(4020, 11455, 1215, 345));
}

TEST(ImageLayout, CollapsingRightAfterOpeningGoesBelowTheCollapsedMinimum) {
    ImageLayout l = opened();
    // EffectClick returns the collapsed height, 4570.
    EXPECT_EQ(l.EffectClick(), 4570);
    EXPECT_TRUE(l.collapsed);
    // The height change itself moves nothing.
    EXPECT_EQ(l.Resize(QSize(5490, 4570)), QSize(5490, 4570));
    EXPECT_EQ(l.picFrame.height(), 3675);
    l.m_bLayoutBusy = false;
    // The next resize applies the collapsed minimum.
    EXPECT_EQ(l.Resize(QSize(5490, 4570)), QSize(5490, 4575));
    EXPECT_EQ(l.picFrame.height(), 3680);
    EXPECT_EQ(l.Resize(QSize(5490, 6000)).height(), 6000);
    // From 4575 to 6000 is 1425 more, all of it given to the picture: 3680 + 1425 = 5105.
    EXPECT_EQ(l.picFrame.height(), 5105);
}

TEST(ImageLayout, ExpandingByTheButtonThenResizingLosesThirtyTwips) {
    ImageLayout l;
    l.m_bLayoutBusy = false;
    l.Resize(QSize(5490, 12000));
    // Opening at 12000 gives the picture 600 twips over the design height of 3675.
    ASSERT_EQ(l.picFrame.height(), 4275);
    // Collapsed, the window keeps those 600: 4570 + 600 = 5170.
    EXPECT_EQ(l.EffectClick(), 5170);
    l.m_bLayoutBusy = false;
    // Expanding returns 11970, not 12000, and the next resize takes the 30 twips from the picture.
    EXPECT_EQ(l.EffectClick(), 11970);
    EXPECT_FALSE(l.collapsed);
    l.m_bLayoutBusy = false;
    l.Resize(QSize(6000, 11970));
    EXPECT_EQ(l.picFrame.height(), 4245);
}

class ImageWindowLayout : public FrameFixture {};

TEST_F(ImageWindowLayout, TheWindowOpensAtItsSizeAndCollapsesByTheButton) {
    frmMDI *f = load(true);
    f->txtID->setText(QStringLiteral("5"));
    f->tbrMain_ButtonClick(3);
    auto *w = static_cast<frmImage *>(Forms::Find(QStringLiteral("frmImage")));
    ASSERT_NE(w, nullptr);
    QWidget *outer = w->frameWidget();
    ASSERT_NE(qobject_cast<QMdiSubWindow *>(outer), nullptr);
    // The twip sizes appear here at 15 twips a pixel: 5490 x 11400 is 366 x 760, and the picture
    // frame is 8, 8, 325, 245.
    EXPECT_EQ(outer->size(), QSize(366, 760));
    EXPECT_EQ(w->picFrame->geometry(), QRect(8, 8, 325, 245));
    EXPECT_EQ(w->cmdHist->y(), 697);

    QTest::mouseClick(w->cmdEffect, Qt::LeftButton);
    EXPECT_EQ(w->cmdEffect->text(), QStringLiteral("+"));
    // A collapsed height of 4570 twips is 304.67 pixels, which the window shows as 305.
    EXPECT_EQ(outer->height(), 305);
    EXPECT_EQ(w->picFrame->height(), 245);
    // Dragged smaller by the user, it snaps to the collapsed minimum.
    outer->resize(366, 200);
    EXPECT_EQ(outer->height(), 305);
    QTest::mouseClick(w->cmdEffect, Qt::LeftButton);
    EXPECT_EQ(w->cmdEffect->text(), QStringLiteral("-"));
    // Expanded, the window is 758 pixels high, which is 11370 twips, thirty less than it opened
    // at.
    EXPECT_EQ(outer->height(), 758);
    outer->resize(200, 300);
    // Resizing below the expanded minimum snaps the window back to its opening 366 x 760.
    EXPECT_EQ(outer->size(), QSize(366, 760));
}

} // namespace
