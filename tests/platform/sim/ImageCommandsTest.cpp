/*
 * Drives ImageProvider's command execution on a SimWorld and checks the command table, BMP
 * encoding and decoding, regions of interest, destinations, parameter refusals, queries, histogram
 * and threshold fitting, resize and merge, drawing, chessboard finding, the last-result record,
 * look-up tables and camera commands. Each fixture test builds a fresh SimWorld, calls commands by
 * name and memory ID through run, and reads memories back with image and stamp; a stamp that grows
 * marks a memory whose pixels were written. Destination 0 makes a command answer a BMP byte array
 * instead of writing a memory, and picture decodes that answer. Refusals are caught by refusal and
 * checked for a shared error number and for a description that starts with the command's table
 * spelling.
 */
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"

#include <QPainter>
#include <QSet>
#include <QTransform>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace ozarsim;

namespace {

// The number every refusal through ImageProvider carries, as checked by
// NamesTheCommandAndTheFault.
constexpr qint32 kEFail = -2147467259;
constexpr qint32 kWork = 101; // a memory image
constexpr qint32 kOther = 102;
// The ends of the 32-bit range, used to probe region and drawing coordinates at their limits.
constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

// Builds a VT_VARIANT array parameter with lower bound 0. Plain int items become VT_I4, as
// Variant(qint32) does, so I2 is needed wherever a 16-bit element is wanted.
Variant A(std::initializer_list<Variant> items) {
    return Variant(VariantArray::fromList(VT_VARIANT, QList<Variant>(items)));
}
Variant I2(int v) {
    return Variant(qint16(v));
}

QImage filled(int w, int h, int level) {
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(level);
    return image;
}

QImage filledRgb(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Reads one level of a Grayscale8 image straight from its scan line, with no format check.
int grey(const QImage &image, int x, int y) {
    return image.constScanLine(y)[x];
}

// Converts each element of an array answer with toI4, in stored order.
QList<qint32> longs(const Variant &v) {
    QList<qint32> out;
    for (const Variant &e : v.array().toList())
        out.append(e.toI4());
    return out;
}

// Little-endian readers for BMP header fields at a byte offset.
quint32 u32At(const QByteArray &b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 i32At(const QByteArray &b, int at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}

// Each test gets its own SimWorld, so memories, cameras and records start fresh.
class ImageCommands : public ::testing::Test {
protected:
    SimWorld world;
    ImageProvider &vexa = world.localVexa();

    // Runs a command by name on memory id; an Empty param is how a left-out parameter is sent.
    Variant run(qint32 id, const QString &name, const Variant &param = Variant()) {
        return vexa.execute(id, name, param);
    }
    QImage image(qint32 id) { return vexa.memory(id).image; }
    // The stamp grows each time a memory's pixels are written, so comparing stamps shows whether a
    // command wrote that memory.
    double stamp(qint32 id) { return vexa.memory(id).stamp; }
    // The picture of a BMP answer.
    static QImage picture(const Variant &answer) {
        // Fails the test and returns a null image when the answer is not a byte array, so a wrong
        // answer shows as one failure and is never handed to decodeBmp.
        EXPECT_EQ(answer.vt(), VT_ARRAY | VT_UI1);
        if (answer.vt() != (VT_ARRAY | VT_UI1))
            return QImage();
        return decodeBmp(answer.array().bytes());
    }
    // The refusal a call raises: its number and description.
    AutomationError refusal(qint32 id, const QString &name, const Variant &param) {
        // Returns the first AutomationError the call raises. When none comes, the failure is
        // recorded and an error numbered 0 is returned, so the caller's checks still run.
        try {
            run(id, name, param);
        } catch (const AutomationError &e) {
            return e;
        }
        ADD_FAILURE() << name.toStdString() << " was not refused";
        return AutomationError(0, QString());
    }
};

// --- The table -------------------------------------------------------------------------------------------

TEST(ImageCommandsTable, NamesAndCodesAreUniqueAndFoundWithoutRegardToCase) {
    // Names must be unique ignoring case, since lookup ignores case. Code 0 may repeat, but no
    // other code may. Each spelling, exact, upper or lower, must find the row and report the
    // table's own spelling.
    QSet<QString> names;
    QSet<qint32> codes;
    for (const CommandRow &row : ImageCommandTable()) {
        EXPECT_FALSE(names.contains(row.name.toLower())) << row.name.toStdString();
        names.insert(row.name.toLower());
        if (row.code != 0) {
            EXPECT_FALSE(codes.contains(row.code)) << row.code;
            codes.insert(row.code);
        }
        EXPECT_TRUE(row.handler) << row.name.toStdString();
        for (const QString &spelling : {row.name, row.name.toUpper(), row.name.toLower()}) {
            const CommandRow *found = FindImageCommand(spelling);
            ASSERT_NE(found, nullptr) << spelling.toStdString();
            EXPECT_EQ(found->name, row.name);
        }
    }
    EXPECT_EQ(FindImageCommand(QStringLiteral("NoSuchCommand")), nullptr);
}

// An unknown name is refused with a non-zero number and with a description that names it.
TEST_F(ImageCommands, UnknownCommandFailsNamingIt) {
    try {
        run(kWork, QStringLiteral("Sharpen2"));
        FAIL() << "no error";
    } catch (const AutomationError &e) {
        EXPECT_NE(e.number(), 0);
        EXPECT_TRUE(e.description().contains(QLatin1String("Sharpen2"))) << e.what();
    }
}

// --- BMP ---------------------------------------------------------------------------------------------------

TEST(ImageCommandsBmp, ColourImageIsTopDownBgrWithPaddedRowsOnAnAlignedOffset) {
    // A BMP starts with a 14-byte file header and a 40-byte info header; here the pixels begin at
    // 56, which is the 54 header bytes rounded up to a multiple of 4. Three 24-bit pixels make 9
    // bytes a row, padded to 12, and the negative height -2 marks the rows as stored top first.
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(Qt::black);
    image.setPixelColor(0, 0, QColor(1, 2, 3));
    image.setPixelColor(2, 0, QColor(10, 20, 30));
    image.setPixelColor(0, 1, QColor(100, 110, 120));
    const QByteArray bmp = encodeBmp(image);
    ASSERT_EQ(bmp.size(), 56 + 2 * 12); // 9 bytes a row, padded to 12
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(u32At(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(u32At(bmp, 10), 56u);
    EXPECT_EQ(u32At(bmp, 14), 40u);
    EXPECT_EQ(i32At(bmp, 18), 3);
    EXPECT_EQ(i32At(bmp, 22), -2);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);
    // The first stored row is the top one, in blue-green-red order.
    EXPECT_EQ(bmp.mid(56, 3), QByteArray("\x03\x02\x01", 3));
    // Pixel (2, 0) starts 6 bytes into the first row, and (0, 1) starts the second row, 12 bytes
    // on.
    EXPECT_EQ(bmp.mid(56 + 6, 3), QByteArray("\x1e\x14\x0a", 3));
    EXPECT_EQ(bmp.mid(56 + 12, 3), QByteArray("\x78\x6e\x64", 3));
    EXPECT_EQ(decodeBmp(bmp), image);
}

// An 8-bit grey image carries a palette of 256 four-byte entries after the 54 header bytes, so its
// pixels begin at 1080, and its 5-byte rows pad to 8. Palette entry 200 is level 200 in blue,
// green and red, with a zero fourth byte.
TEST(ImageCommandsBmp, GreyImageHasGreyPaletteAndRoundTrips) {
    QImage image(5, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.scanLine(y)[x] = uchar(x * 50 + y);
    const QByteArray bmp = encodeBmp(image);
    ASSERT_EQ(bmp.size(), 1080 + 3 * 8);
    EXPECT_EQ(u32At(bmp, 10), 1080u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 8);
    EXPECT_EQ(bmp.mid(54 + 4 * 200, 4), QByteArray("\xc8\xc8\xc8\x00", 4));
    const QImage back = decodeBmp(bmp);
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(back, image);
}

TEST(ImageCommandsBmp, GreyColoursBecomeGreyAndOthersColour) {
    // A colour image whose pixels are all grey decodes as Grayscale8, while one with a true colour
    // stays RGB888. Arbitrary text after "BM" and an empty array both decode to a null image.
    EXPECT_EQ(decodeBmp(encodeBmp(toRgb(filled(4, 4, 77)))).format(), QImage::Format_Grayscale8);
    EXPECT_EQ(decodeBmp(encodeBmp(filledRgb(4, 4, QColor(1, 2, 3)))).format(), QImage::Format_RGB888);
    EXPECT_TRUE(
        decodeBmp(QByteArray("BM not a picture at all, but long enough to hold headers......")).isNull());
    EXPECT_TRUE(decodeBmp(QByteArray()).isNull());
    // Pure red becomes level 76 in grey, the level that the drawing and Merge tests expect.
    EXPECT_EQ(grey(toGray(filledRgb(1, 1, QColor(255, 0, 0))), 0, 0), 76);
}

// --- Region of interest ------------------------------------------------------------------------------------

TEST_F(ImageCommands, RoiRoundTripLeavesStampsAndRecordAlone) {
    // Setting, reading and resetting the region change neither the pixel stamp nor the last-result
    // record left by Copy. GetROI answers Empty while no region is set, and once one is set it
    // answers a VT_I4 array of x, y, width and height.
    vexa.setImage(kWork, filled(100, 80, 0));
    run(kWork, QStringLiteral("Copy"), Variant(kOther)); // a record that housekeeping must not replace
    const double before = stamp(kWork);
    EXPECT_TRUE(run(kWork, QStringLiteral("GetROI")).isEmpty());

    run(kWork, QStringLiteral("SetROI"), A({10, 20, 30, 40}));
    const Variant roi = run(kWork, QStringLiteral("GetROI"));
    EXPECT_EQ(roi.vt(), VT_ARRAY | VT_I4);
    EXPECT_EQ(longs(roi), (QList<qint32>{10, 20, 30, 40}));
    // What GetROI gave is accepted back unchanged.
    run(kWork, QStringLiteral("SetROI"), roi);
    EXPECT_EQ(longs(run(kWork, QStringLiteral("GetROI"))), (QList<qint32>{10, 20, 30, 40}));

    run(kWork, QStringLiteral("ResetROI"));
    EXPECT_TRUE(run(kWork, QStringLiteral("GetROI")).isEmpty());
    EXPECT_EQ(stamp(kWork), before);
    ASSERT_TRUE(vexa.memory(kWork).last.has_value());
    EXPECT_EQ(vexa.memory(kWork).last->name, QStringLiteral("Copy"));
}

TEST_F(ImageCommands, SetRoiIsClippedToTheImageAndReadsAnyNumberForm) {
    vexa.setImage(kWork, filled(100, 80, 0));
    struct Case {
        Variant param;
        QList<qint32> roi;
    } cases[] = {
        {A({-10, -5, 30, 20}), {0, 0, 20, 15}},
        {A({90, 70, 30, 30}), {90, 70, 10, 10}},
        {A({I2(5), 6.0, QStringLiteral("7"), QStringLiteral(" 8 ")}), {5, 6, 7, 8}},
        {A({Variant(float(1)), Variant(true), 2.5, 3.5}), {1, 0, 2, 3}},
        // A far corner past the 32-bit range is clipped like any other.
        {A({-5, 70, kMax, kMax}), {0, 70, 100, 10}},
    };
    // True is -1 as a number, so the last case starts at y = -1 and is clipped to 0.
    for (const Case &c : cases) {
        run(kWork, QStringLiteral("SetROI"), c.param);
        EXPECT_EQ(longs(run(kWork, QStringLiteral("GetROI"))), c.roi);
    }
    // Without an image nothing is clipped.
    run(kOther, QStringLiteral("SetROI"), A({-3, 4, 500, 6}));
    EXPECT_EQ(longs(run(kOther, QStringLiteral("GetROI"))), (QList<qint32>{-3, 4, 500, 6}));
}

// --- Destinations ------------------------------------------------------------------------------------------

struct DestinationCase {
    // The command name as sent; its case need not match the table's.
    const char *command;
    Variant rest; // the elements after the destination; Empty: the destination alone, as I2
    QSize size;   // of the result, from a 60 x 50 image with the region (5, 4, 20, 10)

    // The destination always comes first, either prepended to the other elements or sent alone as
    // an I2.
    Variant param(qint32 dst) const {
        if (rest.isEmpty())
            return I2(dst);
        return Variant(VariantArray::fromList(VT_VARIANT, QList<Variant>{dst} + rest.array().toList()));
    }
};

void PrintTo(const DestinationCase &c, std::ostream *os) {
    *os << c.command;
}

class ImageCommandsDestination : public ImageCommands,
                                 public ::testing::WithParamInterface<DestinationCase> {};

// With a memory ID as destination, the command answers Empty, writes only that memory, and leaves
// both the source and memory -2 alone. The result has the region's size, except that Resize gives
// the size it is asked for and Circle the whole image. With destination 0, the same command
// answers a BMP of the same picture and writes nothing.
TEST_P(ImageCommandsDestination, WritesOnlyTheDestinationOrAnswersBmp) {
    const DestinationCase &c = GetParam();
    vexa.setImage(kWork, filled(60, 50, 120));
    run(kWork, QStringLiteral("SetROI"), A({5, 4, 20, 10}));
    // Stamps taken before the call, to tell written memories from untouched ones.
    const double source = stamp(kWork), other = stamp(kOther), overlay = stamp(-2);

    EXPECT_TRUE(run(kWork, QString::fromLatin1(c.command), c.param(kOther)).isEmpty());
    EXPECT_GT(stamp(kOther), other);
    EXPECT_EQ(stamp(kWork), source);
    EXPECT_EQ(stamp(-2), overlay);
    EXPECT_EQ(image(kOther).size(), c.size);
    EXPECT_EQ(image(kWork).size(), QSize(60, 50));

    const double written = stamp(kOther);
    const Variant answer = run(kWork, QString::fromLatin1(c.command), c.param(0));
    ASSERT_EQ(answer.vt(), VT_ARRAY | VT_UI1);
    const QByteArray bmp = answer.array().bytes();
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(i32At(bmp, 18), c.size.width());
    EXPECT_EQ(i32At(bmp, 22), -c.size.height());
    EXPECT_EQ(u32At(bmp, 10), 1080u); // grey in, grey out
    // The BMP answer holds the same picture that the call with a memory destination wrote.
    EXPECT_EQ(picture(answer), image(kOther));
    EXPECT_EQ(stamp(kOther), written);
    EXPECT_EQ(stamp(kWork), source);
}

// Copy is run with the destination alone and with an empty rest array. The other cases are a
// threshold, two Resize forms, a LUT with table 1, and a drawing, which keeps the whole 60 x 50
// image.
INSTANTIATE_TEST_SUITE_P(
    Commands, ImageCommandsDestination,
    ::testing::Values(DestinationCase{"Copy", Variant(), {20, 10}}, DestinationCase{"copy", A({}), {20, 10}},
                      DestinationCase{"ThresholdEx", A({100, 255, I2(0)}), {20, 10}},
                      DestinationCase{"Resize", A({I2(32), I2(24)}), {32, 24}},
                      DestinationCase{"Resize", A({7, 3, 2}), {7, 3}},
                      DestinationCase{"LUT", A({1}), {20, 10}},
                      DestinationCase{"Circle", A({5, 5, 3, 255, 0, 0, 1, 0}), {60, 50}}));

// --- Parameter shapes --------------------------------------------------------------------------------------

struct RefusalCase {
    const char *command;
    // The memory the command runs on; 0 is the controller.
    qint32 memory;
    Variant param;
    // A fragment that the description must contain.
    const char *says;
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.command << ": " << c.says;
}

class ImageCommandsRefusal : public ImageCommands, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal carries kEFail and a description that begins with the table's spelling and ": ", so
// the case-insensitive lookup must hand back the row's own name. The fragment then pins which
// element or value was at fault.
TEST_P(ImageCommandsRefusal, NamesTheCommandAndTheFault) {
    const RefusalCase &c = GetParam();
    vexa.setImage(kWork, filled(40, 30, 50));
    const AutomationError e = refusal(c.memory, QString::fromLatin1(c.command), c.param);
    EXPECT_EQ(e.number(), kEFail);
    const QString row = FindImageCommand(QString::fromLatin1(c.command))->name;
    EXPECT_TRUE(e.description().startsWith(row + QStringLiteral(": "))) << e.what();
    EXPECT_TRUE(e.description().contains(QLatin1String(c.says))) << e.what();
}

// These cases cover element counts, an Empty or single value where an array is needed, elements
// that are no number or are arrays, IDs that name no memory or an empty one, values outside their
// allowed range, commands sent to the wrong kind of memory, and bad camera property numbers.
// Elements are numbered from 0 in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ImageCommandsRefusal,
    ::testing::Values(
        RefusalCase{"ThresholdEx", kWork, A({0, 128, 255}), "too few elements: 3 given, 4 needed"},
        RefusalCase{"Resize", kWork, A({0, 10, 10, 1, 0}), "too many elements: 5 given, 3 to 4"},
        RefusalCase{"Resize", kWork, A({0, 10}), "too few elements"},
        RefusalCase{"Trim", kWork, Variant(), "Empty where an array of 2 elements is needed"},
        RefusalCase{"CalcHistEx", kWork, Variant(), "Empty where a value is needed"},
        RefusalCase{"SetROI", kWork, Variant(5), "single value"},
        RefusalCase{"CalcHistEx", kWork, Variant("many"), "the parameter (\"many\") is no number"},
        RefusalCase{"ThresholdEx", kWork, A({0, "12x", 255, 0}), "element 1 (\"12x\") is no number"},
        RefusalCase{"ThresholdEx", kWork, A({0, 12, A({1}), 0}), "element 2 is an array"},
        RefusalCase{"Trim", kWork, A({Variant(), 0}), "element 0 is Empty where a number"},
        RefusalCase{"Copy", kWork, Variant(999), "ID 999 (the parameter) names no image memory"},
        RefusalCase{"Merge", kWork, A({-2, kWork, kWork, 500}), "ID 500 (element 3)"},
        RefusalCase{"Merge", kWork, A({-2, kWork, kWork, 0}), "ID 0 (element 3)"},
        RefusalCase{"Merge", kWork, A({-2, kWork, kWork, kOther}), "102 (element 3) holds no image"},
        RefusalCase{"CalcHistEx", kWork, Variant(257), "the bin count (257) must lie in 1..256"},
        RefusalCase{"CalcHistEx", kOther, Variant(256), "image memory 102 holds no image"},
        RefusalCase{"GetROI", 0, Variant(), "not on the controller"},
        RefusalCase{"SetROI", kWork, A({0, 0, 0, 10}), "width and a height above 0"},
        RefusalCase{"SetROI", kWork, A({50, 0, 10, 10}), "lies outside the 40 x 30 image"},
        RefusalCase{"ThresholdEx", kWork, A({0, 1, 1, 5}), "threshold type (5)"},
        RefusalCase{"Trim", kWork, A({1, 2}), "polarity (2)"},
        RefusalCase{"Resize", kWork, A({0, 0, 10}), "width (0)"},
        RefusalCase{"Resize", kWork, A({0, 10, 10, 4}), "interpolation (4)"},
        RefusalCase{"AutoThreshDiscrim", kWork, Variant(), "Empty"},
        RefusalCase{"AutoThreshDiscrim", kWork, Variant(12), "single value"},
        RefusalCase{"AutoThreshDiscrim", kWork, A({1, "x", 3}), "bin 1"},
        RefusalCase{"AutoThreshDiscrim", kWork, A({1, -2}), "negative"},
        RefusalCase{"LUT", kWork, A({0, 11}), "table (11)"},
        RefusalCase{"GetLUT", kWork, Variant("0"), "table (0)"},
        RefusalCase{"SetLUT", kWork,
                    A({"1", Variant::fromBytes(QByteArray(255, 'a')),
                       Variant::fromBytes(QByteArray(256, 'a')), Variant::fromBytes(QByteArray(256, 'a'))}),
                    "red channel (element 1) holds 255 values"},
        RefusalCase{"Circle", kWork, A({-2, 5, 5, 3, 255, 0, 0, 1}), "too few elements: 8 given, 9"},
        RefusalCase{"Circle", kWork, A({-2, 5, 5, -3, 255, 0, 0, 1, 0}), "radius (-3)"},
        RefusalCase{"Text", kWork, A({-2, 5, 5, "A", 255, 0, 0, 8, 1, 1, 0, 1}), "font (8)"},
        RefusalCase{"FindChessboardCorners", kWork, A({"14", "eleven", "1"}), "element 1 (\"eleven\")"},
        RefusalCase{"FindChessboardCorners", kWork, A({1, 11, 1}), "board width (1)"},
        RefusalCase{"DrawChessboardCorners", kWork, A({0, 14, 11, 1, Variant()}),
                    "element 4 is Empty where an array is needed"},
        RefusalCase{"DrawChessboardCorners", kWork, A({0, 14, 11, 1, A({A({1})})}), "corner 0"},
        RefusalCase{"GetCtrlMode", 0, Variant(), "Empty"},
        RefusalCase{"GetCtrlMode", 0, Variant(50), "ID 50 (the parameter) is no camera image"},
        RefusalCase{"GetRangeCameraCtrl", 0, A({1, I2(7)}), "camera-control property (7)"},
        RefusalCase{"GetVideoProcAmp", 0, A({1, 10}), "video-proc-amp property (10)"},
        RefusalCase{"SetCameraCtrl", 0, A({1, 0, 181, 2}), "the value (181) must lie in -180..180"},
        RefusalCase{"SetVideoProcAmp", 0, A({1, 0, 0, 3}), "flag (3)"},
        RefusalCase{"SetCameraFrameRate", 0, A({1, "fast"}), "element 1 (\"fast\") is no number"},
        RefusalCase{"SetCameraFormat", 0, A({1, I2(3)}), "format position (3) must lie in 0..2"},
        RefusalCase{"ExtRefreshImage", 0, Variant(), "Empty"},
        RefusalCase{"ExtRefreshImage", kWork, Variant(), "ID 101 is no camera image"},
        RefusalCase{"OpenPinProperty", 0, A({"11", 0}), "ID 11 (element 0) is no camera"}));

// A region, a point or a length past the 32-bit range, or no finite number, is refused: never drawn or
// kept somewhere else.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ImageCommandsRefusal,
    ::testing::Values(
        RefusalCase{"SetROI", kWork, A({kMax, 0, kMax, 1}), "(2147483647, 0, 2147483647, 1) lies outside"},
        RefusalCase{"SetROI", kWork, A({kMin, kMin, kMax, kMax}), "lies outside the 40 x 30 image"},
        RefusalCase{"SetROI", kOther, A({kMax, 0, kMax, 1}), "reaches beyond the coordinate range"},
        RefusalCase{"SetROI", kOther, A({0, 5, 1, kMax}), "(0, 5, 1, 2147483647) reaches beyond"},
        RefusalCase{"SetROI", kOther, A({kMin, 0, 10, 10}), "reaches beyond the coordinate range"},
        RefusalCase{"Line", kWork, A({-2, 0, 0, 1e300, 0, 255, 0, 0, 1, 0}),
                    "element 3 (1e+300) is out of range"},
        RefusalCase{"Line", kWork, A({-2, std::nan(""), 0, 1, 0, 255, 0, 0, 1, 0}), "element 1 (nan) is out"},
        RefusalCase{"Line2", kWork, A({-2, 0, 0, 3e9, 0, 255, 0, 0, 1, 0}), "element 3 (3e+09) is out"},
        RefusalCase{"Line2", kWork, A({-2, 0, 0, 5, INFINITY, 255, 0, 0, 1, 0}),
                    "element 4 (inf) is no finite"},
        RefusalCase{"Rectangle", kWork, A({-2, -1e300, 0, 5, 5, 255, 0, 0, 1, 0}), "element 1 (-1e+300)"},
        RefusalCase{"Rectangle", kWork, A({-2, 0, 0, 5, 2147483648.0, 255, 0, 0, 1, 0}), "element 4"},
        RefusalCase{"Circle", kWork, A({-2, 5, 5, INFINITY, 255, 0, 0, 1, 0}), "element 3 (inf) is out"},
        RefusalCase{"Circle", kWork, A({-2, 5, -INFINITY, 3, 255, 0, 0, 1, 0}), "element 2 (-inf) is out"},
        RefusalCase{"Ellipse", kWork, A({-2, 20, 20, 1e300, 8, 0, 0, 360, 255, 0, 0, 1, 0}),
                    "element 3 (1e+300) is out of range"},
        RefusalCase{"Ellipse", kWork, A({-2, 20, 20, 15, std::nan(""), 0, 0, 360, 255, 0, 0, 1, 0}),
                    "element 4 (nan) is out of range"},
        RefusalCase{"Ellipse", kWork, A({-2, 20, 20, 15, 8, std::nan(""), 0, 360, 255, 0, 0, 1, 0}),
                    "element 5 (nan) is no finite angle"},
        RefusalCase{"Sector", kWork, A({-2, 20, 20, 15, 8, 0, -INFINITY, 90, 255, 0, 0, 1, 0}),
                    "element 6 (-inf) is no finite angle"},
        RefusalCase{"Sector", kWork, A({-2, 20, 20, 15, 8, 0, 0, std::nan(""), 255, 0, 0, 1, 0}),
                    "element 7 (nan)"},
        RefusalCase{"Cross", kWork, A({-2, 20, 20, 1e10, 5, 0, 255, 0, 0, 1, 0}), "element 3 (1e+10) is out"},
        RefusalCase{"Cross", kWork, A({-2, 20, 20, 10, 5, INFINITY, 255, 0, 0, 1, 0}), "element 5 (inf)"},
        RefusalCase{"Text", kWork, A({-2, 1e300, 5, "A", 255, 0, 0, 0, 1, 1, 0, 1}), "element 1 (1e+300)"},
        RefusalCase{"DrawChessboardCorners", kWork, A({0, 2, 1, 1, A({A({1, 1}), A({1e300, 0})})}),
                    "corner 1 of element 4"}));

// The ends of the range, and the start of the range as a region's left, are read back as they are.
TEST_F(ImageCommands, RegionsAtTheEndsOfTheRangeReadBack) {
    // kMin + 1 + kMax is exactly 0, and (kMax, kMax, 1, 1) covers only the pixel at kMax, so both
    // regions read back as given. SetROI refuses a left edge of kMin, yet a region already holding
    // kMin still reads back unchanged.
    run(kOther, QStringLiteral("SetROI"), A({kMin + 1, 0, kMax, 1}));
    EXPECT_EQ(longs(run(kOther, QStringLiteral("GetROI"))), (QList<qint32>{kMin + 1, 0, kMax, 1}));
    run(kOther, QStringLiteral("SetROI"), A({kMax, kMax, 1, 1}));
    EXPECT_EQ(longs(run(kOther, QStringLiteral("GetROI"))), (QList<qint32>{kMax, kMax, 1, 1}));
    // A region that another writer left at the very start of the range.
    vexa.memory(kOther).roi = QRect(kMin, kMin, 10, 10);
    EXPECT_EQ(longs(run(kOther, QStringLiteral("GetROI"))), (QList<qint32>{kMin, kMin, 10, 10}));
}

// --- Queries -----------------------------------------------------------------------------------------------

TEST_F(ImageCommands, SizeColourAndEmptinessOfAMemory) {
    // An empty memory reports 0 x 0, grey and empty. Memory 1 is a 640 x 480 grey camera picture,
    // and memory 2 is a colour one of the same size.
    vexa.setImage(kWork, filled(33, 17, 0));
    run(kWork, QStringLiteral("SetROI"), A({1, 1, 5, 5})); // the size is the whole image's
    struct Case {
        qint32 id;
        QList<qint32> size;
        bool colour, empty;
    } cases[] = {{kOther, {0, 0}, false, true},
                 {kWork, {33, 17}, false, false},
                 {2, {640, 480}, true, false},
                 {1, {640, 480}, false, false}};
    // Each query answers a Variant of exactly the expected type: a VT_I4 array for the size and
    // VT_BOOL for the flags.
    for (const Case &c : cases) {
        const Variant size = run(c.id, QStringLiteral("ImageSize"));
        EXPECT_EQ(size.vt(), VT_ARRAY | VT_I4);
        EXPECT_EQ(longs(size), c.size) << c.id;
        EXPECT_EQ(run(c.id, QStringLiteral("IsColor")), Variant(c.colour)) << c.id;
        EXPECT_EQ(run(c.id, QStringLiteral("IsEmpty")), Variant(c.empty)) << c.id;
    }
    EXPECT_NE(image(1), image(3)); // each camera shows its own picture
}

// --- Fit: histogram, threshold, trim -----------------------------------------------------------------------

TEST_F(ImageCommands, FitSequenceFindsTheObjectInTheRegion) {
    // A 35 x 30 object at level 210 sits at (40, 20) on a level-30 scene. The region (30, 10, 70,
    // 60) holds the object whole, while the single bright pixel at (115, 85) lies outside it.
    QImage scene = filled(120, 90, 30);
    for (int y = 20; y < 50; ++y)
        for (int x = 40; x < 75; ++x)
            scene.scanLine(y)[x] = 210;
    scene.scanLine(85)[115] = 255; // outside the region: must not count
    vexa.setImage(kWork, scene);
    run(kWork, QStringLiteral("SetROI"), A({30, 10, 70, 60}));

    const Variant hist = run(kWork, QStringLiteral("CalcHistEx"), I2(255));
    ASSERT_EQ(hist.vt(), VT_ARRAY | VT_I4);
    const QList<qint32> bins = longs(hist);
    ASSERT_EQ(bins.size(), 255);
    // A level goes to bin level * bins / 256, so with 255 bins level 30 lands in bin 29 and level
    // 210 in bin 209. The region's 4200 pixels split into 1050 object pixels and 3150 background
    // pixels, and the top bin stays empty because the 255 pixel lies outside the region.
    EXPECT_EQ(bins[30 * 255 / 256], 70 * 60 - 35 * 30);
    EXPECT_EQ(bins[210 * 255 / 256], 35 * 30);
    EXPECT_EQ(bins.last(), 0);

    // The discriminant threshold from that histogram must fall between the two levels.
    const Variant t = run(kWork, QStringLiteral("AutoThreshDiscrim"), hist);
    ASSERT_EQ(t.vt(), VT_I4);
    EXPECT_GE(t.toI4(), 30);
    EXPECT_LT(t.toI4(), 210);

    // Destination 0 answers the thresholded region as a BMP. The first pixel byte is the region's
    // top-left background, which falls to 0.
    const QByteArray bmp = run(kWork, QStringLiteral("ThresholdEx"), A({0, t, 255, 0})).array().bytes();
    EXPECT_EQ(quint8(bmp[int(u32At(bmp, 10))]), 0); // background polarity
    const QImage binary = decodeBmp(bmp);
    EXPECT_EQ(binary.size(), QSize(70, 60));
    EXPECT_EQ(grey(binary, 10, 10), 255);

    // Trim answers, relative to the region, the box around the pixels on the chosen side of the
    // threshold. Polarity 0 finds the object at (40 - 30, 20 - 10), and polarity 1 finds the
    // background, which spans the whole region. A threshold of 250 finds nothing and answers
    // zeros.
    const Variant box = run(kWork, QStringLiteral("Trim"), A({t, I2(0)}));
    EXPECT_EQ(box.vt(), VT_ARRAY | VT_I4);
    EXPECT_EQ(longs(box), (QList<qint32>{10, 10, 35, 30}));
    EXPECT_EQ(longs(run(kWork, QStringLiteral("Trim"), A({t, 1}))), (QList<qint32>{0, 0, 70, 60}));
    EXPECT_EQ(longs(run(kWork, QStringLiteral("Trim"), A({250, 0}))), (QList<qint32>{0, 0, 0, 0}));
}

TEST(ImageCommandsHistogram, DiscriminantThresholdInPixelLevelsForAnyBinCount) {
    SimWorld world;
    ImageProvider &vexa = world.localVexa();
    // Two populations at levels 60 and 180: "v > t" must separate them whatever the bin count.
    QImage scene = filled(10, 10, 60);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 4; ++y)
            scene.scanLine(y)[x] = 180;
    vexa.setImage(kWork, scene);
    // The bin count arrives as text. Whatever the count, the threshold comes back in pixel levels,
    // not in bin numbers.
    for (int bins : {256, 255, 64, 16, 2}) {
        const Variant hist =
            vexa.execute(kWork, QStringLiteral("CalcHistEx"), Variant(QString::number(bins)));
        ASSERT_EQ(hist.array().size(), bins);
        const qint32 t = vexa.execute(kWork, QStringLiteral("AutoThreshDiscrim"), hist).toI4();
        EXPECT_GE(t, 60) << bins;
        EXPECT_LT(t, 180) << bins;
    }
    // Any numeric element type; a single populated bin leaves everything below the threshold.
    const Variant r8 = Variant(VariantArray::fromList(VT_R8, {0.0, 5.0, 0.0, 0.0}));
    EXPECT_EQ(vexa.execute(kWork, QStringLiteral("AutoThreshDiscrim"), r8), Variant(qint32(127)));
    // With four bins each bin covers 64 levels, so the two populated bins are levels 0..63 and
    // 192..255, and the threshold must lie between them.
    const Variant texts = A({"10", "0", "0", "10"});
    const qint32 split = vexa.execute(kWork, QStringLiteral("AutoThreshDiscrim"), texts).toI4();
    EXPECT_GE(split, 63);
    EXPECT_LT(split, 192);
}

// The threshold is 100.7 and the maximum 250, applied to levels 10, 100 and 200. Type 0 sets the
// pixels above to 250 and the rest to 0, and type 1 does the reverse. Type 2 caps the pixels at
// 100, type 3 keeps only the pixels above, and type 4 zeroes them.
TEST_F(ImageCommands, ThresholdTypes) {
    QImage row(3, 1, QImage::Format_Grayscale8);
    row.scanLine(0)[0] = 10;
    row.scanLine(0)[1] = 100;
    row.scanLine(0)[2] = 200;
    vexa.setImage(kWork, row);
    const struct {
        int type;
        int out[3];
    } cases[] = {
        {0, {0, 0, 250}}, {1, {250, 250, 0}}, {2, {10, 100, 100}}, {3, {0, 0, 200}}, {4, {10, 100, 0}}};
    for (const auto &c : cases) {
        const QImage out = picture(run(kWork, QStringLiteral("ThresholdEx"), A({0, 100.7, 250, I2(c.type)})));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grey(out, x, 0), c.out[x]) << "type " << c.type << " x " << x;
    }
}

// --- Resize and merge --------------------------------------------------------------------------------------

TEST_F(ImageCommands, ResizeInterpolations) {
    // Widening 0 and 255 from 2 to 4 pixels, modes 0 and 2 repeat the nearest pixel, mode 1 blends
    // to 64 and 191, and a left-out mode gives mode 1's result. Narrowing four levels to two, mode
    // 2 averages each pair, (0 + 100) / 2 = 50 and (200 + 255) / 2 rounded to 228, while mode 0
    // picks 100 and 255. At the same width, mode 3 leaves the pixels unchanged.
    QImage two(2, 1, QImage::Format_Grayscale8);
    two.scanLine(0)[0] = 0;
    two.scanLine(0)[1] = 255;
    QImage four(4, 1, QImage::Format_Grayscale8);
    const uchar levels[] = {0, 100, 200, 255};
    std::copy(levels, levels + 4, four.scanLine(0));
    const struct {
        QImage source;
        int width;
        Variant mode; // Empty: left out
        QList<int> out;
    } cases[] = {
        {two, 4, 0, {0, 0, 255, 255}},
        {two, 4, 1, {0, 64, 191, 255}},
        {two, 4, Variant(), {0, 64, 191, 255}},
        {two, 4, 2, {0, 0, 255, 255}},
        {four, 2, 2, {50, 228}},
        {four, 2, 0, {100, 255}},
        {four, 4, 3, {0, 100, 200, 255}},
    };
    for (const auto &c : cases) {
        vexa.setImage(kWork, c.source);
        // The first element is destination 0, so each call answers a BMP. Width and height follow,
        // with the mode appended only when one is given.
        const Variant param = c.mode.isEmpty() ? A({0, c.width, 1}) : A({0, c.width, 1, c.mode});
        const QImage out = picture(run(kWork, QStringLiteral("Resize"), param));
        ASSERT_EQ(out.size(), QSize(c.width, 1));
        QList<int> got;
        for (int x = 0; x < c.width; ++x)
            got.append(grey(out, x, 0));
        EXPECT_EQ(got, c.out);
    }
    // A colour image keeps its colour.
    vexa.setImage(kWork, filledRgb(8, 8, QColor(10, 200, 30)));
    const QImage out = picture(run(kWork, QStringLiteral("Resize"), A({0, 3, 5, 3})));
    EXPECT_EQ(out.pixelColor(1, 2), QColor(10, 200, 30));
}

// Merge takes a destination and then red, green and blue sources. Three grey copies at level 90
// give the colour (90, 90, 90) everywhere.
TEST_F(ImageCommands, MergeBuildsAColourImageInRedGreenBlueOrder) {
    vexa.setImage(kWork, filled(6, 4, 90));
    run(kWork, QStringLiteral("Merge"), A({I2(-2), kWork, kWork, kWork}));
    EXPECT_EQ(run(-2, QStringLiteral("IsColor")), Variant(true));
    EXPECT_EQ(image(-2).pixelColor(3, 2), QColor(90, 90, 90));

    vexa.setImage(kOther, filledRgb(6, 4, QColor(255, 0, 0))); // converted to grey: 76
    vexa.setImage(103, filled(6, 4, 200));
    // A colour source is reduced to grey before use, so red comes out as 76 next to 90 and 200.
    run(kWork, QStringLiteral("Merge"), A({-2, kOther, kWork, 103}));
    EXPECT_EQ(image(-2).pixelColor(0, 0), QColor(76, 90, 200));

    // Sources of 6 x 4 and 7 x 4 are refused.
    vexa.setImage(103, filled(7, 4, 200));
    EXPECT_TRUE(refusal(kWork, QStringLiteral("Merge"), A({-2, kOther, kWork, 103}))
                    .description()
                    .contains(QLatin1String("differ in size")));
}

// --- Drawing -----------------------------------------------------------------------------------------------

struct DrawCase {
    const char *name;
    Variant param;       // into -2; coordinates relative to the region at (10, 5)
    QList<QPoint> drawn; // relative to the region
    // Points, relative to the region, that must stay at level 0.
    QList<QPoint> untouched;
};

void PrintTo(const DrawCase &c, std::ostream *os) {
    *os << c.name;
}

class ImageCommandsDraw : public ImageCommands, public ::testing::WithParamInterface<DrawCase> {};

// Each shape is drawn into -2 over a copy of the whole 80 x 70 source, with its coordinates
// shifted by the region's corner (10, 5). Red drawn on grey shows as 76. The source memory keeps
// both its stamp and its pixels.
TEST_P(ImageCommandsDraw, DrawsIntoTheDestinationAtRegionShiftedCoordinates) {
    const DrawCase &c = GetParam();
    vexa.setImage(kWork, filled(80, 70, 0));
    run(kWork, QStringLiteral("SetROI"), A({10, 5, 60, 60}));
    const double source = stamp(kWork);
    const QString name = QString::fromLatin1(c.name);
    EXPECT_TRUE(run(kWork, name, c.param).isEmpty());
    const QImage out = image(-2);
    ASSERT_EQ(out.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(out.size(), QSize(80, 70));
    for (const QPoint &p : c.drawn)
        EXPECT_EQ(grey(out, p.x() + 10, p.y() + 5), 76) << "drawn " << p.x() << "," << p.y();
    for (const QPoint &p : c.untouched)
        EXPECT_EQ(grey(out, p.x() + 10, p.y() + 5), 0) << "untouched " << p.x() << "," << p.y();
    EXPECT_EQ(stamp(kWork), source);
    // Pixel (20, 5) lies on the Line case's path in -2, and it must stay 0 in the source.
    EXPECT_EQ(grey(image(kWork), 20, 5), 0);
}

// The element after blue is 1 for an outline and -1 for a filled shape, as the paired Rectangle,
// Circle and Sector cases show. Line2 takes a start, a length and an angle, with 90 pointing down
// the picture. The ellipse's third and fourth numbers are its horizontal and vertical half-axes,
// turned by the next angle, and Cross draws arms of the given half-lengths.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ImageCommandsDraw,
    ::testing::Values(
        DrawCase{"Line",
                 A({-2, 0, 0, 20, 0, 255, 0, 0, 1, 0}),
                 {{0, 0}, {10, 0}, {20, 0}},
                 {{0, 1}, {21, 0}, {-1, 0}}},
        DrawCase{
            "Line2", A({-2, 5, 5, 20, 90, 255, 0, 0, 1, 0}), {{5, 5}, {5, 15}, {5, 25}}, {{15, 5}, {5, 27}}},
        DrawCase{"Rectangle",
                 A({-2, 20, 20, 2, 2, 255, 0, 0, 1, 0}),
                 {{2, 2}, {2, 10}, {20, 20}, {10, 20}},
                 {{10, 10}, {1, 10}, {21, 10}}},
        DrawCase{"Rectangle", A({-2, 2, 2, 20, 20, 255, 0, 0, -1, 0}), {{10, 10}, {2, 2}}, {{25, 10}}},
        DrawCase{"Circle",
                 A({-2, 20, 20, 10, 255, 0, 0, 1, 0}),
                 {{30, 20}, {10, 20}, {20, 30}},
                 {{20, 20}, {33, 20}}},
        DrawCase{"Circle", A({-2, 20, 20, 10, 255, 0, 0, -1, 0}), {{20, 20}, {25, 25}}, {{33, 20}}},
        DrawCase{"Ellipse",
                 A({-2, 20, 20, 15.0, 8.0, 0, 0, 360, 255, 0, 0, 1, 0}),
                 {{35, 20}, {5, 20}, {20, 28}, {20, 12}},
                 {{20, 20}, {20, 32}}},
        DrawCase{
            "Ellipse", A({-2, 20, 20, 15, 8, 90, 0, 360, 255, 0, 0, 1, 0}), {{20, 35}, {28, 20}}, {{35, 20}}},
        // Angles turn clockwise on the picture: 0..90 is the lower right quarter.
        DrawCase{"Ellipse",
                 A({-2, 20, 20, 15, 8, 0, 0, 90, 255, 0, 0, 1, 0}),
                 {{35, 20}, {20, 28}},
                 {{20, 12}, {5, 20}, {27, 20}}},
        DrawCase{"Sector",
                 A({-2, 20, 20, 15, 8, 0, 0, 90, 255, 0, 0, 1, 0}),
                 {{35, 20}, {20, 28}, {27, 20}, {20, 24}},
                 {{20, 12}, {5, 20}, {26, 24}}},
        DrawCase{"Sector", A({-2, 20, 20, 15, 8, 0, 0, 90, 255, 0, 0, -1, 0}), {{26, 23}}, {{14, 17}}},
        DrawCase{"Cross",
                 A({-2, 20, 20, 10, 5, 0, 255, 0, 0, 1, 0}),
                 {{10, 20}, {30, 20}, {20, 15}, {20, 25}},
                 {{20, 27}, {32, 20}}},
        DrawCase{"Cross", A({-2, 20, 20, 10, 5, 90, 255, 0, 0, 1, 0}), {{20, 30}, {15, 20}}, {{30, 20}}}));

// Shapes reaching to the ends of the range are drawn where they cross the image, and no further.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, ImageCommandsDraw,
    ::testing::Values(
        DrawCase{"Rectangle",
                 A({-2, kMin, kMin, kMax, kMax, 255, 0, 0, -1, 0}),
                 {{-10, -5}, {20, 20}, {69, 64}},
                 {}},
        DrawCase{"Rectangle",
                 A({-2, kMin, kMin, kMax, kMax, 255, 0, 0, 1, 0}),
                 {},
                 {{-10, -5}, {20, 20}, {69, 64}}},
        DrawCase{
            "Line", A({-2, kMin, 10, kMax, 10, 255, 0, 0, 1, 0}), {{-10, 10}, {0, 10}, {69, 10}}, {{0, 11}}},
        DrawCase{"Line2", A({-2, -100, 10, kMax, 0, 255, 0, 0, 1, 0}), {{-10, 10}, {69, 10}}, {{0, 9}}},
        DrawCase{"Circle", A({-2, 20, 20, kMax, 255, 0, 0, -1, 0}), {{-10, -5}, {69, 64}}, {}},
        DrawCase{"Circle", A({-2, 20, 20, kMax, 255, 0, 0, 1, 0}), {}, {{20, 20}, {-10, -5}}},
        DrawCase{
            "Ellipse", A({-2, 20, 20, kMax, kMax, 0, 0, 360, 255, 0, 0, 1, 0}), {}, {{20, 20}, {69, 64}}},
        DrawCase{"Sector",
                 A({-2, 20, 20, kMax, kMax, 0, 0, 90, 255, 0, 0, -1, 0}),
                 {{25, 25}, {69, 64}},
                 {{15, 25}}},
        DrawCase{"Cross",
                 A({-2, 20, 20, kMax, kMax, 0, 255, 0, 0, 1, 0}),
                 {{-10, 20}, {69, 20}, {20, -5}, {20, 64}},
                 {{0, 0}}}));

