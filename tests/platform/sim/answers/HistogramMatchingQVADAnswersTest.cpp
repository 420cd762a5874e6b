// The provider's answers to these families' commands.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/platform/sim/answers/AnswerTestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ozarsim;

namespace {

constexpr qint32 kCamera = 1; // a grey test pattern, 640 x 480
// Memories the tests fill themselves through vexa.setImage. kTemplate also serves as the QVAD
// target and as EqualizeHistEx's destination, and kOther holds images built for a single test.
constexpr qint32 kTemplate = 101;
constexpr qint32 kOther = 102;

// Builds a one-dimensional array by handing doubles to VariantArray::fromList under element type
// vt. Tests use it to send histograms and transformations in element types other than the ones the
// commands answer with.
Variant typed(int vt, const QList<double> &values) {
    QList<Variant> list;
    for (double v : values)
        list.append(Variant(v));
    return Variant(VariantArray::fromList(vt, list));
}

// Flattens an array answer into doubles through toR8, so I4, R8 and VARIANT elements can all be
// compared. Tests compare the result with EXPECT_EQ against whole numbers, which a double holds
// exactly.
QList<double> numbers(const Variant &v) {
    QList<double> out;
    for (const Variant &e : v.array().toList())
        out.append(e.toR8());
    return out;
}

// Writes level into every pixel of r, including its right and bottom edges, one byte per pixel. It
// therefore suits only Grayscale8 images, and r must lie inside the image because scanLine is
// indexed unchecked.
void fill(QImage &grey, const QRect &r, int level) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            grey.scanLine(y)[x] = uchar(level);
    }
}

