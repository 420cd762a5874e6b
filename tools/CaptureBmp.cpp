/*
 * Writes a picture as a 24-bit BMP file in memory. The constructor fills the header fields that
 * never change. encode then patches the sizes into the same two member arrays before copying them
 * out, so each call overwrites the previous call's sizes. Pixels are read as 32-bit words and
 * written bottom row first as blue, green, red.
 */
#include "tools/CaptureBmp.h"

#include <cstring>
#include <limits>

namespace {

void put16(uchar *at, quint16 v) {
    at[0] = uchar(v);
    at[1] = uchar(v >> 8);
}

void put32(uchar *at, quint32 v) {
    at[0] = uchar(v);
    at[1] = uchar(v >> 8);
    at[2] = uchar(v >> 16);
    at[3] = uchar(v >> 24);
}

} // namespace

CaptureBmp::CaptureBmp() {
    uchar *file = m_bytFileHeader.data();
    file[0] = 'B';
    file[1] = 'M';
    // Offset of the pixel rows, which start right after both headers at byte 54.
    put32(file + 10, kHeaderSize);
    uchar *info = m_bytInfoHeader.data();
    put32(info + 0, kInfoHeaderSize);
    put16(info + 12, 1);  // planes
    put16(info + 14, 24); // bits per pixel
    // Compression, resolutions and colour counts stay 0.
}

QByteArray CaptureBmp::encode(const QImage &picture) {
    if (picture.isNull())
        return QByteArray();
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    const qint64 rowBytes = stride(width);
    const qint64 imageSize = rowBytes * height;
    // The file size field holds 32 bits, so a picture whose rows plus the 54 header bytes pass the
    // largest 32-bit number gives an empty result instead of a wrapped size.
    if (imageSize + kHeaderSize > std::numeric_limits<qint32>::max())
        return QByteArray();

    // Screen copies come as 32-bit pixels; anything else is brought to that form first.
    QImage source = picture;
    // The copy loop reads each scan line as QRgb words, so any other format must be converted
    // first.
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(QImage::Format_RGB32);

    const qint64 fileSize = imageSize + kHeaderSize;
    put32(m_bytFileHeader.data() + 2, quint32(fileSize));
    put32(m_bytInfoHeader.data() + 4, quint32(width));
    put32(m_bytInfoHeader.data() + 8, quint32(height));
    put32(m_bytInfoHeader.data() + 20, quint32(imageSize));

    QByteArray bytes(qsizetype(fileSize), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    std::memcpy(out, m_bytFileHeader.data(), kFileHeaderSize);
    std::memcpy(out + kFileHeaderSize, m_bytInfoHeader.data(), kInfoHeaderSize);
    // Zero bytes that close a row: width 5 gives 15 pixel bytes in a 16-byte row, so one filler
    // byte.
    const qint64 filler = rowBytes - width * 3;
    for (qint64 row = 0; row < height; ++row) {
        // The bottom row comes first.
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(int(height - 1 - row)));
        uchar *dst = out + kHeaderSize + row * rowBytes;
        for (qint64 x = 0; x < width; ++x) {
            const QRgb p = in[x];
            dst[0] = uchar(qBlue(p));
            dst[1] = uchar(qGreen(p));
            dst[2] = uchar(qRed(p));
            dst += 3;
        }
        for (qint64 i = 0; i < filler; ++i)
            dst[i] = 0;
    }
    return bytes;
}
