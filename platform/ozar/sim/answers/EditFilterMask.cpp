// The Edit, Filter and Mask commands that have no rows elsewhere. Each reads the file's image within
// its region of interest (Cut and Paste work on the whole image) and writes what it makes to its
// destination; 0 answers it as BMP bytes, another ID stores it there and answers Empty. No command of
// these families has result rows.
//
// A grey image stays grey and a colour image is filtered channel by channel, except for the commands
// defined on grey levels (thresholds, edges, corners, back projection), which read the grey image and
// write a grey one. Filters read beyond the image edge as the nearest edge pixel.

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

namespace ozarsim {

namespace {

// Rounds to the nearest byte and clips to 0..255, so filters can hand it any real. The negated
// test also sends NaN to 0. For example, -3 gives 0, 127.5 gives 128 (lround rounds halves away
// from zero), and 254.6 gives 255.
quint8 toByte(double v) {
    if (!(v > 0))
        return 0;
    return v >= 255 ? quint8(255) : quint8(std::lround(v));
}

// One channel of an image as reals, so that filters can work past 0..255 before the result is cut.
struct Plane {
    int w = 0;
    int h = 0;
    // Row-major values at index y * w + x. The sizing constructor gives it w * h entries.
    QList<double> v;

    Plane() = default;
    // The product is taken in qsizetype, so a large width times height does not overflow int
    // before the list is sized.
    Plane(int width, int height, double fill = 0) : w(width), h(height), v(qsizetype(width) * height, fill) {}
    double &at(int x, int y) { return v[qsizetype(y) * w + x]; }
    double at(int x, int y) const { return v[qsizetype(y) * w + x]; }
    // Replicates the edge for reads outside the plane. On a plane 4 wide, x = -2 reads column 0
    // and x = 6 reads column 3. This needs w and h of at least 1.
    double clamped(int x, int y) const { return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); }
};

// Only Format_Grayscale8 counts as grey. Every other format is sent through toRgb before its bytes
// are read.
bool isGrey(const QImage &image) {
    return image.format() == QImage::Format_Grayscale8;
}

// Splits the pixels into one plane per byte of a pixel. A grey image gives one plane. A colour
// image gives three, the bytes read as s[x * 3 + c], so the planes follow the converted image's
// byte order.
QList<Plane> planesOf(const QImage &source) {
    const QImage image = isGrey(source) ? source : toRgb(source);
    const int channels = isGrey(image) ? 1 : 3;
    // Every plane starts zero-filled at the image's size and is then overwritten pixel by pixel.
    QList<Plane> planes(channels, Plane(image.width(), image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const uchar *s = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < channels; ++c)
                planes[c].at(x, y) = s[x * channels + c];
    }
    return planes;
}

Plane greyPlane(const QImage &image) {
    // The grey level plane comes first, the only one when toGray yields a grey image. Commands
    // defined on grey levels take it, whatever the source's format.
    return planesOf(toGray(image)).first();
}

// Rebuilds bytes from planes. One plane gives Format_Grayscale8 and three give Format_RGB888, each
// value clipped by toByte. The size comes from the first plane, so every plane must match it and
// the list must not be empty.
QImage imageOf(const QList<Plane> &planes) {
    const int channels = int(planes.size());
    const Plane &first = planes.first();
    QImage image(first.w, first.h, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < first.h; ++y) {
        uchar *d = image.scanLine(y);
        for (int x = 0; x < first.w; ++x)
            for (int c = 0; c < channels; ++c)
                d[x * channels + c] = toByte(planes[c].at(x, y));
    }
    return image;
}

QImage imageOf(const Plane &plane) {
    return imageOf(QList<Plane>{plane});
}

// Runs one filter on each channel and reassembles the result, so a grey source stays grey. The
// output takes the filtered planes' size, which lets filters such as pyrDown change it.
QImage perChannel(const QImage &image, const std::function<Plane(const Plane &)> &filter) {
    QList<Plane> planes = planesOf(image);
    for (Plane &plane : planes)
        plane = filter(plane);
    return imageOf(planes);
}

// Correlation with a kernel along one axis, centred on the kernel's middle element.
Plane correlate(const Plane &in, const QList<double> &kernel, bool horizontal) {
    // The output is the same size as the input. Taps past the edge read the edge pixel through
    // clamped.
    Plane out(in.w, in.h);
    // For a 5-tap kernel the anchor is 2, so pixel x sums taps at x-2..x+2. The kernel is not
    // flipped, so {-1, 0, 1} gives in(x+1) - in(x-1).
    const int anchor = int(kernel.size()) / 2;
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            double sum = 0;
            for (int i = 0; i < kernel.size(); ++i)
                sum +=
                    kernel[i] * (horizontal ? in.clamped(x + i - anchor, y) : in.clamped(x, y + i - anchor));
            out.at(x, y) = sum;
        }
    }
    return out;
}

Plane separable(const Plane &in, const QList<double> &kx, const QList<double> &ky) {
    // Rows first, then columns. The intermediate stays real, so nothing is rounded or clipped
    // between the two passes.
    return correlate(correlate(in, kx, true), ky, false);
}

