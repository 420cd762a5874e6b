#pragma once

// Window layouts are designed in twips; the screen counts 15 twips to a pixel.

#include <QRect>

#include <cmath>

constexpr int kTwipsPerPixel = 15;

inline int twipsToPx(int twips) {
    return int(std::lround(double(twips) / kTwipsPerPixel));
}

inline QRect twipsToPx(const QRect &twips) {
    return QRect(twipsToPx(twips.left()), twipsToPx(twips.top()), twipsToPx(twips.width()),
                 twipsToPx(twips.height()));
}

inline QRect twipsToPx(int left, int top, int width, int height) {
    return twipsToPx(QRect(left, top, width, height));
}
