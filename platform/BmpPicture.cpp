#include "platform/BmpPicture.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kFileHeader = 14;
constexpr quint32 kInfoHeader = 40;
// Larger pictures than this are refused rather than allocated.
constexpr qint64 kMaxPixels = qint64(1) << 28;

quint32 u32(const QByteArray &b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 i32(const QByteArray &b, qsizetype at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}
quint16 u16(const QByteArray &b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

void releaseBytes(void *info) {
    delete static_cast<QByteArray *>(info);
}

} // namespace

bool ReadBmpHeader(const QByteArray &bytes, BmpHeaderInfo *info) {
    if (bytes.size() < kFileHeader + qsizetype(kInfoHeader) || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    info->pixelOffset = u32(bytes, 10);
    info->width = i32(bytes, 18);
    info->height = i32(bytes, 22);
    info->bitsPerPixel = u16(bytes, 28);
    return true;
}

QImage LoadPictureFromMemory(const QByteArray &bytes) {
    BmpHeaderInfo h;
    if (!ReadBmpHeader(bytes, &h))
        return QImage();
    const quint32 headerSize = u32(bytes, 14);
    const quint32 compression = u32(bytes, 30);
    const bool direct = headerSize >= kInfoHeader && compression == 0 &&
                        (h.bitsPerPixel == 8 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32);
    if (!direct) {
        QImage image;
        image.loadFromData(bytes, "BMP");
        return image;
    }
    if (h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<qint32>::min() ||
        u16(bytes, 26) != 1)
        return QImage();
    const qint64 width = h.width;
    const qint64 height = h.height < 0 ? -qint64(h.height) : qint64(h.height);
    if (width * height > kMaxPixels)
        return QImage();
    const qint64 stride = ((width * h.bitsPerPixel + 31) / 32) * 4;
    const qint64 paletteStart = kFileHeader + qint64(headerSize);
    if (h.pixelOffset < paletteStart || qint64(h.pixelOffset) + stride * height > bytes.size())
        return QImage();

    QList<QRgb> palette;
    if (h.bitsPerPixel == 8) {
        const quint32 used = u32(bytes, 46);
        if (used > 256)
            return QImage();
        const qint64 colours = used ? used : 256;
        if (paletteStart + colours * 4 > h.pixelOffset)
            return QImage();
        palette.reserve(256);
        for (qint64 i = 0; i < colours; ++i) {
            const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + paletteStart + i * 4);
            palette.append(qRgb(p[2], p[1], p[0]));
        }
        // Indices past a short palette show black instead of reading past the table.
        while (palette.size() < 256)
            palette.append(qRgb(0, 0, 0));
    }

    // A palette that is the plain grey ramp needs no colour table: such a picture is grey.
    bool greyRamp = h.bitsPerPixel == 8;
    for (int i = 0; greyRamp && i < 256; ++i)
        greyRamp = palette[i] == qRgb(i, i, i);

    const QImage::Format format = greyRamp               ? QImage::Format_Grayscale8
                                  : h.bitsPerPixel == 8  ? QImage::Format_Indexed8
                                  : h.bitsPerPixel == 24 ? QImage::Format_BGR888
                                                         : QImage::Format_RGB32;
    const auto *pixels = reinterpret_cast<const uchar *>(bytes.constData() + h.pixelOffset);
    const bool topDown = h.height < 0;
    const bool aligned = (reinterpret_cast<quintptr>(pixels) % 4) == 0;

    QImage image;
    if (topDown && aligned && format != QImage::Format_RGB32 && format != QImage::Format_Indexed8) {
        // The rows already lie as a QImage wants them: share the bytes, read-only.
        image = QImage(pixels, int(width), int(height), qsizetype(stride), format, releaseBytes,
                       new QByteArray(bytes));
    } else {
        image = QImage(int(width), int(height), format);
        if (image.isNull())
            return QImage();
        const qsizetype rowBytes = qMin<qsizetype>(image.bytesPerLine(), qsizetype(stride));
        for (qint64 y = 0; y < height; ++y) {
            const uchar *src = pixels + (topDown ? y : height - 1 - y) * stride;
            std::memcpy(image.scanLine(int(y)), src, size_t(rowBytes));
        }
        if (h.bitsPerPixel == 32) {
            // The fourth byte of a plain 32-bit BMP is unused; Qt's RGB32 wants it opaque.
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] |= 0xFF000000u;
            }
        }
        if (format == QImage::Format_Indexed8)
            image.setColorTable(palette);
    }
    return image;
}
