#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Makes a picture from a whole BMP file held in memory. 8-, 24- and 32-bit uncompressed files are
// read directly (a top-down file is shown without copying its pixels). 16-bit files (five bits a colour
// when they give no masks) and bit-field files of 16 or 32 bits (compression 3 or 6, the masks after a
// 40-byte header or inside a longer one) are read here too: each colour field is scaled exactly to
// 0-255, and the alpha field is ignored, so the picture is opaque. Masks that are empty, overlap, are
// broken runs of bits or reach past the pixel are refused. Files of embedded JPEG or PNG data are
// refused; the other kinds (1 and 4 bits, run-length coded, 8, 24 and 32 bits under a 12-byte header) go
// through Qt's reader. Headers and the length of the pixels are checked first, for every kind: anything
// that is not a whole, sane BMP gives a null image, and the reason, when asked for, names the fault.
QImage LoadPictureFromMemory(const QByteArray &bytes, QString *reason = nullptr);

// The fields the system reads from a BMP file, or none when the headers do not hold them.
struct BmpHeaderInfo {
    quint32 pixelOffset = 0;
    qint32 width = 0;
    qint32 height = 0; // negative for rows stored top-down
    quint16 bitsPerPixel = 0;
};
bool ReadBmpHeader(const QByteArray &bytes, BmpHeaderInfo *info);
