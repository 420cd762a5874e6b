/*
 * Implements a two-column scrolling sheet drawn directly on the viewport. The scroll bar's value
 * is the top row, and cellRect, rowAt and updateRow all derive positions from it and the single
 * row height. Every move of the current cell goes through setCurrentCell, which emits leaveCell,
 * enterCell and rowColChange and checks a QPointer after them because a handler may delete the
 * grid. Mouse handlers turn events into viewport pixels, keep a pending click from press to
 * release, and drag the column border. With redraw off, scroll-bar updates wait until it is
 * switched back on.
 */
#include "propgrid/FlexGrid.h"

#include "core/PointerPixel.h"
#include "platform/AutomationError.h"
#include "platform/PointerPosition.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <optional>

namespace {
// Pixels of inset on each side of a cell's text; kBorderGrip is the distance either side of the
// column border where a drag starts resizing.
constexpr int kTextMargin = 3;
constexpr int kBorderGrip = 3;
constexpr int kMinColumnWidth = 8;

// The viewport pixel under the pointer; none for a position no pixel holds, which no real pointer gives.
std::optional<QPoint> pixelUnder(const QWidget *receiver, const QMouseEvent *event) {
    // An AutomationError from either conversion becomes no pixel, so the mouse handlers simply
    // skip the event.
    try {
        return PointerPixel(PointerPosition(receiver, event));
    } catch (const AutomationError &) {
        return std::nullopt;
    }
}
} // namespace

// Focus goes to the grid itself even when the viewport is clicked. Mouse tracking makes
// mouseMoveEvent fire with no button held, so the resize cursor can change. A single step of 1
// moves one row per scroll-bar click, since the scroll value counts rows.
FlexGrid::FlexGrid(QWidget *parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFocusProxy(this);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
}

// Negative counts become 0. The current row is clamped: -1 when empty, 0 when rows appear in an
// empty grid, and the last row when the grid shrinks below it; m_row 7 with count 5 becomes 4. No
// cell-change signals are emitted.
void FlexGrid::setRows(int count) {
    count = qMax(0, count);
    m_rows.resize(count);
    if (count == 0)
        m_row = -1;
    else if (m_row < 0)
        m_row = 0;
    else if (m_row >= count)
        m_row = count - 1;
    updateScrollBars();
    viewport()->update();
}

// The new row has empty texts. The first row added to an empty grid becomes current without any
// signals.
void FlexGrid::addRow(qint32 rowData) {
    Row r;
    r.data = rowData;
    m_rows.append(std::move(r));
    if (m_row < 0)
        m_row = 0;
    updateScrollBars();
    updateRow(rows() - 1);
}

