// The provider's answers to these families' commands.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/platform/sim/answers/AnswerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ozarsim;

namespace {

// The parameter forms the image window sends with the catalogue's defaults (work image 101), and the
// few rows a person has to fill for a command to do anything (Cut's rectangle).
Variant defaultForm(const QString &name) {
    // The six entries of WarpAffine's matrix and the nine of WarpPerspective's are all this zero.
    // DefaultZeroMatricesGiveTheFirstPixelOrBlack depends on those all-zero matrices.
    const Variant zero = R8(0);
    // The keys are the same 31 names as kCommands. Element 0 is the destination in every array
    // form except Split's, whose three entries are per-channel destinations. ConvertGray, PyrDown,
    // PyrUp and NOT take a bare value, not an array.
    const QHash<QString, Variant> forms = {
        {QStringLiteral("Cut"), A({I4(101), I4(10), I4(20), I4(30), I4(40)})},
        {QStringLiteral("Paste"), A({I4(101), I4(102), I4(0), I4(0)})},
        {QStringLiteral("Rotate"), A({I4(101), R8(0), R8(0), R8(0), I4(9)})},
        {QStringLiteral("Flip"), A({I4(101), I2(0)})},
        {QStringLiteral("Split"), A({I4(102), I4(103), I4(104)})},
        {QStringLiteral("ConvertGray"), I4(101)},
        {QStringLiteral("Threshold2"), A({I4(101), I4(125), I4(255)})},
        {QStringLiteral("AdaptiveThresholdEx"), A({I4(101), I4(255), I2(0), I2(0), I4(3), R8(5)})},
        {QStringLiteral("Smooth"), A({I4(101), I2(1), I4(7), I4(0), I4(0), I4(0)})},
        {QStringLiteral("Sobel"), A({I4(101), I4(1), I4(0), I4(3)})},
        {QStringLiteral("Laplace"), A({I4(101), I4(3)})},
        {QStringLiteral("CannyEx"), A({I4(101), I4(255), I4(255), I4(3)})},
        {QStringLiteral("PreCornerDetectEx"), A({I4(101), I4(3)})},
        {QStringLiteral("CornerHarrisEx"), A({I4(101), I4(3), I4(3), R8(0.04)})},
        {QStringLiteral("CalcBackProjectEx"), A({I4(101), I4(102)})},
        {QStringLiteral("Inpaint"), A({I4(101), I4(102), I4(10), I2(0)})},
        {QStringLiteral("Erode"), A({I4(101), I4(1), I4(3), I4(3), I4(1), I4(1), I2(0)})},
        {QStringLiteral("Dilate"), A({I4(101), I4(1), I4(3), I4(3), I4(1), I4(1), I2(0)})},
        {QStringLiteral("PyrDown"), I4(101)},
        {QStringLiteral("PyrUp"), I4(101)},
        {QStringLiteral("WarpAffine"), A({I4(101), zero, zero, zero, zero, zero, zero, I4(9)})},
        {QStringLiteral("WarpPerspective"),
         A({I4(101), A({zero, zero, zero, zero, zero, zero, zero, zero, zero}), R8(9)})},
        {QStringLiteral("AND"), A({I4(101), I4(1)})},
        {QStringLiteral("OR"), A({I4(101), I4(1)})},
        {QStringLiteral("XOR"), A({I4(101), I4(1)})},
        {QStringLiteral("ADD"), A({I4(101), I4(1)})},
        {QStringLiteral("SUB"), A({I4(101), I4(1)})},
        {QStringLiteral("MAXEx"), A({I4(101), I4(1)})},
        {QStringLiteral("MINEx"), A({I4(101), I4(1)})},
        {QStringLiteral("ABS"), A({I4(101), I4(1)})},
        {QStringLiteral("NOT"), I4(101)},
    };
    // QHash::value gives a default-constructed Variant for a name with no row. The caller's
    // ASSERT_FALSE(form.isEmpty()) turns a forgotten row into a failure.
    return forms.value(name);
}

// The same form with the destination (element 0) replaced.
Variant withDestination(const Variant &form, qint32 dst) {
    // A bare-value form is the destination itself, so the whole value is replaced rather than
    // element 0.
    if (!form.isArray())
        return I4(dst);
    // The change is made on this local array and wrapped in a new Variant, so the caller's const
    // form keeps its own destination for later use.
    VariantArray a = form.array();
    a.set(0, I4(dst));
    return Variant(a);
}

// Each test gets a fresh fixture, so images set by one test are never seen by the next.
class EditFilterMaskAnswers : public AnswerTest {
protected:
    // The picture a command answers with destination 0.
    QImage answered(qint32 id, const QString &name, const Variant &param) {
        // Sending destination 0 makes the command answer with its picture instead of writing a
        // memory.
        const Variant answer = run(id, name, param);
        // The command name is streamed so a failure inside a loop over commands shows which one
        // answered with another type.
        EXPECT_EQ(answer.vt(), VT_ARRAY | VT_UI1) << name.toStdString();
        // Returning a null QImage lets the caller's size or level checks fail on their own,
        // instead of decoding bytes from an answer that is not a byte array.
        if (answer.vt() != (VT_ARRAY | VT_UI1))
            return QImage();
        return decodeBmp(answer.array().bytes());
    }
};

// Both loops below walk this list. It must stay in step with defaultForm, since each name is
// looked up there and an unknown one fails the ASSERT.
const char *const kCommands[] = {
    "Cut",
    "Paste",
    "Rotate",
    "Flip",
    "Split",
    "ConvertGray",
    "Threshold2",
    "AdaptiveThresholdEx",
    "Smooth",
    "Sobel",
    "Laplace",
    "CannyEx",
    "PreCornerDetectEx",
    "CornerHarrisEx",
    "CalcBackProjectEx",
    "Inpaint",
    "Erode",
    "Dilate",
    "PyrDown",
    "PyrUp",
    "WarpAffine",
    "WarpPerspective",
    "AND",
    "OR",
    "XOR",
    "ADD",
    "SUB",
    "MAXEx",
    "MINEx",
    "ABS",
    "NOT",
};

TEST_F(EditFilterMaskAnswers, EveryCommandHasARowWithItsCodeThatRecordsItsResult) {
    for (const char *name : kCommands) {
        // A null row means the command is absent from the table, so ASSERT stops the test before
        // row is dereferenced.
        const CommandRow *row = FindImageCommand(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->name, QLatin1String(name));
        // Every command in these families is expected to carry a code between 200 and 408
        // inclusive.
        EXPECT_GE(row->code, 200) << name;
        EXPECT_LE(row->code, 408) << name;
        EXPECT_TRUE(row->recordsResult) << name;
    }
}

// Each command takes the window's default form, writes its destination and answers Empty; sent to
// destination 0 it answers BMP bytes of the size the command makes. A region of interest on the camera
// image keeps the filters small; the second images (operand, mask) have the whole image's size.
TEST_F(EditFilterMaskAnswers, DefaultFormsWriteTheDestinationOrAnswerBmpBytes) {
    // A 160 x 120 region at the origin makes most results 160 x 120 rather than the full 640 x
    // 480.
    vexa.execute(2, QStringLiteral("SetROI"), A({I4(0), I4(0), I4(160), I4(120)}));
    for (const char *name : kCommands) {
        // Split's form writes 102 as one of its destinations. Resetting 102 before every command
        // means the commands after Split still read a 640 x 480 black image as Paste's source, the
        // back-projection model and the inpaint mask.
        vexa.setImage(102, grey(640, 480, 0)); // Paste's source, the model, the mask: nothing marked
        const QString command = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const Variant form = defaultForm(command);
        ASSERT_FALSE(form.isEmpty());
        // Split's destinations are 102, 103 and 104, never 101, so its write is checked on 103's
        // stamp.
        const bool split = command == QLatin1String("Split");
        // The stamp is read before the call so a strictly larger value afterwards proves the
        // destination was written again, even when its pixels come out the same.
        const double before = vexa.memory(split ? 103 : 101).stamp;
        EXPECT_TRUE(run(2, command, form).isEmpty());
        EXPECT_GT(vexa.memory(split ? 103 : 101).stamp, before);
        // Split answers no single picture of one size, so the size checks below are skipped for
        // it.
        if (split)
            continue;
        // The region's size is the default. Cut's form (10, 20, 30, 40) gives 30 wide by 40 high,
        // PyrDown halves 160 x 120 to 80 x 60, and PyrUp doubles it to 320 x 240.
        QSize size(160, 120);
        if (command == QLatin1String("Cut"))
            size = QSize(30, 40);
        else if (command == QLatin1String("Paste"))
            size = QSize(640, 480); // the whole image with the source laid over it
        else if (command == QLatin1String("PyrDown"))
            size = QSize(80, 60);
        else if (command == QLatin1String("PyrUp"))
            size = QSize(320, 240);
        EXPECT_EQ(vexa.memory(101).image.size(), size);
        // The same form sent to destination 0 must answer a picture of the same size it wrote to
        // 101.
        const QImage image = answered(2, command, withDestination(form, 0));
        EXPECT_EQ(image.size(), size);
    }
}

TEST_F(EditFilterMaskAnswers, CutTakesPictureCoordinatesWhateverTheRegion) {
    // The only marked pixel is (3, 2) at level 77, so its position in the cut shows which origin
    // Cut used.
    QImage image = grey(6, 4, 0);
    setLevel(image, 3, 2, 77);
    vexa.setImage(150, image);
    // The region (1, 1, 2, 2) is set so the test can show Cut ignores it.
    vexa.execute(150, QStringLiteral("SetROI"), A({I4(1), I4(1), I4(2), I4(2)}));
    // The rectangle (2, 1, 3, 2) in picture coordinates covers columns 2 to 4 and rows 1 to 2.
    // Pixel (3, 2) lands at (3 - 2, 2 - 1) = (1, 1) in the cut.
    const QImage cut = answered(150, QStringLiteral("Cut"), A({I4(0), I4(2), I4(1), I4(3), I4(2)}));
    ASSERT_EQ(cut.size(), QSize(3, 2));
    EXPECT_EQ(qGray(cut.pixel(1, 1)), 77);
}

TEST_F(EditFilterMaskAnswers, PasteLaysTheSourceOverTheWholeImageAtThePoint) {
    vexa.setImage(150, grey(5, 5, 0));
    vexa.setImage(151, grey(2, 2, 200));
    vexa.execute(150, QStringLiteral("SetROI"), A({I4(1), I4(1), I4(4), I4(4)}));
    // Paste's point (1, 2) plus the region's corner (1, 1) gives (2, 3), so the 2 x 2 source
    // covers columns 2 to 3 and rows 3 to 4.
    const QImage out = answered(150, QStringLiteral("Paste"), A({I4(0), I4(151), I4(1), I4(2)}));
    ASSERT_EQ(out.size(), QSize(5, 5));
    // The point is relative to the region, which starts at (1, 1).
    EXPECT_EQ(qGray(out.pixel(2, 3)), 200);
    // (3, 4) is the source's far corner. (1, 3) lies one column left and (2, 2) one row above, so
    // both must stay black.
    EXPECT_EQ(qGray(out.pixel(3, 4)), 200);
    EXPECT_EQ(qGray(out.pixel(1, 3)), 0);
    EXPECT_EQ(qGray(out.pixel(2, 2)), 0);
}

// A rectangle or a place whose edges leave the 32-bit range is refused by name, never wrapped into a
// rectangle that cuts or pastes somewhere else; one that stays in range but misses the image is refused
// as lying outside. The region of interest at (1, 1) moves Paste's point.
TEST_F(EditFilterMaskAnswers, RectanglesPastTheIntegerRangeAreRefusedNotWrapped) {
    // Each pair of cases differs by about one step. One member is refused as out of range, the
    // other is accepted as arithmetic but lies outside the 6 x 4 image.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    constexpr qint32 least = std::numeric_limits<qint32>::min();
    vexa.setImage(150, grey(6, 4, 0));
    vexa.setImage(151, grey(640, 2, 200));
    vexa.setImage(152, grey(1, 1, 200));
    // With the region's left edge at 1, Paste's point is shifted by one. Placing the 1 x 1 image
    // 152 at x = most therefore prints 2147483648, one past the qint32 range.
    vexa.execute(150, QStringLiteral("SetROI"), A({I4(1), I4(1), I4(4), I4(2)}));
    const struct {
        const char *name;
        Variant param;
        const char *says;
    } cases[] = {
        {"Cut", A({I4(0), I4(most), I4(0), I4(2), I4(2)}),
         "the rectangle (2147483647, 0, 2, 2) is out of range"},
        {"Cut", A({I4(0), I4(0), I4(most - 1), I4(2), I4(3)}), "(0, 2147483646, 2, 3) is out of range"},
        {"Cut", A({I4(0), I4(least), I4(0), I4(most), I4(2)}),
         "(-2147483648, 0, 2147483647, 2) is out of range"},
        {"Cut", A({I4(0), I4(most - 1), I4(0), I4(2), I4(2)}), "lies outside the 6 x 4 image"},
        {"Cut", A({I4(0), I4(least + 1), I4(0), I4(most), I4(2)}), "lies outside the 6 x 4 image"},
        {"Paste", A({I4(0), I4(152), I4(most), I4(0)}),
         "the place of the source image (2147483648, 1, 1, 1) is out of range"},
        {"Paste", A({I4(0), I4(151), I4(2147483600), I4(0)}),
         "the place of the source image (2147483601, 1, 640, 2) is out of range"},
        {"Paste", A({I4(0), I4(152), I4(most - 1), I4(least)}),
         "the source image placed at (2147483646, -2147483648) lies outside the image"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        try {
            run(150, QString::fromLatin1(c.name), c.param);
            // Reaching this line means run returned normally, which the test counts as a failure
            // for that case.
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const AutomationError &e) {
            // Every refusal in this table carries the same error number. Only the description
            // tells the cases apart.
            EXPECT_EQ(e.number(), qint32(0x80004005));
            // The description begins with the command name and a colon, ahead of the reason
            // matched below.
            EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.name) + QStringLiteral(": ")))
                << e.what();
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.says))) << e.what();
        }
    }
}

