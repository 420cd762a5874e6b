// The image window's refresh tick: the mark, scroll-range and header arithmetic on their own, then the
// tick against the stand-in's journal: what a tick reads, reloads that fail and the ones that follow,
// pictures of every BMP kind, the mark on the painted picture, auto-scroll, the pick-up of results
// recorded elsewhere, and ticks that meet a box or a closing window.
#include "imagewin/PictureRefresh.h"
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "platform/ozar/sim/ImageProvider.h"
#include "tests/imagewin/ImageWindowFixture.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtEndian>

#include <limits>

namespace {

using namespace imagewin_test;

// --- The arithmetic on its own -----------------------------------------------------------------------------

TEST(PictureRefreshMath, ScrollStepsRoundHalvesToEven) {
    const struct {
        qint64 picture, inner;
        ScrollRange range;
    } cases[] = {
        {240, 240, {false, 0, 1, 1}}, // exactly as high as the frame: no scrolling
        {100, 240, {false, 0, 1, 1}},
        {241, 240, {true, 1, 1, 1}},
        {250, 240, {true, 10, 1, 1}},   // a maximum of 10 is not above 10
        {265, 240, {true, 25, 2, 1}},   // 2.5 rounds to 2
        {275, 240, {true, 35, 4, 1}},   // 3.5 rounds to 4
        {840, 240, {true, 600, 60, 6}}, // both steps
        {390, 240, {true, 150, 15, 2}}, // a large step of 15: 1.5 rounds to 2
        {490, 240, {true, 250, 25, 2}}, // 2.5 rounds to 2 again
        {32767 + 240, 240, {true, 32767, 3277, 328}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrollRangeFor(c.picture, c.inner), c.range) << c.picture << " in " << c.inner;
}

TEST(PictureRefreshMath, ARangeBeyondSixteenBitsIsAnOverflow) {
    try {
        scrollRangeFor(32768 + 240, 240);
        ADD_FAILURE() << "no failure";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), ErrNo::Overflow);
    }
}

QList<QLine> crossAndTicks(int sx, int sy, int ex, int ey, int cx, int cy) {
    QList<QLine> out;
    for (int x : {sx, cx, ex})
        out.append(QLine(x - 5, cy, x + 5, cy));
    for (int y : {sy, cy, ey})
        out.append(QLine(cx, y - 5, cx, y + 5));
    return out;
}

TEST(PictureRefreshMath, EachCommandGetsItsMarkFromTheCornersAsTheyStand) {
    using Corners = SelectionMark::Corners;
    // A rectangle being dragged up and left, before the release orders its corners: the halves are
    // negative and the centre still lies between the corners.
    SelectionMark dragged;
    dragged.outline = Corners{QPoint(200, 150), QPoint(100, 50)};
    dragged.segments = crossAndTicks(200, 150, 100, 50, 150, 100);
    // An odd width: 2.5 rounds to 2, so the vertical ticks stand at x = 12.
    SelectionMark odd;
    odd.outline = Corners{QPoint(10, 10), QPoint(15, 20)};
    odd.segments = crossAndTicks(10, 10, 15, 20, 12, 15);
    // -1.5 rounds to -2.
    SelectionMark oddBackwards;
    oddBackwards.outline = Corners{QPoint(13, 0), QPoint(10, 0)};
    oddBackwards.segments = crossAndTicks(13, 0, 10, 0, 11, 0);
    SelectionMark dot;
    dot.dot = QPoint(30, 40);
    SelectionMark line;
    line.segments = {QLine(30, 40, 70, 90)};

    const struct {
        QList<qint32> codes;
        QList<qint32> corners;
        SelectionMark mark;
    } cases[] = {
        {{100, 201, 502, 905}, {200, 150, 100, 50}, dragged},
        {{100}, {10, 10, 15, 20}, odd},
        {{905}, {13, 0, 10, 0}, oddBackwards},
        {{103, 104, 106, 202, 203, 501, 503, 504, 505, 506, 507, 602, 604, 1106, 1209},
         {30, 40, 70, 90},
         dot},
        {{500}, {30, 40, 70, 90}, line},
        {{0, 101, 107, 200, 603, 1300}, {30, 40, 70, 90}, SelectionMark()},
    };
    for (const auto &c : cases) {
        for (qint32 code : c.codes) {
            const SelectionMark mark =
                selectionMarkFor(code, c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
            EXPECT_EQ(mark, c.mark) << code;
        }
    }
    EXPECT_EQ(dragged.outline->box(), QRect(QPoint(100, 50), QPoint(200, 150)));
}

TEST(PictureRefreshMath, AMarkFarOutsideAnyPictureIsAnOverflow) {
    const qint32 big = std::numeric_limits<qint32>::max();
    const qint32 small = std::numeric_limits<qint32>::min();
    EXPECT_THROW(selectionMarkFor(100, 0, 0, big, big), AutomationError);
    EXPECT_THROW(selectionMarkFor(100, small, small, big, big), AutomationError);
    EXPECT_THROW(selectionMarkFor(500, small, 0, 0, 0), AutomationError);
    EXPECT_NO_THROW(selectionMarkFor(101, small, small, big, big)) << "no mark, nothing to compute";
    EXPECT_NO_THROW(selectionMarkFor(100, -1000, -1000, 100000, 100000));
}

// A whole BMP file whose header fields are written as given, with `pixelBytes` bytes after the header.
QByteArray bmpHeader(qint32 width, qint32 height, quint16 bits = 8, quint32 pixelOffset = 1078,
                     qsizetype total = 1078 + 64) {
    QByteArray b(total, '\0');
    b[0] = 'B';
    b[1] = 'M';
    auto put32 = [&b](qsizetype at, quint32 v) {
        if (at + 4 <= b.size())
            qToLittleEndian<quint32>(v, b.data() + at);
    };
    auto put16 = [&b](qsizetype at, quint16 v) {
        if (at + 2 <= b.size())
            qToLittleEndian<quint16>(v, b.data() + at);
    };
    put32(2, quint32(total));
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, bits);
    return b;
}

