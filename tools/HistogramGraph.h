#pragma once

#include "platform/Variant.h"

#include <QColor>
#include <QImage>
#include <QList>

// The arithmetic of the histogram window's bar graph, kept apart from the widget so that it can be
// checked number by number.
namespace HistogramGraph {

// The space kept free above the tallest bar and below the base line, in pixels.
constexpr qint64 kMargin = 3;

// One vertical line from (x, from) towards (x, to). As with any line of the window system, its end
// point is not painted: a bar of height b paints rows H - b - 3 to H - 4.
struct Bar {
    qint64 x = 0;
    qint64 from = 0;
    qint64 to = 0;
    bool operator==(const Bar &) const = default;
};

struct Graph {
    // False when the bins could not be read at all: the picture keeps its old graph.
    bool cleared = false;
    qint32 largest = 0;
    qint64 left = 0;
    // The bars in bin order up to the first that could not be drawn; only those whose column lies
    // inside the picture.
    QList<Bar> bars;
};

// Lays out the bins of a one-dimensional array (read from index 0 to its upper bound) on a picture of
// that size. A failure ends the layout where it happens, as the drawing would end there; it never
// raises.
Graph Layout(const Variant &bins, qint64 width, qint64 height);

// Clears the picture to the background (when the layout got that far) and paints the bars, clipped.
void Paint(QImage &picture, const Graph &graph, const QColor &background, const QColor &fore);

} // namespace HistogramGraph