// Geometry: which source pixel lands where.
TEST_F(EditFilterMaskAnswers, RotateFlipAndWarpsMovePixelsTheRightWay) {
    QImage image = grey(5, 5, 0);
    // With one pixel off-centre, a turn or mirror about the centre (2, 2) moves it to a different
    // place.
    setLevel(image, 3, 2, 255); // one to the right of the centre
    vexa.setImage(150, image);
    struct Case {
        const char *name;
        Variant param;
        QPoint lit;
    };
    // one and zero fill the matrices below so each case changes only the entries that move the
    // pixel.
    const Variant one = R8(1), zero = R8(0);
    const Case cases[] = {
        // Nearest sampling with outliers filled (flags 8); +90 degrees turns counter-clockwise.
        {"Rotate", A({I4(0), R8(2), R8(2), R8(90), I4(8)}), QPoint(2, 1)},
        {"Rotate", A({I4(0), R8(2), R8(2), R8(-90), I4(8)}), QPoint(2, 3)},
        {"Flip", A({I4(0), I2(1)}), QPoint(1, 2)},
        {"Flip", A({I4(0), I2(0)}), QPoint(3, 2)},
        {"Flip", A({I4(0), I2(2)}), QPoint(1, 2)},
        {"WarpAffine", A({I4(0), one, zero, R8(-1), zero, one, R8(2), I4(8)}), QPoint(2, 4)},
        {"WarpPerspective", A({I4(0), A({one, zero, zero, zero, one, R8(-1), zero, zero, one}), R8(8)}),
         QPoint(3, 1)},
    };
    for (const Case &c : cases) {
        const QImage out = answered(150, QString::fromLatin1(c.name), c.param);
        ASSERT_EQ(out.size(), QSize(5, 5)) << c.name;
        // Every pixel is checked, so a case fails if the dot spreads or a second pixel lights, not
        // only if the dot misses its place.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(level(out, x, y), QPoint(x, y) == c.lit ? 255 : 0)
                    << c.name << " at " << x << "," << y;
    }
}

