// The commands that read and write pixels without drawing: region of interest, size and colour queries,
// copy, resize, merge, threshold, trim, histogram, look-up tables, and the provider's bookkeeping
// (GetLastResult, SetTargetCommand).

#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <algorithm>
#include <cmath>

namespace ozarsim {

namespace {

int channelsOf(const QImage &image) {
    return image.format() == QImage::Format_Grayscale8 ? 1 : 3;
}

// A commands' images are Grayscale8 or RGB888; anything else is brought to one of them first.
QImage normalised(const QImage &image) {
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888)
        return image;
    return image.allGray() ? toGray(image) : toRgb(image);
}

// NaN and every value at or below 0 fail the test and give 0. The rest rounds half away from zero
// and stops at 255, so 127.5 becomes 128 and 254.6 becomes 255. Resize relies on this because
// cubic weights can overshoot both ends.
quint8 clampByte(double v) {
    if (!(v > 0))
        return 0;
    return v >= 255 ? quint8(255) : quint8(std::lround(v));
}

// --- Resize ------------------------------------------------------------------------------------------------

enum Interpolation { Nearest = 0, Linear = 1, Area = 2, Cubic = 3 };

// One source pixel that feeds a destination pixel along one axis: its index in the source and the
// share it contributes.
struct Tap {
    int index;
    double weight;
};

// For each destination position along one axis, the source positions it reads and their weights. Pixel
// centres line up (x + 0.5 scales to x' + 0.5), as image libraries do.
QList<QList<Tap>> axisTaps(int srcLen, int dstLen, int mode) {
    // The number of source pixels per destination pixel. Shrinking 10 to 4 gives 2.5; doubling 4
    // to 8 gives 0.5.
    const double scale = double(srcLen) / double(dstLen);
    auto clampIndex = [srcLen](int i) { return std::clamp(i, 0, srcLen - 1); };
    QList<QList<Tap>> taps(dstLen);
    for (int d = 0; d < dstLen; ++d) {
        QList<Tap> &t = taps[d];
        if (mode == Nearest) {
            // Takes the source pixel under the destination pixel's centre. With scale 2.5, d = 1
            // maps to 3.75, which reads source pixel 3.
            t.append({clampIndex(int(std::floor((d + 0.5) * scale))), 1.0});
        } else if (mode == Area) {
            // The destination pixel covers the source span from start to end. Each source pixel is
            // weighted by the part of it inside that span, divided by scale, so the weights add up
            // to 1. With scale 2.5 and d = 1 the span is 2.5 to 5, giving weights 0.2, 0.4 and 0.4
            // for pixels 2, 3 and 4.
            const double start = d * scale;
            const double end = (d + 1) * scale;
            for (int i = int(std::floor(start)); i < int(std::ceil(end)); ++i) {
                const double overlap = std::min(end, i + 1.0) - std::max(start, double(i));
                if (overlap > 0)
                    t.append({clampIndex(i), overlap / scale});
            }
        } else {
            // f is the destination centre in source coordinates where source centres are whole
            // numbers. base is the neighbour at or left of it and a is the fraction past base.
            // Enlarging 4 to 8, d = 0 gives f = -0.25, so base is -1 and a is 0.75. Both taps
            // clamp to pixel 0 and their weights still sum to 1.
            const double f = (d + 0.5) * scale - 0.5;
            const int base = int(std::floor(f));
            const double a = f - base;
            if (mode == Linear) {
                t.append({clampIndex(base), 1 - a});
                t.append({clampIndex(base + 1), a});
            } else {
                // The cubic convolution kernel with A = -0.75.
                constexpr double A = -0.75;
                // w0, w1 and w2 are the kernel at distances a + 1, a and 1 - a. The fourth weight
                // is whatever makes the sum exactly 1. At a = 0 the weights are 0, 1, 0, 0, so a
                // pixel that lands on a source centre is copied unchanged.
                const double w0 = ((A * (a + 1) - 5 * A) * (a + 1) + 8 * A) * (a + 1) - 4 * A;
                const double w1 = ((A + 2) * a - (A + 3)) * a * a + 1;
                const double w2 = ((A + 2) * (1 - a) - (A + 3)) * (1 - a) * (1 - a) + 1;
                t.append({clampIndex(base - 1), w0});
                t.append({clampIndex(base), w1});
                t.append({clampIndex(base + 1), w2});
                t.append({clampIndex(base + 2), 1 - w0 - w1 - w2});
            }
        }
    }
    return taps;
}

// The scaling is separable: each output pixel sums source pixels weighted by the product of its
// row tap and its column tap. The source must already be Grayscale8 or RGB888, because the byte
// offsets assume 1 or 3 packed bytes per pixel. The output keeps the source format.
QImage resized(const QImage &src, int width, int height, int mode) {
    const int channels = channelsOf(src);
    const QList<QList<Tap>> xs = axisTaps(src.width(), width, mode);
    const QList<QList<Tap>> ys = axisTaps(src.height(), height, mode);
    QImage out(width, height, src.format());
    // One output row in doubles, cleared per row. Negative cubic lobes and sums above 255 stay
    // exact until clampByte rounds them.
    QList<double> row(qsizetype(width) * channels);
    for (int y = 0; y < height; ++y) {
        row.fill(0);
        for (const Tap &ty : ys[y]) {
            const uchar *s = src.constScanLine(ty.index);
            for (int x = 0; x < width; ++x) {
                for (const Tap &tx : xs[x]) {
                    const double w = ty.weight * tx.weight;
                    for (int c = 0; c < channels; ++c)
                        row[x * channels + c] += w * s[tx.index * channels + c];
                }
            }
        }
        uchar *d = out.scanLine(y);
        for (qsizetype i = 0; i < row.size(); ++i)
            d[i] = clampByte(row[i]);
    }
    return out;
}

// --- Threshold, trim, histogram ------------------------------------------------------------------------

enum ThresholdType { Binary = 0, BinaryInverted = 1, Truncate = 2, ToZero = 3, ToZeroInverted = 4 };

// The input must be one byte per pixel. Each pixel is compared with t as a double. The default
// branch is ToZeroInverted, since thresholdEx admits only types 0..4.
QImage thresholded(const QImage &grey, double t, quint8 value, int type) {
    // For whole grey levels, v > t is v > floor(t); truncation writes that level.
    const quint8 level = clampByte(std::floor(t));
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Example: with t = 100.7, a pixel of 101 is above and Truncate writes 100, while a
            // pixel of 100 is not above and is kept as it is.
            const bool above = s[x] > t;
            switch (type) {
            case Binary:
                d[x] = above ? value : 0;
                break;
            case BinaryInverted:
                d[x] = above ? 0 : value;
                break;
            case Truncate:
                d[x] = above ? level : s[x];
                break;
            case ToZero:
                d[x] = above ? s[x] : 0;
                break;
            default:
                d[x] = above ? 0 : s[x];
                break;
            }
        }
    }
    return out;
}

