// The General commands that read or write single pixels, compute with vectors, or keep the memory's
// update mark and help text. Points are relative to the region of interest, as the image window's
// selection gives them.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QVariant>

#include <array>
#include <cmath>

namespace ozarsim {

namespace {

// The point of elements at and at + 1; refuses a point outside the image it addresses.
QPoint pointIn(const ParamReader &p, int at, const QImage &image) {
    const QPoint point(p.i4(at), p.i4(at + 1));
    if (!image.rect().contains(point))
        p.fail(QStringLiteral("the point (%1, %2) lies outside the %3 x %4 image")
                   .arg(point.x())
                   .arg(point.y())
                   .arg(image.width())
                   .arg(image.height()));
    return point;
}

Variant putColor(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 6, 6);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const QPoint point = pointIn(p, 1, ctx.sourceImage()) + ctx.roiOrigin();
    const int r = p.i4In(3, 0, 255, QStringLiteral("the red level"));
    const int g = p.i4In(4, 0, 255, QStringLiteral("the green level"));
    const int b = p.i4In(5, 0, 255, QStringLiteral("the blue level"));
    // The whole image with the one pixel changed; a grey image takes the colour's grey level.
    QImage image = ctx.wholeImage();
    uchar *pixel = image.scanLine(point.y());
    if (image.format() == QImage::Format_Grayscale8) {
        pixel[point.x()] = uchar(luminance(r, g, b));
    } else {
        pixel += point.x() * 3;
        pixel[0] = uchar(r);
        pixel[1] = uchar(g);
        pixel[2] = uchar(b);
    }
    return ctx.deliver(dst, image);
}

// A grey pixel answers its level alone; a colour pixel answers red, green and blue.
Variant getColor(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const QImage image = ctx.sourceImage();
    const QPoint point = pointIn(p, 0, image);
    const uchar *pixel = image.constScanLine(point.y());
    if (image.format() == QImage::Format_Grayscale8)
        return Variant(qint32(pixel[point.x()]));
    pixel += point.x() * 3;
    return longArray({pixel[0], pixel[1], pixel[2]});
}

enum Condition { EqualToLevel = 0, LevelOrBrighter = 1, LevelOrDarker = 2 };

// Walks from the start point (included) right, left, down or up to the first grey level that meets
// the condition; (-1, -1) when the walk leaves the image first.
Variant searchPoint(CommandContext &ctx, const Variant &param) {
    static const QPoint steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    ParamReader p(ctx.command, param, 5, 5);
    const QImage grey = toGray(ctx.sourceImage());
    QPoint point = pointIn(p, 0, grey);
    const QPoint step = steps[p.i4In(2, 0, 3, QStringLiteral("the direction"))];
    const int level = p.i4In(3, 0, 255, QStringLiteral("the level"));
    const int condition = p.i4In(4, 0, 2, QStringLiteral("the condition"));
    for (; grey.rect().contains(point); point += step) {
        const int v = grey.constScanLine(point.y())[point.x()];
        if ((condition == EqualToLevel && v == level) || (condition == LevelOrBrighter && v >= level) ||
            (condition == LevelOrDarker && v <= level))
            return longArray({point.x(), point.y()});
    }
    return longArray({-1, -1});
}

using Vector3 = std::array<double, 3>;

// The parameter Array(Array(x1, y1, z1), Array(x2, y2, z2)).
std::array<Vector3, 2> twoVectors(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    std::array<Vector3, 2> vectors;
    for (int i = 0; i < 2; ++i) {
        const ParamReader v(QStringLiteral("%1 (element %2)").arg(ctx.command).arg(i), Variant(p.array(i)), 3,
                            3);
        vectors[size_t(i)] = {v.r8(0), v.r8(1), v.r8(2)};
    }
    return vectors;
}

Variant distance(CommandContext &ctx, const Variant &param) {
    const auto [a, b] = twoVectors(ctx, param);
    return Variant(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
}

Variant innerProduct(CommandContext &ctx, const Variant &param) {
    const auto [a, b] = twoVectors(ctx, param);
    return Variant(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

Variant outerProduct(CommandContext &ctx, const Variant &param) {
    const auto [a, b] = twoVectors(ctx, param);
    return Variant(
        VariantArray::fromList(VT_R8, {Variant(a[1] * b[2] - a[2] * b[1]), Variant(a[2] * b[0] - a[0] * b[2]),
                                       Variant(a[0] * b[1] - a[1] * b[0])}));
}

// The stamp a memory had when its update mark was last cleared. It is kept as a property of the
// provider, so that it lives and ends with the provider's memories; 0 until the first clearing, so a
// memory counts as updated from the start.
QByteArray clearedStampName(qint32 memoryId) {
    return QByteArrayLiteral("clearedStamp.") + QByteArray::number(memoryId);
}

Variant isUpdated(CommandContext &ctx, const Variant &param) {
    ParamReader(ctx.command, param, 0, 0); // refuses any parameter
    const double stamp = ctx.memory().stamp;
    return Variant(stamp > ctx.provider.property(clearedStampName(ctx.memoryId)).toDouble());
}

Variant clearUpdated(CommandContext &ctx, const Variant &param) {
    ParamReader(ctx.command, param, 0, 0); // refuses any parameter
    const double stamp = ctx.memory().stamp;
    ctx.provider.setProperty(clearedStampName(ctx.memoryId), stamp);
    return Variant();
}

// An Empty parameter clears the help text: the image window sends Empty while the row is untouched.
Variant putHelp(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 0, 1);
    ctx.memory().help = p.has(0) ? p.text(0) : QString();
    return Variant();
}

} // namespace

QList<CommandRow> GeneralAnswerRows() {
    return {
        {103, QStringLiteral("PutColor"), putColor, true},
        {104, QStringLiteral("GetColor"), getColor, true},
        {106, QStringLiteral("SearchPoint"), searchPoint, true},
        {108, QStringLiteral("Distance"), distance, true},
        {109, QStringLiteral("InnerProduct"), innerProduct, true},
        {110, QStringLiteral("OuterProduct"), outerProduct, true},
        {113, QStringLiteral("IsUpdated"), isUpdated, false},
        {114, QStringLiteral("ClearUpdated"), clearUpdated, true},
        {115, QStringLiteral("PutHelp"), putHelp, true},
    };
}

} // namespace ozarsim