// A map that sends pixels past any whole number reads, with the outliers not filled, the edge pixel
// as a map that sends them just past the image does, for nearest and linear sampling, forward and
// inverse; a map that gives no number leaves its pixels black.
TEST_F(EditFilterMaskAnswers, FarMapsReadTheEdgeAsNearerOnesDo) {
    QImage image = grey(5, 5, 0);
    // Levels 10 + 40x + 5y differ at every pixel and reach 190 at (4, 4), so the edge pixel a
    // shift reads can be told apart from any other.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            setLevel(image, x, y, 10 + 40 * x + 5 * y);
    vexa.setImage(150, image);
    const auto shifted = [](double dx, double dy, qint32 flags) {
        return A({I4(0), R8(1), R8(0), R8(dx), R8(0), R8(1), R8(dy), I4(flags)});
    };
    // Each of the four flag values is run with every far shift, horizontally and vertically.
    for (const qint32 flags : {0, 1, 16, 17}) {
        // -4294967296 is -2^32. A shift reduced modulo 2^32 would read as 0 and give the unshifted
        // image instead of the edge.
        for (const double far : {1e300, -1e300, 1e20, -4294967296.0}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << ", shift " << far);
            // A shift of 100 already puts every pixel past the 5-wide image on the same side as
            // far, so its answer is the reference.
            const double near = far > 0 ? 100 : -100;
            const QImage expected = answered(150, QStringLiteral("WarpAffine"), shifted(near, 0, flags));
            EXPECT_EQ(answered(150, QStringLiteral("WarpAffine"), shifted(far, 0, flags)), expected);
            EXPECT_EQ(answered(150, QStringLiteral("WarpAffine"), shifted(0, far, flags)),
                      answered(150, QStringLiteral("WarpAffine"), shifted(0, near, flags)));
        }
        // A NaN shift gives no number for any pixel, so the whole answer must equal an all-black 5
        // x 5 image.
        const QImage none = answered(150, QStringLiteral("WarpAffine"), shifted(std::nan(""), 0, flags));
        EXPECT_EQ(none, grey(5, 5, 0)) << "flags " << flags;
    }
}