QList<double> convolved(const QList<double> &a, const QList<double> &b) {
    // The full discrete convolution, of length a + b - 1. For example, {1, 1} with {-1, 1} gives
    // {-1, 0, 1}.
    QList<double> out(a.size() + b.size() - 1, 0.0);
    for (qsizetype i = 0; i < a.size(); ++i)
        for (qsizetype j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    return out;
}

// The Sobel kernel of a derivative order along one axis; aperture 1 takes the plain 3-tap derivative
// and no smoothing.
QList<double> sobelKernel(int order, int aperture) {
    // Aperture 1 indexes the table by order, so the order must be 0, 1 or 2. Laplace uses it with
    // order 2 on both axes, which sums to the 4-neighbour kernel.
    if (aperture == 1) {
        static const QList<double> plain[] = {{1}, {-1, 0, 1}, {1, -2, 1}};
        return plain[order];
    }
    QList<double> k{1};
    // Smoothing taps are added first, then one difference per order, so the kernel always has
    // aperture taps. Aperture 3 gives {1, 2, 1} for order 0 and {1, -2, 1} for order 2. Aperture 5
    // with order 1 gives {1, 3, 3, 1} convolved with {-1, 1}, which is {-1, -2, 0, 2, 1}.
    for (int i = 0; i < aperture - 1 - order; ++i)
        k = convolved(k, {1, 1});
    for (int i = 0; i < order; ++i)
        k = convolved(k, {-1, 1});
    return k;
}

Plane derivative(const Plane &in, int xOrder, int yOrder, int aperture) {
    // The x kernel runs along rows and the y kernel along columns. Orders (1, 1) give the mixed
    // derivative Dxy.
    return separable(in, sobelKernel(xOrder, aperture), sobelKernel(yOrder, aperture));
}

// Below this a sigma's variance rounds to 0; its weights are the centre's alone either way.
constexpr double kLeastSigma = 1e-150;

QList<double> gaussianKernel(int size, double sigma) {
    // A non-positive sigma is derived from the size. Size 3 gives 0.8 and size 5 gives 0.3 * (2 -
    // 1) + 0.8 = 1.1.
    if (sigma <= 0)
        sigma = 0.3 * ((size - 1) * 0.5 - 1) + 0.8;
    // The floor keeps 2 * sigma * sigma from being 0, so the exponent never divides by zero.
    sigma = std::max(sigma, kLeastSigma);
    QList<double> k(size);
    double sum = 0;
    for (int i = 0; i < size; ++i) {
        // The taps sit symmetrically about the middle, at -(size-1)/2 .. +(size-1)/2.
        const double d = i - (size - 1) / 2.0;
        k[i] = std::exp(-d * d / (2 * sigma * sigma));
        sum += k[i];
    }
    // Normalising to a sum of 1 keeps a flat area's level unchanged.
    for (double &v : k)
        v /= sum;
    return k;
}

QList<double> boxKernel(int size, double weight) {
    // A weight of 1 / size gives a mean. A weight of 1 gives a plain sum, as BlurNoScale and the
    // Harris block use.
    return QList<double>(size, weight);
}

// Takes the plane by value and returns the changed copy, leaving the caller's plane untouched.
Plane absolute(Plane p) {
    for (double &v : p.v)
        v = std::abs(v);
    return p;
}

// Scales the plane so that its largest value becomes 255 (negative values become 0).
Plane stretched(Plane p) {
    // If the largest value is 40, a value of 10 becomes 63.75, which toByte writes as 64. If no
    // value is above 0, every value becomes 0.
    const double top = *std::max_element(p.v.cbegin(), p.v.cend());
    for (double &v : p.v)
        v = top > 0 ? std::max(v, 0.0) * 255.0 / top : 0.0;
    return p;
}

qint32 oddSize(const ParamReader &p, int i, qint32 lo, qint32 hi, const QString &what) {
    // The range is checked first, then the parity. With the bounds 3..255, a block of 4 fails and
    // 5 passes.
    const qint32 n = p.i4In(i, lo, hi, what);
    if (n % 2 == 0)
        p.fail(QStringLiteral("%1 (%2) must be odd").arg(what).arg(n));
    return n;
}

qint32 aperture(const ParamReader &p, int i, bool allowOne = true) {
    const qint32 n = p.i4(i);
    // Canny passes allowOne as false, so it takes only 3, 5 or 7.
    if (!(n == 3 || n == 5 || n == 7 || (allowOne && n == 1)))
        p.fail(QStringLiteral("the aperture size (%1) must be %2")
                   .arg(n)
                   .arg(allowOne ? QStringLiteral("1, 3, 5 or 7") : QStringLiteral("3, 5 or 7")));
    return n;
}

QImage imageOfMemory(CommandContext &ctx, const ParamReader &p, int i) {
    // Reads the image stored under the ID in parameter i. An entry whose image is null is refused
    // with the ID and the parameter's place.
    const qint32 id = p.memoryId(ctx.provider, i, false);
    const QImage image = ctx.provider.memory(id).image;
    if (image.isNull())
        p.fail(QStringLiteral("image memory %1 (%2) holds no image").arg(id).arg(p.where(i)));
    return image;
}

// A second image that works with the file's: of the size of the region of interest, or of the whole
// image's size, of which the same region is read.
QImage operandImage(CommandContext &ctx, const ParamReader &p, int i) {
    const QImage operand = imageOfMemory(ctx, p, i);
    const QImage source = ctx.sourceImage();
    // The region-sized case is tested first. When the region covers the whole image both sizes
    // match, and the operand is taken as is.
    if (operand.size() == source.size())
        return operand;
    // With a 640 x 480 picture and a 100 x 50 region at (20, 30), a 640 x 480 operand is cut to
    // its own 100 x 50 block at (20, 30). That block lines up pixel for pixel with the region.
    if (operand.size() == ctx.wholeImage().size())
        return operand.copy(QRect(ctx.roiOrigin(), source.size()));
    p.fail(QStringLiteral("the %1 x %2 image of %3 does not match the %4 x %5 image")
               .arg(operand.width())
               .arg(operand.height())
               .arg(p.where(i))
               .arg(source.width())
               .arg(source.height()));
}

// --- Edit ----------------------------------------------------------------------------------------------

// The rectangle is in picture coordinates, not relative to the region of interest.
Variant cut(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // All four values are read before any check, so failures report the rectangle as given.
    const qint32 x = p.i4(1), y = p.i4(2), w = p.i4(3), h = p.i4(4);
    if (w <= 0 || h <= 0)
        p.fail(
            QStringLiteral("the rectangle needs a width and a height above 0 (%1 x %2 given)").arg(w).arg(h));
    const QImage image = ctx.wholeImage();
    // Clipping to the picture keeps the part that overlaps it. For example, (-10, -10, 30, 30) on
    // a 100 x 100 image becomes (0, 0, 20, 20).
    const QRect inside =
        checkedRect(ctx.command, QStringLiteral("the rectangle"), x, y, w, h).intersected(image.rect());
    if (inside.isEmpty())
        p.fail(QStringLiteral("the rectangle (%1, %2, %3, %4) lies outside the %5 x %6 image")
                   .arg(x)
                   .arg(y)
                   .arg(w)
                   .arg(h)
                   .arg(image.width())
                   .arg(image.height()));
    return ctx.deliver(dst, image.copy(inside));
}

// The whole image with the source image laid over it, its top left corner at the point.
Variant paste(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    QImage piece = imageOfMemory(ctx, p, 1);
    QImage canvas = ctx.wholeImage();
    const QPoint origin = ctx.roiOrigin();
    // The point is relative to the region, so the region's origin is added. It is added in qint64
    // so a large point cannot overflow int. With origin (20, 30) and point (5, 5), the piece's
    // corner lands at (25, 35) on the whole image.
    const QRect placed = checkedRect(ctx.command, QStringLiteral("the place of the source image"),
                                     qint64(p.i4(2)) + origin.x(), qint64(p.i4(3)) + origin.y(),
                                     piece.width(), piece.height());
    const QPoint at = placed.topLeft();
    const QRect target = placed.intersected(canvas.rect());
    if (target.isEmpty())
        p.fail(QStringLiteral("the source image placed at (%1, %2) lies outside the image")
                   .arg(p.i4(2))
                   .arg(p.i4(3)));
    // If either image is colour, both become colour so their bytes per pixel match for the row
    // copies. Two grey images stay grey.
    if (!isGrey(piece) || !isGrey(canvas)) {
        piece = toRgb(piece);
        canvas = toRgb(canvas);
    }
    const int bytes = isGrey(canvas) ? 1 : 3;
    // Only the overlap is copied. A piece hanging off the left edge, with at.x = -3 and
    // target.left = 0, is read from its column 3 onward.
    for (int y = target.top(); y <= target.bottom(); ++y)
        std::memcpy(canvas.scanLine(y) + target.left() * bytes,
                    piece.constScanLine(y - at.y()) + (target.left() - at.x()) * bytes,
                    size_t(target.width() * bytes));
    return ctx.deliver(dst, canvas);
}

// The low three bits of the flags choose nearest (0) or linear (any other) sampling; 8 fills what
// falls outside the image with 0 instead of the nearest edge pixel; 16 takes the matrix as the map
// from destination to source.
struct WarpFlags {
    // warpFlags sets all three fields, so these defaults apply only to a WarpFlags built
    // elsewhere.
    bool linear = true;
    bool fillOutliers = true;
    bool inverseMap = false;
};

WarpFlags warpFlags(const ParamReader &p, int i) {
    const qint32 flags = p.i4(i);
    // The accepted values are 0..4, 8..12, 16..20 and 24..28. Flags 9 give linear sampling with a
    // zero fill; 16 gives nearest sampling with edge pixels and the matrix taken as the inverse.
    if (flags < 0 || (flags & ~31) != 0 || (flags & 7) > 4)
        p.fail(QStringLiteral("the flags (%1) must be an interpolation 0..4 plus 8 and 16").arg(flags));
    return {(flags & 7) != 0, (flags & 8) != 0, (flags & 16) != 0};
}

// Maps a destination pixel to its source position; false where the map is undefined.
using InverseMap = std::function<bool(double x, double y, double &sx, double &sy)>;

// Pulls each destination pixel from its source position, so the output has the source's size.
// Pixels the map leaves undefined or NaN keep their initial 0.
QImage warped(const QImage &source, const InverseMap &map, const WarpFlags &flags) {
    const QList<Plane> in = planesOf(source);
    QList<Plane> out(in.size(), Plane(source.width(), source.height()));
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sx = 0, sy = 0;
            if (!map(x, y, sx, sy) || std::isnan(sx) || std::isnan(sy))
                continue;
            // Pixel centres lie on whole coordinates, so the image spans -0.5 .. size - 0.5. For
            // example, sx = -0.3 is inside and sx = -0.6 is outside.
            const bool outside = !(sx > -0.5 && sx < w - 0.5 && sy > -0.5 && sy < h - 0.5);
            if (outside && flags.fillOutliers)
                continue;
            // Reads beyond the edge take the edge pixel: a position farther out reads as one just there.
            sx = std::clamp(sx, -1.0, double(w));
            // This also keeps far positions, and their floor or lround, well inside int before
            // sampling.
            sy = std::clamp(sy, -1.0, double(h));
            for (qsizetype c = 0; c < in.size(); ++c) {
                const Plane &s = in[c];
                double v = 0;
                if (flags.linear) {
                    // At sx = 2.25 the read is 0.75 of column 2 plus 0.25 of column 3, blended the
                    // same way between two rows.
                    const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
                    const double ax = sx - x0, ay = sy - y0;
                    v = (1 - ay) * ((1 - ax) * s.clamped(x0, y0) + ax * s.clamped(x0 + 1, y0)) +
                        ay * ((1 - ax) * s.clamped(x0, y0 + 1) + ax * s.clamped(x0 + 1, y0 + 1));
                } else {
                    // lround sends halves away from zero, so 2.5 reads column 3.
                    v = s.clamped(int(std::lround(sx)), int(std::lround(sy)));
                }
                out[c].at(x, y) = v;
            }
        }
    }
    return imageOf(out);
}

