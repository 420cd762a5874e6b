// The provider's answers to these families' commands.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "platform/ozar/sim/SimWorld.h"
#include "tests/platform/sim/answers/AnswerTestSupport.h"

#include <gtest/gtest.h>

using namespace ozarsim;

namespace {

QImage colour(int w, int h, QColor c) {
    // An RGB888 image makes GetColor answer three levels, unlike the grey images, which answer
    // one.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(c);
    return image;
}

// Each element of the array is read as a 32-bit integer, giving a list the checks can compare
// against QList literals.
QList<qint32> longs(const Variant &v) {
    QList<qint32> out;
    for (const Variant &e : v.array().toList())
        out.append(e.toI4());
    return out;
}

class GeneralAnswers : public AnswerTest {
protected:
    // This reads the stored image in picture coordinates, whatever region of interest is set.
    QRgb pixel(qint32 id, int x, int y) { return vexa.memory(id).image.pixel(x, y); }
};

// A command missing from the table fails every call; a query that records would mask a user's result.
TEST_F(GeneralAnswers, EveryCommandHasARowWithItsCodeAndRecording) {
    struct Row {
        const char *name;
        qint32 code;
        bool records;
    };
    const Row rows[] = {{"PutColor", 103, true},   {"GetColor", 104, true},     {"SearchPoint", 106, true},
                        {"Distance", 108, true},   {"InnerProduct", 109, true}, {"OuterProduct", 110, true},
                        {"IsUpdated", 113, false}, {"ClearUpdated", 114, true}, {"PutHelp", 115, true}};
    // A null row would make every call to that command fail, so ASSERT stops before the row is
    // read.
    for (const Row &r : rows) {
        const CommandRow *row = FindImageCommand(QString::fromLatin1(r.name));
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(row->name, QLatin1String(r.name));
        EXPECT_EQ(row->code, r.code) << r.name;
        EXPECT_EQ(row->recordsResult, r.records) << r.name;
    }
}

TEST_F(GeneralAnswers, PutColorWritesTheImageWithOnePixelChangedToTheDestination) {
    vexa.setImage(101, colour(4, 3, Qt::black));
    // The elements are destination 102, point (2, 1), then red 255, green 128 and blue 0.
    const Variant answer =
        run(101, QStringLiteral("PutColor"), A({I4(102), I4(2), I4(1), I4(255), I4(128), I4(0)}));
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_EQ(vexa.memory(102).image.size(), QSize(4, 3));
    // Only (2, 1) changes. (1, 1) beside it stays black, and the 4 x 3 size is kept.
    EXPECT_EQ(pixel(102, 2, 1), qRgb(255, 128, 0));
    EXPECT_EQ(pixel(102, 1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(101, 2, 1), qRgb(0, 0, 0)); // the file's own image is left alone
}

TEST_F(GeneralAnswers, PutColorOnAGreyImageWritesTheGreyLevelAndFollowsTheRegion) {
    vexa.setImage(101, grey(4, 3, 0));
    // With the region starting at (1, 1), PutColor's point (0, 0) lands on picture pixel (1, 1).
    run(101, QStringLiteral("SetROI"), A({I4(1), I4(1), I4(3), I4(2)}));
    const Variant answer =
        run(101, QStringLiteral("PutColor"), A({I4(0), I4(0), I4(0), I4(255), I4(255), I4(255)}));
    ASSERT_EQ(answer.vt(), VT_ARRAY | VT_UI1);
    const QImage image = decodeBmp(answer.array().bytes());
    // The answer is the whole image, so (0, 0), which lies outside the region, is still present
    // and black.
    EXPECT_EQ(image.size(), QSize(4, 3)); // the whole image, not the region
    EXPECT_EQ(qGray(image.pixel(1, 1)), 255);
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
}

TEST_F(GeneralAnswers, GetColorAnswersThreeLongsForColourAndOneLongForGrey) {
    vexa.setImage(101, colour(3, 3, QColor(255, 128, 0)));
    const Variant c = run(101, QStringLiteral("GetColor"), A({I4(1), I4(2)}));
    // A colour pixel answers an array of three VT_I4 values. A grey one, below, answers a single
    // VT_I4.
    EXPECT_EQ(c.vt(), VT_ARRAY | VT_I4); // the result text reads a typed Long() array
    EXPECT_EQ(longs(c), (QList<qint32>{255, 128, 0}));
    vexa.setImage(101, grey(3, 3, 128));
    const Variant g = run(101, QStringLiteral("GetColor"), A({I4(0), I4(0)}));
    EXPECT_EQ(g.vt(), VT_I4);
    EXPECT_EQ(g.toI4(), 128);
}

TEST_F(GeneralAnswers, GetColorReadsRelativeToTheRegionOfInterest) {
    QImage image = grey(4, 4, 0);
    setLevel(image, 2, 3, 200);
    vexa.setImage(101, image);
    // The region starts at (2, 2), so the point (0, 1) reads picture pixel (2, 3), the one set to
    // 200.
    run(101, QStringLiteral("SetROI"), A({I4(2), I4(2), I4(2), I4(2)}));
    EXPECT_EQ(run(101, QStringLiteral("GetColor"), A({I4(0), I4(1)})).toI4(), 200);
    // x = 2 reaches past the region's width of 2 and past the 4-wide image's last column.
    EXPECT_TRUE(
        refusal(101, QStringLiteral("GetColor"), A({I4(2), I4(0)})).contains(QStringLiteral("outside")));
}

TEST_F(GeneralAnswers, SearchPointFindsTheFirstPixelThatMeetsTheCondition) {
    QImage image = grey(10, 3, 0);
    // Row 1 holds 100 at x = 2 and 255 at x = 6, so the direction of the scan decides which one
    // comes first.
    setLevel(image, 6, 1, 255);
    setLevel(image, 2, 1, 100);
    vexa.setImage(101, image);
    struct Case {
        int x, y, direction, level, condition;
        QList<qint32> found;
    };
    const Case cases[] = {
        {0, 1, 0, 255, 0, {6, 1}},  // right, equal to 255
        {9, 1, 1, 255, 0, {6, 1}},  // left
        {9, 1, 1, 90, 1, {6, 1}},   // left, 90 or brighter: 255 comes first
        {0, 1, 0, 90, 1, {2, 1}},   // right, 90 or brighter: 100 comes first
        {6, 0, 2, 200, 1, {6, 1}},  // down
        {6, 2, 3, 0, 2, {6, 2}},    // up, 0 or darker: the start point itself
        {0, 0, 0, 255, 0, {-1, -1}} // nothing on the row
    };
    for (const Case &c : cases) {
        // Direction and condition are sent as 16-bit values. The answer is an x, y pair of longs,
        // with -1, -1 when nothing matches.
        const Variant answer = run(
            101, QStringLiteral("SearchPoint"),
            A({I4(c.x), I4(c.y), Variant(qint16(c.direction)), I4(c.level), Variant(qint16(c.condition))}));
        EXPECT_EQ(answer.vt(), VT_ARRAY | VT_I4);
        EXPECT_EQ(longs(answer), c.found) << c.x << "," << c.y << " direction " << c.direction;
    }
}

TEST_F(GeneralAnswers, VectorCommandsAnswerTheShapesTheirLayoutsRead) {
    // The rows differ by 3, 4 and 12, so the distance is sqrt(9 + 16 + 144) = 13.
    const Variant form = A({A({R8(1), R8(2), R8(3)}), A({R8(4), R8(6), R8(15)})});
    const Variant d = run(1, QStringLiteral("Distance"), form);
    EXPECT_EQ(d.vt(), VT_R8); // one value in row 0
    EXPECT_DOUBLE_EQ(d.toR8(), 13.0);
    const Variant inner = run(1, QStringLiteral("InnerProduct"), form);
    EXPECT_EQ(inner.vt(), VT_R8);
    EXPECT_DOUBLE_EQ(inner.toR8(), 4 + 12 + 45);
    const Variant outer =
        run(1, QStringLiteral("OuterProduct"), A({A({R8(1), R8(0), R8(0)}), A({R8(0), R8(1), R8(0)})}));
    ASSERT_EQ(outer.vt(), VT_ARRAY | VT_R8); // three rows, element by element
    ASSERT_EQ(outer.array().size(), 3);
    EXPECT_DOUBLE_EQ(outer.array().at(0).toR8(), 0);
    EXPECT_DOUBLE_EQ(outer.array().at(1).toR8(), 0);
    EXPECT_DOUBLE_EQ(outer.array().at(2).toR8(), 1);
}

TEST_F(GeneralAnswers, UpdateMarkClearsAndComesBackWithTheNextChange) {
    vexa.setImage(101, grey(2, 2, 0));
    vexa.setImage(102, grey(2, 2, 0));
    // A memory that has just been set is already marked as updated, so the first query answers
    // true before any clear.
    const Variant first = run(101, QStringLiteral("IsUpdated"));
    EXPECT_EQ(first.vt(), VT_BOOL);
    EXPECT_TRUE(first.toBool());
    EXPECT_TRUE(run(101, QStringLiteral("ClearUpdated")).isEmpty());
    EXPECT_FALSE(run(101, QStringLiteral("IsUpdated")).toBool());
    EXPECT_TRUE(run(102, QStringLiteral("IsUpdated")).toBool()); // each memory has its own mark
    // Copy is run on 102 with 101 as its parameter, writing 101, and the write brings back 101's
    // mark.
    run(102, QStringLiteral("Copy"), I4(101));
    EXPECT_TRUE(run(101, QStringLiteral("IsUpdated")).toBool());
}

TEST_F(GeneralAnswers, PutHelpSetsTheMemorysHelpTextAndEmptyClearsIt) {
    EXPECT_TRUE(run(3, QStringLiteral("PutHelp"), Variant(QStringLiteral("left camera"))).isEmpty());
    EXPECT_EQ(vexa.memory(3).help, QStringLiteral("left camera"));
    // Having a last command recorded confirms PutHelp records, as its row in the table says.
    ASSERT_TRUE(vexa.memory(3).last.has_value());
    EXPECT_EQ(vexa.memory(3).last->name, QStringLiteral("PutHelp"));
    // Calling with no parameter clears the help text to an empty string.
    run(3, QStringLiteral("PutHelp"));
    EXPECT_EQ(vexa.memory(3).help, QString());
}

// A parameter of the wrong shape is refused with a description that says what is wrong.
TEST_F(GeneralAnswers, WrongShapesAreRefusedClearly) {
    struct Case {
        const char *name;
        Variant param;
        const char *says;
    };
    // No images are set, so the refusals come from the parameters alone. 256 is past the 0 to 255
    // range of a level, and direction 4 is past the four directions SearchPoint accepts.
    const Case cases[] = {
        {"PutColor", A({I4(0), I4(0), I4(0), I4(255), I4(0)}), "too few elements: 5 given, 6 needed"},
        {"PutColor", A({I4(99999), I4(0), I4(0), I4(0), I4(0), I4(0)}), "names no image memory"},
        {"PutColor", A({I4(0), I4(0), I4(0), I4(256), I4(0), I4(0)}), "the red level"},
        {"GetColor", Variant(), "Empty"},
        {"SearchPoint", A({I4(0), I4(0), I4(4), I4(255), I4(0)}), "the direction"},
        {"Distance", A({A({R8(1), R8(2), R8(3)})}), "too few elements: 1 given, 2 needed"},
        {"Distance", A({A({R8(1), R8(2)}), A({R8(1), R8(2), R8(3)})}),
         "Distance (element 0): too few elements"},
        {"InnerProduct", A({R8(1), A({R8(1), R8(2), R8(3)})}), "element 0 is a single value"},
        {"OuterProduct", A({A({R8(1), R8(2), Variant(QStringLiteral("z"))}), A({R8(1), R8(2), R8(3)})}),
         "is no number"},
        {"IsUpdated", I4(1), "takes no parameter"},
        {"ClearUpdated", A({I4(1)}), "too many elements"},
        {"PutHelp", A({Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))}), "too many elements"},
    };
    for (const Case &c : cases) {
        const QString text = refusal(1, QString::fromLatin1(c.name), c.param);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << c.name << ": " << text.toStdString();
    }
}

} // namespace
