#pragma once

#include <QByteArray>
#include <QImage>

#include <array>

// The 24-bit BMP file the capture window stores: a 14-byte file header, a 40-byte info header and the
// rows bottom-up in blue, green, red, each filled with zero bytes to a multiple of 4. The headers'
// fixed fields are written once; each capture patches only the sizes.
class CaptureBmp {
public:
    CaptureBmp();

    // The whole file of a picture; empty for a null picture or one too large for a BMP.
    QByteArray encode(const QImage &picture);

    // Bytes per row: width × 3 rounded up to a multiple of 4.
    static qint64 stride(qint64 width) { return (width * 3 + 3) / 4 * 4; }

    static constexpr int kFileHeaderSize = 14;
    static constexpr int kInfoHeaderSize = 40;
    static constexpr int kHeaderSize = kFileHeaderSize + kInfoHeaderSize;

private:
    std::array<uchar, kFileHeaderSize> m_bytFileHeader{};
    std::array<uchar, kInfoHeaderSize> m_bytInfoHeader{};
};