using Affine = std::array<double, 6>; // m11 m12 m13 m21 m22 m23

// A singular matrix inverts to zeros, which maps every pixel to the source's first pixel.
Affine inverted(const Affine &m) {
    // The 2 x 2 part is inverted through its adjugate over the determinant. The shift becomes -A *
    // t.
    double d = m[0] * m[4] - m[1] * m[3];
    d = d != 0 ? 1 / d : 0;
    const double a11 = m[4] * d, a12 = -m[1] * d, a21 = -m[3] * d, a22 = m[0] * d;
    // A pure shift {1, 0, 5, 0, 1, 3} inverts to {1, 0, -5, 0, 1, -3}.
    return {a11, a12, -a11 * m[2] - a12 * m[5], a21, a22, -a21 * m[2] - a22 * m[5]};
}

QImage affineWarped(const QImage &source, const Affine &m, const WarpFlags &flags) {
    // warped needs the destination-to-source map. A matrix already given that way is used as is;
    // otherwise it is inverted first.
    const Affine a = flags.inverseMap ? m : inverted(m);
    return warped(
        source,
        [&a](double x, double y, double &sx, double &sy) {
            sx = a[0] * x + a[1] * y + a[2];
            sy = a[3] * x + a[4] * y + a[5];
            return true;
        },
        flags);
}

// Turns counter-clockwise on the picture for a positive angle, about a centre relative to the region.
Variant rotate(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const double cx = p.r8(1), cy = p.r8(2);
    // The angle arrives in degrees.
    const double angle = p.r8(3) * std::numbers::pi / 180.0;
    const WarpFlags flags = warpFlags(p, 4);
    const double a = std::cos(angle), b = std::sin(angle);
    // A rotation about (cx, cy) that keeps the centre fixed, in region coordinates since it warps
    // the region's image. At 90 degrees a = 0 and b = 1, so (cx + 1, cy) goes to (cx, cy - 1):
    // right of the centre moves up, which is counter-clockwise with y pointing down.
    const Affine m{a, b, (1 - a) * cx - b * cy, -b, a, b * cx + (1 - a) * cy};
    return ctx.deliver(dst, affineWarped(ctx.sourceImage(), m, flags));
}