// Drawing with the source as its own destination writes that memory in place, which raises its
// stamp and keeps its RGB888 format. The filled green rectangle covers (10, 10) but not (40, 30).
TEST_F(ImageCommands, DrawKeepsColourDrawsInPlaceAndWritesText) {
    vexa.setImage(kWork, filledRgb(50, 40, QColor(0, 0, 0)));
    const double before = stamp(kWork);
    run(kWork, QStringLiteral("Rectangle"), A({kWork, 5, 5, 30, 20, 0, 255, 0, -1, 0}));
    EXPECT_GT(stamp(kWork), before);
    EXPECT_EQ(image(kWork).format(), QImage::Format_RGB888);
    EXPECT_EQ(image(kWork).pixelColor(10, 10), QColor(0, 255, 0));
    EXPECT_EQ(image(kWork).pixelColor(40, 30), QColor(0, 0, 0));

    // Text at the baseline (last element 1) and with (x, y) as its top-left corner (0).
    for (int origin : {1, 0}) {
        vexa.setImage(kOther, filled(120, 60, 0));
        // Element 7, the font, is 0 here. White text on a black grey image leaves non-zero levels
        // only where the text is drawn.
        run(kOther, QStringLiteral("Text"), A({-2, 10, 30, "Hi", 255, 255, 255, I2(0), 1, 1, 0, origin}));
        const QImage out = image(-2);
        int top = out.height(), bottom = -1;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (grey(out, x, y) != 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "nothing written";
        // With the baseline at y = 30, nothing may reach below row 31; with the top-left corner
        // there, nothing may start above row 29.
        if (origin == 1)
            EXPECT_LE(bottom, 31);
        else
            EXPECT_GE(top, 29);
    }
}

// --- Chessboard --------------------------------------------------------------------------------------------

QPointF trueCorner(int col, int row) {
    // The expected corner positions, on a 24-pixel grid starting from (56, 96) and moved half a
    // pixel up and left.
    return QPointF(56 + 24 * (col + 1) - 0.5, 96 + 24 * (row + 1) - 0.5);
}

// Reads the corner list, the second element of the answer, as points, and checks that each corner
// is a two-element VT_R4 array.
QList<QPointF> cornersOf(const Variant &answer) {
    QList<QPointF> out;
    const VariantArray corners = answer.array().at(1).array();
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const Variant c = corners.at(i);
        EXPECT_EQ(c.vt(), VT_ARRAY | VT_R4);
        EXPECT_EQ(c.array().size(), 2);
        out.append(QPointF(c.array().at(0).toR8(), c.array().at(1).toR8()));
    }
    return out;
}