TEST(PictureRefreshMath, ThePictureSizeComesFromTheHeaderOrFails) {
    EXPECT_EQ(bmpPictureSize(Variant::fromBytes(bmpHeader(37, 23))), QSize(37, 23));
    EXPECT_EQ(bmpPictureSize(Variant::fromBytes(bmpHeader(37, -23))), QSize(37, 23)) << "top-down";
    const struct {
        const char *what;
        Variant value;
        qint32 number;
    } bad[] = {
        {"Empty", Variant(), ErrNo::TypeMismatch},
        {"a text", Variant(QStringLiteral("BM")), ErrNo::TypeMismatch},
        {"an array of longs", arrayOf({Variant(qint32(66)), Variant(qint32(77))}), ErrNo::TypeMismatch},
        {"no bytes", Variant::fromBytes(QByteArray()), ErrNo::SubscriptOutOfRange},
        {"25 bytes", Variant::fromBytes(bmpHeader(37, 23).left(25)), ErrNo::SubscriptOutOfRange},
        {"not BM", Variant::fromBytes(QByteArray("XX") + bmpHeader(37, 23).mid(2)),
         ErrNo::SubscriptOutOfRange},
        {"width 0", Variant::fromBytes(bmpHeader(0, 23)), ErrNo::InvalidPropertyValue},
        {"width -5", Variant::fromBytes(bmpHeader(-5, 23)), ErrNo::InvalidPropertyValue},
        {"height 0", Variant::fromBytes(bmpHeader(37, 0)), ErrNo::InvalidPropertyValue},
        {"height -2^31", Variant::fromBytes(bmpHeader(37, std::numeric_limits<qint32>::min())),
         ErrNo::InvalidPropertyValue},
    };
    for (const auto &c : bad) {
        try {
            bmpPictureSize(c.value);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
    }
}

// --- BMP files built by hand -------------------------------------------------------------------------------

// A picture of 256 colours, as indices with their colour table; every row differs from the next.
QImage indexedPicture(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, (i * 7) % 256));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = uchar((x * 3 + y * 11) % 256);
    }
    return image;
}

