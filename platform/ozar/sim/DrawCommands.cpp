// The Draw family and DrawChessboardCorners. A draw command writes to its destination a copy of the
// file's whole image with the shape on it; coordinates are relative to the region of interest, so the
// shape is shifted by its origin. A destination equal to the file's own memory is drawn in place.
//
// Common elements of every shape: the colour as r, g, b (0..255, clamped), a thickness and a last
// value. The thickness is at least 1; a negative thickness fills the closed shapes (Rectangle, Circle,
// Ellipse, Sector) and draws the open ones 1 pixel wide. A non-zero last value smooths the edges
// (anti-aliasing); 0 sets whole pixels only. Angles are in degrees and turn clockwise on the picture,
// whose y axis points down.

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ozarsim {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kMaxThickness = 1000;

struct Style {
    QColor colour;
    int thickness = 1;
    bool fill = false;
    bool smooth = false;
};

// Coordinates and lengths are taken as whole pixels of the 32-bit range: a number beyond it, or no
// finite number, is refused rather than drawn somewhere else.
constexpr double kLowest = std::numeric_limits<qint32>::min();
constexpr double kHighest = std::numeric_limits<qint32>::max();

double coordinate(const ParamReader &p, int i) {
    const double v = p.r8(i);
    if (!(v >= kLowest && v <= kHighest))
        p.fail(QStringLiteral("%1 (%2) is out of range").arg(p.where(i)).arg(v));
    return v;
}

QPointF pointAt(const ParamReader &p, int i) {
    return QPointF(coordinate(p, i), coordinate(p, i + 1));
}

// A radius, half axis or arm: not negative, and no longer than a coordinate reaches.
double length(const ParamReader &p, int i, const QString &what) {
    const double v = coordinate(p, i);
    if (v < 0)
        p.fail(QStringLiteral("%1 (%2) must not be negative").arg(what).arg(v));
    return v;
}

// An angle in degrees: any finite number.
double angle(const ParamReader &p, int i) {
    const double v = p.r8(i);
    if (!std::isfinite(v))
        p.fail(QStringLiteral("%1 (%2) is no finite angle").arg(p.where(i)).arg(v));
    return v;
}

// The colour at colourAt (r, g, b), then the thickness and the last value.
Style readStyle(const ParamReader &p, int colourAt, bool closed) {
    Style s;
    s.colour = QColor(p.level(colourAt), p.level(colourAt + 1), p.level(colourAt + 2));
    const qint32 thickness = p.i4(colourAt + 3);
    s.fill = closed && thickness < 0;
    s.thickness = std::clamp(thickness, 1, kMaxThickness);
    s.smooth = p.boolean(colourAt + 4);
    return s;
}

// Paints on a 32-bit copy of the file's whole image and delivers the result in the image's own kind:
// a grey image stays grey and gets the colour's luminance.
template<typename Paint>
Variant drawOnCopy(CommandContext &ctx, qint32 dst, const Style &style, bool keepGrey, Paint paint) {
    const QImage image = ctx.wholeImage();
    const bool grey = keepGrey && image.format() == QImage::Format_Grayscale8;
    QColor colour = style.colour;
    if (grey) {
        const int l = luminance(colour.red(), colour.green(), colour.blue());
        colour = QColor(l, l, l);
    }
    QImage canvas = toRgb(image).convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, style.smooth);
        painter.setRenderHint(QPainter::TextAntialiasing, style.smooth);
        // Whole coordinates name pixel centres, which lie half a pixel into each pixel square.
        painter.translate(QPointF(ctx.roiOrigin()) + QPointF(0.5, 0.5));
        painter.setPen(QPen(colour, style.thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(style.fill ? QBrush(colour) : QBrush(Qt::NoBrush));
        paint(painter);
    }
    const QImage out = canvas.convertToFormat(QImage::Format_RGB888);
    return ctx.deliver(dst, grey ? toGray(out) : out);
}

QPointF along(const QPointF &from, double length, double degrees) {
    return from + QPointF(length * std::cos(degrees * kDegree), length * std::sin(degrees * kDegree));
}

// The points of an elliptic arc: centre, half axes, the rotation of the first axis and the arc's
// start and end angles measured from that axis.
QPolygonF arcPoints(const QPointF &c, double a, double b, double rotation, double start, double end) {
    if (end < start)
        std::swap(start, end);
    const double span = std::min(end - start, 360.0);
    // Segments of about two pixels: enough for a smooth curve at any size.
    const double reach = std::max(a, b) * span * kDegree;
    const int steps = int(std::clamp(std::ceil(reach / 2), 8.0, 2000.0));
    const double cr = std::cos(rotation * kDegree), sr = std::sin(rotation * kDegree);
    QPolygonF points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = (start + span * i / steps) * kDegree;
        const double x = a * std::cos(t), y = b * std::sin(t);
        points.append(c + QPointF(x * cr - y * sr, x * sr + y * cr));
    }
    return points;
}

