#include "tools/HistogramGraph.h"

#include "platform/AutomationError.h"

#include <algorithm>
#include <optional>

namespace HistogramGraph {
namespace {

// A bin's value as a number, or nothing when it is none (a text that reads as no number, Null, an
// object, an array).
std::optional<double> number(const Variant &bin) {
    if (bin.isArray() || bin.isObject())
        return std::nullopt;
    try {
        return bin.toR8();
    } catch (const AutomationError &) {
        return std::nullopt;
    }
}

} // namespace

Graph Layout(const Variant &bins, qint64 width, qint64 height) {
    Graph graph;
    if (!bins.isArray())
        return graph;
    const VariantArray &array = bins.array();
    qint32 upper = 0;
    qint32 largest = 0;
    try {
        upper = array.uBound();
        // Bins that are no number are passed over here; they stop the drawing later.
        for (qint64 i = 0; i <= upper; ++i) {
            const std::optional<double> value = number(array.get({qint32(i)}));
            if (value && *value > double(largest))
                largest = RoundToLong(*value);
        }
    } catch (const AutomationError &) {
        return graph; // no array of one dimension from 0: the old graph stays
    }

    graph.cleared = true;
    graph.largest = largest;
    try {
        graph.left = RoundToLong(double(width - 256) / 2.0);
        const double span = double(height - 2 * kMargin);
        for (qint64 i = 0; i <= upper; ++i) {
            const std::optional<double> value = number(array.get({qint32(i)}));
            if (!value || largest == 0)
                break; // no number, or nothing to scale by: the drawing ends at this bar
            const qint64 b = RoundToLong(*value * span / double(largest));
            const qint64 x = graph.left + i;
            if (x >= width)
                break; // every later bar lies further right
            if (x >= 0)
                graph.bars.append(Bar{x, height - b - kMargin, height - kMargin});
        }
    } catch (const AutomationError &) {
        // A bar beyond any whole 32-bit number ends the drawing there.
    }
    return graph;
}

void Paint(QImage &picture, const Graph &graph, const QColor &background, const QColor &fore) {
    if (!graph.cleared || picture.isNull())
        return;
    picture.fill(background);
    const QImage::Format format = picture.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb ink = fore.rgb();
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    // One detach for the whole drawing, not one per pixel.
    uchar *const bits = picture.bits();
    const qint64 stride = picture.bytesPerLine();
    for (const Bar &bar : graph.bars) {
        if (bar.x < 0 || bar.x >= width || bar.from == bar.to)
            continue;
        // The end point is left out, whichever way the line runs.
        qint64 top = bar.from < bar.to ? bar.from : bar.to + 1;
        qint64 bottom = bar.from < bar.to ? bar.to - 1 : bar.from;
        top = std::max<qint64>(top, 0);
        bottom = std::min<qint64>(bottom, height - 1);
        for (qint64 y = top; y <= bottom; ++y)
            reinterpret_cast<QRgb *>(bits + y * stride)[bar.x] = ink;
    }
}

} // namespace HistogramGraph