// Removing a row above the current one lowers the index by one, so it still names the same row.
// Removing the current last row moves to the new last row. With rows 0-4 and current 3, removing 1
// leaves current 2.
void FlexGrid::removeRow(int row) {
    if (row < 0 || row >= rows())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    m_rows.removeAt(row);
    if (rows() == 0)
        m_row = -1;
    else if (row < m_row || m_row >= rows())
        m_row = qMax(0, m_row - 1);
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::setRow(int row) {
    if (row < 0 || row >= rows())
        return;
    setCurrentCell(row, m_col);
}

// A column change needs a current row, so it is ignored while the grid is empty.
void FlexGrid::setCol(int col) {
    if (col < 0 || col >= cols() || rows() == 0)
        return;
    setCurrentCell(m_row, col);
}

// An unchanged cell emits nothing. The row is clamped only after leaveCell, because that handler
// may remove rows, and each later emit is followed by a check that the grid still exists.
void FlexGrid::setCurrentCell(int row, int col) {
    if (row == m_row && col == m_col)
        return;
    QPointer<FlexGrid> self(this);
    emit leaveCell();
    // A handler of the old cell may have changed the rows.
    if (!self || rows() == 0)
        return;
    row = qBound(0, row, rows() - 1);
    const int oldRow = m_row;
    m_row = row;
    m_col = col;
    updateRow(oldRow);
    updateRow(m_row);
    emit enterCell();
    if (!self)
        return;
    emit rowColChange();
    if (!self)
        return;
    ensureRowVisible(m_row);
}

QString FlexGrid::textMatrix(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    return m_rows[row].text[col];
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text) {
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    m_rows[row].text[col] = text;
    updateRow(row);
}

qint32 FlexGrid::rowData(int row) const {
    if (row < 0 || row >= rows())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    return m_rows[row].data;
}

void FlexGrid::setRowData(int row, qint32 rowData) {
    if (row < 0 || row >= rows())
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    m_rows[row].data = rowData;
}

int FlexGrid::mouseRow() const {
    return rowAt(m_mousePos.y());
}

int FlexGrid::mouseCol() const {
    return rowAt(m_mousePos.y()) < 0 ? -1 : colAt(m_mousePos.x());
}

// While off, viewport updates are disabled and updateScrollBars only marks the bars stale.
// Switching back on applies that deferred update before repainting, so the repaint uses the right
// range.
void FlexGrid::setRedraw(bool on) {
    if (on == m_redraw)
        return;
    m_redraw = on;
    viewport()->setUpdatesEnabled(on);
    if (on) {
        if (m_scrollBarsStale)
            updateScrollBars();
        viewport()->update();
    }
}

int FlexGrid::colWidth(int col) const {
    return (col >= 0 && col < cols()) ? m_colWidth[col] : 0;
}

void FlexGrid::setColWidth(int col, int pixels) {
    if (col < 0 || col >= cols() || pixels < 0)
        throw AutomationError(ErrNo::InvalidProcedureCall);
    m_colWidth[col] = pixels;
    viewport()->update();
}

// Heights below 1 become 1, so the divisions by m_rowHeight in rowAt and fullyVisibleRows never
// divide by zero.
void FlexGrid::setRowHeight(int pixels) {
    m_rowHeight = qMax(1, pixels);
    updateScrollBars();
    viewport()->update();
}

int FlexGrid::topRow() const {
    return verticalScrollBar()->value();
}

void FlexGrid::setTopRow(int row) {
    verticalScrollBar()->setValue(row);
}

// Row and column are not range-checked. Column 1 is cut at the viewport's right edge: widths 107
// and 93 with a 150-pixel viewport give column 1 a width of 43. The result is shifted by the
// viewport's offset inside the widget.
QRect FlexGrid::cellRect(int row, int col) const {
    const int y = (row - topRow()) * m_rowHeight;
    const int x = col == 0 ? 0 : m_colWidth[0];
    const int w =
        col == 0 ? m_colWidth[0] : qMax(0, qMin(m_colWidth[1], viewport()->width() - m_colWidth[0]));
    return QRect(x, y, w, m_rowHeight).translated(viewport()->geometry().topLeft());
}

// With row height 20 and top row 5, y 45 gives 5 + 2 = row 7, or -1 if fewer than 8 rows exist.
int FlexGrid::rowAt(int y) const {
    if (y < 0 || y >= viewport()->height())
        return -1;
    const int r = topRow() + y / m_rowHeight;
    return r < rows() ? r : -1;
}

// Column 0 has no right-edge check. Column 1 ends at its width or at the viewport edge, whichever
// comes first.
int FlexGrid::colAt(int x) const {
    if (x < 0)
        return -1;
    if (x < m_colWidth[0])
        return 0;
    if (x < m_colWidth[0] + m_colWidth[1] && x < viewport()->width())
        return 1;
    return -1;
}

// Returns at least 1 even when the viewport is shorter than a row, so paging always moves. A
// 70-pixel viewport with 20-pixel rows gives 3.
int FlexGrid::fullyVisibleRows() const {
    return qMax(1, viewport()->height() / m_rowHeight);
}

// The highest top row is rows minus a page, so the last row can end at the bottom: 10 rows with a
// page of 3 allow top rows 0 to 7.
void FlexGrid::updateScrollBars() {
    if (!m_redraw) {
        m_scrollBarsStale = true;
        return;
    }
    m_scrollBarsStale = false;
    const int page = fullyVisibleRows();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, qMax(0, rows() - page));
}