enum FlipMode { UpsideDown = 0, Mirror = 1, Both = 2 };

Variant flip(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 mode = p.i4In(1, 0, 2, QStringLiteral("the flip mode"));
    const QImage source = ctx.sourceImage();
    // The output takes the source's format, and each pixel's 1 or 3 bytes are copied unchanged.
    QImage out(source.size(), source.format());
    const int bytes = isGrey(source) ? 1 : 3;
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        // Mirror keeps the row order; UpsideDown and Both read rows bottom up.
        const uchar *s = source.constScanLine(mode == Mirror ? y : h - 1 - y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            std::memcpy(d + x * bytes, s + (mode == UpsideDown ? x : w - 1 - x) * bytes, size_t(bytes));
    }
    return ctx.deliver(dst, out);
}

// Red, green and blue go to the three destinations; a grey image gives its levels to each. 0 leaves
// that channel out, since one answer cannot carry three images.
Variant split(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    qint32 dst[3];
    for (int c = 0; c < 3; ++c)
        dst[c] = p.memoryId(ctx.provider, c, true);
    // At least one destination must be non-zero, or the command would have nothing to write.
    if (dst[0] == 0 && dst[1] == 0 && dst[2] == 0)
        p.fail(QStringLiteral("no channel has a destination image"));
    const QList<Plane> planes = planesOf(ctx.sourceImage());
    for (int c = 0; c < 3; ++c) {
        if (dst[c] != 0)
            ctx.deliver(dst[c], imageOf(planes[planes.size() == 1 ? 0 : c]));
    }
    return Variant();
}

// --- Filter: thresholds -----------------------------------------------------------------------------------

Variant convertGray(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    // The region's image becomes grey whatever its format, and goes straight to the destination.
    return ctx.deliver(p.memoryId(ctx.provider, 0, true), toGray(ctx.sourceImage()));
}

// Marks with 255 the grey levels from the lower to the upper threshold, both included.
Variant threshold2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const double lower = p.r8(1), upper = p.r8(2);
    Plane grey = greyPlane(ctx.sourceImage());
    // With lower 100 and upper 150, 100 and 150 become 255 and 151 becomes 0. A lower value above
    // the upper one marks nothing.
    for (double &v : grey.v)
        v = v >= lower && v <= upper ? 255 : 0;
    return ctx.deliver(dst, imageOf(grey));
}

Variant adaptiveThreshold(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 6, 6);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // The marking value is clipped like a pixel, so 300 marks with 255.
    const double maxValue = toByte(p.r8(1));
    const bool gaussian = p.i4In(2, 0, 1, QStringLiteral("the adaptive method")) == 1;
    const bool inverted = p.i4In(3, 0, 1, QStringLiteral("the threshold type")) == 1;
    const qint32 block = oddSize(p, 4, 3, 255, QStringLiteral("the block size"));
    const double offset = p.r8(5);
    Plane grey = greyPlane(ctx.sourceImage());
    // The local level is either a plain mean over the block or a Gaussian-weighted mean whose
    // sigma comes from the block size. Both kernels sum to 1.
    const QList<double> k = gaussian ? gaussianKernel(block, 0) : boxKernel(block, 1.0 / block);
    const Plane mean = separable(grey, k, k);
    for (qsizetype i = 0; i < grey.v.size(); ++i)
        grey.v[i] = (grey.v[i] > mean.v[i] - offset) != inverted ? maxValue : 0;
    return ctx.deliver(dst, imageOf(grey));
}

// --- Filter: smoothing -------------------------------------------------------------------------------------

enum SmoothType { BlurNoScale = 0, Blur = 1, Gaussian = 2, Median = 3, Bilateral = 4 };

Plane medianOf(const Plane &in, int size) {
    Plane out(in.w, in.h);
    const int r = size / 2;
    // One buffer of size * size values is reused for every pixel, refilled each time with
    // edge-replicated neighbours.
    QList<double> window(qsizetype(size) * size);
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            qsizetype n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    window[n++] = in.clamped(x + dx, y + dy);
            // The window has an odd count, since smooth checks that the size is odd, so n / 2 is
            // the true median. A 3 x 3 window gives the fifth smallest of nine values.
            std::nth_element(window.begin(), window.begin() + n / 2, window.end());
            out.at(x, y) = window[n / 2];
        }
    }
    return out;
}

Plane bilateralOf(const Plane &in, int size, double sigmaColour, double sigmaSpace) {
    // The floors keep both exponent divisors above 0.
    sigmaColour = std::max(sigmaColour, kLeastSigma);
    sigmaSpace = std::max(sigmaSpace, kLeastSigma);
    Plane out(in.w, in.h);
    const int r = size / 2;
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            const double centre = in.at(x, y);
            double sum = 0, weights = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const double v = in.clamped(x + dx, y + dy);
                    // Each weight multiplies a closeness term and a likeness term. The centre
                    // itself weighs exp(0) = 1, so weights is at least 1 and the division below is
                    // defined.
                    const double w = std::exp(-(dx * dx + dy * dy) / (2 * sigmaSpace * sigmaSpace) -
                                              (v - centre) * (v - centre) / (2 * sigmaColour * sigmaColour));
                    sum += w * v;
                    weights += w;
                }
            }
            out.at(x, y) = sum / weights;
        }
    }
    return out;
}