// The pattern moved by (dx, dy), the uncovered border in the pattern's background grey.
QImage shifted(const QImage &source, int dx, int dy) {
    // The canvas starts in the colour of the top-left pixel, so the border left uncovered matches
    // the background. For example, dx 12 and dy -7 move the content 12 right and 7 up, leaving a
    // 12-pixel left strip and a 7-pixel bottom strip of background.
    QImage canvas(source.size(), QImage::Format_RGB32);
    canvas.fill(source.pixelColor(0, 0));
    QPainter g(&canvas);
    g.drawImage(QPoint(dx, dy), source);
    g.end();
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

// AnswerTest supplies vexa and run. This fixture adds capturing of refusals, the camera's
// histogram and the cutting of templates on top of them.
class HistogramMatchingQVADAnswers : public AnswerTest {
protected:
    // Reads the camera memory's image each time it is called, so later changes to that memory are
    // seen.
    QImage pattern() { return vexa.memory(kCamera).image; }
    // The description of the refusal a call raises.
    QString refusal(qint32 id, const QString &name, const Variant &param) {
        // Runs the command and expects an AutomationError whose description starts with the
        // command's name. If nothing is thrown, it records a failure and returns an empty QString,
        // so callers checking contains(...) or EXPECT_NE(..., QString()) fail too.
        try {
            run(id, name, param);
        } catch (const AutomationError &e) {
            EXPECT_TRUE(e.description().startsWith(name)) << e.description().toStdString();
            return e.description();
        }
        ADD_FAILURE() << name.toStdString() << " was not refused";
        return QString();
    }
    // Sends I4(256) as the parameter. Later tests treat the answer as 256 bins whose sum is the
    // camera's 640 x 480 pixel count.
    Variant histogram() { return run(kCamera, QStringLiteral("CalcHistEx"), I4(256)); }
    // A template cut from the pattern where its shapes make it unique.
    void cutTemplate(const QRect &r) { vexa.setImage(kTemplate, pattern().copy(r)); }
};

// A 160 x 120 rectangle at (440, 60). Integer matches expect its centre at 440 + 80, 60 + 60;
// sub-pixel matches expect 440 + 79.5, 60 + 59.5, which is (size - 1) / 2 past the corner.
const QRect kShapes(440, 60, 160, 120);

// --- The table ------------------------------------------------------------------------------------------

TEST_F(HistogramMatchingQVADAnswers, EveryCommandOfTheFamiliesAnswersUnderItsCode) {
    // Each name must be found in the command table, carry the listed code, echo the name exactly
    // and have recordsResult set. TheLastResultRecordsTheCommand depends on that last flag for
    // AutoThreshMode.
    const struct {
        qint32 code;
        const char *name;
    } commands[] = {
        {800, "CalcHistEx"},
        {801, "NormalizeHistEx"},
        {802, "ThreshHistEx"},
        {803, "EqualizeHistEx"},
        {804, "GetMinMaxHistValue"},
        {805, "HistAve"},
        {806, "AutoThreshPTile"},
        {807, "AutoThreshMode"},
        {808, "AutoThreshDiscrim"},
        {900, "MatchTemplate"},
        {901, "MatchTemplate2"},
        {902, "MatchShapesEx"},
        {903, "MatchShapes2"},
        {904, "HaarDetect"},
        {905, "CamShift"},
        {1000, "QVADInit"},
        {1001, "QVADRun"},
        {1002, "QVADWarpTargetToMaster"},
        {1003, "QVADTransTargetToMaster"},
        {1004, "QVADTransMasterToTarget"},
        {1005, "QVADCompute2DPose"},
        {1006, "QVADInit2"},
        {1007, "QVADRun2"},
        {1008, "QVADInitMulti"},
        {1009, "QVADRunMulti"},
    };
    for (const auto &c : commands) {
        const CommandRow *row = FindImageCommand(QString::fromLatin1(c.name));
        // ASSERT, because the checks that follow dereference row.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->code, c.code) << c.name;
        EXPECT_EQ(row->name, QString::fromLatin1(c.name));
        EXPECT_TRUE(row->recordsResult) << c.name;
    }
}

// --- Histogram ---------------------------------------------------------------------------------------------

// Each command that works on CalcHistEx's histogram, sent the form the window sends, and the shape of
// its answer.
TEST_F(HistogramMatchingQVADAnswers, HistogramCommandsTakeTheHistogramWhereTheWindowPutsIt) {
    const Variant hist = histogram();
    // Stops here because every case below passes hist on, so a wrong type would fail them all for
    // the same reason.
    ASSERT_EQ(hist.vt(), VT_ARRAY | VT_I4);
    const struct {
        const char *name;
        Variant param;
        int vt;    // of the answer
        // Only array answers are measured; a case with -1 is checked by vt alone.
        int count; // elements, -1 for a single value
    } cases[] = {
        {"NormalizeHistEx", A({hist, I4(255)}), VT_ARRAY | VT_R8, 256},
        {"ThreshHistEx", A({hist, I4(255)}), VT_ARRAY | VT_I4, 256},
        {"GetMinMaxHistValue", hist, VT_ARRAY | VT_VARIANT, 4},
        {"HistAve", hist, VT_R8, -1},
        {"AutoThreshPTile", A({hist, R8(0.5), Variant(true)}), VT_I4, -1},
        {"AutoThreshMode", hist, VT_I4, -1},
        {"AutoThreshDiscrim", hist, VT_I4, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant answer = run(kCamera, QString::fromLatin1(c.name), c.param);
        EXPECT_EQ(answer.vt(), c.vt);
        if (c.count >= 0 && answer.isArray()) {
            EXPECT_EQ(answer.array().size(), c.count);
        }
    }
}

TEST_F(HistogramMatchingQVADAnswers, HistogramAnswersAreComputedFromTheBins) {
    const Variant hist = histogram();
    const QList<double> bins = numbers(hist);
    // The mean level that HistAve must answer is weighted / total, checked further down.
    double total = 0, weighted = 0;
    for (qsizetype k = 0; k < bins.size(); ++k) {
        total += bins[k];
        weighted += double(k) * bins[k];
    }
    // Every pixel of the 640 x 480 pattern falls into exactly one bin.
    EXPECT_DOUBLE_EQ(total, 640.0 * 480.0);

    double normalised = 0;
    // With 255 as the second element, the normalised bins must sum to 255.
    for (double b : numbers(run(kCamera, QStringLiteral("NormalizeHistEx"), A({hist, I4(255)}))))
        normalised += b;
    EXPECT_NEAR(normalised, 255.0, 1e-9);

    // ThreshHistEx keeps only the bins strictly above the threshold and zeroes the rest, so a bin
    // equal to 255 becomes 0.
    const QList<double> kept = numbers(run(kCamera, QStringLiteral("ThreshHistEx"), A({hist, I4(255)})));
    for (qsizetype k = 0; k < bins.size(); ++k)
        EXPECT_EQ(kept[k], bins[k] > 255 ? bins[k] : 0.0) << k;

    // The answer reads [smallest bin, largest bin, index of smallest, index of largest], with both
    // indices as VT_I4.
    const Variant minMax = run(kCamera, QStringLiteral("GetMinMaxHistValue"), hist);
    const VariantArray &mm = minMax.array();
    EXPECT_EQ(mm.at(2).vt(), VT_I4);
    EXPECT_EQ(mm.at(3).vt(), VT_I4);
    EXPECT_EQ(mm.at(0).toR8(), *std::min_element(bins.cbegin(), bins.cend()));
    EXPECT_EQ(mm.at(1).toR8(), *std::max_element(bins.cbegin(), bins.cend()));
    // The indices are cross-checked against the bins they point at, not just against the values.
    EXPECT_EQ(bins[mm.at(2).toI4()], mm.at(0).toR8());
    EXPECT_EQ(bins[mm.at(3).toI4()], mm.at(1).toR8());

    EXPECT_NEAR(run(kCamera, QStringLiteral("HistAve"), hist).toR8(), weighted / total, 1e-9);

    // P-tile: the object above the threshold holds at least the ratio, one level higher less than it.
    for (bool bright : {true, false}) {
        // With ratio 0.3 of 307200 pixels, the object must hold at least 92160. For bright, the
        // object is the bins above t; otherwise it is the bins at or below t.
        const qint32 t =
            run(kCamera, QStringLiteral("AutoThreshPTile"), A({hist, R8(0.3), Variant(bright)})).toI4();
        double above = 0;
        for (qsizetype k = t + 1; k < bins.size(); ++k)
            above += bins[k];
        const double object = bright ? above : total - above;
        EXPECT_GE(object, 0.3 * total) << bright;
        // For bright, moving the threshold one level up drops bin t + 1; for dark, moving it one
        // level down drops bin t. Either way the object must then fall short of the ratio.
        const double lessByOne = bright ? above - bins[t + 1] : total - above - bins[t];
        EXPECT_LT(lessByOne, 0.3 * total) << bright;
    }
}

TEST_F(HistogramMatchingQVADAnswers, ModeThresholdLiesInTheValleyOfTwoPeaks) {
    // Two bands: x below 120 centres on 60, the rest on 190. The term (x * 7 + y * 3) % 21 - 10
    // spreads each band by -10 to +10, giving peaks over 50..70 and 180..200 with an empty valley
    // between 70 and 180.
    QImage image(200, 100, QImage::Format_Grayscale8);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x)
            image.scanLine(y)[x] = uchar((x < 120 ? 60 : 190) + (x * 7 + y * 3) % 21 - 10);
    }
    vexa.setImage(kOther, image);
    const Variant hist = run(kOther, QStringLiteral("CalcHistEx"), I4(256));
    const qint32 t = run(kOther, QStringLiteral("AutoThreshMode"), hist).toI4();
    EXPECT_GT(t, 70);
    EXPECT_LT(t, 180);
}

