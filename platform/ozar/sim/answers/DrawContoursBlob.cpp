// The provider's answers to the catalogue commands of these families that have no rows elsewhere: the
// Contours and the Blob families (the Draw commands live in DrawCommands.cpp).
//
// Both families work in two steps: a find command (FindContoursEx, FindBlobs) splits the file's image,
// within its region of interest, into regions and keeps them with the memory; the other commands query,
// filter or draw what was found, by index in raster order of the regions' first pixels. A query before
// any find runs the find with the catalogue's defaults first, so every command answers on a fresh memory
// too. Coordinates are relative to the region of interest in force at the find.
//
// Regions: objects are 8-connected, background 4-connected, so every background region that does not
// touch the image border is a hole of exactly one object. Contours are traced through pixel centres.

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QHash>
#include <QPainter>
#include <QPolygonF>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace ozarsim {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Reals are answered to a thousandth: enough for pixels and degrees, and readable in the result grid.
double tidy(double v) {
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r; // no "-0"
}

// --- Regions ---------------------------------------------------------------------------------------

struct Region {
    bool object = false;
    bool hole = false;  // background enclosed by an object
    qint32 parent = -1; // a hole's object
    QPoint first;       // the first pixel in raster order
    qint64 area = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int xAtMinY = 0, yAtMaxX = 0, xAtMaxY = 0, yAtMinX = 0;
    double sumX = 0, sumY = 0;
    double sumV = 0, sumV2 = 0; // levels of the pixels
    // Central moments (sums over the pixels), of orders 2 and 3.
    double mu20 = 0, mu02 = 0, mu11 = 0, mu30 = 0, mu03 = 0, mu21 = 0, mu12 = 0;
    qint32 holes = 0;
    qint64 holeArea = 0;
    QList<QPoint> border; // traced for objects and holes only

    double cx() const { return sumX / double(area); }
    double cy() const { return sumY / double(area); }
};

struct Regions {
    int width = 0;
    int height = 0;
    QList<qint32> label; // region index of every pixel
    QList<Region> regions;

    qint32 at(int x, int y) const { return label[qsizetype(y) * width + x]; }
};

// Adds a pixel at (dx, dy) from the centre to the central moments.
void addMoments(Region &g, double dx, double dy) {
    g.mu20 += dx * dx;
    g.mu02 += dy * dy;
    g.mu11 += dx * dy;
    g.mu30 += dx * dx * dx;
    g.mu03 += dy * dy * dy;
    g.mu21 += dx * dx * dy;
    g.mu12 += dx * dy * dy;
}

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1}; // E, SE, S, SW, W, NW, N, NE: clockwise on the picture
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

int directionOf(int dx, int dy) {
    for (int d = 0; d < 8; ++d) {
        if (kDx[d] == dx && kDy[d] == dy)
            return d;
    }
    return 4;
}

// Moore-neighbour tracing from the region's first pixel, clockwise; the start is not repeated at the end.
QList<QPoint> traceBorder(const Regions &r, qint32 index) {
    const Region &region = r.regions[index];
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < r.width && y < r.height && r.at(x, y) == index;
    };
    const QPoint start = region.first;
    QList<QPoint> points{start};
    QPoint p = start;
    int back = 4; // the pixel west of the first pixel lies outside
    const qint64 limit = 4 * region.area + 16;
    for (qint64 step = 0; step < limit; ++step) {
        int d = -1;
        for (int k = 1; k <= 8; ++k) {
            const int c = (back + k) % 8;
            if (inside(p.x() + kDx[c], p.y() + kDy[c])) {
                d = c;
                break;
            }
        }
        if (d < 0)
            break; // a single pixel
        const QPoint q(p.x() + kDx[d], p.y() + kDy[d]);
        if (points.size() > 1 && p == start && q == points[1]) {
            points.removeLast(); // back at the start, about to go round again
            break;
        }
        const int b = (d + 7) % 8; // the last outside pixel looked at
        back = directionOf(p.x() + kDx[b] - q.x(), p.y() + kDy[b] - q.y());
        points.append(q);
        p = q;
    }
    return points;
}

