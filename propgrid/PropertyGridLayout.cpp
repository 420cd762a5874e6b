/*
 * Computes the twips rectangles of the grid, its name and value columns and the help frame with
 * its two labels from the control's inner size. It works in three steps, each needing the one
 * before. It also converts twips to pixels at 15 to 1.
 */
#include "propgrid/PropertyGridLayout.h"

#include <cmath>

PropertyGridLayout::Result PropertyGridLayout::Arrange(int innerWidth, int innerHeight, int helpFrameSize,
                                                       int nameColumSize) {
    Result r;
    // The grid takes the height left above the help frame: an inner size of 3000 by 2000 with a
    // 600 help frame gives a 3000 by 1400 grid.
    const int h = innerHeight - helpFrameSize;
    const int w = innerWidth;
    if (h < 0 || w < 0)
        return r;
    r.gridPlaced = true;
    r.grid = QRect(0, 0, w, h);
    if (nameColumSize < 0 || w - nameColumSize < 0)
        return r;
    r.columnsSet = true;
    r.nameColumn = nameColumSize;
    r.valueColumn = w - nameColumSize;
    if (helpFrameSize <= 0)
        return r;
    // Example: helpFrameSize 600 and width 3000 give a frame 540 high at y = h + 60, a caption
    // 2880 wide, and a description 2880 wide and 320 high.
    const int frameHeight = helpFrameSize - HelpFrameGap;
    const int labelWidth = w - 2 * CaptionLeft;
    const int descriptionWidth = w - 2 * DescriptionLeft;
    const int descriptionHeight = helpFrameSize - DescriptionTop;
    if (frameHeight < 0 || labelWidth < 0 || descriptionWidth < 0 || descriptionHeight < 0)
        return r;
    r.helpFrameVisible = true;
    r.helpFrame = QRect(0, h + HelpFrameGap, w, frameHeight);
    r.caption = QRect(CaptionLeft, CaptionTop, labelWidth, CaptionHeight);
    r.description = QRect(DescriptionLeft, DescriptionTop, descriptionWidth, descriptionHeight);
    return r;
}

int PropertyGridLayout::TwipsToPixels(int twips) {
    // Rounds to the nearest pixel: 22 twips is 1.47 and gives 1, while 23 is 1.53 and gives 2.
    return int(std::lround(twips / 15.0));
}

QRect PropertyGridLayout::TwipsToPixels(const QRect &twips) {
    return QRect(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()), TwipsToPixels(twips.width()),
                 TwipsToPixels(twips.height()));
}
