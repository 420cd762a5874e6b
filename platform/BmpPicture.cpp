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

namespace {

bool startsWith(const QByteArray &bytes, const char *signature, qsizetype length) {
    return bytes.size() >= length && std::memcmp(bytes.constData(), signature, size_t(length)) == 0;
}

// The layout of a BMP file as far as its headers tell it, checked against the bytes that hold it.
struct BmpLayout {
    quint32 headerSize = 0;
    quint32 compression = 0;
    quint32 pixelOffset = 0;
    qint64 width = 0;
    qint64 height = 0; // rows, always positive
    bool topDown = false;
    quint16 bits = 0;
    qint64 stride = 0;
};

// Checks everything a reader would rely on before it touches the pixels: the signature, the headers,
// the colour table and that the pixels are all there. The reason names the first fault found.
bool checkLayout(const QByteArray &bytes, BmpLayout *l, QString *why) {
    if (!startsWith(bytes, "BM", 2)) {
        if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
            *why = QStringLiteral("the bytes are a PNG image, not a BMP image");
        else if (startsWith(bytes, "\xff\xd8\xff", 3))
            *why = QStringLiteral("the bytes are a JPEG image, not a BMP image");
        else
            *why = QStringLiteral("the bytes are no BMP image");
        return false;
    }
    if (bytes.size() < kFileHeader + 4) {
        *why = QStringLiteral("the BMP headers do not fit in its %1 bytes").arg(bytes.size());
        return false;
    }
    l->headerSize = u32(bytes, 14);
    const bool core = l->headerSize == 12;
    if (!core && l->headerSize < kInfoHeader) {
        *why = QStringLiteral("the BMP info header of %1 bytes is of no known kind").arg(l->headerSize);
        return false;
    }
    const qint64 paletteStart = kFileHeader + qint64(l->headerSize);
    if (paletteStart > bytes.size()) {
        *why = QStringLiteral("the BMP headers do not fit in its %1 bytes").arg(bytes.size());
        return false;
    }
    l->pixelOffset = u32(bytes, 10);
    quint16 planes = 0;
    qint32 signedHeight = 0;
    if (core) {
        l->width = u16(bytes, 18);
        signedHeight = u16(bytes, 20);
        planes = u16(bytes, 22);
        l->bits = u16(bytes, 24);
    } else {
        l->width = i32(bytes, 18);
        signedHeight = i32(bytes, 22);
        planes = u16(bytes, 26);
        l->bits = u16(bytes, 28);
        l->compression = u32(bytes, 30);
    }
    if (l->width <= 0 || signedHeight == 0 || signedHeight == std::numeric_limits<qint32>::min()) {
        *why = QStringLiteral("the BMP size %1 x %2 is no picture").arg(l->width).arg(signedHeight);
        return false;
    }
    l->topDown = signedHeight < 0;
    l->height = signedHeight < 0 ? -qint64(signedHeight) : qint64(signedHeight);
    if (l->width * l->height > kMaxPixels) {
        *why = QStringLiteral("the BMP size %1 x %2 is too large").arg(l->width).arg(signedHeight);
        return false;
    }
    if (planes != 1 ||
        (l->bits != 1 && l->bits != 4 && l->bits != 8 && l->bits != 16 && l->bits != 24 && l->bits != 32)) {
        *why = QStringLiteral("the BMP header gives %1 planes of %2 bits").arg(planes).arg(l->bits);
        return false;
    }
    if (l->pixelOffset < paletteStart || l->pixelOffset > quint32(bytes.size())) {
        *why = QStringLiteral("the pixel offset %1 lies outside the pixels of a %2-byte file")
                   .arg(l->pixelOffset)
                   .arg(bytes.size());
        return false;
    }
    if (l->bits <= 8) {
        const quint32 most = 1u << l->bits;
        const quint32 used = core ? 0 : u32(bytes, 46);
        if (used > most || paletteStart + qint64(used ? used : most) * (core ? 3 : 4) > l->pixelOffset) {
            *why = QStringLiteral("the colour table does not fit before the pixels");
            return false;
        }
    }
    l->stride = ((l->width * l->bits + 31) / 32) * 4;
    // Run-length coded pixels (and embedded JPEG or PNG data) take the size the header gives.
    const bool packed =
        l->compression == 1 || l->compression == 2 || l->compression == 4 || l->compression == 5;
    const qint64 needed = packed ? qint64(u32(bytes, 34)) : l->stride * l->height;
    if (qint64(l->pixelOffset) + needed > bytes.size()) {
        *why = QStringLiteral("the pixels are cut short: %1 of %2 bytes")
                   .arg(bytes.size() - qint64(l->pixelOffset))
                   .arg(needed);
        return false;
    }
    return true;
}

} // namespace

QImage LoadPictureFromMemory(const QByteArray &bytes, QString *reason) {
    QString why;
    BmpLayout l;
    if (!checkLayout(bytes, &l, &why)) {
        if (reason)
            *reason = why;
        return QImage();
    }
    const bool direct =
        l.headerSize >= kInfoHeader && l.compression == 0 && (l.bits == 8 || l.bits == 24 || l.bits == 32);
    if (!direct) {
        QImage image;
        if (!image.loadFromData(bytes, "BMP") && reason)
            *reason = QStringLiteral("the BMP data cannot be decoded");
        return image;
    }
    const qint64 width = l.width;
    const qint64 height = l.height;
    const qint64 stride = l.stride;
    const qint64 paletteStart = kFileHeader + qint64(l.headerSize);

    QList<QRgb> palette;
    if (l.bits == 8) {
        // The table's size was checked with the layout.
        const quint32 used = u32(bytes, 46);
        const qint64 colours = used ? used : 256;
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
    bool greyRamp = l.bits == 8;
    for (int i = 0; greyRamp && i < 256; ++i)
        greyRamp = palette[i] == qRgb(i, i, i);

    const QImage::Format format = greyRamp       ? QImage::Format_Grayscale8
                                  : l.bits == 8  ? QImage::Format_Indexed8
                                  : l.bits == 24 ? QImage::Format_BGR888
                                                 : QImage::Format_RGB32;
    const auto *pixels = reinterpret_cast<const uchar *>(bytes.constData() + l.pixelOffset);
    const bool topDown = l.topDown;
    const bool aligned = (reinterpret_cast<quintptr>(pixels) % 4) == 0;

    QImage image;
    if (topDown && aligned && format != QImage::Format_RGB32 && format != QImage::Format_Indexed8) {
        // The rows already lie as a QImage wants them: share the bytes, read-only.
        image = QImage(pixels, int(width), int(height), qsizetype(stride), format, releaseBytes,
                       new QByteArray(bytes));
    } else {
        image = QImage(int(width), int(height), format);
        if (image.isNull()) {
            if (reason)
                *reason = QStringLiteral("there is no memory for a %1 x %2 picture").arg(width).arg(height);
            return QImage();
        }
        const qsizetype rowBytes = qMin<qsizetype>(image.bytesPerLine(), qsizetype(stride));
        for (qint64 y = 0; y < height; ++y) {
            const uchar *src = pixels + (topDown ? y : height - 1 - y) * stride;
            std::memcpy(image.scanLine(int(y)), src, size_t(rowBytes));
        }
        if (l.bits == 32) {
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