TEST_F(ImageCommands, ChessboardOfTheCameraPatternIsFoundRowByRow) {
    // Grey camera 1 and colour camera 2; the wizard's spelling and its texts; with a region on 2.
    run(2, QStringLiteral("SetROI"), A({20, 40, 500, 420}));
    // Camera 2 has a region, so its corners come back relative to the region's corner (20, 40).
    // Numbers given as text are accepted, and the record keeps the table's spelling whatever case
    // was sent.
    const struct {
        qint32 id;
        const char *name;
        Variant param;
        QPointF origin;
    } cases[] = {{1, "FindChessboardCorners", A({14, 11, 1}), {0, 0}},
                 {2, "FindChessBoardCorners", A({"14", "11", "1"}), {20, 40}}};
    for (const auto &c : cases) {
        const Variant answer = run(c.id, QString::fromLatin1(c.name), c.param);
        ASSERT_EQ(answer.vt(), VT_ARRAY | VT_VARIANT);
        ASSERT_EQ(answer.array().size(), 2);
        EXPECT_EQ(answer.array().at(0), Variant(qint32(1)));
        const QList<QPointF> corners = cornersOf(answer);
        ASSERT_EQ(corners.size(), 14 * 11);
        for (int row = 0; row < 11; ++row)
            for (int col = 0; col < 14; ++col) {
                // Corners run row by row, 14 to a row, and each must lie within 0.35 pixel of its
                // expected position.
                const QPointF d = corners[row * 14 + col] - (trueCorner(col, row) - c.origin);
                EXPECT_LT(std::hypot(d.x(), d.y()), 0.35) << c.id << " corner " << col << "," << row;
            }
        EXPECT_EQ(vexa.memory(c.id).last->name, QStringLiteral("FindChessboardCorners"));
    }
}