// The picture as a BMP file: 8 bits with its colour table or 24 bits, rows top-down or bottom-up.
QByteArray bmpOf(const QImage &indexed, int bits, bool topDown) {
    const qint64 width = indexed.width();
    const qint64 height = indexed.height();
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    const qint64 offset = 54 + (bits == 8 ? 1024 : 0);
    QByteArray b = bmpHeader(qint32(width), qint32(topDown ? -height : height), quint16(bits),
                             quint32(offset), qsizetype(offset + stride * height));
    qToLittleEndian<quint32>(bits == 8 ? 256 : 0, b.data() + 46);
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) {
            const QRgb c = indexed.color(i);
            uchar *entry = reinterpret_cast<uchar *>(b.data()) + 54 + i * 4;
            entry[0] = uchar(qBlue(c));
            entry[1] = uchar(qGreen(c));
            entry[2] = uchar(qRed(c));
        }
    }
    for (qint64 y = 0; y < height; ++y) {
        const uchar *source = indexed.constScanLine(int(y));
        uchar *row = reinterpret_cast<uchar *>(b.data()) + offset + (topDown ? y : height - 1 - y) * stride;
        for (qint64 x = 0; x < width; ++x) {
            if (bits == 8) {
                row[x] = source[x];
            } else {
                const QRgb c = indexed.color(source[x]);
                row[x * 3] = uchar(qBlue(c));
                row[x * 3 + 1] = uchar(qGreen(c));
                row[x * 3 + 2] = uchar(qRed(c));
            }
        }
    }
    return b;
}

QImage greyPicture(int width, int height, int level = 128) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(level);
    return image;
}

// --- The tick in a window ----------------------------------------------------------------------------------

constexpr qint32 kId = 150;

class Refresh : public ImageWindow {
protected:
    // A local frame with the window of memory 150 on a command; the journal starts afterwards.
    frmImage *openOn(qint32 code) {
        frame = loadLocal();
        frmImage *w = open(frame, kId);
        if (w)
            w->chooseCommand(code);
        world->clearJournal();
        return w;
    }
    ozarsim::ImageProvider &vexa() { return world->localVexa(); }
    // The calls on the window's file since the journal was last cleared.
    QStringList fileCalls() const { return journal(QStringLiteral("ipr/img_150.")); }
    static QSize inner(frmImage *w) { return w->picFrame->contentsRect().size(); }
    static bool barsOff(frmImage *w) { return !w->hsbImage->isEnabled() && !w->vsbImage->isEnabled(); }
    static QImage shown(frmImage *w) { return w->picImage->picture().convertToFormat(QImage::Format_RGB32); }
    // A tick with the journal emptied first.
    void tick(frmImage *w) {
        world->clearJournal();
        w->timRefresh_Timer();
    }
    // A remote window repeating Trim whose next repeat shows a box: the controller's mode was turned
    // off after the first run.
    frmImage *repeatingUntilRefused() {
        frame = load(false, QStringLiteral("10.0.0.5"));
        showActive(frame);
        frmImage *w = open(frame, 5);
        if (!w)
            return nullptr;
        w->chooseCommand(107);
        w->chkRepeat->click();
        w->cmdExec->click();
        if (!w->m_bRepeat)
            return nullptr;
        world->remote(QStringLiteral("10.0.0.5")).mode = 0;
        return w;
    }
};

const QString kStamp = QStringLiteral("ipr/img_150.LastModified()");
const QString kIsEmpty = QStringLiteral("ipr/img_150.Execute(\"IsEmpty\", Empty)");
const QString kValue = QStringLiteral("ipr/img_150.Value()");
const QString kLastResult = QStringLiteral("ipr/img_150.Execute(\"GetLastResult\", Empty)");

// A tick without a change reads the stamp and nothing else, and asks for the last result only while
// results are drawn.
TEST_F(Refresh, ATickWithoutAChangeReadsOnlyTheStamp) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->chkDrawResult->isChecked());
    vexa().setImage(kId, greyPicture(400, 300));
    tick(w);
    EXPECT_EQ(fileCalls(), (QStringList{kStamp, kIsEmpty, kValue}));
    EXPECT_EQ(w->picImage->size(), QSize(400, 300));
    tick(w);
    EXPECT_EQ(world->journalTexts(), QStringList{kStamp});

    w->chooseCommand(107);
    ASSERT_TRUE(w->chkDrawResult->isChecked());
    w->timRefresh_Timer(); // the choice asked for a reload
    tick(w);
    EXPECT_EQ(world->journalTexts(), (QStringList{kStamp, kLastResult}));
    EXPECT_EQ(logBodies(frame).filter(QStringLiteral("Failed")), QStringList());
}