// Equal extremes report the first bin of each, also for the maximum.
TEST_F(HistogramMatchingQVADAnswers, MinMaxIndicesAreTheFirstBinOfEachExtreme) {
    // For {5, 1, 9, 1, 9, 5}, the minimum 1 sits at indices 1 and 3 and the maximum 9 at 2 and 4,
    // so the answer must be 1 and 2. The flat {4, 4, 4} gives 0 for both.
    const VariantArray mm =
        run(kCamera, QStringLiteral("GetMinMaxHistValue"), typed(VT_R8, {5, 1, 9, 1, 9, 5})).array();
    EXPECT_EQ(mm.at(2), Variant(qint32(1)));
    EXPECT_EQ(mm.at(3), Variant(qint32(2)));
    const VariantArray flat =
        run(kCamera, QStringLiteral("GetMinMaxHistValue"), typed(VT_R8, {4, 4, 4})).array();
    EXPECT_EQ(flat.at(2), Variant(qint32(0)));
    EXPECT_EQ(flat.at(3), Variant(qint32(0)));
}

TEST_F(HistogramMatchingQVADAnswers, HistogramsOfOtherNumericArraysAreAccepted) {
    // The maximum 30 sits at index 3 in every form, and ThreshHistEx answers four bins whatever
    // the element type. The last form mixes I2, I4, R8 and the string "30" in one VARIANT array.
    const QList<double> bins = {0, 10, 20, 30};
    for (const Variant &hist : {typed(VT_R8, bins), typed(VT_R4, bins), typed(VT_I2, bins),
                                A({I2(0), I4(10), R8(20), Variant("30")})}) {
        SCOPED_TRACE(varTypeName(hist.vt()).toStdString());
        EXPECT_EQ(run(kCamera, QStringLiteral("GetMinMaxHistValue"), hist).array().at(3), Variant(qint32(3)));
        EXPECT_EQ(run(kCamera, QStringLiteral("ThreshHistEx"), A({hist, I4(15)})).array().size(), 4);
    }
}

TEST_F(HistogramMatchingQVADAnswers, AHistogramOfTheWrongShapeIsRefused) {
    const Variant hist = histogram();
    // A two-dimensional array, which GetMinMaxHistValue must refuse for its dimensions.
    VariantArray square(VT_I4, {{0, 2}, {0, 2}});
    const struct {
        const char *name;
        Variant param;
        const char *says;
    } cases[] = {
        // Before any CalcHistEx the window sends Empty in the histogram's place.
        {"HistAve", Variant(), "CalcHistEx"},
        {"NormalizeHistEx", A({Variant(), I4(255)}), "CalcHistEx"},
        {"AutoThreshMode", I4(5), "single value"},
        {"GetMinMaxHistValue", Variant(square), "dimensions"},
        {"HistAve", A({A({I4(1)}), I4(2)}), "no number"},
        {"AutoThreshPTile", A({hist, R8(0.5)}), "too few"},
        {"AutoThreshPTile", A({hist, R8(1.5), Variant(true)}), "ratio"},
        {"ThreshHistEx", hist, "too many"}, // the histogram alone, not Array(histogram, threshold)
        {"HistAve", typed(VT_R8, {0, 0, 0}), "no pixels"},
        {"GetMinMaxHistValue", typed(VT_R8, {1, -2}), "negative"},
    };
    // Each case checks one word of the refusal's description, besides refusal's own check that the
    // description starts with the command name.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(kCamera, QString::fromLatin1(c.name), c.param).contains(QLatin1String(c.says)));
    }
}