// Parameters 1 and 2 are the aperture's width and height (0: as wide as high); 3 and 4 the Gaussian's
// sigmas (0: from the aperture), or the bilateral filter's colour and space sigmas.
Variant smooth(CommandContext &ctx, const Variant &param) {
    // By the reads below, parameter 1 is the type and 2 the width. Parameter 3 is the height, read
    // only for the box and Gaussian filters. Parameters 4 and 5 are the two sigmas.
    ParamReader p(ctx.command, param, 6, 6);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 type = p.i4In(1, 0, 4, QStringLiteral("the smooth type"));
    const double sigma1 = p.r8(4), sigma2 = p.r8(5);
    std::function<Plane(const Plane &)> filter;
    if (type == Median || type == Bilateral) {
        // The median and bilateral filters read only the width, odd in 1..31, as a square window.
        const qint32 size = oddSize(p, 2, 1, 31, QStringLiteral("the aperture width"));
        if (type == Median)
            filter = [size](const Plane &in) { return medianOf(in, size); };
        else
            filter = [size, sigma1, sigma2](const Plane &in) {
                // sigma1 goes in as the colour sigma and sigma2 as the space sigma. A value of 0
                // or less becomes 1.
                return bilateralOf(in, size, sigma1 > 0 ? sigma1 : 1, sigma2 > 0 ? sigma2 : 1);
            };
    } else {
        // A width of 0 is allowed only for a Gaussian with a positive first sigma; every other
        // case needs 1..255.
        qint32 width = type == Gaussian && sigma1 > 0
                           ? p.i4In(2, 0, 255, QStringLiteral("the aperture width"))
                           : p.i4In(2, 1, 255, QStringLiteral("the aperture width"));
        if (width == 0) {
            // The aperture the sigma gives obeys the limit of one given.
            const double fromSigma = std::round(sigma1 * 6 + 1);
            if (!(fromSigma <= 255))
                p.fail(QStringLiteral("the sigma (%1) gives an aperture wider than 255").arg(sigma1));
            width = int(fromSigma) | 1;
        }
        qint32 height = p.i4In(3, 0, 255, QStringLiteral("the aperture height"));
        // A height of 0 makes the aperture square.
        if (height == 0)
            height = width;
        QList<double> kx, ky;
        if (type == Gaussian) {
            // Only the Gaussian needs odd sizes. An even box is anchored at size / 2, one tap past
            // its middle.
            if (width % 2 == 0 || height % 2 == 0)
                p.fail(QStringLiteral("a Gaussian aperture (%1 x %2) must be odd").arg(width).arg(height));
            kx = gaussianKernel(width, sigma1);
            // Without a second sigma the vertical axis uses the first. If both are 0,
            // gaussianKernel derives each from its own size.
            ky = gaussianKernel(height, sigma2 > 0 ? sigma2 : sigma1);
        } else {
            kx = boxKernel(width, type == Blur ? 1.0 / width : 1.0);
            // BlurNoScale sums rather than averages. A 3 x 3 sum over a flat 100 is 900, which
            // toByte clips to 255.
            ky = boxKernel(height, type == Blur ? 1.0 / height : 1.0);
        }
        filter = [kx, ky](const Plane &in) { return separable(in, kx, ky); };
    }
    return ctx.deliver(dst, perChannel(ctx.sourceImage(), filter));
}

// --- Filter: derivatives, edges and corners -------------------------------------------------------------

// The derivative's magnitude, cut at 255.
Variant sobel(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 size = aperture(p, 3);
    // An order may reach one below the aperture, or 2 for aperture 1. Aperture 3 therefore allows
    // orders up to 2.
    const qint32 top = size == 1 ? 2 : size - 1;
    const qint32 xOrder = p.i4In(1, 0, top, QStringLiteral("the x order"));
    const qint32 yOrder = p.i4In(2, 0, top, QStringLiteral("the y order"));
    if (xOrder + yOrder == 0)
        p.fail(QStringLiteral("the x order and the y order are both 0"));
    return ctx.deliver(dst, perChannel(ctx.sourceImage(), [=](const Plane &in) {
                           // Each channel gets its own derivative; negative slopes count through
                           // the absolute value, and toByte clips at 255.
                           return absolute(derivative(in, xOrder, yOrder, size));
                       }));
}

Variant laplace(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 size = aperture(p, 1);
    return ctx.deliver(dst, perChannel(ctx.sourceImage(), [size](const Plane &in) {
                           // The sum of the two second derivatives, computed with the same
                           // aperture. A flat or evenly sloped area gives 0.
                           Plane sum = derivative(in, 2, 0, size);
                           const Plane dyy = derivative(in, 0, 2, size);
                           for (qsizetype i = 0; i < sum.v.size(); ++i)
                               sum.v[i] += dyy.v[i];
                           return absolute(sum);
                       }));
}

// Edges 255 on 0: gradient magnitude |dx| + |dy|, thinned to its ridges, kept above the higher
// threshold and along connected ridges above the lower one.
Variant canny(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const double t1 = p.r8(1), t2 = p.r8(2);
    const qint32 size = aperture(p, 3, false);
    // The two thresholds may come in either order.
    const double low = std::min(t1, t2), high = std::max(t1, t2);
    const Plane grey = greyPlane(ctx.sourceImage());
    const Plane dx = derivative(grey, 1, 0, size), dy = derivative(grey, 0, 1, size);
    Plane magnitude(grey.w, grey.h);
    for (qsizetype i = 0; i < grey.v.size(); ++i)
        magnitude.v[i] = std::abs(dx.v[i]) + std::abs(dy.v[i]);
    // The edges plane marks 0 for no edge, 1 for a weak candidate and 255 for a kept edge.
    const int w = grey.w, h = grey.h;
    Plane edges(w, h);
    QList<QPoint> pending;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double m = magnitude.at(x, y);
            if (m <= low)
                continue;
            // Compare with the two neighbours across the edge: horizontal, vertical or diagonal.
            const double gx = dx.at(x, y), gy = dy.at(x, y);
            const double ax = std::abs(gx), ay = std::abs(gy);
            int ox = 0, oy = 0;
            // 0.4142 and 2.4142 are the tangents of 22.5 and 67.5 degrees, which split the
            // gradient's direction into four sectors. With gx = 10 and gy = 3, 3 <= 4.142, so the
            // horizontal neighbours are compared.
            if (ay <= ax * 0.4142) {
                ox = 1;
            } else if (ay >= ax * 2.4142) {
                oy = 1;
            } else {
                ox = 1;
                // When gx and gy share a sign, the neighbours lie on the diagonal down-right and
                // up-left; otherwise on the other diagonal.
                oy = (gx > 0) == (gy > 0) ? 1 : -1;
            }
            // Strictly above one neighbour: a ridge two pixels wide keeps one of them.
            if (!(m > magnitude.clamped(x - ox, y - oy) && m >= magnitude.clamped(x + ox, y + oy)))
                continue;
            edges.at(x, y) = 1; // a candidate
            if (m > high) {
                edges.at(x, y) = 255;
                pending.append(QPoint(x, y));
            }
        }
    }
    // Hysteresis runs as a depth-first flood over the 8 neighbours. A candidate touching a kept
    // edge is kept and pushed, so whole chains above the lower threshold join a strong pixel. Each
    // candidate is pushed at most once, since it is marked 255 first.
    while (!pending.isEmpty()) {
        const QPoint pt = pending.takeLast();
        for (int oy = -1; oy <= 1; ++oy) {
            for (int ox = -1; ox <= 1; ++ox) {
                const int x = pt.x() + ox, y = pt.y() + oy;
                if (x >= 0 && y >= 0 && x < w && y < h && edges.at(x, y) == 1) {
                    edges.at(x, y) = 255;
                    pending.append(QPoint(x, y));
                }
            }
        }
    }
    // Candidates the flood never reached are dropped.
    for (double &v : edges.v)
        v = v == 255 ? 255 : 0;
    return ctx.deliver(dst, imageOf(edges));
}

