#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Makes a picture from a whole BMP file held in memory. 8-, 24- and 32-bit uncompressed files are
// read directly (a top-down file is shown without copying its pixels); other BMP kinds go through
// Qt's reader. Headers and the length of the pixels are checked first, for every kind: anything that is
// not a whole, sane BMP gives a null image, and the reason, when asked for, names the fault.
QImage LoadPictureFromMemory(const QByteArray &bytes, QString *reason = nullptr);

// The fields the system reads from a BMP file, or none when the headers do not hold them.
struct BmpHeaderInfo {
    quint32 pixelOffset = 0;
    qint32 width = 0;
    qint32 height = 0; // negative for rows stored top-down
    quint16 bitsPerPixel = 0;
};
bool ReadBmpHeader(const QByteArray &bytes, BmpHeaderInfo *info);
