#pragma once

#include "tools/LutTableModel.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>

class QPainter;

// The XY chart of a look-up table: three curves (R, G, B) over input levels 0..255 against output
// levels 0..255, with a marker at each point. It keeps its points as numbers; the plot ends 10 px before
// the right and bottom edges.
class LutChart : public QWidget {
    Q_OBJECT
public:
    explicit LutChart(QWidget *parent = nullptr);

    static constexpr int kSeries = 3;
    static constexpr int kPoints = 256;
    // The room left free at the right and bottom edges.
    static constexpr int kPlotMargin = 10;
    // The marker: a filled dot a little wider than the curve, centred on its pixel.
    static constexpr int kMarkerSize = 5;
    static constexpr double kMarkerRadius = 1.9;
    // The marker of a series, drawn once.
    static QImage marker(int series);

    static QColor seriesColor(int series);

    // The point of input level `row` in series 0..2: X the level, Y its output level.
    QPointF point(int series, int row) const { return m_points[size_t(series)][size_t(row)]; }
    // Moves one point to a new output level and repaints the chart.
    void setLevel(int series, int row, double level);
    // Every output level at once, with one repaint.
    void setLevels(const LutLevels &levels);

    // Where the data of a chart of that size lie: the square 0..255 x 0..255 inside the plot.
    static QRectF dataRect(const QSize &size);
    // The place in the widget (or in a picture of its size) where a value lands.
    QPointF pixelOf(const QPointF &value) const { return pixelOf(value, size()); }
    static QPointF pixelOf(const QPointF &value, const QSize &size);
    // The pixel a place lies in, where its marker is centred.
    static QPoint markerPixel(const QPointF &at);

    // Paints the whole chart at the given size; the painter's origin is the chart's top left.
    void render(QPainter &painter, const QSize &size) const;
    // Paints the whole chart into a picture, at the picture's size.
    void paintInto(QImage &image) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The axes, grid and labels of a size, made once per size.
    const QImage &background(const QSize &size) const;

    std::array<std::array<QPointF, kPoints>, kSeries> m_points;
    std::array<QImage, kSeries> m_markers;
    mutable QImage m_background;
};