// Dx² Dyy + Dy² Dxx - 2 Dx Dy Dxy, its magnitude stretched to 0..255.
Variant preCornerDetect(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 size = aperture(p, 1);
    const Plane grey = greyPlane(ctx.sourceImage());
    const Plane dx = derivative(grey, 1, 0, size), dy = derivative(grey, 0, 1, size);
    // All five derivatives share one aperture, so their scales agree in the product.
    const Plane dxx = derivative(grey, 2, 0, size), dyy = derivative(grey, 0, 2, size);
    const Plane dxy = derivative(grey, 1, 1, size);
    Plane out(grey.w, grey.h);
    for (qsizetype i = 0; i < out.v.size(); ++i)
        out.v[i] = std::abs(dx.v[i] * dx.v[i] * dyy.v[i] + dy.v[i] * dy.v[i] * dxx.v[i] -
                            2 * dx.v[i] * dy.v[i] * dxy.v[i]);
    // Only the shape of the response matters here; stretching puts its largest magnitude at 255.
    return ctx.deliver(dst, imageOf(stretched(out)));
}

// det(M) - k trace(M)² of the gradients' products summed over the block; the positive responses are
// stretched to 0..255.
Variant cornerHarris(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // The block need not be odd. An even block is anchored at block / 2, as in correlate.
    const qint32 block = p.i4In(1, 1, 31, QStringLiteral("the block size"));
    const qint32 size = aperture(p, 2);
    const double k = p.r8(3);
    const Plane grey = greyPlane(ctx.sourceImage());
    const Plane dx = derivative(grey, 1, 0, size), dy = derivative(grey, 0, 1, size);
    Plane xx(grey.w, grey.h), yy(grey.w, grey.h), xy(grey.w, grey.h);
    for (qsizetype i = 0; i < grey.v.size(); ++i) {
        xx.v[i] = dx.v[i] * dx.v[i];
        yy.v[i] = dy.v[i] * dy.v[i];
        xy.v[i] = dx.v[i] * dy.v[i];
    }
    // The box kernel has weight 1, so each product is summed over the block, not averaged.
    const QList<double> box = boxKernel(block, 1.0);
    xx = separable(xx, box, box);
    yy = separable(yy, box, box);
    xy = separable(xy, box, box);
    Plane response(grey.w, grey.h);
    for (qsizetype i = 0; i < grey.v.size(); ++i) {
        const double trace = xx.v[i] + yy.v[i];
        // With k = 0.04, corners give positive values and edges negative ones. stretched turns the
        // negative values to 0.
        response.v[i] = xx.v[i] * yy.v[i] - xy.v[i] * xy.v[i] - k * trace * trace;
    }
    return ctx.deliver(dst, imageOf(stretched(response)));
}

// Each pixel becomes the frequency of its grey level in the model image, the commonest level 255.
Variant calcBackProject(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const Plane model = greyPlane(imageOfMemory(ctx, p, 1));
    std::array<double, 256> histogram{};
    for (double v : model.v)
        ++histogram[size_t(v)];
    const double top = *std::max_element(histogram.cbegin(), histogram.cend());
    Plane grey = greyPlane(ctx.sourceImage());
    for (double &v : grey.v)
        v = histogram[size_t(v)] * 255.0 / top;
    return ctx.deliver(dst, imageOf(grey));
}

// The pixels that the mask marks (non-zero) are filled from the rim inwards, each from the known
// pixels within the radius: an even mean (Navier-Stokes) or weighted by closeness (Telea).
Variant inpaint(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // The mask has the region's size, or the whole image's size cut to the region, so w and h
    // below match the source planes.
    const Plane mask = greyPlane(operandImage(ctx, p, 1));
    const qint32 radius = p.i4In(2, 1, 100, QStringLiteral("the radius"));
    const bool telea = p.i4In(3, 0, 1, QStringLiteral("the method")) == 1;
    QList<Plane> planes = planesOf(ctx.sourceImage());
    const int w = mask.w, h = mask.h;
    QList<bool> known(mask.v.size());
    for (qsizetype i = 0; i < mask.v.size(); ++i)
        known[i] = mask.v[i] == 0;
    for (;;) {
        // One ring: the unknown pixels beside a known one.
        QList<QPoint> ring;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Known pixels are skipped, so a ring holds only unknown pixels that touch a known
                // one among their 8 neighbours.
                if (known[qsizetype(y) * w + x])
                    continue;
                bool besideKnown = false;
                for (int oy = -1; oy <= 1 && !besideKnown; ++oy)
                    for (int ox = -1; ox <= 1 && !besideKnown; ++ox)
                        besideKnown = x + ox >= 0 && y + oy >= 0 && x + ox < w && y + oy < h &&
                                      known[qsizetype(y + oy) * w + x + ox];
                if (besideKnown)
                    ring.append(QPoint(x, y));
            }
        }
        // A mask marking every pixel leaves no known pixel, so the first ring is empty and the
        // image comes back unchanged.
        if (ring.isEmpty())
            break; // done, or nothing is known to fill from
        for (const QPoint &pt : ring) {
            for (Plane &plane : planes) {
                double sum = 0, weights = 0;
                for (int oy = -radius; oy <= radius; ++oy) {
                    for (int ox = -radius; ox <= radius; ++ox) {
                        const int x = pt.x() + ox, y = pt.y() + oy;
                        const int d2 = ox * ox + oy * oy;
                        // The eight neighbours always count, so a ring pixel always has a known one.
                        if (x < 0 || y < 0 || x >= w || y >= h || d2 > std::max(radius * radius, 2) ||
                            !known[qsizetype(y) * w + x])
                            continue;
                        // With Telea and radius 1, orthogonal neighbours weigh 1 and diagonal ones
                        // 0.5.
                        const double weight = telea ? 1.0 / d2 : 1.0;
                        sum += weight * plane.at(x, y);
                        weights += weight;
                    }
                }
                plane.at(pt.x(), pt.y()) = sum / weights;
            }
        }
        // Ring pixels become known only after the whole ring is filled. Within one pass they read
        // only earlier known pixels, never each other, so the fill does not depend on scan order.
        for (const QPoint &pt : ring)
            known[qsizetype(pt.y()) * w + pt.x()] = true;
    }
    return ctx.deliver(dst, imageOf(planes));
}