// A level falls into bin level * bins / 256, using whole-number division. With 4 bins, 63 lands in
// bin 0, 64 in bin 1 and 255 in bin 3. The bin count is 1..256, so the index always stays below
// bins.
QList<qint32> histogramOf(const QImage &grey, int bins) {
    QList<qint32> counts(bins, 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[s[x] * bins / 256];
    }
    return counts;
}

// Discriminant analysis (Otsu): the split of the bins that maximises the between-class variance,
// returned as the highest grey level of the lower class, so "v > t" separates the classes.
qint32 otsuLevel(const QList<double> &hist) {
    // The bins are indexed as histogramOf lays them out. Class means are taken in bin numbers, and
    // only the chosen split is mapped back to grey levels.
    const qsizetype n = hist.size();
    double total = 0;
    double sumAll = 0;
    for (qsizetype k = 0; k < n; ++k) {
        total += hist[k];
        sumAll += double(k) * hist[k];
    }
    // Gives the highest grey level that histogramOf puts into bin k, which is ceil((k + 1) * 256 /
    // n) - 1. With n = 4, bin 0 ends at 63. With n = 3, bin 0 ends at 85, and 86 already goes to
    // bin 1.
    auto upperLevel = [n](qsizetype k) {
        return std::clamp<qint32>(qint32(((k + 1) * 256 + n - 1) / n - 1), 0, 255);
    };
    double w0 = 0;
    double sum0 = 0;
    double best = 0;
    qsizetype bestK = -1;
    // The split after bin k puts bins 0..k in the lower class. The loop stops before the last bin,
    // so the upper class always keeps at least one bin. Splits with an empty lower class are
    // skipped. Once the upper class is empty, every later split is empty too, so the loop ends. w0
    // * w1 * diff² is the between-class variance times total², which picks the same split.
    for (qsizetype k = 0; k + 1 < n; ++k) {
        w0 += hist[k];
        sum0 += double(k) * hist[k];
        const double w1 = total - w0;
        if (w0 <= 0)
            continue;
        if (w1 <= 0)
            break;
        const double diff = sum0 / w0 - (sumAll - sum0) / w1;
        const double between = w0 * w1 * diff * diff;
        // Strict comparison keeps the first of equal maxima. For bins {5, 0, 0, 5}, splits 0, 1
        // and 2 all score 225, so bestK is 0 and the level returned is 63.
        if (between > best) {
            best = between;
            bestK = k;
        }
    }
    if (bestK >= 0)
        return upperLevel(bestK);
    // No split (one populated bin, or none): everything is background.
    for (qsizetype k = n - 1; k >= 0; --k) {
        if (hist[k] > 0)
            return upperLevel(k);
    }
    return 0;
}

