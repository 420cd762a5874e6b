/*
 * Computes, in twips, where the pane frame's controls go. ArrangePanes places the bar and both
 * panes around the horizontal bar's top. FrameResized fits the widths and the lowest pane's
 * height. ShowPanes and the drag handlers change the shown flags, the bar's top or the frame's
 * width, then run those layouts again. All state sits in the public rectangles and flags, which
 * the frame window reads after each call.
 */
#include "app/FramePanes.h"

#include <cmath>

namespace {
// A size the window system would reject (negative) leaves the control as it was.
void setHeight(QRect &r, int h) {
    if (h >= 0)
        r.setHeight(h);
}
void setWidth(QRect &r, int w) {
    if (w >= 0)
        r.setWidth(w);
}
constexpr int kMinBarTop = 262;
} // namespace

void FramePanes::FrameResized() {
    for (QRect *r : {&picHBar, &lblObject, &treeImage, &lblLog, &txtLog})
        setWidth(*r, frameWidth);
    if (logShown) {
        // Only the lowest shown pane stretches; when there is no room left, its height stays
        // unchanged.
        const int h = frameHeight - txtLog.top();
        if (h > 0)
            txtLog.setHeight(h);
    } else if (objectShown) {
        const int h = frameHeight - treeImage.top();
        if (h > 0)
            treeImage.setHeight(h);
    }
}

void FramePanes::ArrangePanes(int &top, int frameOuterHeight, int statusBarHeight) {
    if (objectShown && logShown) {
        // The bar stays at kMinBarTop or lower, and at least 50 twips above the status bar. With
        // frameOuterHeight 9000 and statusBarHeight 300, the top is capped at 8650.
        if (top < kMinBarTop)
            top = kMinBarTop;
        const int lowest = frameOuterHeight - statusBarHeight - 50;
        if (top > lowest)
            top = lowest;
        picHBar.moveTop(top);
        // With the title height 195 and a top of 4140, the tree gets 3975 and ends just under the
        // bar.
        setHeight(treeImage, top - lblObject.height() + 30);
        lblLog.moveTop(top + picHBar.height());
        // The text box overlaps its title by 15 twips, which is one pixel.
        txtLog.moveTop(lblLog.top() + lblLog.height() - 15);
        setHeight(txtLog, frameHeight - txtLog.top());
    } else if (logShown) {
        lblLog.moveTop(0);
        txtLog.moveTop(lblLog.top() + lblLog.height() - 15);
        setHeight(txtLog, frameHeight - txtLog.top());
    } else if (objectShown) {
        setHeight(treeImage, frameHeight - treeImage.top());
    }
}

FramePanes::Focus FramePanes::ShowPanes(Hint hint, int frameOuterHeight, int statusBarHeight) {
    if (!objectShown && !logShown) {
        frameVisible = vbarVisible = hbarVisible = objectVisible = logVisible = false;
        return Focus::Unchanged;
    }
    frameVisible = vbarVisible = true;
    hbarVisible = objectShown && logShown;
    objectVisible = objectShown;
    logVisible = logShown;
    int top = picHBar.top();
    ArrangePanes(top, frameOuterHeight, statusBarHeight);
    if (objectShown && logShown)
        return hint == Hint::LogPane ? Focus::Log : Focus::Tree;
    return objectShown ? Focus::Tree : Focus::Log;
}

void FramePanes::HBarMouseMove(double y, int frameOuterHeight, int statusBarHeight) {
    if (!m_bDragging)
        return;
    // The mouse offset inside the bar is added to its current top. A move that would take the bar
    // out of the frame is undone below by subtracting the same offset.
    int newTop = int(std::lround(picHBar.top() + y));
    if (newTop < kMinBarTop)
        newTop = kMinBarTop;
    picHBar.moveTop(newTop);
    if (picHBar.top() > 0 && picHBar.top() + picHBar.height() < frameHeight) {
        int top = picHBar.top();
        ArrangePanes(top, frameOuterHeight, statusBarHeight);
    } else {
        picHBar.moveTop(int(std::lround(picHBar.top() - y)));
    }
}

void FramePanes::VBarMouseMove(double x, int frameOuterHeight, int statusBarHeight) {
    if (!m_bDragging)
        return;
    const int width = int(std::lround(frameWidth + x));
    if (width >= 0)
        frameWidth = width;
    FrameResized();
    int top = picHBar.top();
    ArrangePanes(top, frameOuterHeight, statusBarHeight);
}