// --- Filter: morphology, pyramids and warps ------------------------------------------------------------

enum ElementShape { RectangleShape = 0, CrossShape = 1, EllipseShape = 2 };

// Iterations, columns, rows, anchor x and y (-1: the middle) and the element's shape at 1 to 6.
Variant morphology(CommandContext &ctx, const Variant &param, bool dilate) {
    ParamReader p(ctx.command, param, 7, 7);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // 0 iterations return the image unchanged.
    const qint32 iterations = p.i4In(1, 0, 100, QStringLiteral("the iteration count"));
    const qint32 cols = p.i4In(2, 1, 99, QStringLiteral("the column count"));
    const qint32 rows = p.i4In(3, 1, 99, QStringLiteral("the row count"));
    qint32 ax = p.i4In(4, -1, cols - 1, QStringLiteral("the anchor x"));
    qint32 ay = p.i4In(5, -1, rows - 1, QStringLiteral("the anchor y"));
    const qint32 shape = p.i4In(6, 0, 2, QStringLiteral("the shape"));
    // A value of -1 centres the anchor; for 4 columns the centre is column 2.
    if (ax < 0)
        ax = cols / 2;
    if (ay < 0)
        ay = rows / 2;
    QList<QPoint> element;
    const int r = rows / 2, c = cols / 2;
    for (int i = 0; i < rows; ++i) {
        int j1 = 0, j2 = cols;
        // Apart from the anchor row, a cross row has only the anchor column. The anchor row keeps
        // every column.
        if (shape == CrossShape && i != ay) {
            j1 = ax;
            j2 = ax + 1;
        } else if (shape == EllipseShape) {
            const int dy = i - r;
            j2 = 0;
            if (std::abs(dy) <= r) {
                // The ellipse is centred on the element's middle, whatever the anchor. In a 5 x 5
                // element, rows 0, 1, 2 give half-widths round(0), round(1.73) and 2, so rows 0
                // and 4 keep column 2 and rows 1 to 3 keep columns 0..4.
                const int dx = r > 0 ? int(std::lround(c * std::sqrt(double(r * r - dy * dy)) / r)) : 0;
                j1 = std::max(c - dx, 0);
                j2 = std::min(c + dx + 1, cols);
            }
        }
        for (int j = j1; j < j2; ++j)
            element.append(QPoint(j - ax, i - ay));
    }
    const auto once = [&element, dilate](const Plane &in) {
        Plane out(in.w, in.h);
        for (int y = 0; y < in.h; ++y) {
            for (int x = 0; x < in.w; ++x) {
                // Starting from 0 for dilation and 255 for erosion leaves byte values unchanged
                // when only they are compared. Neighbours outside the image are ignored.
                double v = dilate ? 0 : 255;
                for (const QPoint &o : element) {
                    const int sx = x + o.x(), sy = y + o.y();
                    if (sx >= 0 && sy >= 0 && sx < in.w && sy < in.h)
                        v = dilate ? std::max(v, in.at(sx, sy)) : std::min(v, in.at(sx, sy));
                }
                out.at(x, y) = v;
            }
        }
        return out;
    };
    return ctx.deliver(dst, perChannel(ctx.sourceImage(), [&](const Plane &in) {
                           // Each iteration feeds on the previous one's output, so two 3 x 3
                           // erosions reach as far as one 5 x 5 erosion.
                           Plane out = in;
                           for (int i = 0; i < iterations; ++i)
                               out = once(out);
                           return out;
                       }));
}

// The binomial taps sum to 1, so a flat area keeps its level.
const QList<double> kPyramid{1.0 / 16, 4.0 / 16, 6.0 / 16, 4.0 / 16, 1.0 / 16};

Variant pyrDown(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    return ctx.deliver(dst, perChannel(ctx.sourceImage(), [](const Plane &in) {
                           const Plane smooth = separable(in, kPyramid, kPyramid);
                           // Odd sizes round up. Width 5 becomes 3, taking the smoothed columns 0,
                           // 2 and 4.
                           Plane out((in.w + 1) / 2, (in.h + 1) / 2);
                           for (int y = 0; y < out.h; ++y)
                               for (int x = 0; x < out.w; ++x)
                                   out.at(x, y) = smooth.at(2 * x, 2 * y);
                           return out;
                       }));
}

// Twice the size: the even pixels take 1-6-1 of their source neighbourhood, the odd ones 4-4.
Plane doubled(const Plane &in, bool horizontal) {
    // Doubles one axis only; pyrUp runs it once per axis.
    Plane out(horizontal ? in.w * 2 : in.w, horizontal ? in.h : in.h * 2);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            const int i = (horizontal ? x : y) / 2;
            const bool odd = (horizontal ? x : y) % 2 == 1;
            auto s = [&](int k) { return horizontal ? in.clamped(k, y) : in.clamped(x, k); };
            // The values 10, 20 and 30 give output 2 as (10 + 120 + 30) / 8 = 20 and output 3 as
            // (20 + 30) / 2 = 25. The last odd pixel reads the edge twice, so it repeats the last
            // input.
            out.at(x, y) = odd ? (s(i) + s(i + 1)) / 2 : (s(i - 1) + 6 * s(i) + s(i + 1)) / 8;
        }
    }
    return out;
}

Variant pyrUp(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    return ctx.deliver(dst, perChannel(ctx.sourceImage(),
                                       [](const Plane &in) { return doubled(doubled(in, true), false); }));
}

// The matrix (rows 1 to 6) maps source to destination positions.
Variant warpAffine(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 8, 8);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    Affine m;
    // The six reals are read row by row: m11 m12 m13 first, then m21 m22 m23.
    for (int i = 0; i < 6; ++i)
        m[size_t(i)] = p.r8(i + 1);
    const WarpFlags flags = warpFlags(p, 7);
    return ctx.deliver(dst, affineWarped(ctx.sourceImage(), m, flags));
}