// Splits an image into regions: the pixels where isObject holds, and the rest. values gives each
// pixel's level for the level statistics.
Regions findRegions(const QList<uchar> &values, const QList<bool> &isObject, int width, int height) {
    Regions r;
    r.width = width;
    r.height = height;
    r.label.fill(-1, qsizetype(width) * height);
    QList<qsizetype> stack;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const qsizetype at = qsizetype(y) * width + x;
            if (r.label[at] >= 0)
                continue;
            const qint32 index = qint32(r.regions.size());
            Region region;
            region.object = isObject[at];
            region.first = QPoint(x, y);
            region.minX = region.maxX = x;
            region.minY = region.maxY = y;
            region.xAtMinY = region.xAtMaxY = x;
            region.yAtMinX = region.yAtMaxX = y;
            bool touchesBorder = false;
            const int neighbours = region.object ? 8 : 4;
            r.label[at] = index;
            stack = {at};
            while (!stack.isEmpty()) {
                const qsizetype i = stack.takeLast();
                const int px = int(i % width), py = int(i / width);
                ++region.area;
                region.sumX += px;
                region.sumY += py;
                const double v = values[i];
                region.sumV += v;
                region.sumV2 += v * v;
                if (py < region.minY || (py == region.minY && px < region.xAtMinY)) {
                    region.minY = py;
                    region.xAtMinY = px;
                }
                if (py > region.maxY || (py == region.maxY && px > region.xAtMaxY)) {
                    region.maxY = py;
                    region.xAtMaxY = px;
                }
                if (px < region.minX || (px == region.minX && py > region.yAtMinX)) {
                    region.minX = px;
                    region.yAtMinX = py;
                }
                if (px > region.maxX || (px == region.maxX && py < region.yAtMaxX)) {
                    region.maxX = px;
                    region.yAtMaxX = py;
                }
                if (px == 0 || py == 0 || px == width - 1 || py == height - 1)
                    touchesBorder = true;
                for (int n = 0; n < 8; n += 8 / neighbours) {
                    const int qx = px + kDx[n], qy = py + kDy[n];
                    if (qx < 0 || qy < 0 || qx >= width || qy >= height)
                        continue;
                    const qsizetype j = qsizetype(qy) * width + qx;
                    if (r.label[j] < 0 && isObject[j] == region.object) {
                        r.label[j] = index;
                        stack.append(j);
                    }
                }
            }
            region.hole = !region.object && !touchesBorder;
            if (region.hole)
                region.parent = r.label[at - 1]; // left of a hole's first pixel lies its object
            r.regions.append(region);
        }
    }
    for (qsizetype i = 0; i < r.label.size(); ++i) {
        Region &region = r.regions[r.label[i]];
        addMoments(region, double(i % width) - region.cx(), double(i / width) - region.cy());
    }
    for (qint32 i = 0; i < r.regions.size(); ++i) {
        Region &region = r.regions[i];
        if (region.object || region.hole)
            region.border = traceBorder(r, i);
        if (region.hole) {
            Region &object = r.regions[region.parent];
            ++object.holes;
            object.holeArea += region.area;
        }
    }
    return r;
}

// --- Geometry of a region and its border ---------------------------------------------------------

struct Ellipse {
    double cx, cy, major, minor, angle; // full axis lengths; angle of the major axis in [0, 180)
};

// The ellipse with the region's second moments (each pixel counted as a unit square).
Ellipse ellipseOf(const Region &g) {
    const double n = double(g.area);
    const double a = g.mu20 / n + 1.0 / 12, c = g.mu02 / n + 1.0 / 12, b = g.mu11 / n;
    const double root = std::sqrt((a - c) * (a - c) / 4 + b * b);
    const double l1 = (a + c) / 2 + root, l2 = std::max(0.0, (a + c) / 2 - root);
    double angle = 0.5 * std::atan2(2 * b, a - c) / kDegree;
    if (angle < 0)
        angle += 180;
    if (angle >= 180)
        angle -= 180;
    return {g.cx(), g.cy(), 4 * std::sqrt(l1), 4 * std::sqrt(l2), angle};
}

double closedLength(const QList<QPoint> &points) {
    if (points.size() < 2)
        return 0;
    double length = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint d = points[(i + 1) % points.size()] - points[i];
        length += std::hypot(d.x(), d.y());
    }
    return length;
}

double polygonArea(const QList<QPoint> &points) {
    qint64 twice = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint &p = points[i], &q = points[(i + 1) % points.size()];
        twice += qint64(p.x()) * q.y() - qint64(q.x()) * p.y();
    }
    return std::abs(double(twice)) / 2;
}

qint64 cross(const QPoint &o, const QPoint &a, const QPoint &b) {
    return qint64(a.x() - o.x()) * (b.y() - o.y()) - qint64(a.y() - o.y()) * (b.x() - o.x());
}

