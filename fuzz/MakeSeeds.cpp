// Writes the seed files the program itself would write: BMP pictures of every kind the picture reader
// takes (the stand-in's own among them), the settings file, registry store files, value texts and camera
// "Parameter" values. Run once by hand; its output is kept in corpus/:
//   make_seeds <fuzz/corpus folder>

#include "core/modSettings.h"
#include "platform/Registry.h"
#include "platform/VariantTextConverter.h"
#include "platform/ozar/sim/ImageCommands.h"
#include "tests/support/BmpFiles.h"
#include "tools/CameraParameter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

namespace {

// The corpus root, set by main before any seed function runs; every saved path is relative to it.
QDir g_corpus;

void save(const QString &target, const QString &name, const QByteArray &bytes) {
    // Each target gets its own subfolder, made on demand. A file that cannot be written in full
    // ends the program with status 1, so a run never finishes with a short seed.
    g_corpus.mkpath(target);
    QFile file(g_corpus.filePath(target + QLatin1Char('/') + name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Copies what the program's own writers left in the temporary folder into memory.
QByteArray readAll(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Headers of any size and kind, for the kinds the test files do not make.
QByteArray bmp(qint32 width, qint32 height, quint16 bits, quint32 compression, quint32 headerSize,
               const QByteArray &palette, const QByteArray &pixels, const QByteArray &masks = {}) {
    // Pixels start after the file header, the info header, the masks and the palette. A 40-byte
    // header with an 8-byte palette and no masks gives 14 + 40 + 8 = 62, and with 8 pixel bytes
    // the file size field holds 70.
    const quint32 offset = 14 + headerSize + quint32(masks.size()) + quint32(palette.size());
    // Zero-filled, so every header field not set below stays 0.
    QByteArray b(qsizetype(14 + headerSize), '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(offset + quint32(pixels.size()), b.data() + 2);
    qToLittleEndian<quint32>(offset, b.data() + 10);
    qToLittleEndian<quint32>(headerSize, b.data() + 14);
    // The 12-byte core header holds 16-bit width, height, planes and bit count and nothing more.
    if (headerSize == 12) {
        qToLittleEndian<quint16>(quint16(width), b.data() + 18);
        qToLittleEndian<quint16>(quint16(height), b.data() + 20);
        qToLittleEndian<quint16>(1, b.data() + 22);
        qToLittleEndian<quint16>(bits, b.data() + 24);
    } else {
        qToLittleEndian<qint32>(width, b.data() + 18);
        qToLittleEndian<qint32>(height, b.data() + 22);
        qToLittleEndian<quint16>(1, b.data() + 26);
        qToLittleEndian<quint16>(bits, b.data() + 28);
        qToLittleEndian<quint32>(compression, b.data() + 30);
        qToLittleEndian<quint32>(quint32(pixels.size()), b.data() + 34);
        // The colours-used field counts 4-byte palette entries, so the 8-byte mono palette gives
        // 2.
        qToLittleEndian<quint32>(quint32(palette.size() / 4), b.data() + 46);
    }
    return b + masks + palette + pixels;
}

// A V4 or V5 header holds its masks, the alpha mask after them, where they follow a 40-byte header.
QByteArray withHeaderMasks(QByteArray file, const QByteArray &masks) {
    // Offset 54 is 14 + 40, where the colour masks start in a V4 or V5 header. The replacement
    // keeps the length, so the size and offset fields stay right.
    file.replace(54, masks.size(), masks);
    return file;
}

// Byte i is (i * 37 + seed * 11) mod 256; for i = 2 and seed 1 it is 85. Different seeds give
// different pixel data of the same size.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 37 + seed * 11) & 0xFF);
    return out;
}

void bmpSeeds() {
    const QString t = QStringLiteral("bmp_picture");
    // The kinds the stand-in writes: 8-bit grey and 24-bit colour, rows top-down.
    QImage grey(7, 5, QImage::Format_Grayscale8);
    QImage colour(6, 4, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            grey.setPixel(x, y, qRgb(x * 30, x * 30, x * 30));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            colour.setPixel(x, y, qRgb(x * 40, y * 60, 200));
    save(t, QStringLiteral("standin-grey8-topdown.bmp"), ozarsim::encodeBmp(grey));
    save(t, QStringLiteral("standin-rgb24-topdown.bmp"), ozarsim::encodeBmp(colour));
    // Uncompressed files either way up, and run-length coded ones.
    for (const quint16 bits : {4, 8, 24}) {
        save(t, QStringLiteral("plain%1-bottomup.bmp").arg(bits), bmpfiles::plain(5, 3, bits));
        save(t, QStringLiteral("plain%1-topdown.bmp").arg(bits), bmpfiles::plain(5, -3, bits));
    }
    save(t, QStringLiteral("rle8.bmp"), bmpfiles::rle8(6, 3));
    const QByteArray mono = QByteArray::fromHex("000000ffffffff00");
    // Nine 1-bit pixels take 2 bytes, padded to a 4-byte row, so 2 rows need 8 pixel bytes.
    save(t, QStringLiteral("plain1-bottomup.bmp"), bmp(9, 2, 1, 0, 40, mono, pattern(8, 1)));
    save(t, QStringLiteral("plain1-topdown.bmp"), bmp(9, -2, 1, 0, 40, mono, pattern(8, 2)));
    // Three 16-bit pixels are 6 bytes, padded to 8, times 2 rows gives 16. At 32 bits, three
    // pixels are 12 bytes per row, giving 24.
    save(t, QStringLiteral("plain16-bottomup.bmp"), bmp(3, 2, 16, 0, 40, {}, pattern(16, 3)));
    save(t, QStringLiteral("plain32-bottomup.bmp"), bmp(3, 2, 32, 0, 40, {}, pattern(24, 4)));
    save(t, QStringLiteral("plain32-topdown.bmp"), bmp(3, -2, 32, 0, 40, {}, pattern(24, 5)));
    const QByteArray masks565 = QByteArray::fromHex("00f80000e00700001f000000");
    // The masks follow the 40-byte header, so the pixels start at 14 + 40 + 12 = 66.
    save(t, QStringLiteral("bitfields16.bmp"), bmp(3, 2, 16, 3, 40, {}, pattern(16, 6), masks565));
    // Bit fields of other widths, the masks inside V4 and V5 headers, and the alpha mask of compression 6.
    const QByteArray masks4444 = QByteArray::fromHex("000f0000f00000000f00000000f00000");
    save(t, QStringLiteral("bitfields16-4444-v5-topdown.bmp"),
         withHeaderMasks(bmp(3, -2, 16, 3, 124, {}, pattern(16, 9)), masks4444));
    const QByteArray masks1010102 = QByteArray::fromHex("0000f03f00fc0f00ff030000");
    save(t, QStringLiteral("bitfields32-1010102.bmp"),
         bmp(3, 2, 32, 3, 40, {}, pattern(24, 10), masks1010102));
    const QByteArray masks111110 = QByteArray::fromHex("0000e0ff00fc1f00ff03000000000000");
    save(t, QStringLiteral("bitfields32-111110-v4-topdown.bmp"),
         withHeaderMasks(bmp(3, -2, 32, 3, 108, {}, pattern(24, 11)), masks111110));
    const QByteArray masks8888 = QByteArray::fromHex("0000ff0000ff0000ff000000000000ff");
    save(t, QStringLiteral("alphabitfields32.bmp"), bmp(3, 2, 32, 6, 40, {}, pattern(24, 12), masks8888));
    const QByteArray grey16 =
        QByteArray::fromHex("00000000111111002222220033333300444444005555550066666600777777"
                            "00888888009999990aaaaaa00bbbbbb00cccccc00dddddd00eeeeee00ffffff00");
    // Two-pixel runs, an absolute run of three, the end of a line and the end of the picture.
    const QByteArray rle4 = QByteArray::fromHex("0412000312300000041200000001");
    save(t, QStringLiteral("rle4.bmp"), bmp(7, 2, 4, 2, 40, grey16, rle4));
    // A 2-pixel 24-bit row is 6 bytes, padded to 8, so 2 rows need 16 bytes; the pixels start at
    // 14 + 12 = 26.
    QByteArray core = bmp(2, 2, 24, 0, 12, {}, pattern(16, 7));
    save(t, QStringLiteral("core24.bmp"), core);
    QByteArray v5 = bmp(2, -2, 24, 0, 124, {}, pattern(16, 8));
    save(t, QStringLiteral("v5-24-topdown.bmp"), v5);
    // Qt's own writer, the way another program's files look.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Converted to 32-bit RGB first, then encoded by Qt's BMP writer into memory, not to a file.
    QImage(colour).convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    save(t, QStringLiteral("qt-written.bmp"), buffer.data());
}

void settingsSeeds() {
    const QString t = QStringLiteral("private_profile");
    const QString path = QDir::temp().filePath(QStringLiteral("grayloom-seed.ini"));
    // Removed first so the file holds only the keys SaveSettings writes, and removed again once
    // copied.
    QFile::remove(path);
    // All five fields are set after the reset, so every key written carries a chosen value.
    InitSettings();
    g_Settings.ZT8IPAddress = QStringLiteral("192.168.0.1");
    g_Settings.Local = true;
    g_Settings.Database = 1;
    g_Settings.DatabasePath = QStringLiteral("/home/user/vision/parts.mdb");
    g_Settings.Thick = 2;
    SaveSettings(path);
    save(t, QStringLiteral("written-by-program.ini"), readAll(path));
    QFile::remove(path);
}

void registrySeeds() {
    const QString t = QStringLiteral("registry");
    const QString path = QDir::temp().filePath(QStringLiteral("grayloom-seed-registry.json"));
    QFile::remove(path);
    FileRegistry store(path);
    RegHandle key = 0;
    quint32 disposition = 0;
    store.createKey(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), 0, RegAccess::AllAccess, &key, &disposition);
    store.setValue(key, QStringLiteral("Parameter"), RegType::Sz,
                   QByteArrayLiteral("ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=514,"
                                     "FormatType=0:0:0:0:0:0:0:0:0:0"));
    QByteArray count(4, '\0');
    // A DWORD value is 4 little-endian bytes, here holding -3.
    qToLittleEndian<qint32>(-3, count.data());
    store.setValue(key, QStringLiteral("Count"), RegType::Dword, count);
    store.setValue(key, QStringLiteral("Path"), RegType::ExpandSz, QByteArrayLiteral("%HOME%/vision"));
    // Values with embedded NUL bytes need the explicit length: built from the literal alone, the
    // array would stop at the first NUL.
    store.setValue(key, QStringLiteral("Names"), RegType::MultiSz, QByteArray("a\0b\0\0", 5));
    store.setValue(key, QStringLiteral("Raw"), RegType::Binary, QByteArray("\x00\xff\x10", 3));
    store.setValue(key, QStringLiteral("Latin"), RegType::Sz, QByteArray("caf\xe9", 4));
    RegHandle user = 0;
    store.createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Grayloom\\Recent"), 0, RegAccess::AllAccess,
                    &user, &disposition);
    store.setValue(user, QString(), RegType::Sz, QByteArrayLiteral("default value"));
    save(t, QStringLiteral("written-by-store.json"), readAll(path));
    QFile::remove(path);
}

// Wraps a one-dimensional array of the given element type; lower is passed on to fromList and is 3
// for the VT_I2 list below.
Variant list(int elemType, const QList<Variant> &values, qint32 lower = 0) {
    return Variant(VariantArray::fromList(elemType, values, lower));
}

void valueTextSeeds() {
    const VariantTextConverter c;
    VariantArray grid(VT_R8, {ArrayBound{0, 2}, ArrayBound{1, 2}});
    grid.set(3, Variant(0.25));
    const Variant values[] = {
        Variant(),
        Variant::null(),
        Variant(qint16(-32768)),
        Variant(qint32(2147483647)),
        Variant(0.1f),
        Variant(1.0 / 3.0),
        Variant::fromCurrency(-123456789),
        Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(14, 3, 7, 250), Qt::UTC)),
        Variant::fromDate(-1.5),
        Variant("a, \"quoted\" {text} [x]"),
        Variant::fromError(-2147024809),
        Variant(true),
        Variant(qint8(-5)),
        Variant(quint8(200)),
        Variant(quint16(65535)),
        Variant(quint32(4000000000u)),
        list(VT_I2, {Variant(qint16(1)), Variant(qint16(-2))}, 3),
        list(VT_R4, {Variant(0.5f), Variant(1.1f)}),
        list(VT_CY, {Variant::fromCurrency(10000)}),
        list(VT_DATE, {Variant::fromDate(45000.5)}),
        list(VT_BSTR, {Variant(""), Variant("a,b"), Variant("say \"hi\""), Variant(" padded ")}),
        list(VT_BOOL, {Variant(true), Variant(false)}),
        list(VT_VARIANT, {Variant(qint32(1)), Variant("a}b"), Variant(), Variant::null(),
                          list(VT_VARIANT, {Variant(qint16(2)), list(VT_BSTR, {Variant("{x}")})})}),
        Variant::fromBytes(QByteArray("BM\x00\xff", 4)),
        Variant(grid),
    };
    // Names run value-01 to value-25, the number padded to two digits with zeros.
    int n = 0;
    for (const Variant &v : values) {
        const QByteArray text = c.ToText(v, 0).toUtf8();
        save(QStringLiteral("value_text"), QStringLiteral("value-%1.txt").arg(++n, 2, 10, QLatin1Char('0')),
             text);
    }
}

void cameraParameterSeeds() {
    // Both arrays are indexed up to 9, so this relies on kCameraCount being at least 10. The
    // entries not set stay false and 0.
    std::array<bool, kCameraCount> disable{};
    disable[1] = disable[9] = true;
    std::array<qint32, kCameraCount> types{};
    types[0] = 2;
    types[4] = -1;
    save(QStringLiteral("camera_parameter"), QStringLiteral("composed.txt"),
         ComposeCameraParameter(QStringLiteral("300"), QStringLiteral("50"), QStringLiteral("3"), disable,
                                types)
             .toUtf8());
}

} // namespace

int main(int argc, char *argv[]) {
    // Created before any seed function, since they use Qt files, folders and images.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        // A wrong argument count prints the usage and returns 2 without writing anything.
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_corpus = QDir(QString::fromLocal8Bit(argv[1]));
    // Each function writes its own target folder; settingsSeeds and registrySeeds each use their
    // own file in the system's temporary folder.
    bmpSeeds();
    settingsSeeds();
    registrySeeds();
    valueTextSeeds();
    cameraParameterSeeds();
    return 0;
}
