// The selection and the coordinate rows kept in step at the ends of the 32-bit range: a corner, a width
// or an origin shift past the range ends the step where it happens, with what was set before it kept,
// and no failure leaves the window's handlers or the grid's drawing.
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "tests/imagewin/ImageWindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <limits>

namespace {

using namespace imagewin_test;

constexpr qint32 kId = 20;
constexpr qint32 kMax = std::numeric_limits<qint32>::max();
constexpr qint32 kMin = std::numeric_limits<qint32>::min();

class CouplingRange : public ImageWindow {
protected:
    frmImage *openOn(qint32 code) { return openOnCommand(kId, code); }
    void setRegion(const QRect &region) { world->localVexa().memory(kId).roi = region; }
    static void setSelection(frmImage *w, const QList<qint32> &corners) {
        w->m_lSelStartX = corners[0];
        w->m_lSelStartY = corners[1];
        w->m_lSelEndX = corners[2];
        w->m_lSelEndY = corners[3];
    }
    // Nothing of a failed step is reported: no log line, no box.
    void expectNothingReported() {
        EXPECT_EQ(newLog(), QStringList());
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
};

// Each case of the tables below names itself in failure messages.
template<typename Case>
requires requires(const Case &c) {
    c.why;
}
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.why;
}

// --- Rows to selection: SetROI's and Cut's start plus width or height -----------------------------------

struct RectangleRowsCase {
    const char *why;
    qint32 code;
    QList<qint32> before, after; // the four rows X, Y, W, H
    // The selection after a commit of the changed row, which stops at the failing corner, and after the
    // grid draws the four rows, which sets each corner that fits.
    QList<qint32> committed, drawn;
};

class RectangleRows : public CouplingRange, public ::testing::WithParamInterface<RectangleRowsCase> {};

TEST_P(RectangleRows, ACornerPastTheRangeLeavesItsFieldAsItWas) {
    const RectangleRowsCase &c = GetParam();
    frmImage *w = openOn(c.code);
    ASSERT_NE(w, nullptr);
    const qint32 first = c.code == 201 ? 1 : 0;
    const QList<qint32> rows{first, first + 1, first + 2, first + 3};
    setValues(w, rows, c.before);
    commit(w, first);
    const QList<qint32> before = selection(w);
    ASSERT_EQ(before, (QList<qint32>{c.before[0], c.before[1], c.before[0] + c.before[2] - 1,
                                     c.before[1] + c.before[3] - 1}));

    setValues(w, rows, c.after);
    commit(w, first + 2);
    EXPECT_EQ(selection(w), c.committed);
    EXPECT_EQ(w->m_lSelShape, 2);

    setSelection(w, before);
    w->upgParameter->Refresh();
    EXPECT_EQ(selection(w), c.drawn);
    QStringList shown;
    for (qint32 v : c.after)
        shown.append(QString::number(v));
    EXPECT_EQ(texts(w->upgParameter).mid(first, 4), shown) << "every row is drawn, the failing one too";
    expectNothingReported();
}

INSTANTIATE_TEST_SUITE_P(SetRoiAndCut, RectangleRows,
                         ::testing::Values(RectangleRowsCase{"SetROI X 2147483647 then W 2",
                                                             100,
                                                             {0, 0, 0, 0},
                                                             {kMax, 0, 2, 5},
                                                             {kMax, 0, -1, -1},
                                                             {kMax, 0, -1, 4}},
                                           RectangleRowsCase{"SetROI W -2147483648 from X 0",
                                                             100,
                                                             {0, 0, 10, 10},
                                                             {0, 0, kMin, 10},
                                                             {0, 0, 9, 9},
                                                             {0, 0, 9, 9}},
                                           RectangleRowsCase{"SetROI H 2147483647 from Y 10",
                                                             100,
                                                             {0, 0, 10, 10},
                                                             {0, 10, 10, kMax},
                                                             {0, 10, 9, 9},
                                                             {0, 10, 9, 9}},
                                           RectangleRowsCase{"Cut X 2147483647 then W 2",
                                                             201,
                                                             {1, 1, 1, 1},
                                                             {kMax, 1, 2, 3},
                                                             {kMax, 1, 1, 1},
                                                             {kMax, 1, 1, 3}},
                                           RectangleRowsCase{"corners on the ends of the range still fit",
                                                             100,
                                                             {0, 0, 1, 1},
                                                             {kMax - 1, kMin, 2, 1},
                                                             {kMax - 1, kMin, kMax, kMin},
                                                             {kMax - 1, kMin, kMax, kMin}}));

// A colour picked up from the engine beyond a Long: its row keeps the grid's text, and the rows after it
// are drawn too.
TEST_F(CouplingRange, AColourBeyondALongIsDrawnAsItIs) {
    frmImage *w = openOn(503); // Circle: the colour in row 4, the thickness after it
    ASSERT_NE(w, nullptr);
    w->upgParameter->Items()->Item(Variant(qint32(4)))->setValue(Variant(1e300));
    w->upgParameter->Items()->Item(Variant(qint32(5)))->setValue(Variant(qint32(7)));
    w->upgParameter->Refresh();
    EXPECT_EQ(cell(w->upgParameter, 4), Variant(1e300).toBstr());
    EXPECT_EQ(cell(w->upgParameter, 5), QStringLiteral("7"));
    expectNothingReported();
}

// The width typed into the grid's editor: the edit runs to its end and the row shows the typed value,
// though the corner it gives is past the range.
TEST_F(CouplingRange, AnEditedWidthPastTheRangeStillEndsTheEdit) {
    frmImage *w = openOn(100);
    ASSERT_NE(w, nullptr);
    setValues(w, {0, 1, 2, 3}, {kMax, 0, 1, 1});
    commit(w, 0);
    ASSERT_EQ(selection(w), (QList<qint32>{kMax, 0, kMax, 0}));
    const auto resizing = w->upgParameter->GridControl()->allowUserResizing();
    openRow(w, 2);
    auto *editor = qobject_cast<QLineEdit *>(w->upgParameter->CurrentEditControl());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("2"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w->upgParameter->CurrentEditControl(), nullptr);
    EXPECT_EQ(values(w, {2}), QList<qint32>{2});
    EXPECT_EQ(cell(w->upgParameter, 2), QStringLiteral("2"));
    EXPECT_EQ(w->upgParameter->GridControl()->allowUserResizing(), resizing) << "the edit ran to its end";
    EXPECT_EQ(selection(w), (QList<qint32>{kMax, 0, kMax, 0}));
    expectNothingReported();
}

// --- Rows to selection: the region's origin added to relative rows --------------------------------------

struct RelativeRowsCase {
    const char *why;
    qint32 code;
    QRect region;
    QList<qint32> positions, values;
    QList<qint32> corners; // the fields set before the shift that failed, the rest as before
};

class RelativeRows : public CouplingRange, public ::testing::WithParamInterface<RelativeRowsCase> {};

TEST_P(RelativeRows, AShiftPastTheRangeEndsTheStep) {
    const RelativeRowsCase &c = GetParam();
    frmImage *w = openOn(c.code);
    ASSERT_NE(w, nullptr);
    setRegion(c.region);
    setValues(w, c.positions, c.values);
    commit(w, c.positions.first());
    EXPECT_EQ(selection(w), c.corners);
    expectNothingReported();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RelativeRows,
    ::testing::Values(RelativeRowsCase{"Rectangle x 2147483647 under a region at (40, 30)",
                                       502,
                                       QRect(40, 30, 200, 200),
                                       {1, 2, 3, 4},
                                       {kMax, 5, 10, 10},
                                       {kMax, 5, 10, 10}},
                      RelativeRowsCase{"Line: the start's y passes the range after both x fields moved",
                                       500,
                                       QRect(40, 30, 200, 200),
                                       {1, 2, 3, 4},
                                       {5, kMax - 10, 10, 10},
                                       {45, kMax - 10, 50, 10}},
                      RelativeRowsCase{"Line under a region at x -2147483647",
                                       500,
                                       QRect(-kMax, 0, 100, 100),
                                       {1, 2, 3, 4},
                                       {-5, 0, 10, 10},
                                       {-5, 0, 10, 10}},
                      RelativeRowsCase{"GetColor: a point's end follows its start up to the failure",
                                       104,
                                       QRect(40, 30, 200, 200),
                                       {0, 1},
                                       {kMax, 3},
                                       {kMax, 3, kMax, 3}},
                      RelativeRowsCase{"CamShift's start and its far corner",
                                       905,
                                       QRect(40, 30, 200, 200),
                                       {0, 1, 2, 3},
                                       {0, 0, kMax, 1},
                                       {40, 0, kMax - 1, 0}},
                      RelativeRowsCase{"a shift onto the end of the range fits",
                                       502,
                                       QRect(40, 30, 200, 200),
                                       {1, 2, 3, 4},
                                       {kMax - 40, kMin, 0, 0},
                                       {kMax, kMin + 30, 40, 30}}));

// --- Selection to rows ------------------------------------------------------------------------------------

struct SelectionRowsCase {
    const char *why;
    qint32 code;
    QRect region; // null: none
    QList<qint32> corners;
    QList<qint32> positions, before, after; // the rows, and their values before and after
};

class SelectionRows : public CouplingRange, public ::testing::WithParamInterface<SelectionRowsCase> {};

// The rows put before the failure keep their new values; the grid is not redrawn, so every row still
// shows its old value. The overflow passes to the caller, which reports nothing (see the drag below).
TEST_P(SelectionRows, AValuePastTheRangeEndsTheStepBeforeTheGridIsDrawn) {
    const SelectionRowsCase &c = GetParam();
    frmImage *w = CouplingRange::openOn(c.code);
    ASSERT_NE(w, nullptr);
    setRegion(c.region);
    setValues(w, c.positions, c.before);
    w->upgParameter->Refresh();
    setSelection(w, c.corners);
    try {
        w->SelectionToParameters();
        ADD_FAILURE() << "the step did not fail";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), ErrNo::Overflow) << e.what();
    }
    EXPECT_EQ(values(w, c.positions), c.after);
    for (qsizetype i = 0; i < c.positions.size(); ++i)
        EXPECT_EQ(cell(w->upgParameter, c.positions[i]), QString::number(c.before[i])) << i;
    expectNothingReported();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SelectionRows,
    ::testing::Values(SelectionRowsCase{"SetROI: a width past the range after X and Y were put",
                                        100,
                                        QRect(),
                                        {kMin, 5, kMax, 20},
                                        {0, 1, 2, 3},
                                        {1, 2, 3, 4},
                                        {kMin, 5, 3, 4}},
                      SelectionRowsCase{"Cut: a height past the range",
                                        201,
                                        QRect(),
                                        {0, kMax, 10, kMin},
                                        {1, 2, 3, 4},
                                        {1, 2, 3, 4},
                                        {0, kMin, 11, 4}},
                      SelectionRowsCase{"Rectangle: the start less the origin (40, 30)",
                                        502,
                                        QRect(40, 30, 200, 200),
                                        {kMin + 10, 0, 5, 5},
                                        {1, 2, 3, 4},
                                        {1, 2, 3, 4},
                                        {1, 2, 3, 4}},
                      SelectionRowsCase{"Line: the end less the origin",
                                        500,
                                        QRect(40, 30, 200, 200),
                                        {0, 0, kMin, 0},
                                        {1, 2, 3, 4},
                                        {1, 2, 3, 4},
                                        {-40, -30, 3, 4}},
                      SelectionRowsCase{"CamShift: the start less the origin",
                                        905,
                                        QRect(40, 30, 200, 200),
                                        {0, kMin, 5, 5},
                                        {0, 1, 2, 3},
                                        {1, 2, 3, 4},
                                        {-40, 2, 3, 4}},
                      SelectionRowsCase{"PutColor: a point under a region at x -2147483647",
                                        103,
                                        QRect(-kMax, 0, 100, 100),
                                        {1, 1, 1, 1},
                                        {1, 2},
                                        {7, 8},
                                        {7, 8}}));

// A drag for Line over a picture whose region starts at x -2147483647: no row changes, the selection is
// the one dragged, and nothing is reported.
TEST_F(CouplingRange, ADragForLineUnderARegionFarLeftChangesNoRow) {
    frmImage *w = openOn(500);
    ASSERT_NE(w, nullptr);
    setValues(w, {1, 2, 3, 4}, {1, 2, 3, 4});
    setRegion(QRect(-kMax, 0, 100, 100));
    QTest::mousePress(w->picImage, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), w->picImage->mapToGlobal(QPointF(50, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->picImage, &move);
    QTest::mouseRelease(w->picImage, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(selection(w), (QList<qint32>{10, 10, 50, 60}));
    EXPECT_EQ(values(w, {1, 2, 3, 4}), (QList<qint32>{1, 2, 3, 4}));
    EXPECT_EQ(journal(QStringLiteral("ipr/img_20.Execute(")),
              QStringList{QStringLiteral("ipr/img_20.Execute(\"GetROI\", Empty)")});
    expectNothingReported();
}

} // namespace
