#include "platform/BmpPicture.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qsizetype kFileHeader = 14;
constexpr quint32 kInfoHeader = 40;
// A header of 52 bytes or more holds the colour masks at this offset; a shorter one is followed by them.
constexpr qint64 kMasksInHeader = kFileHeader + kInfoHeader;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;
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
    // Red, green and blue, for 16-bit and bit-field files.
    quint32 masks[3] = {};
    bool bitFields = false;
};

QString hex(quint32 mask) {
    return QStringLiteral("0x%1").arg(mask, 8, 16, QLatin1Char('0'));
}

// Each colour field must be one run of bits inside the pixel, apart from the others, or its levels mean
// nothing. The alpha mask is never read: the picture is opaque, as a plain 32-bit file is.
bool checkMasks(const BmpLayout &l, QString *why) {
    static const char *const names[3] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) {
        const quint32 mask = l.masks[c];
        const QLatin1String name(names[c]);
        if (mask == 0) {
            *why = QStringLiteral("the BMP's %1 mask is empty").arg(name);
            return false;
        }
        if (l.bits < 32 && mask >> l.bits) {
            *why = QStringLiteral("the BMP's %1 mask %2 reaches past the %3 bits of a pixel")
                       .arg(name, hex(mask))
                       .arg(l.bits);
            return false;
        }
        const quint32 field = mask >> std::countr_zero(mask);
        if (field & (field + 1)) {
            *why = QStringLiteral("the BMP's %1 mask %2 is not contiguous").arg(name, hex(mask));
            return false;
        }
    }
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            if (l.masks[a] & l.masks[b]) {
                *why = QStringLiteral("the BMP's %1 mask %2 overlaps its %3 mask %4")
                           .arg(QLatin1String(names[a]), hex(l.masks[a]), QLatin1String(names[b]),
                                hex(l.masks[b]));
                return false;
            }
        }
    }
    return true;
}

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
    // Such files give no bits per pixel, so they are named before the bits are checked.
    if (l->compression == 4 || l->compression == 5) {
        *why = QStringLiteral("the BMP's pixels are embedded %1 data (compression %2), which is not read")
                   .arg(l->compression == 4 ? QLatin1String("JPEG") : QLatin1String("PNG"))
                   .arg(l->compression);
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
    const bool fieldsGiven = l->compression == kBitFields || l->compression == kAlphaBitFields;
    if (fieldsGiven) {
        if (l->bits != 16 && l->bits != 32) {
            *why =
                QStringLiteral("the BMP's bit fields (compression %1) need 16 or 32 bits per pixel, not %2")
                    .arg(l->compression)
                    .arg(l->bits);
            return false;
        }
        // A 40-byte header is followed by the masks, the alpha mask among them for compression 6.
        const qint64 masksAt = l->headerSize >= 52 ? kMasksInHeader : paletteStart;
        const qint64 masksEnd = masksAt + (l->compression == kAlphaBitFields ? 16 : 12);
        if (masksEnd > l->pixelOffset) {
            *why = QStringLiteral("the BMP's colour masks do not fit before the pixels");
            return false;
        }
        for (int c = 0; c < 3; ++c)
            l->masks[c] = u32(bytes, masksAt + c * 4);
    } else if (l->compression == 0 && l->bits == 16) {
        // Without masks, 16 bits are five for each colour, the top bit unused.
        l->masks[0] = 0x7C00;
        l->masks[1] = 0x03E0;
        l->masks[2] = 0x001F;
    }
    l->bitFields = fieldsGiven || (l->compression == 0 && l->bits == 16);
    if (l->bitFields && !checkMasks(*l, why))
        return false;
    l->stride = ((l->width * l->bits + 31) / 32) * 4;
    // Run-length coded pixels take the size the header gives.
    const bool packed = l->compression == 1 || l->compression == 2;
    const qint64 needed = packed ? qint64(u32(bytes, 34)) : l->stride * l->height;
    if (qint64(l->pixelOffset) + needed > bytes.size()) {
        *why = QStringLiteral("the pixels are cut short: %1 of %2 bytes")
                   .arg(bytes.size() - qint64(l->pixelOffset))
                   .arg(needed);
        return false;
    }
    return true;
}

// One colour field of a pixel, scaled from its own range to 0-255, rounded to the nearest level.
class Channel {
public:
    explicit Channel(quint32 mask) : m_mask(mask), m_shift(std::countr_zero(mask)), m_max(mask >> m_shift) {
        // Fields of up to 16 bits are looked up; wider ones are rare enough to be worked out each time.
        if (m_max <= 0xFFFF) {
            m_table.resize(size_t(m_max) + 1);
            for (quint32 v = 0; v <= m_max; ++v)
                m_table[v] = scale(v);
        }
    }
    uchar level(quint32 pixel) const {
        const quint32 v = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? scale(v) : m_table[v];
    }

private:
    uchar scale(quint32 v) const { return uchar((quint64(v) * 510 + m_max) / (quint64(m_max) * 2)); }

    quint32 m_mask;
    int m_shift;
    quint32 m_max;
    std::vector<uchar> m_table;
};

// 16-bit and bit-field pixels, whose masks and length the layout has checked.
QImage decodeBitFields(const BmpLayout &l, const uchar *pixels, QString *reason) {
    QImage image(int(l.width), int(l.height), QImage::Format_RGB32);
    if (image.isNull()) {
        if (reason)
            *reason = QStringLiteral("there is no memory for a %1 x %2 picture").arg(l.width).arg(l.height);
        return QImage();
    }
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
    for (qint64 y = 0; y < l.height; ++y) {
        const uchar *src = pixels + (l.topDown ? y : l.height - 1 - y) * l.stride;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < l.width; ++x) {
            const quint32 pixel = l.bits == 16 ? qFromLittleEndian<quint16>(src + x * 2)
                                               : qFromLittleEndian<quint32>(src + x * 4);
            line[x] = qRgb(red.level(pixel), green.level(pixel), blue.level(pixel));
        }
    }
    return image;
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
    if (l.bitFields)
        return decodeBitFields(l, reinterpret_cast<const uchar *>(bytes.constData() + l.pixelOffset), reason);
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