// --- Command handlers --------------------------------------------------------------------------------------

// Whether no region is set. QRect's own test computes left - 1, which has no value at the start of the
// range.
bool noRegion(const QRect &roi) {
    // A default QRect, as resetRoi stores it, has right = left - 1 and bottom = top - 1, so it
    // counts as no region here.
    return qint64(roi.right()) == qint64(roi.left()) - 1 && qint64(roi.bottom()) == qint64(roi.top()) - 1;
}

// The far corner is worked out in 64 bits: a region reaching past the 32-bit range is clipped to the
// image, or refused when there is no image to clip it to.
Variant setRoi(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 x = p.i4(0), y = p.i4(1), w = p.i4(2), h = p.i4(3);
    if (w <= 0 || h <= 0)
        p.fail(QStringLiteral("the region needs a width and a height above 0 (%1 x %2 given)").arg(w).arg(h));
    // With x = 2147483000 and w = 1000, the sum would wrap in 32 bits. Kept in 64 bits, it simply
    // gets clipped below.
    const qint64 right = qint64(x) + w - 1;
    const qint64 bottom = qint64(y) + h - 1;
    const auto region = [&] {
        return QStringLiteral("the region (%1, %2, %3, %4)").arg(x).arg(y).arg(w).arg(h);
    };
    ImageMemory &m = ctx.memory();
    if (!m.image.isNull()) {
        // Clipping to the image: x = -5 and w = 20 on a 10-pixel-wide image give columns 0..9. x =
        // 50 on the same image leaves left above the clipped right and is refused.
        const qint64 left = std::max<qint64>(x, 0), top = std::max<qint64>(y, 0);
        const qint64 clippedRight = std::min<qint64>(right, m.image.width() - 1);
        const qint64 clippedBottom = std::min<qint64>(bottom, m.image.height() - 1);
        if (left > clippedRight || top > clippedBottom)
            p.fail(QStringLiteral("%1 lies outside the %2 x %3 image")
                       .arg(region())
                       .arg(m.image.width())
                       .arg(m.image.height()));
        m.roi = QRect(QPoint(int(left), int(top)), QPoint(int(clippedRight), int(clippedBottom)));
        return Variant();
    }
    // Kept as given, so both corners, and the column and row before the start (where an empty rectangle
    // ends), must lie in the range.
    const std::optional<QRect> kept = rect32(x, y, w, h);
    if (!kept)
        p.fail(QStringLiteral("%1 reaches beyond the coordinate range").arg(region()));
    m.roi = *kept;
    return Variant();
}