// The board is found only at exactly 14 x 11 inner corners, or at the same size with width and
// height swapped. A smaller or larger size finds nothing and answers no corners.
TEST_F(ImageCommands, ChessboardNeedsExactlyTheGivenSize) {
    const struct {
        int w, h;
        bool found;
    } cases[] = {{14, 11, true}, {11, 14, true}, {5, 4, false}, {15, 11, false}, {14, 12, false}};
    for (const auto &c : cases) {
        const Variant answer = run(1, QStringLiteral("FindChessboardCorners"), A({c.w, c.h, 0}));
        EXPECT_EQ(answer.array().at(0).toI4(), c.found ? 1 : 0) << c.w << "x" << c.h;
        EXPECT_EQ(answer.array().at(1).array().size(), c.found ? c.w * c.h : 0);
    }
    // 11 x 14 runs its rows of 11 down the board's columns, still starting at the top left.
    const QList<QPointF> corners = cornersOf(run(1, QStringLiteral("FindChessboardCorners"), A({11, 14, 0})));
    ASSERT_EQ(corners.size(), 154);
    EXPECT_LT(std::hypot(corners[0].x() - trueCorner(0, 0).x(), corners[0].y() - trueCorner(0, 0).y()), 0.35);
}

TEST_F(ImageCommands, ChessboardOnABlankImageIsNotFound) {
    for (const QImage &blank : {filled(200, 150, 128), filledRgb(64, 48, QColor(0, 0, 0))}) {
        vexa.setImage(kWork, blank);
        const Variant answer = run(kWork, QStringLiteral("FindChessboardCorners"), A({14, 11, 1}));
        // A blank picture, grey or colour alike, answers a not-found flag of 0 and an empty
        // VT_VARIANT corner list starting at index 0.
        EXPECT_EQ(answer.array().at(0), Variant(qint32(0)));
        const Variant corners = answer.array().at(1);
        EXPECT_EQ(corners.vt(), VT_ARRAY | VT_VARIANT);
        EXPECT_EQ(corners.array().size(), 0);
        EXPECT_EQ(corners.array().lBound(), 0);
    }
}

