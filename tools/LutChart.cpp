/*
 * Paints three look-up table curves over levels 0..255, either in the widget or into a picture.
 * Each point keeps its input level as X, set once in the constructor, and its output level as Y.
 * Every paint maps the points to pixels through dataRect and pixelOf for the size being painted,
 * so paintEvent and paintInto share render. The grid, labels and frame are cached in a background
 * image that is rebuilt only for a new size or after a font change. The three marker dots are
 * drawn once and stamped at every point.
 */
#include "tools/LutChart.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Room inside the plot for the level labels at the left and bottom, and for half a marker at the top
// and right.
constexpr double kLabelWidth = 24;
constexpr double kLabelHeight = 14;
constexpr double kEdge = 5;

constexpr int kTicks[] = {0, 64, 128, 192, 255};

// A level far outside 0..255 is drawn at the edge of what can be seen, never at a coordinate the painter
// cannot take.
double drawable(double level) {
    // For example, a level of 1000 is drawn as 320, above the data square.
    return std::clamp(level, -64.0, 320.0);
}

} // namespace

LutChart::LutChart(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int s = 0; s < kSeries; ++s)
        m_markers[size_t(s)] = marker(s);
    for (int s = 0; s < kSeries; ++s) {
        for (int r = 0; r < kPoints; ++r)
            m_points[size_t(s)][size_t(r)] = QPointF(r, 0);
    }
}

QColor LutChart::seriesColor(int series) {
    switch (series) {
    case 0:
        return QColor(220, 0, 0);
    case 1:
        return QColor(0, 160, 0);
    default:
        return QColor(0, 0, 220);
    }
}

void LutChart::setLevel(int series, int row, double level) {
    // There is no bounds check: series must be 0..2 and row 0..255.
    m_points[size_t(series)][size_t(row)].setY(level);
    update();
}

void LutChart::setLevels(const LutLevels &levels) {
    for (int s = 0; s < kSeries; ++s) {
        for (int r = 0; r < kPoints; ++r)
            m_points[size_t(s)][size_t(r)].setY(levels[size_t(s)][size_t(r)]);
    }
    update();
}

QRectF LutChart::dataRect(const QSize &size) {
    // The plot stops kPlotMargin pixels short of the right and bottom edges. The floor of 1 keeps
    // the data square non-empty on a tiny widget.
    const double plotWidth = std::max(0, size.width() - kPlotMargin);
    const double plotHeight = std::max(0, size.height() - kPlotMargin);
    return QRectF(kLabelWidth, kEdge, std::max(1.0, plotWidth - kLabelWidth - kEdge),
                  std::max(1.0, plotHeight - kEdge - kLabelHeight));
}

QPointF LutChart::pixelOf(const QPointF &value, const QSize &size) {
    const QRectF area = dataRect(size);
    // Y is flipped so that output 0 lies at the bottom. For example, a 300 × 200 widget gives a
    // data square of 261 × 171 from (24, 5), so the value (128, 128) lands at x = 24 + 128 × 261 /
    // 255 ≈ 155.0 and y = 5 + 171 − 85.8 ≈ 90.2.
    return QPointF(area.left() + drawable(value.x()) * area.width() / 255.0,
                   area.top() + area.height() - drawable(value.y()) * area.height() / 255.0);
}

const QImage &LutChart::background(const QSize &size) const {
    // The cache is keyed on size only; changeEvent empties it on a font change so the labels are
    // redrawn.
    if (m_background.size() == size)
        return m_background;
    m_background = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::white);
    QPainter p(&m_background);
    const QRectF area = dataRect(size);
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    for (int tick : kTicks) {
        // Passing the tick as both X and Y gives its vertical and horizontal grid positions at
        // once.
        const QPointF at = pixelOf(QPointF(tick, tick), size);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(QPointF(at.x(), area.top()), QPointF(at.x(), area.top() + area.height()));
        p.drawLine(QPointF(area.left(), at.y()), QPointF(area.left() + area.width(), at.y()));
        p.setPen(QColor(90, 90, 90));
        const QString label = QString::number(tick);
        p.drawText(QRectF(0, at.y() - 7, kLabelWidth - 3, 14), Qt::AlignRight | Qt::AlignVCenter, label);
        p.drawText(QRectF(at.x() - 15, area.top() + area.height() + 1, 30, kLabelHeight - 1),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
    p.setPen(QColor(150, 150, 150));
    p.drawRect(area);
    return m_background;
}

QImage LutChart::marker(int series) {
    QImage dot(kMarkerSize, kMarkerSize, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(seriesColor(series));
    p.drawEllipse(QPointF(kMarkerSize / 2.0, kMarkerSize / 2.0), kMarkerRadius, kMarkerRadius);
    return dot;
}

QPoint LutChart::markerPixel(const QPointF &at) {
    return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

void LutChart::render(QPainter &painter, const QSize &size) const {
    painter.drawImage(0, 0, background(size));
    painter.save();
    // Clipping to the plot keeps the curves and markers of far-off levels out of the free margin
    // at the right and bottom.
    painter.setClipRect(QRect(0, 0, size.width() - kPlotMargin, size.height() - kPlotMargin));
    std::array<QPointF, kPoints> at;
    for (int s = 0; s < kSeries; ++s) {
        for (int r = 0; r < kPoints; ++r)
            at[size_t(r)] = pixelOf(m_points[size_t(s)][size_t(r)], size);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(seriesColor(s), 1));
        painter.drawPolyline(at.data(), kPoints);
        // Stamped dots: a painted circle per point costs ten times as much.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QImage &dot = m_markers[size_t(s)];
        for (const QPointF &p : at)
            painter.drawImage(markerPixel(p) - QPoint(kMarkerSize / 2, kMarkerSize / 2), dot);
    }
    painter.restore();
}

void LutChart::paintInto(QImage &image) const {
    QPainter painter(&image);
    render(painter, image.size());
}

void LutChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    render(painter, size());
}

void LutChart::changeEvent(QEvent *event) {
    // The labels follow the font.
    if (event->type() == QEvent::FontChange)
        m_background = QImage();
    QWidget::changeEvent(event);
}
