#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>

// The two-column sheet inside the property grid. It stores each cell's text as it was last written,
// so painting only reads stored texts and visible rows. Rows are numbered from 0; each row carries a
// number of its owner's ("row data"). Changing the current cell, by the user or by a call, reports
// leaveCell (the old cell still current), then enterCell and rowColChange.
class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    // User-resizing modes.
    static constexpr int ResizeNone = 0;
    static constexpr int ResizeColumns = 1;

    explicit FlexGrid(QWidget *parent = nullptr);

    static constexpr int cols() { return 2; }
    int rows() const { return int(m_rows.size()); }
    // Cuts the rows or adds empty ones; the current row stays within the grid.
    void setRows(int count);
    void addRow(qint32 rowData);
    void removeRow(int row);

    // The current cell; row is -1 while the grid has no rows.
    int row() const { return m_row; }
    int col() const { return m_col; }
    // A row or column outside the grid is ignored.
    void setRow(int row);
    void setCol(int col);

    // Raise 9 for a cell outside the grid.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    qint32 rowData(int row) const;
    void setRowData(int row, qint32 rowData);

    // The cell under the mouse pointer; -1 outside the rows or columns.
    int mouseRow() const;
    int mouseCol() const;

    // While off, nothing is painted; switching it on paints once.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    int colWidth(int col) const;
    void setColWidth(int col, int pixels);
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int pixels);
    int gridLineWidth() const { return 1; }
    int allowUserResizing() const { return m_allowResizing; }
    void setAllowUserResizing(int mode) { m_allowResizing = mode; }
    int topRow() const;
    void setTopRow(int row);

    // A cell's rectangle in this widget's coordinates. The last column ends at the visible edge.
    QRect cellRect(int row, int col) const;
    // The row and column at a point of the viewport; -1 outside.
    int rowAt(int y) const;
    int colAt(int x) const;

signals:
    void leaveCell();
    void enterCell();
    void rowColChange();
    void scrolled();
    // Mouse buttons as classic numbers (1 left, 2 right, 4 middle); positions in grid coordinates.
    void mouseDown(int button, const QPoint &pos);
    void mouseMove(int buttons, const QPoint &pos);
    void mouseUp(int button, const QPoint &pos);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Row {
        QString text[2];
        qint32 data = 0;
    };

    void setCurrentCell(int row, int col);
    void updateScrollBars();
    int fullyVisibleRows() const;
    void ensureRowVisible(int row);
    void updateRow(int row);
    bool overColumnBorder(int x) const;
    static int classicButton(Qt::MouseButton button);
    static int classicButtons(Qt::MouseButtons buttons);

    QList<Row> m_rows;
    int m_row = -1;
    int m_col = 0;
    int m_colWidth[2] = {107, 93};
    int m_rowHeight = 20;
    bool m_redraw = true;
    bool m_scrollBarsStale = false;
    int m_allowResizing = ResizeColumns;
    QPoint m_mousePos{-1, -1};
    bool m_resizingColumn = false;
    bool m_clickPending = false;
};