// The convex hull (monotone chain), without collinear points.
QList<QPoint> convexHull(QList<QPoint> points) {
    std::sort(points.begin(), points.end(), [](const QPoint &a, const QPoint &b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    QList<QPoint> hull(points.size() * 2);
    qsizetype k = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (qsizetype i = points.size() - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Keeps only the points where the border turns, as the simple approximations do.
QList<QPoint> corners(const QList<QPoint> &points) {
    if (points.size() < 3)
        return points;
    QList<QPoint> out;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint in = points[i] - points[(i + points.size() - 1) % points.size()];
        const QPoint on = points[(i + 1) % points.size()] - points[i];
        if (in != on)
            out.append(points[i]);
    }
    return out.isEmpty() ? QList<QPoint>{points.first()} : out;
}

// The signed distance of a point to a closed polygon: positive inside, negative outside, 0 on it.
double signedDistance(const QList<QPoint> &polygon, const QPointF &pt) {
    double best = std::numeric_limits<double>::max();
    bool inside = false;
    for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF a = polygon[j], b = polygon[i];
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(pt - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF d = pt - (a + t * ab);
        best = std::min(best, std::hypot(d.x(), d.y()));
        if ((a.y() > pt.y()) != (b.y() > pt.y()) &&
            pt.x() < a.x() + (pt.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
            inside = !inside;
    }
    if (best < 1e-9)
        return 0;
    return inside ? best : -best;
}

// --- What the find commands keep per memory -------------------------------------------------------

struct ContourState {
    Regions regions;
    QList<qint32> contours;      // region of each contour
    QList<QList<QPoint>> points; // each contour's points, as the approximation gives them
    QPoint origin;               // region of interest at the find
    QSize whole;                 // size of the whole image at the find
};

struct BlobState {
    Regions regions;
    QList<qint32> blobs; // region of each blob still in the list
    int channel = 0;
    int level = 125; // the threshold applied (an automatic one resolved)
    bool white = true;
};

struct MemoryState {
    std::optional<ContourState> contours;
    std::optional<BlobState> blobs;
};

// Kept beside the provider, dropped with it. Never destroyed itself, so a provider that outlives the
// program's statics still finds it.
QHash<const ImageProvider *, QHash<qint32, MemoryState>> &registry() {
    static auto *states = new QHash<const ImageProvider *, QHash<qint32, MemoryState>>;
    return *states;
}

MemoryState &stateOf(CommandContext &ctx) {
    ctx.memory(); // refuses a command on the controller
    const ImageProvider *key = &ctx.provider;
    auto &states = registry();
    if (!states.contains(key))
        QObject::connect(&ctx.provider, &QObject::destroyed, [key] { registry().remove(key); });
    return states[key][ctx.memoryId];
}

// The levels of one channel of an image: 0 grey, 1 red, 2 green, 3 blue.
QList<uchar> channelLevels(const QImage &image, int channel) {
    const QImage source = channel == 0 ? toGray(image) : toRgb(image);
    const int step = channel == 0 ? 1 : 3;
    QList<uchar> levels;
    levels.reserve(qsizetype(image.width()) * image.height());
    for (int y = 0; y < source.height(); ++y) {
        const uchar *s = source.constScanLine(y) + (channel == 0 ? 0 : channel - 1);
        for (int x = 0; x < source.width(); ++x)
            levels.append(s[x * step]);
    }
    return levels;
}

// Discriminant analysis: the level t that best splits the levels into "<= t" and "> t".
int automaticLevel(const QList<uchar> &levels) {
    double hist[256] = {};
    for (uchar v : levels)
        ++hist[v];
    double total = 0, sumAll = 0;
    for (int k = 0; k < 256; ++k) {
        total += hist[k];
        sumAll += k * hist[k];
    }
    double w0 = 0, sum0 = 0, best = -1;
    int level = 0;
    for (int k = 0; k < 255; ++k) {
        w0 += hist[k];
        sum0 += k * hist[k];
        const double w1 = total - w0;
        if (w0 <= 0 || w1 <= 0)
            continue;
        const double diff = sum0 / w0 - (sumAll - sum0) / w1;
        const double between = w0 * w1 * diff * diff;
        if (between > best) {
            best = between;
            level = k;
        }
    }
    return level;
}

QList<bool> objectMask(const QList<uchar> &levels, int level, bool white) {
    QList<bool> mask(levels.size());
    for (qsizetype i = 0; i < levels.size(); ++i)
        mask[i] = white ? levels[i] > level : levels[i] <= level;
    return mask;
}

// --- Contours ------------------------------------------------------------------------------------

constexpr int kOuterOnly = 0; // list, two levels and tree all list the holes too
constexpr int kModes = 4;
constexpr int kMethods = 6;

ContourState findContours(CommandContext &ctx, int mode, int method) {
    const QImage image = ctx.sourceImage();
    const QList<uchar> levels = channelLevels(image, 0);
    ContourState s;
    // The image is read as a two-level one: every non-zero pixel belongs to an object.
    s.regions = findRegions(levels, objectMask(levels, 0, true), image.width(), image.height());
    s.origin = ctx.roiOrigin();
    s.whole = ctx.wholeImage().size();
    // Chain code, all points and link runs keep every border pixel; the others keep the corners.
    const bool simple = method >= 2 && method <= 4;
    for (qint32 i = 0; i < s.regions.regions.size(); ++i) {
        const Region &g = s.regions.regions[i];
        if (g.object || (g.hole && mode != kOuterOnly)) {
            s.contours.append(i);
            s.points.append(simple ? corners(g.border) : g.border);
        }
    }
    return s;
}

ContourState &contoursOf(CommandContext &ctx) {
    MemoryState &state = stateOf(ctx);
    if (!state.contours)
        state.contours = findContours(ctx, 1, 2);
    return *state.contours;
}

qint32 contourIndex(const ParamReader &p, int i, const ContourState &s) {
    const qint32 n = qint32(s.contours.size());
    if (n == 0)
        p.fail(QStringLiteral("no contours were found"));
    return p.i4In(i, 0, n - 1, QStringLiteral("the contour index"));
}

Variant findContoursEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 mode = p.i4In(0, 0, kModes - 1, QStringLiteral("the retrieval mode"));
    const qint32 method = p.i4In(1, 0, kMethods - 1, QStringLiteral("the approximation"));
    MemoryState &state = stateOf(ctx);
    state.contours = findContours(ctx, mode, method);
    return Variant(qint32(state.contours->contours.size()));
}

// The chosen contours' pixels in white on black, at their place in the whole image.
Variant copyContours(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const ContourState &s = contoursOf(ctx);
    QSet<qint32> chosen;
    if (p.i4(1) < 0) {
        for (qint32 region : s.contours)
            chosen.insert(region);
    } else {
        chosen.insert(s.contours[contourIndex(p, 1, s)]);
    }
    QImage out(s.whole, QImage::Format_Grayscale8);
    out.fill(0);
    for (int y = 0; y < s.regions.height; ++y) {
        const int wy = y + s.origin.y();
        if (wy < 0 || wy >= out.height())
            continue;
        uchar *line = out.scanLine(wy);
        for (int x = 0; x < s.regions.width; ++x) {
            const int wx = x + s.origin.x();
            if (wx >= 0 && wx < out.width() && chosen.contains(s.regions.at(x, y)))
                line[wx] = 255;
        }
    }
    return ctx.deliver(dst, out);
}

// The contour at a point: the object or listed hole under it, the object around an unlisted hole, or -1.
Variant contoursNumber(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 x = p.i4(0), y = p.i4(1);
    const ContourState &s = contoursOf(ctx);
    if (x < 0 || y < 0 || x >= s.regions.width || y >= s.regions.height)
        return Variant(qint32(-1));
    const qint32 region = s.regions.at(x, y);
    qint32 found = qint32(s.contours.indexOf(region));
    if (found < 0 && s.regions.regions[region].hole)
        found = qint32(s.contours.indexOf(s.regions.regions[region].parent));
    return Variant(found);
}

Variant boundingRect(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const ContourState &s = contoursOf(ctx);
    const Region &g = s.regions.regions[s.contours[contourIndex(p, 0, s)]];
    return Variant(VariantArray::fromList(VT_I4, {Variant(qint32(g.minX)), Variant(qint32(g.minY)),
                                                  Variant(qint32(g.maxX - g.minX + 1)),
                                                  Variant(qint32(g.maxY - g.minY + 1))}));
}

// Index, x, y and whether to measure: the signed distance, or +1 inside, -1 outside and 0 on the contour.
Variant pointPolygonTest(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const ContourState &s = contoursOf(ctx);
    const qint32 index = contourIndex(p, 0, s);
    const double d = signedDistance(s.points[index], QPointF(p.r8(1), p.r8(2)));
    if (p.boolean(3))
        return Variant(tidy(d));
    return Variant(d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0);
}

Variant ellipseAnswer(const Ellipse &e) {
    return variantArray({Variant(tidy(e.cx)), Variant(tidy(e.cy)), Variant(tidy(e.major)),
                         Variant(tidy(e.minor)), Variant(tidy(e.angle))});
}

Variant fitEllipse(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const ContourState &s = contoursOf(ctx);
    return ellipseAnswer(ellipseOf(s.regions.regions[s.contours[contourIndex(p, 0, s)]]));
}

Variant arcLength(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const ContourState &s = contoursOf(ctx);
    return Variant(tidy(closedLength(s.points[contourIndex(p, 0, s)])));
}

// A digital border always has small steps, so a contour counts as convex when it fills its hull almost
// completely.
bool nearlyConvex(const QList<QPoint> &border) {
    const double hull = polygonArea(convexHull(border));
    return hull <= 0 || polygonArea(border) >= 0.95 * hull;
}

Variant checkContourConvexity(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const ContourState &s = contoursOf(ctx);
    return Variant(nearlyConvex(s.points[contourIndex(p, 0, s)]));
}

// The pixels of a line from one pixel to another, both included.
void plotLine(QImage &image, QPoint a, const QPoint &b, QRgb colour) {
    const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    while (true) {
        if (image.rect().contains(a))
            image.setPixel(a, colour);
        if (a == b)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.ry() += sy;
        }
    }
}

// Destination, background, index (-1: all), the external and the hole colour as r, g, b, the maximum
// level (1 and more: an object's holes with it), thickness (negative: filled), anti-aliasing, offset.
Variant drawContours(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 14, 14);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 background = p.memoryId(ctx.provider, 1, true);
    const ContourState &s = contoursOf(ctx);
    const qint32 index = p.i4(2);
    const QColor outer(p.level(3), p.level(4), p.level(5));
    const QColor hole(p.level(6), p.level(7), p.level(8));
    const qint32 maxLevel = p.i4(9);
    const qint32 thickness = p.i4(10);
    const bool smooth = p.boolean(11);
    // Every contour point lies within the whole image's size from the shift, so the points it moves
    // keep 32-bit coordinates.
    const QPoint shift = checkedRect(ctx.command, QStringLiteral("the contours moved by the offset"),
                                     qint64(s.origin.x()) + p.i4(12), qint64(s.origin.y()) + p.i4(13),
                                     s.whole.width(), s.whole.height())
                             .topLeft();

    QList<qint32> chosen;
    if (index < 0) {
        for (qint32 i = 0; i < s.contours.size(); ++i)
            chosen.append(i);
    } else {
        const qint32 i = contourIndex(p, 2, s);
        chosen.append(i);
        if (maxLevel >= 1 && s.regions.regions[s.contours[i]].object) {
            for (qint32 j = 0; j < s.contours.size(); ++j) {
                if (s.regions.regions[s.contours[j]].parent == s.contours[i])
                    chosen.append(j);
            }
        }
    }
    // No background image: the contours on black, the size of the file's image.
    const QImage base = background != 0 ? ctx.provider.memory(background).image : QImage();
    QImage canvas;
    if (base.isNull()) {
        canvas = QImage(s.whole, QImage::Format_RGB32);
        canvas.fill(Qt::black);
    } else {
        canvas = toRgb(base).convertToFormat(QImage::Format_RGB32);
    }
    const bool thin = thickness >= 0 && thickness <= 1 && !smooth;
    {
        QPainter g(&canvas);
        g.setRenderHint(QPainter::Antialiasing, smooth);
        // Whole coordinates name pixel centres.
        g.translate(QPointF(shift) + QPointF(0.5, 0.5));
        for (qint32 i : chosen) {
            const QColor colour = s.regions.regions[s.contours[i]].object ? outer : hole;
            const QPolygonF polygon = QPolygonF(QPolygon(s.points[i]));
            if (thickness < 0) {
                g.setPen(Qt::NoPen);
                g.setBrush(colour);
            } else if (!thin) {
                g.setPen(QPen(colour, std::min(thickness, 1000), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                g.setBrush(Qt::NoBrush);
            } else {
                continue;
            }
            if (polygon.size() == 1)
                g.drawPoint(polygon.first());
            else
                g.drawPolygon(polygon);
        }
    }
    // Thin sharp outlines, and the edges of filled shapes, pixel by pixel: the painter's rule for thin
    // lines leaves out pixels at sharp corners.
    if (thin || thickness < 0) {
        for (qint32 i : chosen) {
            const QRgb colour = (s.regions.regions[s.contours[i]].object ? outer : hole).rgb();
            const QList<QPoint> &points = s.points[i];
            for (qsizetype k = 0; k < points.size(); ++k)
                plotLine(canvas, points[k] + shift, points[(k + 1) % points.size()] + shift, colour);
        }
    }
    return ctx.deliver(dst, canvas.convertToFormat(QImage::Format_RGB888));
}

// --- Blobs ---------------------------------------------------------------------------------------

// The features in the order of the feature choice lists.
enum Feature {
    Area,
    Perimeter,
    TouchesBorder,
    MeanLevel,
    LevelDeviation,
    Compactness,
    Width,
    Height,
    MinX,
    MaxX,
    MinY,
    MaxY,
    CenterX,
    CenterY,
    Mu20,
    Mu02,
    Mu11,
    MajorAxis,
    MinorAxis,
    Orientation,
    OrientationCosine,
    AxisRatio,
    Eccentricity,
    HullArea,
    HullPerimeter,
    Solidity,
    Convexity,
    HoleCount,
    HoleArea,
    DistanceFromPoint,
    XAtMinY,
    YAtMaxX,
    XAtMaxY,
    YAtMinX,
    EllipseAreaRatio,
    EquivalentDiameter,
    FeatureCount
};

// The features BlobResults answers, in its order.
constexpr Feature kSummary[] = {Area,      Perimeter, CenterX,     CenterY,     MinX,      MinY,
                                MaxX,      MaxY,      Width,       Height,      MeanLevel, LevelDeviation,
                                MajorAxis, MinorAxis, Orientation, Compactness, HoleCount};

// A feature of a region; whole-numbered features come as 32-bit integers, the others as reals.
Variant feature(const Region &g, int which, const QSize &size, const QPointF &point) {
    const double area = double(g.area);
    const Ellipse e = ellipseOf(g);
    const double perimeter = closedLength(g.border);
    const QList<QPoint> hull = convexHull(g.border);
    auto whole = [](qint64 v) { return Variant(qint32(v)); };
    auto real = [](double v) { return Variant(tidy(v)); };
    switch (which) {
    case Area:
        return whole(g.area);
    case Perimeter:
        return real(perimeter);
    case TouchesBorder:
        return whole(g.minX == 0 || g.minY == 0 || g.maxX == size.width() - 1 || g.maxY == size.height() - 1);
    case MeanLevel:
        return real(g.sumV / area);
    case LevelDeviation: {
        const double mean = g.sumV / area;
        return real(std::sqrt(std::max(0.0, g.sumV2 / area - mean * mean)));
    }
    case Compactness:
        return real(perimeter * perimeter / (4 * std::numbers::pi * area));
    case Width:
        return whole(g.maxX - g.minX + 1);
    case Height:
        return whole(g.maxY - g.minY + 1);
    case MinX:
        return whole(g.minX);
    case MaxX:
        return whole(g.maxX);
    case MinY:
        return whole(g.minY);
    case MaxY:
        return whole(g.maxY);
    case CenterX:
        return real(g.cx());
    case CenterY:
        return real(g.cy());
    case Mu20:
        return real(g.mu20);
    case Mu02:
        return real(g.mu02);
    case Mu11:
        return real(g.mu11);
    case MajorAxis:
        return real(e.major);
    case MinorAxis:
        return real(e.minor);
    case Orientation:
        return real(e.angle);
    case OrientationCosine:
        return real(std::cos(e.angle * kDegree));
    case AxisRatio:
        return real(e.major > 0 ? e.minor / e.major : 1);
    case Eccentricity:
        return real(e.major > 0 ? std::sqrt(std::max(0.0, 1 - (e.minor / e.major) * (e.minor / e.major)))
                                : 0);
    case HullArea:
        return real(polygonArea(hull));
    case HullPerimeter:
        return real(closedLength(hull));
    case Solidity: {
        const double h = polygonArea(hull);
        return real(h > 0 ? polygonArea(g.border) / h : 1);
    }
    case Convexity:
        return real(perimeter > 0 ? closedLength(hull) / perimeter : 1);
    case HoleCount:
        return whole(g.holes);
    case HoleArea:
        return whole(g.holeArea);
    case DistanceFromPoint:
        return real(std::hypot(g.cx() - point.x(), g.cy() - point.y()));
    case XAtMinY:
        return whole(g.xAtMinY);
    case YAtMaxX:
        return whole(g.yAtMaxX);
    case XAtMaxY:
        return whole(g.xAtMaxY);
    case YAtMinX:
        return whole(g.yAtMinX);
    case EllipseAreaRatio:
        return real(e.major * e.minor > 0 ? area / (std::numbers::pi * e.major * e.minor / 4) : 1);
    default:
        return real(std::sqrt(4 * area / std::numbers::pi)); // EquivalentDiameter
    }
}

BlobState findBlobs(CommandContext &ctx, int channel, int threshold, bool white, qint32 minArea) {
    const QImage image = ctx.sourceImage();
    const QList<uchar> levels = channelLevels(image, channel);
    BlobState s;
    s.channel = channel;
    s.level = threshold < 0 ? automaticLevel(levels) : threshold;
    s.white = white;
    s.regions = findRegions(levels, objectMask(levels, s.level, white), image.width(), image.height());
    for (qint32 i = 0; i < s.regions.regions.size(); ++i) {
        const Region &g = s.regions.regions[i];
        if (g.object && g.area >= minArea)
            s.blobs.append(i);
    }
    return s;
}

BlobState &blobsOf(CommandContext &ctx) {
    MemoryState &state = stateOf(ctx);
    if (!state.blobs)
        state.blobs = findBlobs(ctx, 0, 125, true, 100);
    return *state.blobs;
}

const Region &blobAt(const ParamReader &p, int i, const BlobState &s) {
    const qint32 n = qint32(s.blobs.size());
    if (n == 0)
        p.fail(QStringLiteral("no blobs were found"));
    return s.regions.regions[s.blobs[p.i4In(i, 0, n - 1, QStringLiteral("the blob index"))]];
}

QSize sizeOf(const BlobState &s) {
    return QSize(s.regions.width, s.regions.height);
}

// Channel (0 grey, 1 red, 2 green, 3 blue), threshold (-1: automatic), white blobs (the levels above
// the threshold; else those at or below it), minimum area.
Variant findBlobsCommand(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 channel = p.i4In(0, 0, 3, QStringLiteral("the channel"));
    const qint32 threshold = p.i4In(1, -1, 255, QStringLiteral("the threshold"));
    const bool white = p.boolean(2);
    const qint32 minArea =
        p.i4In(3, 0, std::numeric_limits<qint32>::max(), QStringLiteral("the minimum area"));
    MemoryState &state = stateOf(ctx);
    state.blobs = findBlobs(ctx, channel, threshold, white, minArea);
    return Variant(qint32(state.blobs->blobs.size()));
}

enum Condition { Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual, InsideRange, OutsideRange };

bool meets(double v, int condition, double low, double high) {
    switch (condition) {
    case Equal:
        return v == low;
    case NotEqual:
        return v != low;
    case Greater:
        return v > low;
    case Less:
        return v < low;
    case GreaterOrEqual:
        return v >= low;
    case LessOrEqual:
        return v <= low;
    case InsideRange:
        return v >= low && v <= high;
    default:
        return v < low || v > high;
    }
}

// Include (0) keeps the blobs that meet the condition, exclude (1) removes them. The distance feature
// measures from the origin here.
Variant blobsFilter(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const bool include = p.i4In(0, 0, 1, QStringLiteral("the action")) == 0;
    const qint32 which = p.i4In(1, 0, FeatureCount - 1, QStringLiteral("the feature"));
    const qint32 condition = p.i4In(2, 0, OutsideRange, QStringLiteral("the condition"));
    const double low = p.r8(3), high = p.r8(4);
    BlobState &s = blobsOf(ctx);
    QList<qint32> kept;
    for (qint32 region : s.blobs) {
        const double v = feature(s.regions.regions[region], which, sizeOf(s), QPointF()).toR8();
        if (meets(v, condition, low, high) == include)
            kept.append(region);
    }
    s.blobs = kept;
    return Variant(qint32(kept.size()));
}

// Index, feature, and the point the distance feature measures from.
Variant blobResult(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const BlobState &s = blobsOf(ctx);
    const Region &g = blobAt(p, 0, s);
    const qint32 which = p.i4In(1, 0, FeatureCount - 1, QStringLiteral("the feature"));
    return feature(g, which, sizeOf(s), QPointF(p.r8(2), p.r8(3)));
}

Variant blobResults(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const BlobState &s = blobsOf(ctx);
    const Region &g = blobAt(p, 0, s);
    QList<Variant> values;
    for (Feature f : kSummary)
        values.append(feature(g, f, sizeOf(s), QPointF()));
    return variantArray(values);
}

Variant blobEllipse(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    return ellipseAnswer(ellipseOf(blobAt(p, 0, blobsOf(ctx))));
}

// The template's object pixels, by the rule of the last FindBlobs, taken together as one shape;
// nothing when the template has no object pixels.
std::optional<Region> templateShape(CommandContext &ctx, const ParamReader &p, const BlobState &s) {
    const qint32 id = p.memoryId(ctx.provider, 0, false);
    const QImage image = ctx.provider.memory(id).image;
    if (image.isNull())
        p.fail(QStringLiteral("the template memory %1 holds no image").arg(id));
    const QList<bool> mask = objectMask(channelLevels(image, s.channel), s.level, s.white);
    const int width = image.width();
    Region shape;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i]) {
            ++shape.area;
            shape.sumX += double(i % width);
            shape.sumY += double(i / width);
        }
    }
    if (shape.area == 0)
        return std::nullopt;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i])
            addMoments(shape, double(i % width) - shape.cx(), double(i / width) - shape.cy());
    }
    return shape;
}