TEST_F(ImageCommands, TurnedChessboardIsFoundInReadingOrder) {
    for (double angle : {12.0, -20.0, 170.0}) {
        QTransform turn;
        // Turns the test pattern about the picture's centre by each angle, including 170 degrees,
        // which leaves the board almost upside down.
        turn.translate(320, 240).rotate(angle).translate(-320, -240);
        QImage turned(640, 480, QImage::Format_RGB32);
        turned.fill(QColor(176, 196, 222));
        {
            QPainter g(&turned);
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.setTransform(turn);
            g.drawImage(0, 0, makeTestPattern(7, true));
        }
        vexa.setImage(kWork, turned);
        const Variant answer = run(kWork, QStringLiteral("FindChessboardCorners"), A({14, 11, 1}));
        ASSERT_EQ(answer.array().at(0).toI4(), 1) << angle;
        const QList<QPointF> c = cornersOf(answer);
        ASSERT_EQ(c.size(), 154);
        // Along a row x grows; from row to row y grows; each corner lies where the turn puts a true one.
        EXPECT_GT(c[13].x(), c[0].x()) << angle;
        // Index 143 is the fourth corner of the last row, and it must still lie lower than the
        // first corner.
        EXPECT_GT(c[143].y(), c[0].y()) << angle;
        QList<QPointF> expected;
        for (int row = 0; row < 11; ++row)
            for (int col = 0; col < 14; ++col)
                expected.append(turn.map(trueCorner(col, row) + QPointF(0.5, 0.5)) - QPointF(0.5, 0.5));
        // Order aside, every found corner must lie within 0.6 pixel of some turned corner.
        for (const QPointF &p : c) {
            double best = 1e9;
            for (const QPointF &e : expected)
                best = std::min(best, std::hypot(p.x() - e.x(), p.y() - e.y()));
            EXPECT_LT(best, 0.6) << angle;
        }
    }
}