// With no region the answer is Empty; otherwise it is x, y, width, height.
Variant getRoi(CommandContext &ctx, const Variant &) {
    const QRect roi = ctx.memory().roi;
    if (noRegion(roi))
        return Variant();
    return longArray({roi.x(), roi.y(), roi.width(), roi.height()});
}

Variant resetRoi(CommandContext &ctx, const Variant &) {
    ctx.memory().roi = QRect();
    return Variant();
}

Variant imageSize(CommandContext &ctx, const Variant &) {
    const QImage &image = ctx.memory().image;
    return longArray({image.width(), image.height()}); // a null image is 0 x 0
}

// True only for RGB888, so a grey or null image answers false.
Variant isColor(CommandContext &ctx, const Variant &) {
    return Variant(ctx.memory().image.format() == QImage::Format_RGB888);
}

Variant isEmpty(CommandContext &ctx, const Variant &) {
    return Variant(ctx.memory().image.isNull());
}

// Finds the bounding box of the object pixels. With polarity 0 these are pixels above t; with
// polarity 1, pixels at or below t. left and top start past the last index and right and bottom at
// -1, so the first hit sets all four. Object pixels at x = 3..7 in row 2 give {3, 2, 5, 1}. No hit
// at all gives four zeros.
Variant trim(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const double t = p.r8(0);
    const bool darkObject = p.i4In(1, 0, 1, QStringLiteral("the polarity")) == 1;
    const QImage grey = toGray(ctx.sourceImage());
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if ((s[x] > t) != darkObject) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return longArray({0, 0, 0, 0});
    return longArray({left, top, right - left + 1, bottom - top + 1});
}

Variant copy(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    return ctx.deliver(dst, ctx.sourceImage());
}

// Width and height are limited to 1..10000. Without a fourth element, Linear interpolation is
// used.
Variant resize(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const qint32 w = p.i4In(1, 1, 10000, QStringLiteral("the width"));
    const qint32 h = p.i4In(2, 1, 10000, QStringLiteral("the height"));
    const qint32 mode = p.has(3) ? p.i4In(3, 0, 3, QStringLiteral("the interpolation")) : qint32(Linear);
    return ctx.deliver(dst, resized(normalised(ctx.sourceImage()), w, h, mode));
}

// Elements 1, 2 and 3 name the memories whose grey versions become the red, green and blue
// channels. An empty memory, or a size that differs from the first channel, refuses the command
// before anything is delivered.
Variant merge(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    QImage channels[3];
    for (int c = 0; c < 3; ++c) {
        const qint32 id = p.memoryId(ctx.provider, c + 1, false);
        const QImage &image = ctx.provider.memory(id).image;
        if (image.isNull())
            p.fail(QStringLiteral("image memory %1 (element %2) holds no image").arg(id).arg(c + 1));
        channels[c] = toGray(image);
        if (channels[c].size() != channels[0].size())
            p.fail(QStringLiteral("the channel images differ in size (%1 x %2 and %3 x %4)")
                       .arg(channels[0].width())
                       .arg(channels[0].height())
                       .arg(channels[c].width())
                       .arg(channels[c].height()));
    }
    QImage out(channels[0].size(), QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y) {
        uchar *d = out.scanLine(y);
        const uchar *r = channels[0].constScanLine(y);
        const uchar *g = channels[1].constScanLine(y);
        const uchar *b = channels[2].constScanLine(y);
        for (int x = 0; x < out.width(); ++x, d += 3) {
            d[0] = r[x];
            d[1] = g[x];
            d[2] = b[x];
        }
    }
    return ctx.deliver(dst, out);
}