// Array(destination, Array(h11 .. h33), flags); the matrix maps source to destination positions.
Variant warpPerspective(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // A second reader checks the nested array, which must hold exactly nine elements. Its errors
    // name element 1 of the command.
    const ParamReader matrix(QStringLiteral("%1 (element 1)").arg(ctx.command), Variant(p.array(1)), 9, 9);
    std::array<double, 9> h;
    for (int i = 0; i < 9; ++i)
        h[size_t(i)] = matrix.r8(i);
    const WarpFlags flags = warpFlags(p, 2);
    if (!flags.inverseMap) {
        // The adjugate; its scale does not matter, and a singular matrix leaves every pixel unmapped.
        const std::array<double, 9> a = {
            h[4] * h[8] - h[5] * h[7], h[2] * h[7] - h[1] * h[8], h[1] * h[5] - h[2] * h[4],
            h[5] * h[6] - h[3] * h[8], h[0] * h[8] - h[2] * h[6], h[2] * h[3] - h[0] * h[5],
            h[3] * h[7] - h[4] * h[6], h[1] * h[6] - h[0] * h[7], h[0] * h[4] - h[1] * h[3]};
        const double det = h[0] * a[0] + h[1] * a[3] + h[2] * a[6];
        h = det != 0 ? a : std::array<double, 9>{};
    }
    return ctx.deliver(dst, warped(
                                ctx.sourceImage(),
                                [&h](double x, double y, double &sx, double &sy) {
                                    const double wz = h[6] * x + h[7] * y + h[8];
                                    // Points that the map sends to infinity are left unmapped.
                                    if (wz == 0)
                                        return false;
                                    sx = (h[0] * x + h[1] * y + h[2]) / wz;
                                    sy = (h[3] * x + h[4] * y + h[5]) / wz;
                                    return true;
                                },
                                flags));
}

// --- Mask --------------------------------------------------------------------------------------------------

using ByteOp = quint8 (*)(quint8 a, quint8 b);

// The image and the operand image pixel by pixel; a colour operand makes the result colour.
Variant combine(CommandContext &ctx, const Variant &param, ByteOp op) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    QImage operand = operandImage(ctx, p, 1);
    QImage image = ctx.sourceImage();
    // If either image is colour, both become colour; operandImage has already made the sizes
    // equal.
    if (!isGrey(image) || !isGrey(operand)) {
        image = toRgb(image);
        operand = toRgb(operand);
    }
    // The byte count covers only a row's pixels, so padding at the end of a scan line is never
    // touched.
    const int bytes = (isGrey(image) ? 1 : 3) * image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar *a = image.scanLine(y);
        const uchar *b = operand.constScanLine(y);
        for (int x = 0; x < bytes; ++x)
            a[x] = op(a[x], b[x]);
    }
    return ctx.deliver(dst, image);
}

// Each byte becomes 255 minus itself, channel by channel; a colour image keeps its format.
Variant bitwiseNot(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    QImage image = ctx.sourceImage();
    const int bytes = (isGrey(image) ? 1 : 3) * image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar *a = image.scanLine(y);
        for (int x = 0; x < bytes; ++x)
            a[x] = uchar(~a[x]);
    }
    return ctx.deliver(dst, image);
}

CommandHandler combining(ByteOp op) {
    // Wraps a byte operation into a command handler so the table below can list one entry per
    // operation.
    return [op](CommandContext &ctx, const Variant &param) { return combine(ctx, param, op); };
}

} // namespace

// Each row gives the command's number, its name, its handler, and a flag that is true for every
// entry. ADD and SUB compute in int, so 200 + 100 is capped at 255 and 50 - 80 floors at 0. ABS
// gives |a - b|.
QList<CommandRow> EditFilterMaskAnswerRows() {
    return {
        {201, QStringLiteral("Cut"), cut, true},
        {202, QStringLiteral("Paste"), paste, true},
        {203, QStringLiteral("Rotate"), rotate, true},
        {205, QStringLiteral("Flip"), flip, true},
        {206, QStringLiteral("Split"), split, true},
        {300, QStringLiteral("ConvertGray"), convertGray, true},
        {302, QStringLiteral("Threshold2"), threshold2, true},
        {303, QStringLiteral("AdaptiveThresholdEx"), adaptiveThreshold, true},
        {304, QStringLiteral("Smooth"), smooth, true},
        {305, QStringLiteral("Sobel"), sobel, true},
        {306, QStringLiteral("Laplace"), laplace, true},
        {307, QStringLiteral("CannyEx"), canny, true},
        {308, QStringLiteral("PreCornerDetectEx"), preCornerDetect, true},
        {309, QStringLiteral("CornerHarrisEx"), cornerHarris, true},
        {310, QStringLiteral("CalcBackProjectEx"), calcBackProject, true},
        {311, QStringLiteral("Inpaint"), inpaint, true},
        {312, QStringLiteral("Erode"),
         [](CommandContext &ctx, const Variant &param) { return morphology(ctx, param, false); }, true},
        {313, QStringLiteral("Dilate"),
         [](CommandContext &ctx, const Variant &param) { return morphology(ctx, param, true); }, true},
        {314, QStringLiteral("PyrDown"), pyrDown, true},
        {315, QStringLiteral("PyrUp"), pyrUp, true},
        {316, QStringLiteral("WarpAffine"), warpAffine, true},
        {317, QStringLiteral("WarpPerspective"), warpPerspective, true},
        {400, QStringLiteral("AND"), combining([](quint8 a, quint8 b) { return quint8(a & b); }), true},
        {401, QStringLiteral("OR"), combining([](quint8 a, quint8 b) { return quint8(a | b); }), true},
        {402, QStringLiteral("XOR"), combining([](quint8 a, quint8 b) { return quint8(a ^ b); }), true},
        {403, QStringLiteral("ADD"),
         combining([](quint8 a, quint8 b) { return quint8(std::min(a + b, 255)); }), true},
        {404, QStringLiteral("SUB"), combining([](quint8 a, quint8 b) { return quint8(std::max(a - b, 0)); }),
         true},
        {405, QStringLiteral("MAXEx"), combining([](quint8 a, quint8 b) { return std::max(a, b); }), true},
        {406, QStringLiteral("MINEx"), combining([](quint8 a, quint8 b) { return std::min(a, b); }), true},
        {407, QStringLiteral("ABS"), combining([](quint8 a, quint8 b) { return quint8(std::abs(a - b)); }),
         true},
        {408, QStringLiteral("NOT"), bitwiseNot, true},
    };
}

} // namespace ozarsim
