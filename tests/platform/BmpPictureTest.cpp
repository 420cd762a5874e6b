/*
 * These tests build BMP files by hand, so every header field is known, and check what
 * LoadPictureFromMemory and ReadBmpHeader make of them. Successful loads are checked for size and
 * for each pixel's colour, in both row orders. Broken or unsupported files must give a null image,
 * and where a reason string is asked for, its text must start with the expected wording. Other
 * checks cover files from ozarsim::encodeBmp, whose pixels the image must share rather than copy,
 * and 16- and 32-bit bit-field files built by fieldsBmp, whose fields must be scaled to 0..255.
 */
#include "platform/BmpPicture.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A BMP file made by hand, so that the header fields are exactly what the test says.
QByteArray bmp(qint32 width, qint32 height, quint16 bits, const std::function<quint8(int, int, int)> &pixel,
               int paletteSize = 256) {
    // The sign of the height only says which row comes first in the file, so the number of rows is
    // its absolute value.
    const int absH = height < 0 ? -height : height;
    // Each row is padded to a multiple of 4 bytes, e.g. width 5 at 24 bits gives (120+31)/32*4 =
    // 16 bytes (15 of pixels, 1 of padding), and at 8 bits gives 8 bytes (5 of pixels, 3 of
    // padding).
    const int stride = ((width * bits + 31) / 32) * 4;
    const int palette = bits == 8 ? paletteSize * 4 : 0;
    // 54 is the 14-byte file header plus the 40-byte info header, so a full 8-bit palette puts the
    // pixels at 54+1024 = 1078, which the header test expects.
    const int offset = 54 + palette;
    QByteArray b(offset + stride * absH, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Fields by byte offset: 2 file size, 10 pixel offset, 14 info header size, 18 width, 22
    // height, 26 planes, 28 bits per pixel, 46 colours used.
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bits, b.data() + 28);
    // A colours-used count of 0 stands for the full 256-entry palette, so only a short palette
    // writes its length here.
    qToLittleEndian<quint32>(bits == 8 ? quint32(paletteSize == 256 ? 0 : paletteSize) : 0, b.data() + 46);
    // Each palette entry is stored blue, green, red, then a zero byte, so index i shows as
    // qRgb(255-i, i, i), which the 8-bit checks expect.
    for (int i = 0; i < paletteSize && bits == 8; ++i) {
        b[54 + i * 4] = char(i);           // blue
        b[54 + i * 4 + 1] = char(i);       // green
        b[54 + i * 4 + 2] = char(255 - i); // red
    }
    // The pixel callback gets a byte index c within the pixel; direct-colour files store blue at
    // c=0, green at 1 and red at 2, which is why the check reads pattern(..., 2) as red.
    const int bytesPerPixel = bits / 8;
    for (int row = 0; row < absH; ++row) {
        // Row "row" of the picture lies first in the file when the height is negative.
        const int fileRow = height < 0 ? row : absH - 1 - row;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < bytesPerPixel; ++c)
                b[offset + fileRow * stride + x * bytesPerPixel + c] = char(pixel(x, row, c));
        }
    }
    return b;
}

// Gives each position and byte a value that differs from its neighbours', e.g. x=4, y=2, c=1 gives
// 40+6+50 = 96, so a pixel read from the wrong row or column, or with bytes swapped, shows as a
// mismatch.
quint8 pattern(int x, int y, int c) {
    return quint8((x * 10 + y * 3 + c * 50) & 0xFF);
}

// One file layout for the first test: bits per pixel, and whether the rows are stored top-down
// (negative height) or bottom-up.
struct Layout {
    quint16 bits;
    bool topDown;
};