// An open curve as separate segments: a thin polyline drawn without smoothing leaves out its end pixel,
// a line does not.
QList<QLineF> segments(const QPolygonF &points) {
    QList<QLineF> lines;
    for (qsizetype i = 1; i < points.size(); ++i)
        lines.append(QLineF(points[i - 1], points[i]));
    return lines;
}

Variant drawLine(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 10, 10);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QPointF a = pointAt(p, 1), b = pointAt(p, 3);
    return drawOnCopy(ctx, dst, readStyle(p, 5, false), true, [&](QPainter &g) { g.drawLine(a, b); });
}

// Line2: a start point, a length and an angle.
Variant drawLine2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 10, 10);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QPointF a = pointAt(p, 1);
    const QPointF b = along(a, coordinate(p, 3), angle(p, 4));
    return drawOnCopy(ctx, dst, readStyle(p, 5, false), true, [&](QPainter &g) { g.drawLine(a, b); });
}

// Rectangle: two opposite corners, in either order.
Variant drawRectangle(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 10, 10);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QRectF r = QRectF(pointAt(p, 1), pointAt(p, 3)).normalized();
    return drawOnCopy(ctx, dst, readStyle(p, 5, true), true, [&](QPainter &g) { g.drawRect(r); });
}

Variant drawCircle(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 9, 9);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QPointF c = pointAt(p, 1);
    const double r = length(p, 3, QStringLiteral("the radius"));
    return drawOnCopy(ctx, dst, readStyle(p, 4, true), true, [&](QPainter &g) { g.drawEllipse(c, r, r); });
}

// Ellipse draws the arc; Sector closes it with the two radii into a pie. Filled, both are pies.
Variant drawArc(CommandContext &ctx, const Variant &param, bool sector) {
    ParamReader p(ctx.command, param, 13, 13);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QPointF c = pointAt(p, 1);
    const double a = length(p, 3, QStringLiteral("the first half axis"));
    const double b = length(p, 4, QStringLiteral("the second half axis"));
    const double rotation = angle(p, 5), start = angle(p, 6), end = angle(p, 7);
    const QPolygonF arc = arcPoints(c, a, b, rotation, start, end);
    const bool whole = std::abs(end - start) >= 360;
    const Style style = readStyle(p, 8, true);
    return drawOnCopy(ctx, dst, style, true, [&](QPainter &g) {
        if (whole)
            g.drawPolygon(arc);
        else if (sector || style.fill)
            g.drawPolygon(QPolygonF(arc) << c);
        else
            g.drawLines(segments(arc));
    });
}

Variant drawEllipse(CommandContext &ctx, const Variant &param) {
    return drawArc(ctx, param, false);
}
Variant drawSector(CommandContext &ctx, const Variant &param) {
    return drawArc(ctx, param, true);
}

// Cross: two arms through the point; the first reaches size1 each way along the angle, the second
// size2 each way across it.
Variant drawCross(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 11, 11);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QPointF c = pointAt(p, 1);
    const double s1 = length(p, 3, QStringLiteral("the first arm"));
    const double s2 = length(p, 4, QStringLiteral("the second arm"));
    const double turn = angle(p, 5);
    return drawOnCopy(ctx, dst, readStyle(p, 6, false), true, [&](QPainter &g) {
        g.drawLine(along(c, s1, turn), along(c, s1, turn + 180));
        g.drawLine(along(c, s2, turn + 90), along(c, s2, turn - 90));
    });
}