// The stamp is stored before the reload: a reload that fails waits for a change of the memory or for
// the stamp to be reset to 0.
TEST_F(Refresh, AFailedReloadWaitsForAChangeOrAResetToZero) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    const QSize big = inner(w) + QSize(600, 600);
    vexa().setImage(kId, greyPicture(big.width(), big.height()));
    tick(w);
    ASSERT_TRUE(w->hsbImage->isEnabled() && w->vsbImage->isEnabled());
    const qsizetype lines = logLines(frame).size();

    vexa().setImage(kId, greyPicture(big.width(), big.height(), 7));
    const double stamp = w->m_ImageFile->LastModified();
    world->injectFault({QStringLiteral("Value"), QStringLiteral("img_150"), 5, QStringLiteral("gone")});
    tick(w);
    EXPECT_EQ(w->m_dateLastModify, stamp);
    EXPECT_TRUE(barsOff(w));
    EXPECT_EQ(qGray(shown(w).pixel(0, 0)), 128) << "the old picture stays";
    tick(w);
    EXPECT_EQ(world->journalTexts(), QStringList{kStamp}) << "not tried again";
    EXPECT_TRUE(barsOff(w));

    w->m_dateLastModify = 0;
    tick(w);
    EXPECT_EQ(fileCalls(), (QStringList{kStamp, kIsEmpty, kValue}));
    EXPECT_EQ(w->m_dateLastModify, stamp);
    EXPECT_EQ(qGray(shown(w).pixel(0, 0)), 7);
    EXPECT_TRUE(w->hsbImage->isEnabled() && w->vsbImage->isEnabled());

    // After a failure, a change of the memory reloads.
    vexa().setImage(kId, greyPicture(big.width(), big.height(), 9));
    world->injectFault({QStringLiteral("Value"), QStringLiteral("img_150"), 5, QStringLiteral("gone")});
    tick(w);
    EXPECT_TRUE(barsOff(w));
    vexa().setImage(kId, greyPicture(big.width(), big.height(), 11));
    tick(w);
    EXPECT_EQ(fileCalls(), (QStringList{kStamp, kIsEmpty, kValue}));
    EXPECT_EQ(qGray(shown(w).pixel(0, 0)), 11);
    EXPECT_FALSE(barsOff(w));
    EXPECT_EQ(logLines(frame).size(), lines) << "nothing is reported";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Bytes that are no picture, or no bytes at all, take the failure path: both bars off, nothing
// reported, and the pick-up of the same tick still runs.
TEST_F(Refresh, BytesThatAreNoPictureFailTheReloadQuietly) {
    const QByteArray good = bmpOf(indexedPicture(37, 23), 8, false);
    QByteArray offsetOutside = good;
    qToLittleEndian<quint32>(quint32(good.size()), offsetOutside.data() + 10);
    QByteArray truncated = good.left(good.size() - 10);
    const struct {
        const char *what;
        QByteArray bytes; // given to the memory byte for byte
        bool valueFails = false;
    } cases[] = {
        {"25 bytes", good.left(25)},
        {"a header without its info block", good.left(40)},
        {"width 0", bmpHeader(0, 23)},
        {"width -5", bmpHeader(-5, 23)},
        {"height 0", bmpHeader(37, 0)},
        {"height -2^31", bmpHeader(37, std::numeric_limits<qint32>::min())},
        {"pixel offset outside the bytes", offsetOutside},
        {"rows cut short", truncated},
        {"a lying size", bmpHeader(30000, 30000, 24, 54, 54 + 100)},
        {"Value fails", good, true},
    };
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->chkDrawResult->isChecked());
    const qsizetype lines = logLines(frame).size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A picture larger than the frame first, so the failure has bars to turn off.
        vexa().setImage(kId, greyPicture(inner(w).width() + 50, inner(w).height() + 50));
        tick(w);
        ASSERT_FALSE(barsOff(w));
        vexa().setRawBmp(kId, c.bytes);
        if (c.valueFails)
            world->injectFault(
                {QStringLiteral("Value"), QStringLiteral("img_150"), 5, QStringLiteral("gone")});
        tick(w);
        EXPECT_TRUE(barsOff(w));
        EXPECT_EQ(fileCalls().value(0), kStamp);
        EXPECT_EQ(fileCalls().last(), kLastResult) << "the pick-up runs after the failure";
    }
    EXPECT_EQ(logLines(frame).size(), lines);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// 8 and 24 bits, rows top-down or bottom-up: the same picture, at its size.