struct Match {
    double x, y, angle, score;
};

Variant matchList(QList<Match> matches, bool bestFirst, bool higherIsBetter, qint32 maxCount, bool subpixel) {
    if (bestFirst) {
        std::stable_sort(matches.begin(), matches.end(), [higherIsBetter](const Match &a, const Match &b) {
            return higherIsBetter ? a.score > b.score : a.score < b.score;
        });
    }
    if (maxCount > 0 && matches.size() > maxCount)
        matches.resize(maxCount);
    if (matches.isEmpty())
        return Variant(); // nothing found
    QList<Variant> entries;
    for (const Match &m : matches) {
        const double x = subpixel ? tidy(m.x) : std::round(m.x), y = subpixel ? tidy(m.y) : std::round(m.y);
        entries.append(
            variantArray({Variant(x), Variant(y), Variant(tidy(m.angle)), Variant(tidy(m.score))}));
    }
    return variantArray(entries);
}

// Template, method, minimum score, start and end angle, angle step, maximum count (0: all), sort by
// score, subpixel positions. The score compares the blob's area and elongation with the template's;
// the angle turns the template's main axis onto the blob's, within the range, in whole steps.
Variant blobMatchTemplate(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 9, 9);
    const BlobState &s = blobsOf(ctx);
    const std::optional<Region> shape = templateShape(ctx, p, s);
    p.i4In(1, 0, 5, QStringLiteral("the method"));
    const double minScore = p.r8(2);
    const qint32 start = p.i4(3), end = p.i4(4);
    if (end < start)
        p.fail(QStringLiteral("the end angle (%1) lies before the start angle (%2)").arg(end).arg(start));
    const qint32 step = p.i4(5);
    if (step <= 0)
        p.fail(QStringLiteral("the angle step (%1) must be above 0").arg(step));
    const qint32 maxCount =
        p.i4In(6, 0, std::numeric_limits<qint32>::max(), QStringLiteral("the maximum count"));
    const bool sorted = p.boolean(7);
    const bool subpixel = p.boolean(8);
    if (!shape)
        return Variant();
    const Ellipse t = ellipseOf(*shape);
    const double tRatio = t.major > 0 ? t.minor / t.major : 1;
    QList<Match> matches;
    for (qint32 region : s.blobs) {
        const Region &g = s.regions.regions[region];
        const Ellipse e = ellipseOf(g);
        const double ratio = e.major > 0 ? e.minor / e.major : 1;
        const double areaScore =
            double(std::min(g.area, shape->area)) / double(std::max(g.area, shape->area));
        const double score = areaScore * (1 - std::abs(ratio - tRatio));
        double angle = std::fmod(e.angle - t.angle - start, 360.0);
        if (angle < 0)
            angle += 360;
        angle = start + std::round(angle / step) * step;
        if (score >= minScore && angle <= end)
            matches.append({e.cx, e.cy, angle, score});
    }
    return matchList(matches, sorted, true, maxCount, subpixel);
}

