/*
 * Lays out the image window in twips. Resize fits the picture frame to the window's outer size,
 * raising that size to a minimum where needed, then places the scroll bars, the command frame and
 * the button row from the frame's bottom and right edges. EffectClick switches between expanded
 * and collapsed. m_bLayoutBusy starts true and is left set by EffectClick; while it is set, Resize
 * hands back the size untouched.
 */
#include "imagewin/ImageLayout.h"

QSize ImageLayout::Resize(QSize window) {
    if (m_bLayoutBusy)
        return window;
    m_bLayoutBusy = true;
    if (!collapsed) {
        if (window.height() < kMinHeightExpanded)
            window.setHeight(kMinHeightExpanded);
        // At the minimum height of 11400 this gives 11400 - 6255 - 345 - 1125 = 3675; a negative h
        // keeps the frame's old height.
        const int h = window.height() - fraExec.height() - cmdHist.height() - 1125;
        if (h >= 0)
            picFrame.setHeight(h);
    } else {
        if (window.height() < kMinHeightCollapsed)
            window.setHeight(kMinHeightCollapsed);
        // At the minimum height of 4575 this gives 4575 - 255 - 640 = 3680.
        const int h = window.height() - chkToMain.height() - 640;
        if (h >= 0)
            picFrame.setHeight(h);
    }
    // Every later position comes from picFrame's new size, so the frame must be sized first.
    chkToMain.moveTop(picFrame.top() + picFrame.height());
    hsbImage.moveTop(chkToMain.top());
    cmdEffect.moveTop(chkToMain.top());
    if (picFrame.height() - cmdCapture.height() >= 0)
        vsbImage.setHeight(picFrame.height() - cmdCapture.height());
    fraExec.moveTop(picFrame.top() + picFrame.height() + 50 + chkToMain.height());
    const int buttons = fraExec.top() + fraExec.height() + 100;
    for (QRect *r : {&cmdHist, &cmdClearImage, &cmdSaveImage, &cmdLoadImage})
        r->moveTop(buttons);
    if (window.width() < kMinWidth)
        window.setWidth(kMinWidth);
    // At the minimum width of 5490 the frame gets 5490 - 255 - 360 = 4875.
    const int w = window.width() - cmdCapture.width() - 360;
    if (w >= 0)
        picFrame.setWidth(w);
    cmdCapture.moveLeft(picFrame.left() + picFrame.width());
    vsbImage.moveLeft(cmdCapture.left());
    cmdEffect.moveLeft(cmdCapture.left());
    if (picFrame.width() - chkToMain.width() >= 0)
        hsbImage.setWidth(picFrame.width() - chkToMain.width());
    m_bLayoutBusy = false;
    return window;
}

int ImageLayout::EffectClick() {
    m_bLayoutBusy = true;
    int height;
    if (collapsed) {
        collapsed = false;
        height = picFrame.height() + chkToMain.height() + fraExec.height() + cmdHist.height() + 840;
    } else {
        collapsed = true;
        // This is the collapsed rule of Resize solved for the window height, so the frame keeps
        // its present height.
        height = picFrame.height() + chkToMain.height() + 640;
    }
    return height;
}