TEST_F(Refresh, EveryBmpKindGivesTheSamePicture) {
    const QImage reference = indexedPicture(37, 23);
    const QImage expected = reference.convertToFormat(QImage::Format_RGB32);
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    for (const int bits : {8, 24}) {
        for (const bool topDown : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 bits, %2")
                             .arg(bits)
                             .arg(topDown ? "top-down" : "bottom-up")
                             .toStdString());
            vexa().setRawBmp(kId, bmpOf(reference, bits, topDown));
            tick(w);
            EXPECT_EQ(fileCalls(), (QStringList{kStamp, kIsEmpty, kValue}));
            EXPECT_EQ(w->picImage->size(), QSize(37, 23));
            EXPECT_TRUE(shown(w) == expected);
            EXPECT_TRUE(barsOff(w)) << "a picture smaller than the frame does not scroll";
        }
    }
}

// A top-down picture is shown straight from the provider's bytes, without a copy.
TEST_F(Refresh, ATopDownPictureSharesTheProvidersBytes) {
    QImage colour(41, 17, QImage::Format_RGB888);
    colour.fill(QColor(10, 200, 30));
    const struct {
        const char *what;
        QImage picture;
    } cases[] = {{"grey", greyPicture(41, 17, 99)}, {"colour", colour}};
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vexa().setImage(kId, c.picture);
        tick(w);
        const QByteArray &bytes = vexa().memory(kId).bmp;
        ASSERT_FALSE(bytes.isEmpty());
        const uchar *bits = w->picImage->picture().constBits();
        const auto *first = reinterpret_cast<const uchar *>(bytes.constData());
        EXPECT_TRUE(bits >= first && bits < first + bytes.size());
        EXPECT_TRUE(shown(w) == c.picture.convertToFormat(QImage::Format_RGB32));
    }
}

// An empty memory gives a picture of 0 x 0 with both bars off at 0; a picture exactly as high as the
// frame does not scroll vertically; the steps reach the bars.
TEST_F(Refresh, ScrollRangesFollowThePictureInTheFrame) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    const QSize frameInner = inner(w);
    const struct {
        const char *what;
        QSize picture; // empty: the memory is emptied
        ScrollRange horizontal, vertical;
    } cases[] = {
        {"larger both ways", frameInner + QSize(600, 35), {true, 600, 60, 6}, {true, 35, 4, 1}},
        {"exactly as high", frameInner + QSize(25, 0), {true, 25, 2, 1}, {}},
        {"exactly as wide", frameInner + QSize(0, 150), {}, {true, 150, 15, 2}},
        {"larger both ways again", frameInner + QSize(600, 35), {true, 600, 60, 6}, {true, 35, 4, 1}},
        {"empty", QSize(), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Scrolled to the far end first: a range that shrinks or goes keeps the picture in view.
        w->hsbImage->setValue(w->hsbImage->maximum());
        w->vsbImage->setValue(w->vsbImage->maximum());
        if (c.picture.isEmpty())
            vexa().setImage(kId, QImage());
        else
            vexa().setImage(kId, greyPicture(c.picture.width(), c.picture.height()));
        tick(w);
        EXPECT_EQ(w->picImage->size(), c.picture.isEmpty() ? QSize(0, 0) : c.picture);
        const auto check = [](QScrollBar *bar, const ScrollRange &r) {
            EXPECT_EQ(bar->isEnabled(), r.needed);
            EXPECT_EQ(bar->maximum(), r.maximum);
            EXPECT_LE(bar->value(), r.maximum);
            if (r.needed) {
                EXPECT_EQ(bar->pageStep(), r.largeStep);
                EXPECT_EQ(bar->singleStep(), r.smallStep);
            }
        };
        check(w->hsbImage, c.horizontal);
        check(w->vsbImage, c.vertical);
        // Back at the frame's inner corner on an axis that needs no scrolling.
        const QPoint corner = w->picFrame->contentsRect().topLeft();
        if (!c.horizontal.needed) {
            EXPECT_EQ(w->picImage->x(), corner.x());
        }
        if (!c.vertical.needed) {
            EXPECT_EQ(w->picImage->y(), corner.y());
        }
    }
    EXPECT_EQ(w->hsbImage->value(), 0);
    EXPECT_EQ(w->vsbImage->value(), 0);
}

TEST_F(Refresh, APictureTooLargeForSixteenBitBarsFailsTheReload) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    vexa().setImage(kId, greyPicture(inner(w).width() + 32767, 4));
    tick(w);
    EXPECT_EQ(w->hsbImage->maximum(), 32767);
    EXPECT_TRUE(w->hsbImage->isEnabled());
    vexa().setImage(kId, greyPicture(inner(w).width() + 32768, 4));
    tick(w);
    EXPECT_TRUE(barsOff(w));
}