TEST_F(ImageCommands, DrawChessboardCornersMarksTheCornersInColour) {
    // Running the find first gives the flag and the corners in the form DrawChessboardCorners
    // takes as its last two elements.
    const Variant found = run(1, QStringLiteral("FindChessboardCorners"), A({14, 11, 1}));
    run(1, QStringLiteral("DrawChessBoardCorners"),
        A({I2(-2), 14, 11, found.array().at(0), found.array().at(1)}));
    const QImage marked = image(-2);
    // The marks are drawn in colour, so the output is RGB888 even though camera 1 is grey.
    ASSERT_EQ(marked.format(), QImage::Format_RGB888);
    ASSERT_EQ(marked.size(), QSize(640, 480));
    // The first row's ring passes 4 pixels right of its first corner, in the first row's red.
    const QPointF first = trueCorner(0, 0);
    const QColor ring = marked.pixelColor(int(std::lround(first.x() + 4)), int(std::lround(first.y())));
    EXPECT_GT(ring.red(), 150);
    EXPECT_LT(ring.blue(), 100);
    // Far from the board the picture is unchanged.
    EXPECT_EQ(marked.pixelColor(5, 5), toRgb(image(1)).pixelColor(5, 5));

    // The wizard's Add: destination 0 with texts gives the BMP; nothing found draws nothing.
    const QImage bmp =
        picture(run(1, QStringLiteral("DrawChessboardCorners"), A({I2(0), "14", "11", 0, A({})})));
    // With the not-found flag and no corners nothing is drawn, so the BMP shows camera 1 unchanged
    // and decodes as grey.
    EXPECT_EQ(bmp, image(1)); // grey pixels read back as a grey picture

    // The preview's last step: on -2, Resize (0, 320, 240) as 16-bit integers.
    EXPECT_EQ(picture(run(-2, QStringLiteral("Resize"), A({I2(0), I2(320), I2(240)}))).size(),
              QSize(320, 240));
}

