#pragma once

#include <QRect>

// Where the grid's parts go for a given control size, all in twips (15 twips = 1 pixel at 96 dpi).
// A step that would need a negative size fails: the steps after it are skipped and the help frame
// is hidden.
class PropertyGridLayout {
public:
    // Design places of the help frame's labels.
    static constexpr int CaptionLeft = 60;
    static constexpr int CaptionTop = 60;
    static constexpr int CaptionHeight = 180;
    static constexpr int DescriptionLeft = 60;
    static constexpr int DescriptionTop = 280;
    static constexpr int HelpFrameGap = 60;

    struct Result {
        bool gridPlaced = false;
        QRect grid;
        bool columnsSet = false;
        int nameColumn = 0;
        int valueColumn = 0;
        bool helpFrameVisible = false;
        QRect helpFrame;
        QRect caption;     // inside the help frame
        QRect description; // inside the help frame
    };

    static Result Arrange(int innerWidth, int innerHeight, int helpFrameSize, int nameColumSize);

    static int TwipsToPixels(int twips);
    static QRect TwipsToPixels(const QRect &twips);
    static int PixelsToTwips(int pixels) { return pixels * 15; }
};
