#pragma once

// BMP files made byte by byte, so that every header field is what the test says: uncompressed files
// of 4, 8 and 24 bits either way up, run-length coded 8-bit files, and the other kinds of bytes a
// picture reader must refuse.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace bmpfiles {

// The palette index (4 and 8 bits) or grey level (24 bits) of a pixel.
inline quint8 level(int x, int y, quint16 bits) {
    return quint8((x * 3 + y * 5) % (bits == 4 ? 16 : 256));
}
// The colour a reader shows for that pixel: the palettes are grey ramps.
inline QRgb colour(int x, int y, quint16 bits) {
    const int v = bits == 4 ? level(x, y, bits) * 17 : level(x, y, bits);
    return qRgb(v, v, v);
}

// Headers for a file whose pixels take pixelBytes; the palette is a grey ramp for 4 and 8 bits.
inline QByteArray headers(qint32 width, qint32 height, quint16 bits, quint32 compression, qint32 pixelBytes) {
    const int colours = bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const int offset = 54 + colours * 4;
    QByteArray b(offset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(offset + pixelBytes), b.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bits, b.data() + 28);
    qToLittleEndian<quint32>(compression, b.data() + 30);
    qToLittleEndian<quint32>(quint32(pixelBytes), b.data() + 34);
    for (int i = 0; i < colours; ++i) {
        const char v = char(bits == 4 ? i * 17 : i);
        b[54 + i * 4] = v;
        b[54 + i * 4 + 1] = v;
        b[54 + i * 4 + 2] = v;
    }
    return b;
}

// An uncompressed file; a negative height stores the rows top-down.
inline QByteArray plain(qint32 width, qint32 height, quint16 bits) {
    const int rows = height < 0 ? -height : height;
    const int stride = ((width * bits + 31) / 32) * 4;
    QByteArray pixels(stride * rows, '\0');
    for (int y = 0; y < rows; ++y) {
        char *line = pixels.data() + (height < 0 ? y : rows - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const quint8 v = level(x, y, bits);
            if (bits == 4)
                line[x / 2] = char(quint8(line[x / 2]) | (x % 2 ? v : v << 4));
            else if (bits == 8)
                line[x] = char(v);
            else
                line[x * 3] = line[x * 3 + 1] = line[x * 3 + 2] = char(v);
        }
    }
    return headers(width, height, bits, 0, qint32(pixels.size())) + pixels;
}

// A run-length coded 8-bit file, bottom-up: each row as runs of two pixels, then the row's end, and
// the file's end after the last row.
inline QByteArray rle8(qint32 width, qint32 height) {
    QByteArray pixels;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; x += 2) {
            // A run repeats one index; two pixels of different levels need two runs of one.
            pixels.append(char(1));
            pixels.append(char(level(x, y, 8)));
            if (x + 1 < width) {
                pixels.append(char(1));
                pixels.append(char(level(x + 1, y, 8)));
            }
        }
        pixels.append(char(0));
        pixels.append(char(y == 0 ? 1 : 0));
    }
    return headers(width, height, 8, 1, qint32(pixels.size())) + pixels;
}

inline QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The start of a JPEG file: its signature and the first marker, which is all a BMP reader looks at.
inline QByteArray jpegStart() {
    return QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
           QByteArray(100, '\0');
}

inline QByteArray cut(const QByteArray &bytes, int missing) {
    return bytes.left(bytes.size() - missing);
}

} // namespace bmpfiles