// The eight font choices: plain, small, heavy, serif, heavy serif, small serif, italic, italic serif.
QFont fontFor(int choice, double scale, int thickness, bool smooth) {
    const bool serif = choice == 3 || choice == 4 || choice == 5 || choice == 7;
    QFont font(serif ? QStringLiteral("Serif") : QStringLiteral("Sans Serif"));
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    const double base = (choice == 1 || choice == 5) ? 16 : 22;
    font.setPixelSize(std::max(1, int(std::lround(std::min(base * scale, 2000.0)))));
    font.setBold(choice == 2 || choice == 4 || thickness >= 2);
    font.setItalic(choice >= 6);
    if (!smooth)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Text: dst, x, y, the text, r, g, b, the font choice 0..7, then the scale, the thickness (2 and more
// is bold), the smoothing flag and the origin flag (non-zero: (x, y) is the left end of the baseline;
// 0: the top-left corner of the text).
Variant drawText(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 12, 12);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    QPointF at = pointAt(p, 1);
    const QString text = p.text(3);
    Style style;
    style.colour = QColor(p.level(4), p.level(5), p.level(6));
    const qint32 choice = p.i4In(7, 0, 7, QStringLiteral("the font"));
    const double scale = p.r8(8);
    if (!(scale > 0))
        p.fail(QStringLiteral("the scale (%1) must be above 0").arg(scale));
    const qint32 thickness = p.i4(9);
    style.smooth = p.boolean(10);
    const bool baseline = p.boolean(11);
    const QFont font = fontFor(choice, scale, thickness, style.smooth);
    if (!baseline)
        at.ry() += QFontMetricsF(font).ascent();
    return drawOnCopy(ctx, dst, style, true, [&](QPainter &g) {
        g.setFont(font);
        g.drawText(at, text);
    });
}

// DrawChessboardCorners: dst, w, h, found, corners (as FindChessboardCorners answers them). Each
// corner gets a small ring and cross; a found board also gets the line through its corners in order,
// one colour per row. The copy is always in colour so the rows can be told apart.
Variant drawChessboardCorners(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 w = p.i4In(1, 1, 1000, QStringLiteral("the board width"));
    const qint32 h = p.i4In(2, 1, 1000, QStringLiteral("the board height"));
    const bool found = p.boolean(3);
    const VariantArray list = p.array(4);
    QList<QPointF> corners;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Variant corner = list.at(i);
        if (!corner.isArray() || corner.array().size() < 2)
            p.fail(QStringLiteral("corner %1 of element 4 is no array (x, y)").arg(i));
        ParamReader xy(ctx.command, corner, 2, std::numeric_limits<int>::max());
        try {
            corners.append(pointAt(xy, 0));
        } catch (const AutomationError &) {
            p.fail(QStringLiteral("corner %1 of element 4 holds no numbers of the coordinate range").arg(i));
        }
    }
    static const QColor rowColours[] = {QColor(255, 0, 0),  QColor(255, 128, 0), QColor(200, 200, 0),
                                        QColor(0, 255, 0),  QColor(0, 200, 200), QColor(0, 0, 255),
                                        QColor(255, 0, 255)};
    const bool asBoard = found && corners.size() == qsizetype(w) * h;
    Style style;
    style.colour = rowColours[0];
    style.smooth = true;
    return drawOnCopy(ctx, dst, style, false, [&](QPainter &g) {
        constexpr double r = 4;
        for (qsizetype i = 0; i < corners.size(); ++i) {
            const QColor colour = asBoard ? rowColours[(i / w) % 7] : rowColours[0];
            g.setPen(QPen(colour, 1));
            if (asBoard && i > 0)
                g.drawLine(corners[i - 1], corners[i]);
            const QPointF c = corners[i];
            g.drawEllipse(c, r, r);
            g.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            g.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        }
    });
}

} // namespace

QList<CommandRow> DrawCommandRows() {
    return {
        {500, QStringLiteral("Line"), drawLine, true},
        {501, QStringLiteral("Line2"), drawLine2, true},
        {502, QStringLiteral("Rectangle"), drawRectangle, true},
        {503, QStringLiteral("Circle"), drawCircle, true},
        {504, QStringLiteral("Ellipse"), drawEllipse, true},
        {505, QStringLiteral("Sector"), drawSector, true},
        {506, QStringLiteral("Cross"), drawCross, true},
        {507, QStringLiteral("Text"), drawText, true},
        {1110, QStringLiteral("DrawChessboardCorners"), drawChessboardCorners, true},
    };
}

} // namespace ozarsim