// The seven moment invariants of a region.
std::array<double, 7> huMoments(const Region &g) {
    return huInvariants({double(g.area), g.mu20, g.mu02, g.mu11, g.mu30, g.mu03, g.mu21, g.mu12});
}

// Template, method (I1, I2, I3), maximum distance, minimum area ratio (the smaller area over the
// larger), maximum count (0: all). The closest shapes come first.
Variant blobMatchShapes(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const BlobState &s = blobsOf(ctx);
    const std::optional<Region> shape = templateShape(ctx, p, s);
    const qint32 method = p.i4In(1, 0, 2, QStringLiteral("the method"));
    const double maxDistance = p.r8(2);
    const double minAreaRatio = p.r8(3);
    const qint32 maxCount =
        p.i4In(4, 0, std::numeric_limits<qint32>::max(), QStringLiteral("the maximum count"));
    if (!shape)
        return Variant();
    const Ellipse t = ellipseOf(*shape);
    QList<Match> matches;
    for (qint32 region : s.blobs) {
        const Region &g = s.regions.regions[region];
        const double areaRatio =
            double(std::min(g.area, shape->area)) / double(std::max(g.area, shape->area));
        const double distance = shapeDistance(huMoments(*shape), huMoments(g), method);
        if (areaRatio < minAreaRatio || distance > maxDistance)
            continue;
        const Ellipse e = ellipseOf(g);
        double angle = std::fmod(e.angle - t.angle, 360.0);
        if (angle < 0)
            angle += 360;
        matches.append({e.cx, e.cy, angle, distance});
    }
    return matchList(matches, true, false, maxCount, true);
}

} // namespace