TEST(PictureFromMemory, ReadsEightTwentyFourAndThirtyTwoBitFilesEitherWayUp) {
    const Layout layouts[] = {{8, false}, {8, true}, {24, false}, {24, true}, {32, false}, {32, true}};
    for (const Layout &l : layouts) {
        SCOPED_TRACE(std::to_string(l.bits) + (l.topDown ? " top-down" : " bottom-up"));
        const int w = 5; // rows need padding at 8 and 24 bits
        const int h = 3;
        // A top-down file is made by passing the height negated; the loaded image must still be h
        // rows tall.
        const QImage image = LoadPictureFromMemory(bmp(w, l.topDown ? -h : h, l.bits, pattern));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), w);
        EXPECT_EQ(image.height(), h); // a negative height is shown as its absolute value
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb rgb = image.pixel(x, y);
                if (l.bits == 8) {
                    const int i = pattern(x, y, 0);
                    // At 8 bits the stored byte is a palette index, so the expected colour comes
                    // from the palette rule in bmp().
                    EXPECT_EQ(rgb, qRgb(255 - i, i, i));
                } else {
                    EXPECT_EQ(rgb, qRgb(pattern(x, y, 2), pattern(x, y, 1), pattern(x, y, 0)));
                }
            }
        }
    }
}

// Builds a 2x1 8-bit file with a 2-entry palette: pixel 0 has index 1, which is entry 1 and gives
// red 255-1 = 254, green 1, blue 1; pixel 1 has index 200, which lies past both entries and must
// show black.
TEST(PictureFromMemory, AShortPaletteShowsMissingEntriesBlack) {
    const QImage image = LoadPictureFromMemory(bmp(
        2, 1, 8, [](int x, int, int) { return quint8(x ? 200 : 1); }, 2));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(254, 1, 1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

// with() overwrites one signed 32-bit field of a good 4x4 24-bit file (54 + 4 rows of 12 bytes =
// 102 bytes): offset 10 is the pixel offset, 18 the width and 22 the height.
TEST(PictureFromMemory, GivesNoPictureForBrokenFiles) {
    const QByteArray good = bmp(4, 4, 24, pattern);
    auto with = [&](int at, qint32 value) {
        QByteArray b = good;
        qToLittleEndian<qint32>(value, b.data() + at);
        return b;
    };
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a BMP", QByteArray("hello, this is not a picture at all, no header here ............")},
        {"truncated header", good.left(30)},
        {"truncated pixels", good.left(good.size() - 1)},
        {"pixel offset past the end", with(10, good.size() + 10)},
        {"pixel offset inside the header", with(10, 20)},
        {"negative width", with(18, -4)},
        {"zero height", with(22, 0)},
        {"smallest height", with(22, std::numeric_limits<qint32>::min())},
        {"huge size", with(18, 1 << 30)},
        {"palette of 1000 colours",
         [&] {
             // Writes a colours-used count of 1000, more entries than 8 bits can index and more
             // than the file holds.
             QByteArray b = bmp(4, 4, 8, pattern);
             qToLittleEndian<quint32>(1000, b.data() + 46);
             return b;
         }()},
    };
    // Each broken file must give a null image rather than a partial picture.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(LoadPictureFromMemory(c.bytes).isNull());
    }
}

// ReadBmpHeader reports the fields as stored: the height keeps its negative sign and the pixel
// offset includes the 1024-byte palette.
TEST(PictureFromMemory, TheHeaderFieldsAreReadWhereTheyStand) {
    BmpHeaderInfo info;
    ASSERT_TRUE(ReadBmpHeader(bmp(7, -480, 8, pattern), &info));
    EXPECT_EQ(info.pixelOffset, 54u + 1024u);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, -480);
    EXPECT_EQ(info.bitsPerPixel, 8);
    // Two bytes hold only the signature, so the header read must fail.
    EXPECT_FALSE(ReadBmpHeader(QByteArray("BM"), &info));
}

// Qt's writer saves a 1-bit file, a kind bmp() cannot build; the load must still give an image of
// the right size.
TEST(PictureFromMemory, OtherBmpKindsGoThroughQtsReader) {
    QImage mono(9, 3, QImage::Format_Mono);
    mono.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(mono.save(&buffer, "BMP"));
    const QImage image = LoadPictureFromMemory(bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(9, 3));
}

} // namespace