// Scrolls only as far as needed. A row above the view becomes the top row, and a row below becomes
// the last fully visible one; with a page of 3, row 9 sets top row 7.
void FlexGrid::ensureRowVisible(int row) {
    if (row < 0)
        return;
    if (row < topRow())
        setTopRow(row);
    else if (row >= topRow() + fullyVisibleRows())
        setTopRow(row - fullyVisibleRows() + 1);
}

// Only the row's strip is invalidated, and rows lying wholly outside the viewport are skipped.
void FlexGrid::updateRow(int row) {
    if (!m_redraw || row < 0)
        return;
    const int y = (row - topRow()) * m_rowHeight;
    if (y + m_rowHeight < 0 || y > viewport()->height())
        return;
    viewport()->update(QRect(0, y, viewport()->width(), m_rowHeight));
}

// Only the border between the two columns can be grabbed, and only in ResizeColumns mode; at width
// 107, x from 104 to 110 qualifies.
bool FlexGrid::overColumnBorder(int x) const {
    return m_allowResizing == ResizeColumns && qAbs(x - m_colWidth[0]) <= kBorderGrip;
}

int FlexGrid::classicButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int FlexGrid::classicButtons(Qt::MouseButtons buttons) {
    return ((buttons & Qt::LeftButton) ? 1 : 0) | ((buttons & Qt::RightButton) ? 2 : 0) |
           ((buttons & Qt::MiddleButton) ? 4 : 0);
}

// Paints from topRow down until the rows or the viewport height run out. The name cell is
// highlighted when its row is current, and the focus frame is drawn only in the current cell while
// the grid has focus. The area below the last row is filled with the window colour.
void FlexGrid::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    const QPalette &pal = palette();
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int nameWidth = m_colWidth[0];
    const QColor lineColor = pal.color(QPalette::Mid);
    const bool focused = hasFocus();
    int y = 0;
    for (int r = topRow(); r < rows() && y < height; ++r, y += m_rowHeight) {
        const Row &row = m_rows[r];
        const QRect nameRect(0, y, nameWidth, m_rowHeight);
        const QRect valueRect(nameWidth, y, qMax(0, width - nameWidth), m_rowHeight);
        const bool current = r == m_row;
        p.fillRect(nameRect, current ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Button));
        p.fillRect(valueRect, pal.brush(QPalette::Base));
        p.setPen(current ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
        const QRect nameText = nameRect.adjusted(kTextMargin, 0, -kTextMargin, -1);
        p.drawText(nameText, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(row.text[0], Qt::ElideRight, nameText.width()));
        p.setPen(pal.color(QPalette::Text));
        const QRect valueText = valueRect.adjusted(kTextMargin, 0, -kTextMargin, -1);
        p.drawText(valueText, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(row.text[1], Qt::ElideRight, valueText.width()));
        p.setPen(lineColor);
        p.drawLine(0, y + m_rowHeight - 1, width, y + m_rowHeight - 1);
        p.drawLine(nameWidth - 1, y, nameWidth - 1, y + m_rowHeight - 1);
        if (current && focused) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = (m_col == 0 ? nameRect : valueRect).adjusted(1, 1, -2, -2);
            option.backgroundColor = pal.color(m_col == 0 ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }
    if (y < height)
        p.fillRect(QRect(0, y, width, height - y), pal.brush(QPalette::Window));
}

// A new viewport height changes the page size, so the scroll range is recomputed.
void FlexGrid::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The whole viewport is repainted, because painting always starts from the scroll value; no pixels
// are moved.
void FlexGrid::scrollContentsBy(int, int) {
    viewport()->update();
    emit scrolled();
}

// A left press on the border starts a resize and cancels the pending click. A left press on a cell
// makes it current, whose signal handlers may delete the grid, so mouseDown is sent only if the
// grid still exists.
void FlexGrid::mousePressEvent(QMouseEvent *event) {
    QPointer<FlexGrid> self(this);
    const std::optional<QPoint> pixel = pixelUnder(viewport(), event);
    if (!pixel)
        return;
    const QPoint pos = *pixel;
    m_mousePos = pos;
    m_clickPending = true;
    if (event->button() == Qt::LeftButton && overColumnBorder(pos.x())) {
        m_resizingColumn = true;
        m_clickPending = false;
    } else if (event->button() == Qt::LeftButton) {
        const int r = rowAt(pos.y());
        const int c = colAt(pos.x());
        if (r >= 0 && c >= 0)
            setCurrentCell(r, c);
    }
    if (self)
        emit mouseDown(classicButton(event->button()), viewport()->mapTo(this, pos));
}