// A memory number as parameter writes the equalised image there and answers Empty. I2(0) instead
// answers the same image as BMP bytes, which must decode to what the first call stored.
TEST_F(HistogramMatchingQVADAnswers, EqualizeHistExWritesTheDestinationOrAnswersABmp) {
    EXPECT_TRUE(run(kCamera, QStringLiteral("EqualizeHistEx"), I4(kTemplate)).isEmpty());
    const QImage out = vexa.memory(kTemplate).image;
    ASSERT_EQ(out.size(), QSize(640, 480));
    ASSERT_EQ(out.format(), QImage::Format_Grayscale8);
    int lo = 255, hi = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            lo = std::min<int>(lo, out.constScanLine(y)[x]);
            hi = std::max<int>(hi, out.constScanLine(y)[x]);
        }
    }
    // Equalising the pattern stretches its levels over the full 0..255 range.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
    const Variant bmp = run(kCamera, QStringLiteral("EqualizeHistEx"), I2(0));
    ASSERT_EQ(bmp.vt(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(decodeBmp(bmp.array().bytes()), out);
    // 99999 is a memory number the world does not hold.
    EXPECT_NE(refusal(kCamera, QStringLiteral("EqualizeHistEx"), I4(99999)), QString());
}

// --- Matching ---------------------------------------------------------------------------------------------

TEST_F(HistogramMatchingQVADAnswers, MatchTemplateFindsTheCutOutPiece) {
    cutTemplate(kShapes);
    // The parameters are the template memory, method 5 and a count of 1. The answer is a list of
    // [x, y, score] entries, with x and y at the match's integer centre, here 520 and 120.
    const Variant list = run(kCamera, QStringLiteral("MatchTemplate"), A({I4(kTemplate), I2(5), I4(1)}));
    ASSERT_EQ(list.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(list.array().size(), 1);
    const Variant entry = list.array().at(0);
    ASSERT_TRUE(entry.isArray());
    const QList<double> e = numbers(entry);
    ASSERT_EQ(e.size(), 3); // x, y, score
    EXPECT_EQ(e[0], 440 + 80);
    EXPECT_EQ(e[1], 60 + 60);
    EXPECT_NEAR(e[2], 1.0, 1e-9); // the normalised coefficient of a perfect match

    // Square differences: 0 at a perfect match.
    const Variant sq = run(kCamera, QStringLiteral("MatchTemplate"), A({I4(kTemplate), I2(0), I4(3)}));
    ASSERT_GE(sq.array().size(), 1);
    EXPECT_NEAR(numbers(sq.array().at(0))[2], 0.0, 1e-6);
}

TEST_F(HistogramMatchingQVADAnswers, MatchTemplate2ListsCentreAngleAndScore) {
    cutTemplate(kShapes);
    // Only the template, the method, 0.8 and the start and end angles vary here; the answer gives
    // [x, y, angle, score] with a sub-pixel centre of 519.5, 119.5.
    auto param = [](double start, double end) {
        return A({I4(kTemplate), I2(3), R8(0.8), R8(start), R8(end), R8(1), I4(3), I4(1), I4(0)});
    };
    const Variant list = run(kCamera, QStringLiteral("MatchTemplate2"), param(0, 360));
    ASSERT_EQ(list.array().size(), 1);
    const QList<double> e = numbers(list.array().at(0));
    ASSERT_EQ(e.size(), 4);
    EXPECT_DOUBLE_EQ(e[0], 440 + 79.5);
    EXPECT_DOUBLE_EQ(e[1], 60 + 59.5);
    EXPECT_EQ(e[2], 0.0);
    EXPECT_NEAR(e[3], 1.0, 1e-9);
    // Nothing unrotated lies in 10..20 degrees.
    EXPECT_TRUE(run(kCamera, QStringLiteral("MatchTemplate2"), param(10, 20)).isEmpty());
}

TEST_F(HistogramMatchingQVADAnswers, ShapeMatchingComparesInvariants) {
    // The whole pattern compared with itself must give a dissimilarity of 0; the cut piece against
    // the whole must give more than 0.
    vexa.setImage(kTemplate, pattern());
    const Variant same = run(kCamera, QStringLiteral("MatchShapesEx"), A({I4(kTemplate), I2(2)}));
    EXPECT_EQ(same.vt(), VT_R8);
    EXPECT_NEAR(same.toR8(), 0.0, 1e-12);
    cutTemplate(kShapes);
    EXPECT_GT(run(kCamera, QStringLiteral("MatchShapesEx"), A({I4(kTemplate), I2(1)})).toR8(), 0.0);

    const Variant list =
        run(kCamera, QStringLiteral("MatchShapes2"), A({I4(kTemplate), I2(2), R8(0.5), R8(0.2), I4(1)}));
    ASSERT_EQ(list.array().size(), 1);
    const QList<double> e = numbers(list.array().at(0));
    ASSERT_EQ(e.size(), 4); // x, y, angle, dissimilarity
    EXPECT_DOUBLE_EQ(e[0], 440 + 79.5);
    EXPECT_DOUBLE_EQ(e[1], 60 + 59.5);
    EXPECT_NEAR(e[3], 0.0, 1e-9);
}

TEST_F(HistogramMatchingQVADAnswers, MatchingRefusesMissingOrOversizedTemplates) {
    // kOther holds no image in this fixture at this point. The next template, 700 wide, is larger
    // than the 640-wide camera image.
    EXPECT_TRUE(refusal(kCamera, QStringLiteral("MatchTemplate"), A({I4(kOther), I2(4), I4(1)}))
                    .contains(QLatin1String("holds no image")));
    vexa.setImage(kTemplate, QImage(700, 10, QImage::Format_Grayscale8));
    EXPECT_TRUE(refusal(kCamera, QStringLiteral("MatchTemplate"), A({I4(kTemplate), I2(4), I4(1)}))
                    .contains(QLatin1String("larger")));
    cutTemplate(kShapes);
    // The count is missing, then method 6 is refused although method 5 was accepted above.
    EXPECT_TRUE(refusal(kCamera, QStringLiteral("MatchTemplate"), A({I4(kTemplate), I2(4)}))
                    .contains(QLatin1String("too few")));
    EXPECT_TRUE(refusal(kCamera, QStringLiteral("MatchTemplate"), A({I4(kTemplate), I2(6), I4(1)}))
                    .contains(QLatin1String("method")));
    // MatchTemplate2 sent only three of its values, and MatchShapesEx sent a bare number in place
    // of its array, are each refused.
    EXPECT_NE(refusal(kCamera, QStringLiteral("MatchTemplate2"), A({I4(kTemplate), I2(3), R8(0.8)})),
              QString());
    EXPECT_NE(refusal(kCamera, QStringLiteral("MatchShapesEx"), I4(kTemplate)), QString());
}

TEST_F(HistogramMatchingQVADAnswers, HaarDetectAnswersRectanglesOfLongs) {
    QTemporaryDir dir;
    const QString cascade = dir.filePath(QStringLiteral("cascade.xml"));
    QFile file(cascade);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal XML file is enough, since the test only needs the cascade path to exist.
    file.write("<opencv_storage/>\n");
    file.close();
    QImage image(320, 240, QImage::Format_Grayscale8);
    image.fill(20);
    // QRect(40, 30, 50, 60) covers x 40..89 and y 30..89, so the detected rectangle must read [40,
    // 30, 50, 60] as [x, y, width, height].
    fill(image, QRect(40, 30, 50, 60), 255);
    fill(image, QRect(200, 100, 30, 20), 255);
    fill(image, QRect(150, 200, 3, 3), 255); // too small to count
    vexa.setImage(kOther, image);

    const Variant list = run(kOther, QStringLiteral("HaarDetect"), A({Variant(cascade), R8(1.1), I4(3)}));
    ASSERT_EQ(list.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(list.array().size(), 2);
    const Variant first = list.array().at(0);
    EXPECT_EQ(first.vt(), VT_ARRAY | VT_I4); // the result grid shows only Long() entries
    EXPECT_EQ(numbers(first), QList<double>({40, 30, 50, 60}));
    EXPECT_EQ(numbers(list.array().at(1)), QList<double>({200, 100, 30, 20}));

    // An empty path is refused naming the cascade, a path to a file never written is refused as
    // not existing, and a missing third value is refused too.
    EXPECT_TRUE(refusal(kOther, QStringLiteral("HaarDetect"), A({Variant(""), R8(1.1), I4(3)}))
                    .contains(QLatin1String("cascade")));
    EXPECT_TRUE(refusal(kOther, QStringLiteral("HaarDetect"),
                        A({Variant(dir.filePath(QStringLiteral("none.xml"))), R8(1.1), I4(3)}))
                    .contains(QLatin1String("does not exist")));
    EXPECT_NE(refusal(kOther, QStringLiteral("HaarDetect"), A({Variant(cascade), R8(1.1)})), QString());
}

TEST_F(HistogramMatchingQVADAnswers, CamShiftFollowsTheBrightObject) {
    QImage image(200, 160, QImage::Format_Grayscale8);
    image.fill(0);
    // The block covers x 120..139 and y 80..89, so its centre is 129.5, 84.5 and its area 20 x 10
    // = 200 pixels.
    fill(image, QRect(120, 80, 20, 10), 255);
    vexa.setImage(kOther, image);
    const Variant answer =
        run(kOther, QStringLiteral("CamShift"), A({A({I4(100), I4(60), I4(40), I4(40)}), I4(10), R8(1)}));
    ASSERT_EQ(answer.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(answer.array().size(), 3);
    const Variant window = answer.array().at(0);
    EXPECT_EQ(window.vt(), VT_ARRAY | VT_I4);
    const QList<double> w = numbers(window);
    ASSERT_EQ(w.size(), 4);
    // The window keeps its 40 x 40 size and moves so that its left edge plus 19.5 lands on the
    // block's centre.
    EXPECT_NEAR(w[0] + 19.5, 129.5, 1.0); // the window is centred on the object
    EXPECT_NEAR(w[1] + 19.5, 84.5, 1.0);
    EXPECT_EQ(w[2], 40);
    EXPECT_NEAR(answer.array().at(1).toR8(), 200.0, 1e-9); // the object's area
    const QList<double> box = numbers(answer.array().at(2));
    ASSERT_EQ(box.size(), 5);
    EXPECT_NEAR(box[0], 129.5, 1e-9);
    EXPECT_NEAR(box[1], 84.5, 1e-9);
    // The box gives centre x, centre y, width, height and angle; the 20 x 10 block makes it wider
    // than high, at angle 0.
    EXPECT_GT(box[2], box[3]); // wider than high
    EXPECT_NEAR(box[4], 0.0, 1e-9);

    // A three-element window is refused at element 0, a bare number in place of the window is
    // refused, and a window of zero width is refused.
    EXPECT_TRUE(refusal(kOther, QStringLiteral("CamShift"), A({A({I4(1), I4(2), I4(3)}), I4(10), R8(1)}))
                    .contains(QLatin1String("element 0")));
    EXPECT_NE(refusal(kOther, QStringLiteral("CamShift"), A({I4(1), I4(10), R8(1)})), QString());
    EXPECT_NE(
        refusal(kOther, QStringLiteral("CamShift"), A({A({I4(0), I4(0), I4(0), I4(5)}), I4(10), R8(1)})),
        QString());
    // A window whose far side lies past the whole numbers lies off the image.
    for (const qint32 most : {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max() - 20}) {
        // Adding the 40-pixel width to x or y near the qint32 maximum exceeds the range, and the
        // window must still be refused as off the image.
        EXPECT_TRUE(refusal(kOther, QStringLiteral("CamShift"),
                            A({A({I4(most), I4(0), I4(40), I4(40)}), I4(10), R8(1)}))
                        .contains(QLatin1String("does not lie on the 200 x 160 image")));
        EXPECT_TRUE(refusal(kOther, QStringLiteral("CamShift"),
                            A({A({I4(0), I4(most), I4(40), I4(40)}), I4(10), R8(1)}))
                        .contains(QLatin1String("does not lie on the 200 x 160 image")));
    }
}

// --- QVAD -------------------------------------------------------------------------------------------------

class QvadAnswers : public HistogramMatchingQVADAnswers {
protected:
    // Before every test, the target in kTemplate is the pattern moved by (12, -7), and QVADInit
    // has built a model from the camera. It runs over 450, 170, 150, 100, the same rectangle the
    // Init2 and InitMulti tests set as the region of interest.
    static constexpr int kDx = 12, kDy = -7;
    void SetUp() override {
        vexa.setImage(kTemplate, shifted(pattern(), kDx, kDy)); // the target
        EXPECT_TRUE(run(kCamera, QStringLiteral("QVADInit"),
                        A({I4(0), I4(450), I4(170), I4(150), I4(100), R8(0.025), I4(10000)}))
                        .isEmpty());
    }
    // QVADRun on the target with no parameter, after SetUp's QVADInit.
    Variant transform() { return run(kTemplate, QStringLiteral("QVADRun")); }
};

// The nine values read row by row as a 3 x 3 matrix. A pure translation gives [1, 0, 12; 0, 1, -7;
// 0, 0, 1], each allowed to be off by 0.5.
TEST_F(QvadAnswers, QVADRunAnswersTheNineValuesOfTheTransformation) {
    const Variant h = transform();
    ASSERT_EQ(h.vt(), VT_ARRAY | VT_R8);
    const QList<double> m = numbers(h);
    ASSERT_EQ(m.size(), 9);
    const QList<double> expected = {1, 0, kDx, 0, 1, kDy, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 0.5) << i;
    // The master found in itself: no movement.
    const QList<double> same = numbers(run(kCamera, QStringLiteral("QVADRun")));
    EXPECT_NEAR(same[2], 0, 0.5);
    EXPECT_NEAR(same[5], 0, 0.5);
    // QVADRun takes no parameter, so any value is refused.
    EXPECT_NE(refusal(kCamera, QStringLiteral("QVADRun"), I4(1)), QString());
}

TEST_F(QvadAnswers, PointsAndPosesGoThroughTheTransformation) {
    // Master to target adds the translation, turning (10, 20) into (22, 13); target to master
    // subtracts it, giving (-2, 27). The answer holds one [x, y] per point sent.
    const Variant h = typed(VT_R8, {1, 0, kDx, 0, 1, kDy, 0, 0, 1}); // as QVADRun found it
    const Variant points = A({A({R8(10), R8(20)}), A({R8(0), R8(0)})});
    const struct {
        const char *name;
        double x0, y0;
    } cases[] = {
        {"QVADTransMasterToTarget", 10 + kDx, 20 + kDy},
        {"QVADTransTargetToMaster", 10 - kDx, 20 - kDy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant list = run(kTemplate, QString::fromLatin1(c.name), A({h, points}));
        ASSERT_EQ(list.vt(), VT_ARRAY | VT_VARIANT);
        ASSERT_EQ(list.array().size(), 2);
        const QList<double> p = numbers(list.array().at(0));
        ASSERT_EQ(p.size(), 2);
        EXPECT_NEAR(p[0], c.x0, 1e-9);
        EXPECT_NEAR(p[1], c.y0, 1e-9);
    }
    // The pose of (5, 6) is the moved point (17, -1) followed by 0 and 1 for this pure
    // translation.
    const Variant pose = run(kTemplate, QStringLiteral("QVADCompute2DPose"), A({h, A({I4(5), I4(6)})}));
    ASSERT_EQ(pose.vt(), VT_ARRAY | VT_R8);
    EXPECT_EQ(numbers(pose), QList<double>({5 + kDx, 6 + kDy, 0, 1}));
}

TEST_F(QvadAnswers, WarpTargetToMasterWritesTheDestination) {
    const Variant h = typed(VT_R8, {1, 0, kDx, 0, 1, kDy, 0, 0, 1});
    // Warping the shifted target back through h restores the master geometry. The three sample
    // points lie away from the background strips that the shift uncovered.
    EXPECT_TRUE(run(kTemplate, QStringLiteral("QVADWarpTargetToMaster"), A({I4(kOther), h})).isEmpty());
    const QImage warped = vexa.memory(kOther).image;
    const QImage master = pattern();
    ASSERT_EQ(warped.size(), master.size());
    for (const QPoint p : {QPoint(300, 200), QPoint(100, 100), QPoint(500, 300)})
        EXPECT_EQ(warped.constScanLine(p.y())[p.x()], master.constScanLine(p.y())[p.x()])
            << p.x() << "," << p.y();
    // I2(0) in place of a memory number answers BMP bytes instead of writing a memory.
    const Variant bmp = run(kTemplate, QStringLiteral("QVADWarpTargetToMaster"), A({I2(0), h}));
    EXPECT_EQ(bmp.vt(), VT_ARRAY | VT_UI1);
}

// A transformation that sends master pixels past the whole numbers leaves them black; only the
// origin, which a scaling keeps, takes its pixel.
TEST_F(QvadAnswers, WarpLeavesPixelsMappedFarOffBlack) {
    // A 5 x 4 target all at 200 makes any pixel that takes a target value read 200.
    QImage target(5, 4, QImage::Format_Grayscale8);
    target.fill(200);
    vexa.setImage(kTemplate, target);
    for (const double scale : {1e300, -1e300, 4294967296.0}) {
        SCOPED_TRACE(scale);
        // Scaling by 1e300, -1e300 or 4294967296 sends every master pixel except (0, 0) far beyond
        // the qint32 range, while (0, 0) maps onto itself.
        const Variant h = typed(VT_R8, {scale, 0, 0, 0, scale, 0, 0, 0, 1});
        run(kTemplate, QStringLiteral("QVADWarpTargetToMaster"), A({I4(kOther), h}));
        const QImage out = vexa.memory(kOther).image;
        ASSERT_EQ(out.size(), QSize(5, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(out.constScanLine(y)[x], x == 0 && y == 0 ? 200 : 0) << x << "," << y;
    }
}

TEST_F(QvadAnswers, AMissingOrMalformedQVADRunResultIsRefused) {
    const Variant h = typed(VT_R8, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const Variant points = A({A({R8(1), R8(2)})});
    const struct {
        const char *name;
        Variant param;
        const char *says;
    } cases[] = {
        {"QVADTransTargetToMaster", A({Variant(), points}), "QVADRun"}, // before any QVADRun
        {"QVADTransMasterToTarget", A({typed(VT_R8, {1, 0, 0, 0, 1, 0, 0, 0}), points}), "nine"},
        {"QVADTransMasterToTarget", A({h}), "too few"},
        {"QVADTransMasterToTarget", A({h, A({})}), "one or more"},
        {"QVADTransMasterToTarget", A({h, A({A({R8(1)})})}), "x and y"},
        {"QVADTransTargetToMaster", A({typed(VT_R8, {0, 0, 0, 0, 0, 0, 0, 0, 1}), points}), "inverted"},
        {"QVADCompute2DPose", A({h, I4(5)}), "single value"},
        {"QVADWarpTargetToMaster", A({I4(kOther), Variant()}), "QVADRun"},
        {"QVADWarpTargetToMaster", A({I4(-99), h}), "names no image memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(kTemplate, QString::fromLatin1(c.name), c.param).contains(QLatin1String(c.says)));
    }
}

TEST(QvadAnswersFresh, RunBeforeAnyInitIsRefused) {
    // A fresh world, so unlike QvadAnswers no QVADInit has run. execute is called directly because
    // there is no fixture.
    SimWorld world;
    ImageProvider &vexa = world.localVexa();
    const struct {
        const char *name;
        Variant param;
    } cases[] = {
        {"QVADRun", Variant()},
        {"QVADRun2", R8(0)},
        {"QVADRunMulti", A({R8(0), I4(1), R8(-1), I4(0)})},
    };
    for (const auto &c : cases) {
        try {
            vexa.execute(kCamera, QString::fromLatin1(c.name), c.param);
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const AutomationError &e) {
            // Each run form must be refused with a description naming QVADInit.
            EXPECT_TRUE(e.description().contains(QLatin1String("QVADInit"))) << e.description().toStdString();
        }
    }
}

TEST_F(QvadAnswers, Init2AndRun2FindTheModelOfTheRegionOfInterest) {
    // QVADInit2 takes its model from the region of interest set here and answers its feature
    // count. ResetROI follows so later commands see the whole image.
    run(kCamera, QStringLiteral("SetROI"), A({I4(450), I4(170), I4(150), I4(100)}));
    const Variant features = run(kCamera, QStringLiteral("QVADInit2"), A({I4(0), I4(-1), I4(-1)}));
    ASSERT_EQ(features.vt(), VT_I4);
    EXPECT_GT(features.toI4(), 0);
    run(kCamera, QStringLiteral("ResetROI"));

    const Variant list = run(kTemplate, QStringLiteral("QVADRun2"), R8(0.5));
    ASSERT_EQ(list.vt(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(list.array().size(), 1);
    const QList<double> e = numbers(list.array().at(0));
    ASSERT_EQ(e.size(), 5); // x, y, angle, scale, score
    // The model's centre is the region's corner plus (size - 1) / 2 plus the shift: 450 + 74.5 +
    // 12 = 536.5 and 170 + 49.5 - 7 = 212.5.
    EXPECT_NEAR(e[0], 450 + 74.5 + kDx, 0.5);
    EXPECT_NEAR(e[1], 170 + 49.5 + kDy, 0.5);
    EXPECT_EQ(e[2], 0.0);
    EXPECT_EQ(e[3], 1.0);
    EXPECT_GT(e[4], 0.99);

    // A flat image holds nothing to find.
    QImage flat(640, 480, QImage::Format_Grayscale8);
    flat.fill(90);
    vexa.setImage(kOther, flat);
    // A uniform image yields Empty from QVADRun2, is refused by QVADInit2 as uniform, and
    // QVADInit2 with only two values is refused.
    EXPECT_TRUE(run(kOther, QStringLiteral("QVADRun2"), R8(0.5)).isEmpty());
    EXPECT_TRUE(refusal(kOther, QStringLiteral("QVADInit2"), A({I4(0), I4(-1), I4(-1)}))
                    .contains(QLatin1String("uniform")));
    EXPECT_NE(refusal(kCamera, QStringLiteral("QVADInit2"), A({I4(0), I4(-1)})), QString());
}

TEST_F(QvadAnswers, InitMultiAndRunMultiKeepModelsByNumber) {
    run(kCamera, QStringLiteral("SetROI"), A({I4(450), I4(170), I4(150), I4(100)}));
    // The last value, 3, is the number the model is kept under; QVADRunMulti names it again as its
    // last value.
    const Variant features = run(kCamera, QStringLiteral("QVADInitMulti"), A({I4(0), R8(0), R8(0), I4(3)}));
    EXPECT_EQ(features.vt(), VT_I4);
    run(kCamera, QStringLiteral("ResetROI"));

    const Variant list = run(kTemplate, QStringLiteral("QVADRunMulti"), A({R8(0.5), I4(1), R8(-1), I4(3)}));
    ASSERT_EQ(list.array().size(), 1);
    EXPECT_EQ(list.array().at(0).array().size(), 5);
    // The model moved by about 14 pixels: outside a radius of 5, inside one of 50.
    EXPECT_TRUE(run(kTemplate, QStringLiteral("QVADRunMulti"), A({R8(0.5), I4(1), R8(5), I4(3)})).isEmpty());
    EXPECT_FALSE(
        run(kTemplate, QStringLiteral("QVADRunMulti"), A({R8(0.5), I4(1), R8(50), I4(3)})).isEmpty());
    // No model was kept under 4, so the refusal names it; a run missing its model number is
    // refused too.
    EXPECT_TRUE(refusal(kTemplate, QStringLiteral("QVADRunMulti"), A({R8(0.5), I4(1), R8(-1), I4(4)}))
                    .contains(QLatin1String("model 4")));
    EXPECT_NE(refusal(kTemplate, QStringLiteral("QVADRunMulti"), A({R8(0.5), I4(1), R8(-1)})), QString());
}

TEST_F(HistogramMatchingQVADAnswers, TheLastResultRecordsTheCommand) {
    const Variant hist = histogram();
    const Variant t = run(kCamera, QStringLiteral("AutoThreshMode"), hist);
    // GetLastResult is read right after AutoThreshMode. Element 0 holds the command's name,
    // element 2 its parameter and element 3 its answer.
    const Variant last = run(kCamera, QStringLiteral("GetLastResult"));
    EXPECT_EQ(last.array().at(0), Variant(QStringLiteral("AutoThreshMode")));
    EXPECT_EQ(last.array().at(2), hist);
    EXPECT_EQ(last.array().at(3), t);
}

} // namespace