#include "platform/ozar/sim/ImageCommands.h"

namespace {

// The provider hands out top-down files on an aligned offset, so the picture shares their bytes.
TEST(PictureFromMemory, TheProvidersPicturesShareTheirBytes) {
    // The image's bits pointer must equal the array's data plus the pixel offset read from byte
    // 10, so the picture uses the array's memory directly; the bottom-right pixel shows the fill
    // colour arrived intact.
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB888}) {
        QImage source(13, 7, format);
        source.fill(Qt::darkGray);
        const QByteArray bytes = ozarsim::encodeBmp(source);
        const QImage image = LoadPictureFromMemory(bytes);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar *>(bytes.constData()) +
                                         qFromLittleEndian<quint32>(bytes.constData() + 10));
        EXPECT_EQ(image.pixel(12, 6), QColor(Qt::darkGray).rgb());
    }
}

} // namespace

#include "tests/support/BmpFiles.h"

namespace {

// Every kind is read to the pixel, whichever reader takes it: the rows land the right way up.
TEST(PictureFromMemory, EveryKindIsReadToThePixel) {
    // Each case gives the file and its bits per pixel; bmpfiles::colour(x, y, bits) gives the
    // colour every pixel must have, so each row is checked in its place.
    const struct {
        const char *what;
        QByteArray bytes;
        quint16 bits;
    } cases[] = {
        {"8 bits bottom-up", bmpfiles::plain(37, 23, 8), 8},
        {"8 bits top-down", bmpfiles::plain(37, -23, 8), 8},
        {"24 bits bottom-up", bmpfiles::plain(37, 23, 24), 24},
        {"24 bits top-down", bmpfiles::plain(37, -23, 24), 24},
        {"4 bits", bmpfiles::plain(37, 23, 4), 4},
        {"RLE8", bmpfiles::rle8(37, 23), 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reason starts with a known text, so the test can see that a successful load leaves
        // it unwritten.
        QString reason = QStringLiteral("untouched");
        const QImage image = LoadPictureFromMemory(c.bytes, &reason);
        ASSERT_EQ(image.size(), QSize(37, 23));
        EXPECT_EQ(reason, QStringLiteral("untouched")) << "a picture read gives no reason";
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(image.pixel(x, y), bmpfiles::colour(x, y, c.bits)) << x << "," << y;
        }
    }
}

// Whatever the kind, pixels cut short are refused before any reader sees them (Qt's own reader takes
// a 4-bit file missing hundreds of bytes), and the reason names the fault.
TEST(PictureFromMemory, RefusalsNameTheirFault) {
    // A 100x40 4-bit file has rows of (400+31)/32*4 = 52 bytes, so 2080 pixel bytes; with 700 gone
    // the reason must read 1380 of 2080. The 37x23 8-bit case likewise has 40-byte rows, 920 bytes
    // in all, and 919 once one byte is gone.
    const QByteArray four = bmpfiles::plain(100, 40, 4);
    // Builds a 24-bit file that instead claims compression 4 or 5 with 0 bits per pixel, which the
    // loader must refuse with the compression named.
    auto embedded = [](quint32 compression) {
        QByteArray b = bmpfiles::plain(4, 4, 24);
        qToLittleEndian<quint16>(0, b.data() + 28); // such files give no bits per pixel
        qToLittleEndian<quint32>(compression, b.data() + 30);
        return b;
    };
    // A header size of 20 fits none of the header kinds the loader knows, so the file must be
    // refused for its header alone.
    QByteArray core = bmpfiles::plain(4, 4, 24);
    qToLittleEndian<quint32>(20, core.data() + 14); // no header kind is 20 bytes long
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"8 bits cut by one byte", bmpfiles::cut(bmpfiles::plain(37, 23, 8), 1),
         "the pixels are cut short: 919 of 920 bytes"},
        {"24 bits top-down cut", bmpfiles::cut(bmpfiles::plain(37, -23, 24), 10), "the pixels are cut short"},
        {"4 bits missing 700 bytes", bmpfiles::cut(four, 700),
         "the pixels are cut short: 1380 of 2080 bytes"},
        {"RLE8 cut", bmpfiles::cut(bmpfiles::rle8(37, 23), 3), "the pixels are cut short"},
        {"a PNG", bmpfiles::png(8, 8), "the bytes are a PNG image, not a BMP image"},
        {"a JPEG", bmpfiles::jpegStart(), "the bytes are a JPEG image, not a BMP image"},
        {"text", QByteArray("just some words, no picture"), "the bytes are no BMP image"},
        {"empty", QByteArray(), "the bytes are no BMP image"},
        {"headers cut", bmpfiles::plain(4, 4, 8).left(40), "the BMP headers do not fit in its 40 bytes"},
        {"unknown header kind", core, "the BMP info header of 20 bytes is of no known kind"},
        {"absurd size",
         [] {
             // A 100000 x 100000 size is refused for its dimensions before any pixel is read.
             QByteArray b = bmpfiles::plain(4, 4, 24);
             qToLittleEndian<qint32>(100000, b.data() + 18);
             qToLittleEndian<qint32>(100000, b.data() + 22);
             return b;
         }(),
         "the BMP size 100000 x 100000 is too large"},
        {"pixel offset past the end",
         [] {
             // A pixel offset of 5000 lies far past the end of a 4x4 file.
             QByteArray b = bmpfiles::plain(4, 4, 24);
             qToLittleEndian<quint32>(5000, b.data() + 10);
             return b;
         }(),
         "the pixel offset 5000 lies outside"},
        {"colour table over the pixels",
         [] {
             // A colours-used count of 16 needs 64 bytes of colour table after byte 54, but the
             // pixel offset 54+32 leaves only 32.
             QByteArray b = bmpfiles::plain(4, 4, 4);
             qToLittleEndian<quint32>(16, b.data() + 46);
             qToLittleEndian<quint32>(54 + 32, b.data() + 10);
             return b;
         }(),
         "the colour table does not fit before the pixels"},
        {"embedded JPEG", embedded(4), "the BMP's pixels are embedded JPEG data (compression 4)"},
        {"embedded PNG", embedded(5), "the BMP's pixels are embedded PNG data (compression 5)"},
    };
    // Each refusal is checked twice: once for a null image and a reason starting with the expected
    // text (the rest may add detail), and once without a reason string, where the result must
    // still be null.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_TRUE(LoadPictureFromMemory(c.bytes, &reason).isNull());
        EXPECT_TRUE(reason.startsWith(QLatin1String(c.reason))) << reason.toStdString();
        // Callers that ask for no reason get the same answer.
        EXPECT_TRUE(LoadPictureFromMemory(c.bytes).isNull());
    }
}

} // namespace