// While resizing, column 0 follows the pointer but leaves kMinColumnWidth pixels on each side; in
// a 200-pixel viewport, x 195 sets width 192. Otherwise only the cursor shape changes.
void FlexGrid::mouseMoveEvent(QMouseEvent *event) {
    const std::optional<QPoint> pixel = pixelUnder(viewport(), event);
    if (!pixel)
        return;
    const QPoint pos = *pixel;
    m_mousePos = pos;
    if (m_resizingColumn) {
        setColWidth(0, qBound(kMinColumnWidth, pos.x(),
                              qMax(kMinColumnWidth, viewport()->width() - kMinColumnWidth)));
    } else {
        viewport()->setCursor(overColumnBorder(pos.x()) ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    emit mouseMove(classicButtons(event->buttons()), viewport()->mapTo(this, pos));
}

// Any release ends a resize. clicked follows only a press that left m_clickPending set, and only
// if the mouseUp handler left the grid alive.
void FlexGrid::mouseReleaseEvent(QMouseEvent *event) {
    QPointer<FlexGrid> self(this);
    const std::optional<QPoint> pixel = pixelUnder(viewport(), event);
    if (!pixel)
        return;
    const QPoint pos = *pixel;
    m_mousePos = pos;
    m_resizingColumn = false;
    emit mouseUp(classicButton(event->button()), viewport()->mapTo(this, pos));
    if (self && m_clickPending) {
        m_clickPending = false;
        emit clicked();
    }
}

// Unlike a press, a double click on the border starts no resize. It is reported as mouseDown
// followed by doubleClicked.
void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    QPointer<FlexGrid> self(this);
    const std::optional<QPoint> pixel = pixelUnder(viewport(), event);
    if (!pixel)
        return;
    const QPoint pos = *pixel;
    m_mousePos = pos;
    // The release that ends a double click is no click of its own.
    m_clickPending = false;
    if (event->button() == Qt::LeftButton && !overColumnBorder(pos.x())) {
        const int r = rowAt(pos.y());
        const int c = colAt(pos.x());
        if (r >= 0 && c >= 0)
            setCurrentCell(r, c);
        if (!self)
            return;
    }
    emit mouseDown(classicButton(event->button()), viewport()->mapTo(this, pos));
    if (self)
        emit doubleClicked();
}

// Unhandled keys, and every key in an empty grid, pass on to the parent. Up, Down, paging, Home
// and End move the row within the grid; Left and Right choose a column.
void FlexGrid::keyPressEvent(QKeyEvent *event) {
    if (rows() == 0) {
        event->ignore();
        return;
    }
    int r = m_row;
    int c = m_col;
    switch (event->key()) {
    case Qt::Key_Up:
        r = qMax(0, r - 1);
        break;
    case Qt::Key_Down:
        r = qMin(rows() - 1, r + 1);
        break;
    case Qt::Key_PageUp:
        r = qMax(0, r - fullyVisibleRows());
        break;
    case Qt::Key_PageDown:
        r = qMin(rows() - 1, r + fullyVisibleRows());
        break;
    case Qt::Key_Home:
        r = 0;
        break;
    case Qt::Key_End:
        r = rows() - 1;
        break;
    case Qt::Key_Left:
        c = 0;
        break;
    case Qt::Key_Right:
        c = 1;
        break;
    default:
        event->ignore();
        return;
    }
    setCurrentCell(r, c);
}

void FlexGrid::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    updateRow(m_row);
}

void FlexGrid::focusOutEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusOutEvent(event);
    updateRow(m_row);
}

// Tooltips come from the grid's own toolTip and are consumed here, and an empty one hides any
// tooltip shown. Leaving resets the pointer position, so mouseRow and mouseCol report -1.
bool FlexGrid::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        return true;
    }
    if (event->type() == QEvent::Leave)
        m_mousePos = QPoint(-1, -1);
    return QAbstractScrollArea::viewportEvent(event);
}