// A selection set far beyond any picture (SetROI's X at the top of the range) has no mark; the scroll
// bars stay on and auto-scroll still steps.
TEST_F(Refresh, ASelectionBeyondAnyPictureHasNoMarkAndKeepsTheBars) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    vexa().setImage(kId, greyPicture(inner(w).width() + 200, inner(w).height() + 100));
    tick(w);
    ASSERT_TRUE(w->picImage->mark().outline.has_value());
    ASSERT_TRUE(w->hsbImage->isEnabled() && w->vsbImage->isEnabled());
    setValues(w, {0, 1, 2, 3}, {2147483647, 0, 1, 1});
    commit(w, 0);
    ASSERT_EQ(w->m_lSelStartX, 2147483647);
    w->m_lScrollSpeedX = 3;
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n);
        tick(w);
        EXPECT_FALSE(w->picImage->mark().outline.has_value());
        EXPECT_TRUE(w->picImage->mark().segments.isEmpty());
        EXPECT_TRUE(w->hsbImage->isEnabled());
        EXPECT_TRUE(w->vsbImage->isEnabled());
        EXPECT_EQ(w->hsbImage->value(), 3 * n);
    }
    w->m_lScrollSpeedX = 0;
}

// The mark follows the command at the next tick, with no new fetch of the picture; a reset of the
// stamp to 0 fetches it again.
TEST_F(Refresh, TheMarkOfANewCommandComesWithTheNextTickAlone) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    vexa().setImage(kId, greyPicture(400, 300));
    tick(w);
    ASSERT_TRUE(w->picImage->mark().outline.has_value());
    w->chooseCommand(104);
    w->m_lSelStartX = w->m_lSelEndX = 30;
    w->m_lSelStartY = w->m_lSelEndY = 40;
    EXPECT_TRUE(w->picImage->mark().outline.has_value()) << "nothing changes before the tick";
    tick(w);
    EXPECT_EQ(world->journalTexts(), QStringList{kStamp});
    EXPECT_EQ(w->picImage->mark().dot, QPoint(30, 40));
    EXPECT_FALSE(w->picImage->mark().outline.has_value());

    w->m_dateLastModify = 0;
    tick(w);
    EXPECT_EQ(fileCalls(), (QStringList{kStamp, kIsEmpty, kValue}));
    EXPECT_EQ(w->picImage->mark().dot, QPoint(30, 40)) << "the reload draws the mark again";
}