namespace {

// Colour masks for a bit-field file; a zero mask is written as zero.
struct Masks {
    quint32 red = 0, green = 0, blue = 0, alpha = 0;
};

// A 16- or 32-bit file of the given pixel values, listed row by row as the picture shows them. With
// compression 0 the masks are not written; otherwise they follow a 40-byte header (the alpha mask too
// for compression 6) or stand inside a longer one, where they are written for every compression.
QByteArray fieldsBmp(quint16 bits, quint32 compression, quint32 headerSize, const Masks &masks,
                     const std::vector<quint32> &pixels, int width, bool topDown) {
    // The pixel list is laid out row by row, so with width 3 and six values the file is 2 rows
    // tall.
    const int height = int(pixels.size()) / width;
    const int stride = ((width * bits + 31) / 32) * 4;
    // Masks follow a 40-byte header only when the compression is not 0; longer headers hold the
    // masks inside themselves.
    const bool after = headerSize == 40 && compression != 0;
    const int maskBytes = after ? (compression == 6 ? 16 : 12) : 0;
    // E.g. a 40-byte header with compression 3 puts the pixels at 14+40+12 = 66, and with
    // compression 6 at 70; a 124-byte header puts them at 138.
    const int offset = 14 + int(headerSize) + maskBytes;
    QByteArray b(offset + stride * height, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), b.data() + 10);
    qToLittleEndian<quint32>(headerSize, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(topDown ? -height : height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bits, b.data() + 28);
    qToLittleEndian<quint32>(compression, b.data() + 30);
    // Offset 34 is the size of the pixel data: the stride times the rows.
    qToLittleEndian<quint32>(quint32(stride * height), b.data() + 34);
    // Byte 54 is just past a 40-byte header, which is also where a longer header keeps its mask
    // fields, so one set of writes serves both; a header of at least 56 bytes has room for the
    // alpha mask too.
    if (after || headerSize >= 52) {
        qToLittleEndian<quint32>(masks.red, b.data() + 54);
        qToLittleEndian<quint32>(masks.green, b.data() + 58);
        qToLittleEndian<quint32>(masks.blue, b.data() + 62);
        if (maskBytes == 16 || headerSize >= 56)
            qToLittleEndian<quint32>(masks.alpha, b.data() + 66);
    }
    for (int y = 0; y < height; ++y) {
        // Row y of the picture goes first in the file when top-down, last when bottom-up.
        char *row = b.data() + offset + (topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const quint32 v = pixels[size_t(y * width + x)];
            // 16-bit pixels take 2 little-endian bytes each, 32-bit ones take 4.
            if (bits == 16)
                qToLittleEndian<quint16>(quint16(v), row + x * 2);
            else
                qToLittleEndian<quint32>(v, row + x * 4);
        }
    }
    return b;
}

// One pixel value written to the file and the colour it must show.
struct Sample {
    quint32 value;
    QRgb shown;
};

// Each field is scaled from its own range: its largest value is 255, the rest round to the nearest level
// (5-bit 3 is 24.7, so 25), whatever the field's width; the alpha field and unused bits change nothing.
TEST(PictureFromMemory, SixteenBitAndBitFieldFilesScaleEachFieldExactly) {
    // Each field is scaled as value * 255 / its largest value, rounded: in 5-6-5, red 16 of 31
    // gives 131.6, so 132; green 32 of 63 gives 129.5, so 130; blue 15 of 31 gives 123.4, so 123.
    // Bits outside every mask, like the top bit of 5-5-5 or 0xFFF8 in the 1-bit case, change
    // nothing.
    const struct {
        const char *what;
        quint16 bits;
        quint32 compression;
        quint32 headerSize;
        Masks masks;
        std::vector<Sample> samples; // three by two
    } cases[] = {
        {"5-5-5 without masks",
         16,
         0,
         40,
         {},
         {{0x7FFF, qRgb(255, 255, 255)},
          {0x7C00, qRgb(255, 0, 0)},
          {0x03E0, qRgb(0, 255, 0)},
          {0x001F, qRgb(0, 0, 255)},
          {0x8000 | 1 << 10 | 2 << 5 | 3, qRgb(8, 16, 25)},
          {0x8000, qRgb(0, 0, 0)}}},
        {"5-5-5 in a V5 header, whose masks count only for bit fields",
         16,
         0,
         124,
         {0xF800, 0x07E0, 0x001F, 0},
         {{0x7FFF, qRgb(255, 255, 255)},
          {0x7C00, qRgb(255, 0, 0)},
          {0x03E0, qRgb(0, 255, 0)},
          {0x001F, qRgb(0, 0, 255)},
          {1 << 10 | 2 << 5 | 3, qRgb(8, 16, 25)},
          {0, qRgb(0, 0, 0)}}},
        {"5-6-5",
         16,
         3,
         40,
         {0xF800, 0x07E0, 0x001F, 0},
         {{0xFFFF, qRgb(255, 255, 255)},
          {0xF800, qRgb(255, 0, 0)},
          {0x07E0, qRgb(0, 255, 0)},
          {0x001F, qRgb(0, 0, 255)},
          {16 << 11 | 32 << 5 | 15, qRgb(132, 130, 123)},
          {1 << 11 | 1 << 5 | 1, qRgb(8, 4, 8)}}},
        {"4-4-4-4 in a V5 header",
         16,
         3,
         124,
         {0x0F00, 0x00F0, 0x000F, 0xF000},
         {{0xFFFF, qRgb(255, 255, 255)},
          {0x0F00, qRgb(255, 0, 0)},
          {0x0123, qRgb(17, 34, 51)},
          {0xF000, qRgb(0, 0, 0)},
          {0x0FFF, qRgb(255, 255, 255)},
          {0x5A5A, qRgb(170, 85, 170)}}},
        {"1-bit fields",
         16,
         3,
         40,
         {0x0004, 0x0002, 0x0001, 0},
         {{0x0007, qRgb(255, 255, 255)},
          {0x0005, qRgb(255, 0, 255)},
          {0x0002, qRgb(0, 255, 0)},
          {0xFFF8, qRgb(0, 0, 0)},
          {0x0004, qRgb(255, 0, 0)},
          {0x0001, qRgb(0, 0, 255)}}},
        {"10-10-10-2",
         32,
         3,
         40,
         {0x3FF00000, 0x000FFC00, 0x000003FF, 0},
         {{0xFFFFFFFF, qRgb(255, 255, 255)},
          {0x3FF00000 | 512, qRgb(255, 0, 128)},
          {511u << 10, qRgb(0, 127, 0)},
          {1u << 20 | 2u << 10 | 3, qRgb(0, 0, 1)},
          {0xC0000000, qRgb(0, 0, 0)},
          {0x000FFC00, qRgb(0, 255, 0)}}},
        {"11-11-10 in a V4 header",
         32,
         3,
         108,
         {0xFFE00000, 0x001FFC00, 0x000003FF, 0},
         {{0xFFFFFFFF, qRgb(255, 255, 255)},
          {0xFFE00000, qRgb(255, 0, 0)},
          {1024u << 10 | 1023, qRgb(0, 128, 255)},
          {1u << 21, qRgb(0, 0, 0)},
          {3u << 21, qRgb(0, 0, 0)},
          {0, qRgb(0, 0, 0)}}},
        {"a field of 20 bits",
         32,
         3,
         40,
         {0xFFFFF000, 0x00000FC0, 0x0000003F, 0},
         {{0xFFFFF000, qRgb(255, 0, 0)},
          {0x80000000, qRgb(128, 0, 0)},
          {0x7FFFF000, qRgb(127, 0, 0)},
          {0x10000000, qRgb(16, 0, 0)},
          {0x00000FFF, qRgb(0, 255, 255)},
          {0x00000001, qRgb(0, 0, 4)}}},
        {"8-8-8-8 with the alpha mask after the header (compression 6)",
         32,
         6,
         40,
         {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
         {{0x00123456, qRgb(0x12, 0x34, 0x56)},
          {0xFF123456, qRgb(0x12, 0x34, 0x56)},
          {0x80FFFFFF, qRgb(255, 255, 255)},
          {0xFF000000, qRgb(0, 0, 0)},
          {0x00FF0000, qRgb(255, 0, 0)},
          {0x000000FF, qRgb(0, 0, 255)}}},
    };
    // Each case is loaded in both row orders from the same pixel values.
    for (const auto &c : cases) {
        std::vector<quint32> values;
        for (const Sample &s : c.samples)
            values.push_back(s.value);
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (topDown ? " top-down" : " bottom-up"));
            QString reason;
            const QImage image = LoadPictureFromMemory(
                fieldsBmp(c.bits, c.compression, c.headerSize, c.masks, values, 3, topDown), &reason);
            // A failed load prints its reason, so the cause shows in the test output.
            ASSERT_EQ(image.size(), QSize(3, 2)) << reason.toStdString();
            // Even files with an alpha mask must load without an alpha channel, so alpha bits
            // never affect the shown colour.
            EXPECT_FALSE(image.hasAlphaChannel());
            // Sample i is pixel (i % 3, i / 3), matching the row-by-row order fieldsBmp writes.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(image.pixel(i % 3, i / 3), c.samples[size_t(i)].shown) << "pixel " << i;
        }
    }
}

