#include "platform/BmpPicture.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A BMP file made by hand, so that the header fields are exactly what the test says.
QByteArray bmp(qint32 width, qint32 height, quint16 bits, const std::function<quint8(int, int, int)> &pixel,
               int paletteSize = 256) {
    const int absH = height < 0 ? -height : height;
    const int stride = ((width * bits + 31) / 32) * 4;
    const int palette = bits == 8 ? paletteSize * 4 : 0;
    const int offset = 54 + palette;
    QByteArray b(offset + stride * absH, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bits, b.data() + 28);
    qToLittleEndian<quint32>(bits == 8 ? quint32(paletteSize == 256 ? 0 : paletteSize) : 0, b.data() + 46);
    for (int i = 0; i < paletteSize && bits == 8; ++i) {
        b[54 + i * 4] = char(i);           // blue
        b[54 + i * 4 + 1] = char(i);       // green
        b[54 + i * 4 + 2] = char(255 - i); // red
    }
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

quint8 pattern(int x, int y, int c) {
    return quint8((x * 10 + y * 3 + c * 50) & 0xFF);
}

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
        const QImage image = LoadPictureFromMemory(bmp(w, l.topDown ? -h : h, l.bits, pattern));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), w);
        EXPECT_EQ(image.height(), h); // a negative height is shown as its absolute value
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb rgb = image.pixel(x, y);
                if (l.bits == 8) {
                    const int i = pattern(x, y, 0);
                    EXPECT_EQ(rgb, qRgb(255 - i, i, i));
                } else {
                    EXPECT_EQ(rgb, qRgb(pattern(x, y, 2), pattern(x, y, 1), pattern(x, y, 0)));
                }
            }
        }
    }
}

TEST(PictureFromMemory, AShortPaletteShowsMissingEntriesBlack) {
    const QImage image = LoadPictureFromMemory(bmp(
        2, 1, 8, [](int x, int, int) { return quint8(x ? 200 : 1); }, 2));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(254, 1, 1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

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
             QByteArray b = bmp(4, 4, 8, pattern);
             qToLittleEndian<quint32>(1000, b.data() + 46);
             return b;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(LoadPictureFromMemory(c.bytes).isNull());
    }
}

TEST(PictureFromMemory, TheHeaderFieldsAreReadWhereTheyStand) {
    BmpHeaderInfo info;
    ASSERT_TRUE(ReadBmpHeader(bmp(7, -480, 8, pattern), &info));
    EXPECT_EQ(info.pixelOffset, 54u + 1024u);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, -480);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_FALSE(ReadBmpHeader(QByteArray("BM"), &info));
}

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
    const QByteArray four = bmpfiles::plain(100, 40, 4);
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
             QByteArray b = bmpfiles::plain(4, 4, 24);
             qToLittleEndian<qint32>(100000, b.data() + 18);
             qToLittleEndian<qint32>(100000, b.data() + 22);
             return b;
         }(),
         "the BMP size 100000 x 100000 is too large"},
        {"pixel offset past the end",
         [] {
             QByteArray b = bmpfiles::plain(4, 4, 24);
             qToLittleEndian<quint32>(5000, b.data() + 10);
             return b;
         }(),
         "the pixel offset 5000 lies outside"},
        {"colour table over the pixels",
         [] {
             QByteArray b = bmpfiles::plain(4, 4, 4);
             qToLittleEndian<quint32>(16, b.data() + 46);
             qToLittleEndian<quint32>(54 + 32, b.data() + 10);
             return b;
         }(),
         "the colour table does not fit before the pixels"},
    };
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