// The mark as painted: a dragged SetROI outline through both corners, its centre cross at (150, 100)
// and ticks 10 pixels long; drawn from the tick's snapshot, so a later move shows only after a tick.
TEST_F(Refresh, TheMarkIsPaintedRedOverThePicture) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    vexa().setImage(kId, greyPicture(400, 300));
    w->m_lSelStartX = 200;
    w->m_lSelStartY = 150;
    w->m_lSelEndX = 100;
    w->m_lSelEndY = 50;
    tick(w);
    const auto isRed = [](const QImage &image, int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); };
    QImage painted = w->picImage->grab().toImage();
    for (const QPoint &p : {QPoint(100, 50), QPoint(200, 50), QPoint(100, 150), QPoint(200, 150),
                            QPoint(150, 50), QPoint(100, 120), QPoint(150, 100)})
        EXPECT_TRUE(isRed(painted, p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_FALSE(isRed(painted, 99, 49));
    EXPECT_FALSE(isRed(painted, 201, 151));
    EXPECT_FALSE(isRed(painted, 120, 70));
    int tickPixels = 0;
    for (int x = 130; x <= 170; ++x)
        tickPixels += isRed(painted, x, 80) ? 1 : 0;
    EXPECT_EQ(tickPixels, 0) << "no tick reaches row 80";
    int crossPixels = 0;
    for (int x = 130; x <= 170; ++x)
        crossPixels += isRed(painted, x, 100) ? 1 : 0;
    EXPECT_EQ(crossPixels, 10);
    EXPECT_EQ(qGray(painted.pixel(300, 250)), 128);

    // A move of the selection draws nothing before the next tick.
    w->chooseCommand(104);
    w->m_lSelStartX = w->m_lSelEndX = 20;
    w->m_lSelStartY = w->m_lSelEndY = 20;
    painted = w->picImage->grab().toImage();
    EXPECT_TRUE(isRed(painted, 150, 100));
    EXPECT_FALSE(isRed(painted, 20, 20));
    tick(w);
    painted = w->picImage->grab().toImage();
    EXPECT_FALSE(isRed(painted, 150, 100)) << "the previous mark is erased";
    EXPECT_TRUE(isRed(painted, 20, 20));
    EXPECT_FALSE(isRed(painted, 23, 20));
    EXPECT_EQ(qGray(painted.pixel(150, 100)), 128);
}

// Auto-scroll adds its step on every tick until the bar's end, either way.
TEST_F(Refresh, AutoScrollStepsUntilTheBarsEnd) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    vexa().setImage(kId, greyPicture(inner(w).width() + 20, inner(w).height() + 10));
    tick(w);
    w->m_lScrollSpeedX = 7;
    QList<int> positions;
    for (int i = 0; i < 4; ++i) {
        w->timRefresh_Timer();
        positions.append(w->hsbImage->value());
    }
    EXPECT_EQ(positions, (QList<int>{7, 14, 20, 20}));
    EXPECT_EQ(w->vsbImage->value(), 0);
    w->m_lScrollSpeedX = -15;
    w->m_lScrollSpeedY = -3;
    w->timRefresh_Timer();
    EXPECT_EQ(w->hsbImage->value(), 5);
    w->timRefresh_Timer();
    EXPECT_EQ(w->hsbImage->value(), 0);
    EXPECT_EQ(w->vsbImage->value(), 0);
    w->m_lScrollSpeedX = 0;
    w->m_lScrollSpeedY = std::numeric_limits<qint32>::max();
    w->timRefresh_Timer();
    EXPECT_EQ(w->vsbImage->value(), 10);
    EXPECT_EQ(w->hsbImage->value(), 0);
}

// --- Pick-up -------------------------------------------------------------------------------------------

Variant record(const Variant &name, const Variant &stamp) {
    return arrayOf(
        {name, stamp, arrayOf({Variant(qint32(100)), Variant(qint32(1))}),
         arrayOf({Variant(qint32(3)), Variant(qint32(4)), Variant(qint32(50)), Variant(qint32(60))})});
}

// A last result is taken over only for the command shown, compared exactly, with a stamp other than
// the one taken last (an earlier one too), and only while results are drawn.
TEST_F(Refresh, ALastResultIsTakenOverByTheRules) {
    const struct {
        const char *what;
        Variant answer;
        double lastTaken;
        bool drawing;
        bool taken;
    } cases[] = {
        {"the command shown, a new stamp", record(Variant("Trim"), Variant(45000.25)), 0, true, true},
        {"the stamp already taken", record(Variant("Trim"), Variant(45000.25)), 45000.25, true, false},
        {"an earlier stamp", record(Variant("Trim"), Variant(45000.25)), 45001.0, true, true},
        {"a stamp as a date", record(Variant("Trim"), Variant::fromDate(45000.5)), 0, true, true},
        {"another command", record(Variant("GetROI"), Variant(45000.25)), 0, true, false},
        {"the name in other case", record(Variant("trim"), Variant(45000.25)), 0, true, false},
        {"the name with a blank", record(Variant("Trim "), Variant(45000.25)), 0, true, false},
        {"drawing off", record(Variant("Trim"), Variant(45000.25)), 0, false, false},
        {"no array", Variant(qint32(5)), 0, true, false},
        {"three elements", arrayOf({Variant("Trim"), Variant(45000.25), arrayOf({})}), 0, true, false},
        {"a stamp that is no number", record(Variant("Trim"), Variant("late")), 0, true, false},
        {"a name that is Null", record(Variant::null(), Variant(45000.25)), 0, true, false},
    };
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    vexa().setImage(kId, greyPicture(100, 100));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reload that the choice asks for, with nothing to pick up.
        vexa().setCannedResult(QStringLiteral("GetLastResult"), Variant());
        w->chooseCommand(107);
        w->chkDrawResult->setChecked(c.drawing);
        w->timRefresh_Timer();
        w->commands().Item(107)->Result = Variant();
        w->upgParameter->Items()->Item(Variant(qint32(0)))->setValue(Variant(qint32(128)));
        w->m_dateLastResults = c.lastTaken;
        w->lblResult->setText(QStringLiteral("12 ms"));
        vexa().setCannedResult(QStringLiteral("GetLastResult"), c.answer);
        tick(w);
        EXPECT_EQ(fileCalls().contains(kLastResult), c.drawing);
        if (c.taken) {
            EXPECT_EQ(w->m_dateLastResults, c.answer.array().get({1}).toR8());
            EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(0)))->Value().toI4(), 100);
            EXPECT_EQ(w->commands().Item(107)->Result, c.answer.array().get({3}));
            EXPECT_EQ(w->lblResult->text(), QString());
            EXPECT_EQ(w->m_dateLastModify, 0.0) << "the next tick draws the new result";
        } else {
            EXPECT_EQ(w->m_dateLastResults, c.lastTaken);
            EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(0)))->Value().toI4(), 128);
            EXPECT_TRUE(w->commands().Item(107)->Result.isEmpty());
            EXPECT_EQ(w->lblResult->text(), QStringLiteral("12 ms"));
        }
    }
    EXPECT_EQ(logBodies(frame).filter(QStringLiteral("Failed")), QStringList());
}

