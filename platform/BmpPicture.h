#pragma once

#include <QByteArray>
#include <QImage>

// Makes a picture from a whole BMP file held in memory. 8-, 24- and 32-bit uncompressed files are
// read directly (a top-down file is shown without copying its pixels); other BMP kinds go through
// Qt's reader. Headers are bounds-checked: anything that is not a whole, sane BMP gives a null image.
QImage LoadPictureFromMemory(const QByteArray &bytes);

// The fields the system reads from a BMP file, or none when the headers do not hold them.
struct BmpHeaderInfo {
    quint32 pixelOffset = 0;
    qint32 width = 0;
    qint32 height = 0; // negative for rows stored top-down
    quint16 bitsPerPixel = 0;
};
bool ReadBmpHeader(const QByteArray &bytes, BmpHeaderInfo *info);