// The output value goes through clampByte, so 300 writes 255 and -4 writes 0. The result is always
// one byte per pixel.
Variant thresholdEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const double t = p.r8(1);
    const quint8 value = clampByte(p.r8(2));
    const qint32 type = p.i4In(3, 0, 4, QStringLiteral("the threshold type"));
    return ctx.deliver(dst, thresholded(toGray(ctx.sourceImage()), t, value, type));
}

Variant applyLut(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    const ImageProvider::Lut &lut = ctx.provider.lut(p.i4In(1, 1, 10, QStringLiteral("the table")));
    QImage image = normalised(ctx.sourceImage());
    // A grey image goes through the red table: the LUT editor shows the red curve first, and a grey
    // level is its own red component.
    const int channels = channelsOf(image);
    // In RGB888 the bytes run red, green, blue, so x % 3 picks the matching table. With one
    // channel, x % 1 is 0 and picks the red table.
    for (int y = 0; y < image.height(); ++y) {
        uchar *s = image.scanLine(y);
        for (int x = 0; x < image.width() * channels; ++x)
            s[x] = lut[size_t(x % channels)][s[x]];
    }
    return ctx.deliver(dst, image);
}

// The answer is the bin counts over the grey version of the source. With 1 bin, it is the pixel
// count.
Variant calcHistEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const qint32 bins = p.i4In(0, 1, 256, QStringLiteral("the bin count"));
    return longArray(histogramOf(toGray(ctx.sourceImage()), bins));
}

// The parameter itself is the histogram, in the layout CalcHistEx gives. The bin count n decides
// which grey level the chosen split maps to.
Variant autoThreshDiscrim(CommandContext &ctx, const Variant &param) {
    if (param.isEmpty())
        refuse(ctx.command, QStringLiteral("the histogram is Empty; an array of bin counts is needed"));
    if (!param.isArray())
        refuse(ctx.command,
               QStringLiteral("a single value was given where an array of bin counts is needed"));
    const VariantArray &bins = param.array();
    if (bins.isEmpty())
        refuse(ctx.command, QStringLiteral("the histogram has no bins"));
    QList<double> hist;
    hist.reserve(bins.size());
    for (qsizetype i = 0; i < bins.size(); ++i) {
        const Variant v = bins.at(i);
        double count = 0;
        try {
            if (v.isArray() || v.isEmpty())
                throw AutomationError(ErrNo::TypeMismatch);
            count = v.toR8();
        } catch (const AutomationError &) {
            refuse(ctx.command, QStringLiteral("bin %1 (%2) is no number").arg(i).arg(varTypeName(v.vt())));
        }
        // The negated test also catches NaN.
        if (!(count >= 0))
            refuse(ctx.command, QStringLiteral("bin %1 holds a negative count").arg(i));
        hist.append(count);
    }
    return Variant(otsuLevel(hist));
}

// Answers name, time stamp, parameter and result of the memory's last record.
Variant getLastResult(CommandContext &ctx, const Variant &) {
    const ImageMemory &m = ctx.memory();
    // Without a record the answer still has its four elements, so a poll never fails on it.
    if (!m.last)
        return Variant(VariantArray::fromList(
            VT_VARIANT, {Variant(QString()), Variant::fromDate(0), Variant(), Variant()}));
    return Variant(
        VariantArray::fromList(VT_VARIANT, {Variant(m.last->name), Variant::fromDate(m.last->stamp),
                                            m.last->parameter, m.last->result}));
}