// A command run on the memory from elsewhere shows up in the window with its parameters and result.
TEST_F(Refresh, ACommandRunElsewhereOnTheMemoryIsPickedUp) {
    frmImage *w = openOn(107);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->chkDrawResult->isChecked());
    QImage picture = greyPicture(100, 100, 0);
    for (int y = 6; y < 36; ++y)
        std::fill_n(picture.scanLine(y) + 5, 20, uchar(255));
    vexa().setImage(kId, picture);
    w->timRefresh_Timer();
    auto other = g_oIpr->AddFile(QStringLiteral("other"), QStringLiteral("ID=150"));
    const Variant result =
        other->Execute(QStringLiteral("Trim"), arrayOf({Variant(qint32(100)), Variant(qint32(1))}));
    tick(w);
    EXPECT_EQ(w->commands().Item(107)->Result, result);
    EXPECT_EQ(w->upgParameter->Items()->Item(Variant(qint32(0)))->Value().toI4(), 100);
    EXPECT_GT(w->m_dateLastResults, 0.0);
    const double taken = w->m_dateLastResults;
    w->timRefresh_Timer(); // draws the new result
    tick(w);
    EXPECT_EQ(w->m_dateLastResults, taken);
    EXPECT_EQ(world->journalTexts(), (QStringList{kStamp, kLastResult})) << "taken once";
}

// --- Ticks that meet boxes and closings ------------------------------------------------------------------

// A tick that starts while another one shows a box returns at once, and the outer tick finishes its
// refresh afterwards.
TEST_F(Refresh, ATickInsideAnotherReturnsAtOnce) {
    frmImage *w = repeatingUntilRefused();
    ASSERT_NE(w, nullptr);
    QStringList nestedCalls;
    boxes.whileShown = [&] {
        world->clearJournal();
        w->timRefresh_Timer();
        nestedCalls = world->journalTexts();
    };
    w->timRefresh_Timer();
    boxes.whileShown = nullptr;
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(nestedCalls, QStringList()) << "the inner tick did nothing";
    EXPECT_EQ(journal(QStringLiteral("ipr/img_5.LastModified()")).size(), 1) << "the outer tick refreshed";
}

// A window closed by a box of its own tick stays in memory until the tick is over, and the rest of that
// tick does nothing.
TEST_F(Refresh, AWindowClosedDuringItsTickOutlivesTheTick) {
    frmImage *w = repeatingUntilRefused();
    ASSERT_NE(w, nullptr);
    const QPointer<frmImage> alive(w);
    bool existedAfterClosing = false;
    boxes.whileShown = [&] {
        Forms::Unload(w, vbFormCode);
        // What the nested loop of a real box would do with the deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        existedAfterClosing = !alive.isNull();
        world->clearJournal();
    };
    w->timRefresh_Timer();
    boxes.whileShown = nullptr;
    EXPECT_TRUE(existedAfterClosing);
    ASSERT_FALSE(alive.isNull()) << "not deleted under the tick";
    EXPECT_EQ(world->journalTexts(), QStringList()) << "no refresh and no pick-up after the closing";
    w->timRefresh_Timer();
    EXPECT_EQ(world->journalTexts(), QStringList()) << "an unloaded window does not tick";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "deleted once the tick is over";
    EXPECT_TRUE(images().isEmpty());
}

} // namespace