// A Gaussian or bilateral sigma too small for its variance to have a value beyond 0 weighs the centre
// alone, leaving the image as it was; the aperture a sigma gives obeys the limit of one typed.
TEST_F(EditFilterMaskAnswers, SmoothingSigmasAtTheEndsOfTheRange) {
    QImage image = grey(5, 5, 0);
    // The neighbouring 100 beside the 255 means an unchanged answer proves the filter weighed the
    // centre alone, not that the area was flat.
    setLevel(image, 2, 2, 255);
    setLevel(image, 3, 2, 100);
    vexa.setImage(150, image);
    EXPECT_EQ(answered(150, QStringLiteral("Smooth"), A({I4(0), I2(2), I4(3), I4(3), R8(1e-300), R8(0)})),
              image)
        << "Gaussian";
    EXPECT_EQ(
        answered(150, QStringLiteral("Smooth"), A({I4(0), I2(4), I4(5), I4(0), R8(1e-300), R8(1e-300)})),
        image)
        << "bilateral";
    // With aperture 0 the sigma chooses the aperture. 43 is refused and 42, on the last line, is
    // accepted, which pins the limit between them.
    for (const double sigma : {1e300, 43.0}) {
        const QString text =
            refusal(150, QStringLiteral("Smooth"), A({I4(0), I2(2), I4(0), I4(0), R8(sigma), R8(0)}));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Smooth: the sigma ("))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(") gives an aperture wider than 255")))
            << text.toStdString();
    }
    EXPECT_EQ(answered(150, QStringLiteral("Smooth"), A({I4(0), I2(2), I4(0), I4(0), R8(42), R8(0)})).size(),
              QSize(5, 5));
}