QList<CommandRow> DrawContoursBlobAnswerRows() {
    return {
        {600, QStringLiteral("FindContoursEx"), findContoursEx, true},
        {601, QStringLiteral("CopyContours"), copyContours, true},
        {602, QStringLiteral("ContoursNumber"), contoursNumber, true},
        {603, QStringLiteral("BoundingRect"), boundingRect, true},
        {604, QStringLiteral("PointPolygonTest"), pointPolygonTest, true},
        {605, QStringLiteral("FitEllipse"), fitEllipse, true},
        {606, QStringLiteral("ArcLength"), arcLength, true},
        {607, QStringLiteral("CheckContourConvexity"), checkContourConvexity, true},
        {608, QStringLiteral("DrawContours"), drawContours, true},
        {700, QStringLiteral("FindBlobs"), findBlobsCommand, true},
        {701, QStringLiteral("BlobsFilter"), blobsFilter, true},
        {702, QStringLiteral("BlobResult"), blobResult, true},
        {703, QStringLiteral("BlobResults"), blobResults, true},
        {704, QStringLiteral("BlobEllipse"), blobEllipse, true},
        {705, QStringLiteral("BlobMatchTemplate"), blobMatchTemplate, true},
        {706, QStringLiteral("BlobMatchShapes"), blobMatchShapes, true},
    };
}

} // namespace ozarsim