// Masks that cannot describe a colour, and bytes that are no bit-field pixels, are refused with the fault
// named rather than shown as some picture.
TEST(PictureFromMemory, BitFieldRefusalsNameTheirFault) {
    // fields16 builds a 3x2 16-bit file with compression 3, a 40-byte header and every pixel
    // 0xFFFF, so only the masks differ between cases.
    const std::vector<quint32> six(6, 0xFFFF);
    auto fields16 = [&](const Masks &m) { return fieldsBmp(16, 3, 40, m, six, 3, false); };
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"an empty green mask", fields16({0xF800, 0, 0x001F, 0}), "the BMP's green mask is empty"},
        {"overlapping masks", fields16({0xF800, 0x0FE0, 0x001F, 0}),
         "the BMP's red mask 0x0000f800 overlaps its green mask 0x00000fe0"},
        {"blue and red the same", fields16({0x001F, 0x07E0, 0x001F, 0}),
         "the BMP's red mask 0x0000001f overlaps its blue mask 0x0000001f"},
        {"a green mask with a gap", fields16({0xF800, 0x07C1, 0x001E, 0}),
         "the BMP's green mask 0x000007c1 is not contiguous"},
        {"32-bit masks in a 16-bit file", fields16({0x00FF0000, 0x0000FF00, 0x000000FF, 0}),
         "the BMP's red mask 0x00ff0000 reaches past the 16 bits of a pixel"},
        {"a mask reaching one bit past the pixel", fields16({0x1F800, 0x07E0, 0x001F, 0}),
         "the BMP's red mask 0x0001f800 reaches past the 16 bits of a pixel"},
        {"masks over the pixels",
         [&] {
             QByteArray b = fields16({0xF800, 0x07E0, 0x001F, 0});
             // The pixel offset 62 leaves 8 bytes after the header for masks that take 12.
             qToLittleEndian<quint32>(54 + 8, b.data() + 10);
             return b;
         }(),
         "the BMP's colour masks do not fit before the pixels"},
        {"bit fields of 24 bits",
         [&] {
             // The file is built with 32 bits, then its bits-per-pixel field is changed to 24,
             // which bit fields do not allow.
             QByteArray b = fieldsBmp(32, 3, 40, {0xFF0000, 0xFF00, 0xFF, 0}, six, 3, false);
             qToLittleEndian<quint16>(24, b.data() + 28);
             return b;
         }(),
         "the BMP's bit fields (compression 3) need 16 or 32 bits per pixel, not 24"},
        {"16-bit rows cut short of their padding", bmpfiles::cut(fieldsBmp(16, 0, 40, {}, six, 3, true), 1),
         "the pixels are cut short: 15 of 16 bytes"},
        {"32-bit bit fields cut short",
         bmpfiles::cut(fieldsBmp(32, 3, 124, {0xFF0000, 0xFF00, 0xFF, 0}, six, 3, false), 4),
         "the pixels are cut short: 20 of 24 bytes"},
        {"an absurd 16-bit size",
         [&] {
             // The reason must show the height as stored, sign included.
             QByteArray b = fieldsBmp(16, 0, 40, {}, six, 3, false);
             qToLittleEndian<qint32>(100000, b.data() + 18);
             qToLittleEndian<qint32>(-100000, b.data() + 22);
             return b;
         }(),
         "the BMP size 100000 x -100000 is too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        EXPECT_TRUE(LoadPictureFromMemory(c.bytes, &reason).isNull());
        EXPECT_TRUE(reason.startsWith(QLatin1String(c.reason))) << reason.toStdString();
        EXPECT_TRUE(LoadPictureFromMemory(c.bytes).isNull());
    }
}

} // namespace