TEST_F(EditFilterMaskAnswers, DefaultZeroMatricesGiveTheFirstPixelOrBlack) {
    // Only (0, 0) differs from the rest, so an answer reading 40 elsewhere shows the zero affine
    // matrix sent every pixel to the first one.
    QImage image = grey(3, 3, 90);
    setLevel(image, 0, 0, 40);
    vexa.setImage(150, image);
    const QImage affine =
        answered(150, QStringLiteral("WarpAffine"), withDestination(defaultForm("WarpAffine"), 0));
    EXPECT_EQ(level(affine, 2, 2), 40);
    const QImage perspective =
        answered(150, QStringLiteral("WarpPerspective"), withDestination(defaultForm("WarpPerspective"), 0));
    // The zero perspective matrix gives no pixel a source, so even the centre reads 0.
    EXPECT_EQ(level(perspective, 1, 1), 0);
}

TEST_F(EditFilterMaskAnswers, SplitSendsEachChannelToItsDestination) {
    QImage image(2, 1, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    vexa.setImage(150, image);
    // Element 0 names the red channel's destination, element 1 green's and element 2 blue's, so 10
    // and 30 are expected in 151 and 153.
    EXPECT_TRUE(run(150, QStringLiteral("Split"), A({I4(151), I4(0), I4(153)})).isEmpty());
    EXPECT_EQ(level(vexa.memory(151).image, 1, 0), 10);
    EXPECT_TRUE(vexa.memory(152).image.isNull()); // 0 leaves green out
    EXPECT_EQ(level(vexa.memory(153).image, 1, 0), 30);
}

// Grey-level filters on small images whose answer is known pixel for pixel.
TEST_F(EditFilterMaskAnswers, FiltersHaveTheirEffectOnThePixels) {
    QImage dot = grey(7, 7, 0);
    // A lone 255 dot in the middle of a 7 x 7 black image, with room for a 5 x 5 window around it.
    setLevel(dot, 3, 3, 255);
    QImage step = grey(8, 8, 0);
    // The step is black in columns 0 to 3 and 200 in columns 4 to 7 on every row, giving one
    // vertical edge between columns 3 and 4.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            setLevel(step, x, y, 200);
    struct Case {
        const char *name;
        QImage source;
        Variant param;
        std::function<void(const QImage &)> check;
    };
    const Case cases[] = {
        {"Threshold2", step, A({I4(0), I4(150), I4(210)}),
         [](const QImage &o) { EXPECT_EQ(level(o, 5, 0) + level(o, 1, 0), 255); }},
        {"AdaptiveThresholdEx", dot, A({I4(0), I4(255), I2(0), I2(0), I4(3), R8(5)}),
         [](const QImage &o) {
             EXPECT_EQ(level(o, 3, 3), 255);
             EXPECT_EQ(level(o, 2, 3), 0); // beside the dot the mean is above the level
         }},
        {"Smooth", dot, A({I4(0), I2(1), I4(3), I4(0), I4(0), I4(0)}),
         [](const QImage &o) { EXPECT_EQ(level(o, 2, 2), 28); }}, // 255 / 9
        {"Smooth", dot, A({I4(0), I2(3), I4(3), I4(0), I4(0), I4(0)}),
         [](const QImage &o) { EXPECT_EQ(level(o, 3, 3), 0); }}, // the median drops a lone dot
        {"Smooth", dot, A({I4(0), I2(2), I4(3), I4(0), I4(0), I4(0)}),
         [](const QImage &o) {
             EXPECT_GT(level(o, 3, 3), level(o, 2, 3)); // a Gaussian falls off from the middle
             EXPECT_GT(level(o, 2, 3), level(o, 2, 2));
             EXPECT_GT(level(o, 2, 2), 0);
         }},
        {"Smooth", dot, A({I4(0), I2(4), I4(5), I4(0), R8(10), R8(3)}),
         [](const QImage &o) {
             EXPECT_EQ(level(o, 3, 3), 255); // the bilateral filter keeps a sharp difference
             EXPECT_EQ(level(o, 2, 3), 0);
         }},
        {"Sobel", step, A({I4(0), I4(1), I4(0), I4(3)}),
         [](const QImage &o) {
             // (4, 4) is on the edge's bright side, where the x derivative saturates. (1, 4) lies
             // in the flat black half, where it is 0.
             EXPECT_EQ(level(o, 4, 4), 255);
             EXPECT_EQ(level(o, 1, 4), 0);
         }},
        {"Laplace", dot, A({I4(0), I4(1)}), [](const QImage &o) { EXPECT_EQ(level(o, 3, 3), 255); }},
        {"CannyEx", step, A({I4(0), I4(100), I4(200), I4(3)}),
         [](const QImage &o) {
             // Counting lit pixels on row 4 checks that the edge is one pixel thin, whichever
             // column it falls on.
             int lit = 0;
             for (int x = 0; x < 8; ++x)
                 lit += level(o, x, 4) == 255;
             EXPECT_EQ(lit, 1); // one thin edge across the row
             EXPECT_EQ(level(o, 0, 4), 0);
         }},
        {"Erode", dot, A({I4(0), I4(1), I4(3), I4(3), I4(1), I4(1), I2(0)}),
         [](const QImage &o) { EXPECT_EQ(level(o, 3, 3), 0); }},
        {"Dilate", dot, A({I4(0), I4(1), I4(3), I4(3), I4(1), I4(1), I2(1)}),
         [](const QImage &o) {
             EXPECT_EQ(level(o, 3, 2), 255); // the cross reaches up
             EXPECT_EQ(level(o, 2, 2), 0);   // but not diagonally
         }},
        {"CornerHarrisEx", grey(6, 6, 90), A({I4(0), I4(3), I4(3), R8(0.04)}),
         [](const QImage &o) { EXPECT_EQ(level(o, 2, 2), 0); }},
        {"PreCornerDetectEx", grey(6, 6, 90), A({I4(0), I4(3)}),
         [](const QImage &o) { EXPECT_EQ(level(o, 2, 2), 0); }},
        {"PyrDown", grey(5, 3, 60), I4(0),
         [](const QImage &o) {
             // A 5 x 3 image halves upward to 3 x 2. A flat level survives the pyramid unchanged.
             EXPECT_EQ(o.size(), QSize(3, 2));
             EXPECT_EQ(level(o, 2, 1), 60);
         }},
        {"PyrUp", grey(2, 2, 60), I4(0),
         [](const QImage &o) {
             EXPECT_EQ(o.size(), QSize(4, 4));
             EXPECT_EQ(level(o, 3, 3), 60);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vexa.setImage(150, c.source);
        const QImage out = answered(150, QString::fromLatin1(c.name), c.param);
        // Every filter answer in this table is grey. The checks read levels from an 8-bit grey
        // picture.
        ASSERT_EQ(out.format(), QImage::Format_Grayscale8);
        c.check(out);
    }
}

TEST_F(EditFilterMaskAnswers, ConvertGrayBackProjectionAndInpaintReadTheirSecondImage) {
    QImage image(2, 1, QImage::Format_RGB888);
    // A pure red pixel and a pure blue one give different luminances, so the check on (0, 0) tells
    // whether the red weight was used.
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(1, 0, QColor(0, 0, 255));
    vexa.setImage(150, image);
    const QImage g = answered(150, QStringLiteral("ConvertGray"), I4(0));
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(level(g, 0, 0), luminance(255, 0, 0));

    QImage picture = grey(4, 4, 50);
    setLevel(picture, 0, 0, 10);
    vexa.setImage(150, picture);
    // The model holds only level 50, so the back projection marks every 50 in the picture with 255
    // and the lone 10 at (0, 0) with 0.
    vexa.setImage(151, grey(3, 3, 50)); // the model holds only level 50
    const QImage back = answered(150, QStringLiteral("CalcBackProjectEx"), A({I4(0), I4(151)}));
    EXPECT_EQ(level(back, 1, 1), 255);
    EXPECT_EQ(level(back, 0, 0), 0);

    QImage mask = grey(4, 4, 0);
    // The mask marks only (0, 0), the one pixel at 10. Its neighbours are all 50, so both inpaint
    // methods must heal it to 50.
    setLevel(mask, 0, 0, 255);
    vexa.setImage(152, mask);
    for (int method : {0, 1}) {
        const QImage healed =
            answered(150, QStringLiteral("Inpaint"), A({I4(0), I4(152), I4(3), I2(method)}));
        EXPECT_EQ(level(healed, 0, 0), 50) << "method " << method;
    }
}

TEST_F(EditFilterMaskAnswers, MaskCommandsCombineLevelByLevel) {
    // 12 and 10 in binary give AND 8, OR 14, XOR 6, ADD 22, SUB 2, MAX 12, MIN 10, and an absolute
    // difference of 2.
    vexa.setImage(150, grey(2, 2, 0b1100)); // 12
    vexa.setImage(151, grey(2, 2, 0b1010)); // 10
    struct Case {
        const char *name;
        int expected;
    };
    const Case cases[] = {{"AND", 8}, {"OR", 14},    {"XOR", 6},    {"ADD", 22},
                          {"SUB", 2}, {"MAXEx", 12}, {"MINEx", 10}, {"ABS", 2}};
    for (const Case &c : cases) {
        const QImage out = answered(150, QString::fromLatin1(c.name), A({I4(0), I4(151)}));
        EXPECT_EQ(level(out, 1, 1), c.expected) << c.name;
    }
    EXPECT_EQ(level(answered(150, QStringLiteral("NOT"), I4(0)), 0, 0), 255 - 12);
    // Saturation, and the operand read in the file's region when it has the whole image's size.
    vexa.setImage(151, grey(2, 2, 250));
    // 12 + 250 = 262 saturates to 255. Run on 151, 250 - 12 = 238.
    EXPECT_EQ(level(answered(150, QStringLiteral("ADD"), A({I4(0), I4(151)})), 0, 0), 255);
    EXPECT_EQ(level(answered(151, QStringLiteral("SUB"), A({I4(0), I4(150)})), 0, 0), 238);
    // The region is the single pixel (1, 1). The 2 x 2 operand has the whole image's size, so it
    // is read at the same region and |12 - 250| gives a 1 x 1 answer of 238.
    vexa.execute(150, QStringLiteral("SetROI"), A({I4(1), I4(1), I4(1), I4(1)}));
    const QImage region = answered(150, QStringLiteral("ABS"), A({I4(0), I4(151)}));
    EXPECT_EQ(region.size(), QSize(1, 1));
    EXPECT_EQ(level(region, 0, 0), 238);
}

// A parameter of the wrong shape is refused with a description that says what is wrong.
TEST_F(EditFilterMaskAnswers, WrongShapesAreRefusedClearly) {
    vexa.setImage(150, grey(4, 4, 0));
    // 151 is 3 x 3 against the 4 x 4 file image, so Inpaint's mask and OR's operand are refused as
    // not matching.
    vexa.setImage(151, grey(3, 3, 0));
    struct Case {
        const char *name;
        Variant param;
        const char *says;
    };
    const Case cases[] = {
        {"Cut", A({I4(0), I4(0), I4(0), I4(2)}), "too few elements: 4 given, 5 needed"},
        {"Cut", A({I4(0), I4(0), I4(0), I4(0), I4(0)}), "width and a height above 0"},
        {"Cut", A({I4(0), I4(9), I4(9), I4(2), I4(2)}), "lies outside"},
        {"Paste", A({I4(0), I4(160), I4(0), I4(0)}), "holds no image"},
        {"Rotate", A({I4(0), R8(0), R8(0), R8(0), I4(40)}), "the flags (40)"},
        {"Flip", A({I4(0), I2(3)}), "the flip mode"},
        {"Split", A({I4(0), I4(0), I4(0)}), "no channel has a destination"},
        {"ConvertGray", Variant(), "Empty"},
        {"Threshold2", A({I4(0), Variant(QStringLiteral("low")), I4(9)}), "element 1 (\"low\") is no number"},
        {"AdaptiveThresholdEx", A({I4(0), I4(255), I2(0), I2(0), I4(4), R8(5)}),
         "the block size (4) must be odd"},
        {"Smooth", A({I4(0), I2(5), I4(3), I4(0), I4(0), I4(0)}), "the smooth type"},
        {"Sobel", A({I4(0), I4(1), I4(0), I4(4)}), "the aperture size (4)"},
        {"Sobel", A({I4(0), I4(0), I4(0), I4(3)}), "both 0"},
        {"CannyEx", A({I4(0), I4(1), I4(2), I4(1)}), "must be 3, 5 or 7"},
        {"CalcBackProjectEx", A({I4(0)}), "too few elements: 1 given, 2 needed"},
        {"Inpaint", A({I4(0), I4(151), I4(3), I2(0)}), "does not match"},
        {"Erode", A({I4(0), I4(1), I4(3), I4(3), I4(3), I4(1), I2(0)}), "the anchor x"},
        {"PyrUp", A({I4(0), I4(0)}), "too many elements"},
        {"WarpAffine", A({I4(0), R8(1), R8(0), R8(0), R8(0), R8(1), R8(0)}),
         "too few elements: 7 given, 8 needed"},
        {"WarpPerspective", A({I4(0), A({R8(1), R8(0)}), R8(9)}),
         "WarpPerspective (element 1): too few elements"},
        {"WarpPerspective", A({I4(0), R8(1), R8(9)}), "element 1 is a single value where an array is needed"},
        {"AND", A({I4(0), I4(99999)}), "names no image memory"},
        {"OR", A({I4(0), I4(151)}), "does not match"},
        {"NOT", A({I4(0), I4(1)}), "too many elements"},
    };
    for (const Case &c : cases) {
        // refusal returns the description of the error the call raises. Every case must begin with
        // its command's name.
        const QString text = refusal(150, QString::fromLatin1(c.name), c.param);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << c.name << ": " << text.toStdString();
    }
}

} // namespace
