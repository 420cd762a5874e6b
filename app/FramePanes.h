#pragma once

#include <QRect>

// The frame's left panes in twips: the object pane (title and tree) above the log pane (title and
// text box) in one pane frame, a horizontal bar between them and a vertical bar beside the frame.
// The frame window applies these places to its widgets (15 twips to a pixel).
class FramePanes {
public:
    enum class Hint { ObjectPane, LogPane };
    enum class Focus { Unchanged, Tree, Log };

    // Places inside the pane frame; the frame itself is aligned left.
    QRect lblObject{0, 0, 2835, 195};
    QRect treeImage{0, 180, 2835, 3975};
    QRect picHBar{0, 4140, 3015, 60};
    QRect lblLog{0, 4200, 2835, 195};
    QRect txtLog{0, 4380, 2835, 8310};
    int frameWidth = 2895; // picFrame
    int frameHeight = 0;   // picFrame, the frame window's inner height
    static constexpr int kVBarWidth = 60;

    bool objectShown = true; // the View menu's check marks
    bool logShown = true;
    // Visibility of the seven controls.
    bool frameVisible = true;
    bool vbarVisible = true;
    bool hbarVisible = true;
    bool objectVisible = true; // lblObject and treeImage
    bool logVisible = true;    // lblLog and txtLog

    bool m_bDragging = false;

    // The pane frame got a new size: fit widths and the lower pane's height.
    void FrameResized();
    // Lays the panes out around a wanted top of the horizontal bar; corrects top in place.
    void ArrangePanes(int &top, int frameOuterHeight, int statusBarHeight);
    // Applies the View menu's check marks after one was toggled.
    Focus ShowPanes(Hint hint, int frameOuterHeight, int statusBarHeight);
    // Drag moves; y and x are the mouse offsets inside the bar, in twips.
    void HBarMouseMove(double y, int frameOuterHeight, int statusBarHeight);
    void VBarMouseMove(double x, int frameOuterHeight, int statusBarHeight);
};