// With no element the target is cleared to an empty text.
Variant setTargetCommand(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 0, 1);
    ctx.memory().target = p.has(0) ? p.text(0) : QString();
    return Variant();
}

// Three byte strings of 256 levels each, in the table's channel order: red, green, blue.
Variant getLut(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const ImageProvider::Lut &lut = ctx.provider.lut(p.i4In(0, 1, 10, QStringLiteral("the table")));
    QList<Variant> channels;
    for (const auto &channel : lut)
        channels.append(Variant::fromBytes(QByteArray(reinterpret_cast<const char *>(channel.data()), 256)));
    return Variant(VariantArray::fromList(VT_VARIANT, channels));
}

Variant setLut(CommandContext &ctx, const Variant &param) {
    static const char *const names[] = {"red", "green", "blue"};
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 table = p.i4In(0, 1, 10, QStringLiteral("the table"));
    // Every channel is read and checked before anything is written: a bad value leaves the table whole.
    ImageProvider::Lut lut;
    for (int c = 0; c < 3; ++c) {
        const VariantArray channel = p.array(c + 1);
        if (channel.size() != 256)
            p.fail(QStringLiteral("the %1 channel (element %2) holds %3 values, not 256")
                       .arg(QLatin1String(names[c]))
                       .arg(c + 1)
                       .arg(channel.size()));
        const QByteArray bytes = channel.bytes();
        for (int i = 0; i < 256; ++i) {
            // A byte array is taken as it stands, since every byte is a level. Other elements go
            // through toI4. Arrays, Empty values and failed conversions keep level at -1 and are
            // refused.
            if (channel.elemType() == VT_UI1) {
                lut[size_t(c)][size_t(i)] = quint8(bytes[i]);
                continue;
            }
            const Variant v = channel.at(i);
            qint32 level = -1;
            try {
                if (!v.isArray() && !v.isEmpty())
                    level = v.toI4();
            } catch (const AutomationError &) {
            }
            if (level < 0 || level > 255)
                p.fail(QStringLiteral("the %1 channel (element %2) value %3 is no level 0..255")
                           .arg(QLatin1String(names[c]))
                           .arg(c + 1)
                           .arg(i));
            lut[size_t(c)][size_t(i)] = quint8(level);
        }
    }
    // The table is replaced only here, after all 768 values have passed.
    ctx.provider.lut(table) = lut;
    return Variant();
}

} // namespace

QList<CommandRow> GeneralCommandRows() {
    // Queries about the memory and its region are the provider's housekeeping: they leave the last
    // result as it was, so an image window's own GetROI or IsEmpty does not mask a user's result.
    return {
        {100, QStringLiteral("SetROI"), setRoi, false},
        {101, QStringLiteral("GetROI"), getRoi, false},
        {102, QStringLiteral("ResetROI"), resetRoi, false},
        {105, QStringLiteral("ImageSize"), imageSize, false},
        {107, QStringLiteral("Trim"), trim, true},
        {111, QStringLiteral("IsColor"), isColor, false},
        {112, QStringLiteral("IsEmpty"), isEmpty, false},
        {200, QStringLiteral("Copy"), copy, true},
        {204, QStringLiteral("Resize"), resize, true},
        {207, QStringLiteral("Merge"), merge, true},
        {301, QStringLiteral("ThresholdEx"), thresholdEx, true},
        {409, QStringLiteral("LUT"), applyLut, true},
        {800, QStringLiteral("CalcHistEx"), calcHistEx, true},
        {808, QStringLiteral("AutoThreshDiscrim"), autoThreshDiscrim, true},
        {0, QStringLiteral("GetLastResult"), getLastResult, false},
        {0, QStringLiteral("SetTargetCommand"), setTargetCommand, false},
        {0, QStringLiteral("GetLUT"), getLut, true},
        {0, QStringLiteral("SetLUT"), setLut, true},
    };
}

} // namespace ozarsim