// --- GetLastResult and SetTargetCommand --------------------------------------------------------------------

TEST_F(ImageCommands, LastResultRecordsTheTablesSpellingAndIgnoresHousekeeping) {
    // Before any command, GetLastResult answers four elements: an empty name, date 0, and Empty
    // for both the parameter and the result.
    const Variant none = run(kWork, QStringLiteral("GetLastResult"));
    ASSERT_EQ(none.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(none.array().size(), 4);
    EXPECT_EQ(none.array().at(0), Variant(QString()));
    EXPECT_EQ(none.array().at(1), Variant::fromDate(0));
    EXPECT_TRUE(none.array().at(2).isEmpty());
    EXPECT_TRUE(none.array().at(3).isEmpty());

    vexa.setImage(kWork, filled(20, 10, 100));
    const Variant param = A({kOther, I2(7), I2(3)});
    // The name is sent in mixed case but recorded in the table's spelling. The record keeps the
    // parameter as sent, a date, and Empty as the result, which is what Resize answered with a
    // destination memory.
    run(kWork, QStringLiteral("rESIZE"), param);
    const VariantArray first = run(kWork, QStringLiteral("GetLastResult")).array();
    EXPECT_EQ(first.at(0), Variant(QStringLiteral("Resize")));
    EXPECT_EQ(first.at(1).vt(), VT_DATE);
    EXPECT_EQ(first.at(2), param);
    EXPECT_TRUE(first.at(3).isEmpty());

    // None of these calls, nor the SetROI and SetTargetCommand that follow, replaces the record,
    // so its date stays unchanged afterwards.
    for (const char *housekeeping :
         {"GetROI", "IsEmpty", "IsColor", "ImageSize", "ResetROI", "GetLastResult"})
        run(kWork, QString::fromLatin1(housekeeping));
    run(kWork, QStringLiteral("SetROI"), A({0, 0, 5, 5}));
    // SetTargetCommand stores the name on the memory without touching the record.
    run(kWork, QStringLiteral("SetTargetCommand"), Variant("Trim"));
    EXPECT_EQ(vexa.memory(kWork).target, QStringLiteral("Trim"));
    EXPECT_EQ(run(kWork, QStringLiteral("GetLastResult")).array().at(1), first.at(1));

    run(kOther, QStringLiteral("CalcHistEx"), Variant(4)); // another memory keeps its own record
    run(0, QStringLiteral("GetCtrlMode"), Variant(1));     // the controller keeps none
    // This is the histogram of the 5 x 5 region just set: 25 pixels at level 100, all in the lower
    // of two bins. The record now holds it as the result, with a later date than the Resize.
    const Variant hist = run(kWork, QStringLiteral("calchistex"), Variant("2"));
    const VariantArray second = run(kWork, QStringLiteral("GetLastResult")).array();
    EXPECT_EQ(second.at(0), Variant(QStringLiteral("CalcHistEx")));
    EXPECT_GT(second.at(1).toDate(), first.at(1).toDate());
    EXPECT_EQ(second.at(2), Variant("2"));
    EXPECT_EQ(second.at(3), hist);
    EXPECT_EQ(longs(hist), (QList<qint32>{25, 0}));
}

// --- Look-up tables ----------------------------------------------------------------------------------------

TEST_F(ImageCommands, LutTablesRoundTripAndApply) {
    // The three channels are given as bytes, as a VT_I4 array, and as number texts in a VT_VARIANT
    // array. GetLUT answers each one as a VT_UI1 array, whatever form went in.
    QByteArray red(256, 0);
    QList<Variant> green, blue;
    for (int i = 0; i < 256; ++i) {
        red[i] = char(255 - i);
        green.append(Variant(qint32(i / 2)));
        blue.append(Variant(QString::number(std::min(255, i + 10))));
    }
    run(1, QStringLiteral("SetLUT"),
        A({"3", Variant::fromBytes(red), Variant(VariantArray::fromList(VT_I4, green)),
           Variant(VariantArray::fromList(VT_VARIANT, blue))}));
    const Variant tables = run(1, QStringLiteral("GetLUT"), Variant("3"));
    ASSERT_EQ(tables.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(tables.array().size(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(tables.array().at(c).vt(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(tables.array().at(0).array().bytes(), red);
    // Green entry 200 is 200 / 2 = 100, and blue entry 250 is min(255, 260) = 255.
    EXPECT_EQ(quint8(tables.array().at(1).array().bytes()[200]), 100);
    EXPECT_EQ(quint8(tables.array().at(2).array().bytes()[250]), 255);
    // Other tables stay as they were: the identity.
    EXPECT_EQ(quint8(run(1, QStringLiteral("GetLUT"), Variant(4)).array().at(0).array().bytes()[17]), 17);

    // A bad value anywhere leaves the table whole.
    QList<Variant> bad = green;
    // Index 255 of the blue channel is 300, which is past a byte. The whole SetLUT is refused, and
    // GetLUT still gives the tables set before.
    bad[255] = Variant(300);
    EXPECT_TRUE(refusal(1, QStringLiteral("SetLUT"),
                        A({3, Variant::fromBytes(red), Variant::fromBytes(red),
                           Variant(VariantArray::fromList(VT_I4, bad))}))
                    .description()
                    .contains(QLatin1String("blue channel (element 3) value 255")));
    EXPECT_EQ(run(1, QStringLiteral("GetLUT"), Variant("3")), tables);

    // Applying: a grey image through the red table, a colour image channel by channel.
    vexa.setImage(kWork, filled(4, 4, 40));
    // A grey source goes through the red table only, so 40 becomes 255 - 40 = 215. A colour pixel
    // of 40 in each channel maps to 215, 40 / 2 = 20 and 40 + 10 = 50.
    run(kWork, QStringLiteral("LUT"), A({kOther, "3"}));
    EXPECT_EQ(grey(image(kOther), 1, 1), 215);
    vexa.setImage(kWork, filledRgb(4, 4, QColor(40, 40, 40)));
    EXPECT_EQ(picture(run(kWork, QStringLiteral("LUT"), A({0, 3}))).pixelColor(2, 2), QColor(215, 20, 50));
}

// --- Cameras -----------------------------------------------------------------------------------------------

TEST_F(ImageCommands, CameraPropertiesReportRangesAndKeepValuesAndFlags) {
    const struct {
        const char *range, *get, *set;
        int count;
        bool control;
    } families[] = {{"GetRangeCameraCtrl", "GetCameraCtrl", "SetCameraCtrl", 7, true},
                    {"GetRangeVideoProcAmp", "GetVideoProcAmp", "SetVideoProcAmp", 10, false}};
    for (const auto &f : families) {
        for (int p = 0; p < f.count; ++p) {
            // The expected values come straight from the camera's own property list.
            const CameraProperty prop =
                f.control ? vexa.camera(1).control[size_t(p)] : vexa.camera(1).procAmp[size_t(p)];
            // The range answers the property's min, max, step, def and caps, in that order.
            const Variant range = run(0, QString::fromLatin1(f.range), A({1, I2(p)}));
            ASSERT_EQ(range.vt(), VT_ARRAY | VT_I4);
            EXPECT_EQ(longs(range), (QList<qint32>{prop.min, prop.max, prop.step, prop.def, prop.caps}))
                << f.range << p;

            // Within the range the value and flag are kept; beyond it nothing changes.
            run(0, QString::fromLatin1(f.set), A({1, I2(p), prop.max, 1}));
            // Setting the maximum with flag 1 reads back as that value and that flag. One past the
            // maximum is refused and leaves both as they were.
            const Variant value = run(0, QString::fromLatin1(f.get), A({1, p}));
            ASSERT_EQ(value.vt(), VT_ARRAY | VT_I4);
            EXPECT_EQ(longs(value), (QList<qint32>{prop.max, 1})) << f.get << p;
            EXPECT_THROW(run(0, QString::fromLatin1(f.set), A({1, p, prop.max + 1, 2})), AutomationError);
            EXPECT_EQ(longs(run(0, QString::fromLatin1(f.get), A({1, p}))), (QList<qint32>{prop.max, 1}));
        }
    }
    // Each camera has its own values.
    EXPECT_EQ(longs(run(0, QStringLiteral("GetCameraCtrl"), A({3, 0}))).at(1), 2);
}

TEST_F(ImageCommands, CameraModeFrameRateAndFormat) {
    // The mode set for camera 2 leaves camera 1 at 0. GetCtrlMode takes either the ID alone or a
    // one-element array.
    run(0, QStringLiteral("SetCtrlMode"), A({2, 1}));
    EXPECT_EQ(run(0, QStringLiteral("GetCtrlMode"), Variant(2)), Variant(qint32(1)));
    EXPECT_EQ(run(0, QStringLiteral("GetCtrlMode"), A({1})), Variant(qint32(0)));

    // The Video tab sends the ID alone; the USB camera tool adds Empty or its box's text.
    run(0, QStringLiteral("SetCameraFrameRate"), A({2, " 15 "}));
    // Extra elements after the ID are ignored, even a text that names another rate, and camera 1
    // keeps its own 30.
    for (const Variant &param : {Variant(2), A({2}), A({2, Variant()}), A({2, "30"})})
        EXPECT_EQ(run(0, QStringLiteral("GetCameraFrameRate"), param), Variant(qint32(15)));
    EXPECT_EQ(run(0, QStringLiteral("GetCameraFrameRate"), Variant(1)), Variant(qint32(30)));

    const Variant formats = run(0, QStringLiteral("GetCameraFormatList"), Variant(1));
    EXPECT_EQ(formats.array().toList(), vexa.cameraFormats());
    // The format position is read back as an I2.
    run(0, QStringLiteral("SetCameraFormat"), A({1, I2(2)}));
    EXPECT_EQ(run(0, QStringLiteral("GetCameraFormat"), Variant(1)), Variant(qint16(2)));

    // OpenPinProperty answers the camera's formatType, which is set directly here, and
    // OpenFilterProperty answers Empty.
    vexa.camera(4).formatType = 7;
    EXPECT_EQ(run(0, QStringLiteral("OpenPinProperty"), A({"4", 1234})), Variant(qint32(7)));
    EXPECT_TRUE(run(0, QStringLiteral("OpenFilterProperty"), A({"4", 1234})).isEmpty());
}

TEST_F(ImageCommands, ExtendedCameraConnectionAndHelpText) {
    // IDs past imgMax take the Ext commands, and the connect option is stored as given and echoed
    // back.
    const qint32 ext = vexa.imgMax() + 1;
    EXPECT_EQ(run(0, QStringLiteral("ExtIsConnected"), Variant(ext)), Variant(false));
    run(0, QStringLiteral("ExtSetConnectOption"), A({ext, "conn=eth:10.0.0.5"}));
    EXPECT_EQ(run(0, QStringLiteral("ExtGetConnectOption"), Variant(ext)), Variant("conn=eth:10.0.0.5"));
    const double before = stamp(ext);

    // Connecting answers 1 and sets the memory's help text from the option, and disconnecting
    // clears it; neither changes the stamp.
    EXPECT_EQ(run(0, QStringLiteral("ExtConnect"), Variant(ext)), Variant(qint32(1)));
    EXPECT_EQ(vexa.memory(ext).help, QStringLiteral("Connected (conn=eth:10.0.0.5)"));
    EXPECT_EQ(run(0, QStringLiteral("ExtIsConnected"), Variant(ext)), Variant(true));
    run(0, QStringLiteral("ExtDisconnect"), A({ext}));
    EXPECT_EQ(vexa.memory(ext).help, QString());
    EXPECT_EQ(run(0, QStringLiteral("ExtIsConnected"), Variant(ext)), Variant(false));
    EXPECT_EQ(stamp(ext), before); // the help text is no pixel change

    const Variant value = A({1, "two", A({3.5})});
    // The Echo method answers its argument unchanged, nested arrays included.
    EXPECT_EQ(run(0, QStringLiteral("ExtInvoke"), A({ext, "Echo", value})), value);
}

TEST_F(ImageCommands, TriggerAndRefreshBringANewFrame) {
    // Each of the four calls must raise the stamp, while the picture stays the fixed pattern the
    // memory showed before.
    const qint32 ext = vexa.imgMax() + 2;
    const QImage pattern = image(ext);
    double last = stamp(ext);
    // On the controller with Array(ID); on the camera's file with the parameter left out.
    const struct {
        qint32 memory;
        const char *name;
        Variant param;
    } calls[] = {{0, "ExtExecSoftTrigger", A({ext})},
                 {0, "ExtRefreshImage", A({ext})},
                 {ext, "ExtExecSoftTrigger", Variant()},
                 {ext, "ExtRefreshImage", Variant()}};
    for (const auto &c : calls) {
        EXPECT_TRUE(run(c.memory, QString::fromLatin1(c.name), c.param).isEmpty());
        EXPECT_GT(stamp(ext), last) << c.name;
        last = stamp(ext);
        EXPECT_EQ(image(ext), pattern);
    }
}

} // namespace
