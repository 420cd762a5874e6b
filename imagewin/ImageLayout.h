#pragma once

#include <QRect>
#include <QSize>

// The image window's places in twips and its two layouts: expanded (picture, command frame, tool
// buttons) and collapsed (the picture and the row under it). Sizes are the window's outer size.
class ImageLayout {
public:
    static constexpr int kMinHeightExpanded = 11400;
    static constexpr int kMinHeightCollapsed = 4575;
    static constexpr int kMinWidth = 5490;

    QRect picFrame{120, 120, 4860, 3660};
    QRect cmdCapture{4980, 120, 255, 255};
    QRect vsbImage{4980, 375, 255, 3405};
    QRect chkToMain{120, 3780, 255, 255};
    QRect hsbImage{390, 3780, 4590, 255};
    QRect cmdEffect{4980, 3780, 255, 255};
    QRect fraExec{120, 4110, 5115, 6255};
    QRect cmdHist{150, 10470, 1215, 345};
    QRect cmdClearImage{1440, 10470, 1215, 345};
    QRect cmdSaveImage{2730, 10470, 1215, 345};
    QRect cmdLoadImage{4020, 10470, 1215, 345};

    bool collapsed = false; // the caption of cmdEffect: "-" expanded, "+" collapsed
    bool m_bLayoutBusy = true;

    // The layout for a window of this outer size; returns the size the window must take (the same
    // size, or one snapped to the minimum). Does nothing while busy.
    QSize Resize(QSize window);
    // Collapses or expands and returns the window's new outer height, leaving the layout busy: the
    // caller sets that height and then clears m_bLayoutBusy, so that the resize moves nothing.
    int EffectClick();
};
