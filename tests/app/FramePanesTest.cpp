/*
 * Checks FramePanes' pane geometry in twips. fitted() gives a panes object after one FrameResized
 * on a 10000-high frame. Each test then drives the bar moves, ArrangePanes or ShowPanes against
 * the 12000 outer height and the 300 status bar. The bar moves act only while m_bDragging is set.
 * ShowPanes both lays out the visible panes and returns which pane should take the focus.
 */
#include "app/FramePanes.h"

#include <gtest/gtest.h>

namespace {

// A frame of 12000 twips with a status bar of 300: the bar may come down to 11650.
constexpr int kOuter = 12000;
constexpr int kStatus = 300;

// Every test starts from this state, so the numbers below derive from the log top of 4380 and the
// bar top of 4140 that this first resize sets.
FramePanes fitted() {
    FramePanes p;
    p.frameHeight = 10000;
    p.FrameResized();
    return p;
}

TEST(FramePanes, TheFirstResizeFitsTheLogToTheFrame) {
    const FramePanes p = fitted();
    EXPECT_EQ(p.txtLog.top(), 4380);
    EXPECT_EQ(p.txtLog.height(), 10000 - 4380);
    EXPECT_EQ(p.treeImage.width(), 2895);
    EXPECT_EQ(p.picHBar.width(), 2895);
}

// An upward drag far past the top clamps the bar at 262. The log label then sits 60 below it at
// 322, and the log box starts 195 - 15 below the label and runs to the frame's bottom.
TEST(FramePanes, TheHorizontalBarStopsAt262) {
    FramePanes p = fitted();
    p.m_bDragging = true;
    p.HBarMouseMove(-5000, kOuter, kStatus);
    EXPECT_EQ(p.picHBar.top(), 262);
    EXPECT_EQ(p.treeImage.height(), 97);
    EXPECT_EQ(p.lblLog.top(), 322);
    EXPECT_EQ(p.txtLog.top(), 322 + 195 - 15);
    EXPECT_EQ(p.txtLog.height(), 10000 - p.txtLog.top());
}

// A move that would reach past the frame is dropped whole rather than clamped, so bar and tree
// keep the places fitted() gave them.
TEST(FramePanes, AMovePastTheFramesBottomIsUndone) {
    FramePanes p = fitted();
    p.m_bDragging = true;
    p.HBarMouseMove(9000, kOuter, kStatus); // 4140 + 9000 + 60 reaches past 10000
    EXPECT_EQ(p.picHBar.top(), 4140);
    EXPECT_EQ(p.treeImage.height(), 3975);
}

TEST(FramePanes, MovesDoNothingWhileNotDragging) {
    FramePanes p = fitted();
    p.HBarMouseMove(-1000, kOuter, kStatus);
    p.VBarMouseMove(600, kOuter, kStatus);
    EXPECT_EQ(p.picHBar.top(), 4140);
    EXPECT_EQ(p.frameWidth, 2895);
}

// ArrangePanes takes the bar top by reference and writes the clamped value back. Here 20000
// becomes 12000 - 300 - 50 = 11650.
TEST(FramePanes, TheBarCannotGoBelowTheStatusBar) {
    FramePanes p = fitted();
    int top = 20000;
    p.ArrangePanes(top, kOuter, kStatus);
    EXPECT_EQ(top, kOuter - kStatus - 50);
    // In a very low frame the lower limit wins over 262.
    top = 100;
    p.ArrangePanes(top, 400, kStatus);
    EXPECT_EQ(top, 50);
}

// With the object pane hidden, the log label goes to 0 and the log box to 180 below it, the bar is
// hidden too, and focus goes to the log.
TEST(FramePanes, HidingTheObjectPaneMovesTheLogToTheTop) {
    FramePanes p = fitted();
    p.objectShown = false;
    EXPECT_EQ(p.ShowPanes(FramePanes::Hint::ObjectPane, kOuter, kStatus), FramePanes::Focus::Log);
    EXPECT_EQ(p.lblLog.top(), 0);
    EXPECT_EQ(p.txtLog.top(), 180);
    EXPECT_FALSE(p.objectVisible);
    EXPECT_FALSE(p.hbarVisible);
    EXPECT_TRUE(p.logVisible);
}

TEST(FramePanes, WithTheLogHiddenTheVerticalBarRefitsOnlyTheTree) {
    FramePanes p = fitted();
    p.logShown = false;
    p.ShowPanes(FramePanes::Hint::LogPane, kOuter, kStatus);
    const QRect log = p.txtLog;
    p.m_bDragging = true;
    p.VBarMouseMove(600, kOuter, kStatus);
    EXPECT_EQ(p.frameWidth, 3495);
    EXPECT_EQ(p.treeImage.height(), 10000 - 180);
    EXPECT_EQ(p.txtLog.top(), log.top());
    EXPECT_EQ(p.txtLog.height(), log.height());
    // A negative width is not applied.
    p.VBarMouseMove(-5000, kOuter, kStatus);
    EXPECT_EQ(p.frameWidth, 3495);
}

// The dragged width 2895 + 300 and the bar place survive both panes being hidden, so showing them
// again restores that layout. Asking for the object pane focuses the tree.
TEST(FramePanes, HidingBothPanesHidesTheFrameAndShowingOneRestoresIt) {
    FramePanes p = fitted();
    p.m_bDragging = true;
    p.VBarMouseMove(300, kOuter, kStatus);
    p.HBarMouseMove(-1000, kOuter, kStatus);
    p.objectShown = false;
    p.logShown = false;
    EXPECT_EQ(p.ShowPanes(FramePanes::Hint::LogPane, kOuter, kStatus), FramePanes::Focus::Unchanged);
    EXPECT_FALSE(p.frameVisible);
    EXPECT_FALSE(p.vbarVisible);
    p.objectShown = true;
    p.logShown = true;
    EXPECT_EQ(p.ShowPanes(FramePanes::Hint::LogPane, kOuter, kStatus), FramePanes::Focus::Log);
    EXPECT_TRUE(p.frameVisible);
    EXPECT_EQ(p.frameWidth, 3195);           // the last width
    EXPECT_EQ(p.picHBar.top(), 4140 - 1000); // the bar keeps its last place
    EXPECT_EQ(p.ShowPanes(FramePanes::Hint::ObjectPane, kOuter, kStatus), FramePanes::Focus::Tree);
}

} // namespace
