// The provider's answers to the catalogue commands of these families that have no rows elsewhere:
// the histogram commands that work on a CalcHistEx result, template and shape matching, Haar
// detection, CamShift tracking and the QVAD registration commands.
#include "platform/ozar/sim/ImageCommands.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace ozarsim {

namespace {

// --- Values -----------------------------------------------------------------------------------------------

// A list answer: Empty when nothing was found, as the result grid lays out no entries for it.
Variant listOrEmpty(const QList<Variant> &entries) {
    // Every command below that answers a list passes its entries unfiltered through here, so a
    // search that finds nothing answers Empty rather than a zero-length array.
    return entries.isEmpty() ? Variant() : variantArray(entries);
}

// The numbers of a one-dimensional array, with a refusal that names what was expected.
QList<double> numbersOf(const QString &command, const Variant &v, const QString &where, const QString &what) {
    // The checks run from the coarsest to the finest: Empty, then a single value, then the number
    // of dimensions. Each refusal names `where` and `what`, so the caller's words appear in the
    // message.
    if (v.isEmpty())
        refuse(command, QStringLiteral("%1 is Empty where %2 is needed").arg(where, what));
    if (!v.isArray())
        refuse(command, QStringLiteral("%1 is a single value where %2 is needed").arg(where, what));
    const VariantArray &a = v.array();
    if (a.dims() != 1)
        refuse(command,
               QStringLiteral("%1 has %2 dimensions where %3 is needed").arg(where).arg(a.dims()).arg(what));
    // Reserved at the full size, because every element either becomes one number or ends in a
    // refusal.
    QList<double> out;
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Variant e = a.at(i);
        try {
            // Arrays, Empty and Null are thrown into the same catch as a failed `toR8`, so every
            // unusable element gets one message that names its index `i` and its variant type.
            if (e.isArray() || e.isEmpty() || e.isNull())
                throw AutomationError(ErrNo::TypeMismatch);
            out.append(e.toR8());
        } catch (const AutomationError &) {
            refuse(
                command,
                QStringLiteral("%1: value %2 (%3) is no number").arg(where).arg(i).arg(varTypeName(e.vt())));
        }
    }
    return out;
}

// --- Histograms -------------------------------------------------------------------------------------------

// The histogram a command receives: the answer of CalcHistEx as the window kept it.
QList<double> histogramOf(const QString &command, const Variant &v, const QString &where) {
    // Empty gets its own message, pointing to CalcHistEx, before `numbersOf` would give its
    // generic one.
    if (v.isEmpty())
        refuse(command,
               QStringLiteral("%1 is Empty where a histogram is needed (run CalcHistEx first)").arg(where));
    const QList<double> bins =
        numbersOf(command, v, where, QStringLiteral("a histogram (an array of bin counts)"));
    // A zero-length histogram is refused here, so the code after this can take `bins[0]`, the
    // first and last bins and `n` as at least 1.
    if (bins.isEmpty())
        refuse(command, QStringLiteral("the histogram has no bins"));
    for (qsizetype i = 0; i < bins.size(); ++i) {
        // Written as `!(b >= 0)` so that a NaN bin is refused together with the negative ones.
        if (!(bins[i] >= 0))
            refuse(command, QStringLiteral("bin %1 of the histogram holds a negative count").arg(i));
    }
    return bins;
}

// A plain sum. The bins reaching it have passed `histogramOf`, so none is negative.
double totalOf(const QList<double> &bins) {
    double total = 0;
    for (double b : bins)
        total += b;
    return total;
}

// With no bin negative, a total of 0 or below means every bin is empty. Refusing it lets the
// callers divide by the total.
double countedTotal(const QString &command, const QList<double> &bins) {
    const double total = totalOf(bins);
    if (total <= 0)
        refuse(command, QStringLiteral("the histogram counts no pixels"));
    return total;
}

// The highest grey level that bin k of n covers, so "v > level" puts the bins above k on one side.
qint32 upperLevel(qsizetype k, qsizetype n) {
    // A negative `k` comes from `autoThreshPTile` when the object starts at bin 0. Level 0 then
    // leaves only level 0 below the threshold.
    if (k < 0)
        return 0;
    // This is `ceil((k + 1) * 256 / n) - 1`. With n = 256 it gives k itself. With n = 64 and k = 0
    // it gives (256 + 63) / 64 - 1 = 3, so bin 0 covers levels 0..3. With k = 63 it gives 255.
    return std::clamp<qint32>(qint32(((k + 1) * 256 + n - 1) / n - 1), 0, 255);
}

// Bins come back as whole numbers when they all are, as CalcHistEx gives them.
Variant binsAnswer(const QList<double> &bins) {
    // A single fractional bin, or a bin above the qint32 range, turns the whole answer into reals.
    // The answer never mixes the two types.
    QList<qint32> whole;
    for (double b : bins) {
        if (b != std::floor(b) || b > 2147483647.0)
            return realArray(bins);
        whole.append(qint32(b));
    }
    return longArray(whole);
}

// Scales the bins so that they sum to `factor`. Bins {1, 3} with factor 1 become {0.25, 0.75}. The
// answer is always reals, even when every result is whole.
Variant normalizeHist(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    QList<double> bins = histogramOf(ctx.command, p.at(0), p.where(0));
    const double factor = p.r8(1);
    const double total = countedTotal(ctx.command, bins);
    for (double &b : bins)
        b = b * factor / total;
    return realArray(bins);
}

Variant threshHist(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    QList<double> bins = histogramOf(ctx.command, p.at(0), p.where(0));
    const double threshold = p.r8(1);
    for (double &b : bins) {
        // A bin equal to the threshold is cleared as well. Since every comparison with NaN is
        // false, a NaN threshold clears every bin.
        if (!(b > threshold))
            b = 0;
    }
    // Clearing bins cannot make a whole count fractional, so a CalcHistEx result keeps its
    // whole-number form.
    return binsAnswer(bins);
}

Variant getMinMaxHistValue(CommandContext &ctx, const Variant &param) {
    // Here the parameter is the histogram itself, not an array of parameters.
    const QList<double> bins = histogramOf(ctx.command, param, QStringLiteral("the parameter"));
    // Value, value, index, index: the first bin of each extreme (minmax_element would give the last
    // of equal maxima).
    const auto lo = std::min_element(bins.cbegin(), bins.cend());
    const auto hi = std::max_element(bins.cbegin(), bins.cend());
    // The two extremes keep their type as doubles; only the two bin indices become qint32.
    return variantArray({Variant(*lo), Variant(*hi), Variant(qint32(lo - bins.cbegin())),
                         Variant(qint32(hi - bins.cbegin()))});
}

// Takes the pixel-weighted mean of the bins' centre levels. With n = 2 the centres are 0.5 * 128 -
// 0.5 = 63.5 and 191.5, so bins {1, 1} average 127.5.
Variant histAve(CommandContext &ctx, const Variant &param) {
    const QList<double> bins = histogramOf(ctx.command, param, QStringLiteral("the parameter"));
    const double total = countedTotal(ctx.command, bins);
    const qsizetype n = bins.size();
    double sum = 0;
    for (qsizetype k = 0; k < n; ++k)
        sum += bins[k] * ((double(k) + 0.5) * 256.0 / double(n) - 0.5); // the bin's centre level
    return Variant(sum / total);
}

Variant autoThreshPTile(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const QList<double> bins = histogramOf(ctx.command, p.at(0), p.where(0));
    const double ratio = p.r8(1);
    // The negated test refuses NaN as well as values outside 0..1.
    if (!(ratio >= 0 && ratio <= 1))
        p.fail(QStringLiteral("the ratio (%1) must lie in 0..1").arg(ratio));
    const bool brightObject = p.boolean(2);
    // The count of pixels that the object must hold: ratio 0.25 of 400 counted pixels is 100.
    const double target = ratio * countedTotal(ctx.command, bins);
    const qsizetype n = bins.size();
    double cumulative = 0;
    // Example with n = 256 and target 100: bins[255] = 60 and bins[254] = 50 reach 110 at k = 254.
    // That answers upperLevel(253) = 253, so "v > 253" takes bins 254 and 255.
    if (brightObject) {
        // The object is "v > t": the top bins that hold the ratio of the pixels.
        if (target <= 0)
            return Variant(qint32(255));
        // The walk runs from the brightest bin down. Answering bin k - 1's upper level puts bins
        // k..n-1 above the threshold.
        for (qsizetype k = n - 1; k >= 0; --k) {
            cumulative += bins[k];
            if (cumulative >= target)
                return Variant(upperLevel(k - 1, n));
        }
        return Variant(qint32(0));
    }
    // For a dark object the walk runs from bin 0 up, and bins 0..k lie at or below the answer. The
    // `cumulative > 0` test stops ratio 0 from answering on leading empty bins: with only bins[5]
    // = 3 filled, it answers level 5 for n = 256.
    for (qsizetype k = 0; k < n; ++k) {
        cumulative += bins[k];
        if (cumulative >= target && cumulative > 0)
            return Variant(upperLevel(k, n));
    }
    return Variant(qint32(255));
}

// Peaks of a histogram: a rise on the left and no rise on the right, so a plateau counts once.
QList<qsizetype> peaksOf(const QList<double> &h) {
    // Example {1, 3, 3, 1}: bin 1 rises from 1 and does not fall short of bin 2, so it is a peak.
    // Bin 2 does not rise above bin 1, so it is not. Empty bins never count.
    QList<qsizetype> peaks;
    const qsizetype n = h.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (h[k] > 0 && (k == 0 || h[k] > h[k - 1]) && (k + 1 == n || h[k] >= h[k + 1]))
            peaks.append(k);
    }
    return peaks;
}

// The mode method: the histogram is smoothed until at most two peaks are left, and the threshold lies
// at the lowest point between them.
Variant autoThreshMode(CommandContext &ctx, const Variant &param) {
    QList<double> h = histogramOf(ctx.command, param, QStringLiteral("the parameter"));
    // The total is not kept. The call is there so that an all-zero histogram is refused before any
    // smoothing.
    countedTotal(ctx.command, h);
    const qsizetype n = h.size();
    QList<qsizetype> peaks = peaksOf(h);
    // Each round replaces every bin by the mean of itself and its neighbours. Edge bins average
    // two values. The rounds stop once two peaks or fewer are left, or after 10000 rounds.
    for (int round = 0; round < 10000 && peaks.size() > 2; ++round) {
        // A fresh list, so each round reads only the previous round's values and never its own
        // partial results.
        QList<double> next(n);
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype lo = std::max<qsizetype>(0, k - 1), hi = std::min(n - 1, k + 1);
            double sum = 0;
            for (qsizetype j = lo; j <= hi; ++j)
                sum += h[j];
            next[k] = sum / double(hi - lo + 1);
        }
        h = next;
        peaks = peaksOf(h);
    }
    // With a single mode there is no valley, and the threshold is the top level of that peak's
    // bin. Without a peak it falls back to the middle bin, `n / 2`.
    if (peaks.size() < 2)
        return Variant(upperLevel(peaks.isEmpty() ? n / 2 : peaks.first(), n)); // one mode: no valley
    // The valley is the lowest smoothed bin from the first peak to the last. The strict `<` keeps
    // the leftmost of equal lows.
    qsizetype valley = peaks[0];
    for (qsizetype k = peaks[0]; k <= peaks.last(); ++k) {
        if (h[k] < h[valley])
            valley = k;
    }
    return Variant(upperLevel(valley, n));
}

Variant equalizeHist(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    // The result goes to memory `dst`. The source is turned into grey first, so a colour source
    // comes back as a grey image.
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    QImage grey = toGray(ctx.sourceImage());
    std::array<qint64, 256> counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[s[x]];
    }
    // `first` becomes the count of the lowest level that occurs, the first time the running sum
    // stops being 0.
    std::array<qint64, 256> cdf{};
    qint64 running = 0;
    qint64 first = 0;
    for (int v = 0; v < 256; ++v) {
        running += counts[size_t(v)];
        cdf[size_t(v)] = running;
        if (first == 0)
            first = running;
    }
    // An image with no pixels leaves both `total` and `first` at 0, and the equality below then
    // makes the table the identity.
    const qint64 total = running;
    std::array<uchar, 256> lut{};
    // The lowest present level maps to 0 and the highest to 255. Example with levels 10, 10, 20,
    // 30: cdf is 2, 3, 4 and first = 2, so 10→0, 20→lround(1 * 255 / 2) = 128, 30→255. An image
    // with one level keeps its values.
    for (int v = 0; v < 256; ++v) {
        lut[size_t(v)] = total == first
                             ? uchar(v)
                             : uchar(std::lround(double(std::max<qint64>(0, cdf[size_t(v)] - first)) * 255.0 /
                                                 double(total - first)));
    }
    // The mapping is applied in place on the grey copy, which is then delivered.
    for (int y = 0; y < grey.height(); ++y) {
        uchar *s = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            s[x] = lut[s[x]];
    }
    return ctx.deliver(dst, grey);
}

// --- Template search ------------------------------------------------------------------------------------

// A grey image as doubles, the form every search below reads.
struct Plane {
    // Values are stored row by row, at index y * width + x. `at` does no range check, so its
    // callers keep x and y inside.
    int width = 0;
    int height = 0;
    QList<double> v;
    double at(int x, int y) const { return v[qsizetype(y) * width + x]; }
};

// Grey levels 0..255 become doubles, so sums of squares over large areas do not overflow.
Plane planeOf(const QImage &image) {
    const QImage grey = toGray(image);
    Plane p{grey.width(), grey.height(), QList<double>(qsizetype(grey.width()) * grey.height())};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            p.v[qsizetype(y) * p.width + x] = s[x];
    }
    return p;
}

// Block averages of f x f pixels.
Plane shrunk(const Plane &p, int f) {
    // A factor of 1 or less answers the plane unchanged.
    if (f <= 1)
        return p;
    // The sizes are rounded down, and the pixels left over at the right and bottom edges drop out.
    // A 10 x 7 plane with f = 3 gives 3 x 2 blocks, read from its top-left 9 x 6 pixels.
    Plane out{p.width / f, p.height / f, {}};
    out.v.resize(qsizetype(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            double sum = 0;
            for (int j = 0; j < f; ++j) {
                for (int i = 0; i < f; ++i)
                    sum += p.at(x * f + i, y * f + j);
            }
            out.v[qsizetype(y) * out.width + x] = sum / (f * f);
        }
    }
    return out;
}

// The template's values less their mean, kept for the correlation at every position.
struct Pattern {
    // `centred` has the same row-major layout as `plane.v`, so `correlation` walks both with the
    // same index.
    Plane plane;
    QList<double> centred;
    double energy = 0; // sum of the squares of centred
};

Pattern patternOf(const Plane &t) {
    // `energy` is accumulated in the loop below.
    Pattern p{t, QList<double>(t.v.size()), 0};
    double mean = 0;
    for (double v : t.v)
        mean += v;
    // `max(1, …)` keeps an empty template from dividing by zero.
    mean /= double(std::max<qsizetype>(1, t.v.size()));
    for (qsizetype i = 0; i < t.v.size(); ++i) {
        p.centred[i] = t.v[i] - mean;
        p.energy += p.centred[i] * p.centred[i];
    }
    return p;
}

// The normalised correlation coefficient of the template at (x, y): 1 for a perfect match.
double correlation(const Plane &image, const Pattern &t, int x, int y) {
    // `x` and `y` are the top-left corner of a template-sized window that must lie wholly inside
    // `image`.
    const int w = t.plane.width, h = t.plane.height;
    double sumI = 0, sumII = 0, sumTI = 0;
    for (int j = 0; j < h; ++j) {
        const double *row = image.v.constData() + qsizetype(y + j) * image.width + x;
        const double *tc = t.centred.constData() + qsizetype(j) * w;
        for (int i = 0; i < w; ++i) {
            sumI += row[i];
            sumII += row[i] * row[i];
            // The template values are centred and sum to 0, so sumTI equals the sum of tc * (I -
            // mean of I). The window's own mean never needs to be subtracted.
            sumTI += tc[i] * row[i];
        }
    }
    const double n = double(w) * h;
    // The sum of the window's squared deviations from its mean.
    const double varI = sumII - sumI * sumI / n;
    // A flat window or a flat template has no defined coefficient and scores 0 instead. Otherwise
    // the result lies in -1..1.
    if (varI <= 1e-9 || t.energy <= 1e-9)
        return 0;
    return sumTI / std::sqrt(varI * t.energy);
}

struct Match {
    // After the sub-pixel step `x` and `y` can be fractional; before it they are whole.
    double x = 0; // top-left corner of the matched area
    double y = 0;
    double score = 0; // correlation coefficient
};

// The vertex offset of a parabola through three scores, within half a pixel.
double parabolaOffset(double left, double centre, double right) {
    // `d` is the parabola's second difference. Zero or above means the centre is no maximum, and
    // no offset is applied.
    const double d = left - 2 * centre + right;
    if (d >= 0)
        return 0;
    // Example: scores 0.8, 1.0, 0.9 give d = -0.3 and (0.8 - 0.9) / (2 * -0.3) = +0.167, a shift
    // towards the higher right neighbour.
    return std::clamp((left - right) / (2 * d), -0.5, 0.5);
}

// The best places of the template in the image, at most maxCount and none below minScore, best first.
// The search runs on block averages first and refines each candidate on the full pixels, so large
// images stay quick.
QList<Match> findTemplate(const Plane &image, const Plane &tpl, int maxCount, double minScore,
                          bool subPixel) {
    // An empty template, or one larger than the image, finds nothing instead of being refused.
    // Callers that want a refusal call `checkFits` first.
    if (tpl.width > image.width || tpl.height > image.height || tpl.width == 0 || tpl.height == 0)
        return {};
    // `f` is the smaller of the image's longer side divided by 160 and rounded up, and the
    // template's shorter side divided by 8, and at least 1. Example: a 640 x 480 image and a 64 x
    // 40 template give min(4, 5) = 4. A template side under 16 keeps `f` at 1, so the search runs
    // on full pixels.
    const int f = std::max(
        1, std::min((std::max(image.width, image.height) + 159) / 160, std::min(tpl.width, tpl.height) / 8));
    const Plane coarse = shrunk(image, f);
    const Pattern coarseTpl = patternOf(shrunk(tpl, f));
    struct Candidate {
        int x, y;
        double score;
    };
    QList<Candidate> all;
    // Every position on the coarse image is scored, so the coarse stage misses no place. Only the
    // refinement is local.
    for (int y = 0; y + coarseTpl.plane.height <= coarse.height; ++y) {
        for (int x = 0; x + coarseTpl.plane.width <= coarse.width; ++x)
            all.append({x, y, correlation(coarse, coarseTpl, x, y)});
    }
    // The stable sort keeps raster order among equal scores, so ties go to the upper-left place
    // first.
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    // A candidate is skipped when it lies closer than half the coarse template to an already
    // picked one in both x and y. The strongest of each cluster is the one kept.
    const int apartX = std::max(1, coarseTpl.plane.width / 2),
              apartY = std::max(1, coarseTpl.plane.height / 2);
    // At least 1 and at most 32 candidates are refined. A match count above 32 therefore still
    // yields no more than 32 matches.
    const int candidates = std::min(std::max(1, maxCount), 32);
    QList<Candidate> picked;
    for (const Candidate &c : all) {
        if (picked.size() >= candidates)
            break;
        const bool near = std::any_of(picked.cbegin(), picked.cend(), [&](const Candidate &o) {
            return std::abs(o.x - c.x) < apartX && std::abs(o.y - c.y) < apartY;
        });
        if (!near)
            picked.append(c);
    }
    const Pattern full = patternOf(tpl);
    const int maxX = image.width - tpl.width, maxY = image.height - tpl.height;
    QList<Match> found;
    for (const Candidate &c : picked) {
        // The starting score of -2 lies below any value `correlation` returns, so the first
        // refined position always replaces it.
        Match best{double(c.x * f), double(c.y * f), -2};
        // The refinement covers f pixels either side of the coarse place scaled back up, clamped
        // to the valid top-left range. Example: c.x = 10 with f = 4 tries x from 36 to 44.
        for (int y = std::max(0, c.y * f - f); y <= std::min(maxY, c.y * f + f); ++y) {
            for (int x = std::max(0, c.x * f - f); x <= std::min(maxX, c.x * f + f); ++x) {
                const double s = correlation(image, full, x, y);
                if (s > best.score)
                    best = {double(x), double(y), s};
            }
        }
        // The threshold applies to the full-resolution score. A threshold of -1 keeps every
        // candidate.
        if (best.score < minScore)
            continue;
        // A fit needs a neighbour on both sides, so a match on the edge of the valid range keeps
        // its whole coordinate on that axis.
        if (subPixel) {
            const int bx = int(best.x), by = int(best.y);
            if (bx > 0 && bx < maxX)
                best.x += parabolaOffset(correlation(image, full, bx - 1, by), best.score,
                                         correlation(image, full, bx + 1, by));
            if (by > 0 && by < maxY)
                best.y += parabolaOffset(correlation(image, full, bx, by - 1), best.score,
                                         correlation(image, full, bx, by + 1));
        }
        // Two coarse candidates can refine onto the same place. A later one within half the
        // template size of an earlier one is dropped, so the one with the better coarse score is
        // kept.
        const bool twice = std::any_of(found.cbegin(), found.cend(), [&](const Match &o) {
            return std::abs(o.x - best.x) < tpl.width / 2.0 && std::abs(o.y - best.y) < tpl.height / 2.0;
        });
        if (!twice)
            found.append(best);
    }
    // The final order is by the refined score, not by the coarse score that chose the candidates.
    std::stable_sort(found.begin(), found.end(),
                     [](const Match &a, const Match &b) { return a.score > b.score; });
    return found;
}

// The score of a method of template matching at a place: square differences (0, 1), correlation
// (2, 3) and correlation coefficient (4, 5), each plain or normalised.
double methodScore(const Plane &image, const Plane &tpl, int x, int y, int method) {
    // Collects the five sums that all six methods are built from, over the template-sized window
    // at (x, y).
    double sT = 0, sTT = 0, sI = 0, sII = 0, sTI = 0;
    for (int j = 0; j < tpl.height; ++j) {
        for (int i = 0; i < tpl.width; ++i) {
            const double t = tpl.at(i, j), v = image.at(x + i, y + j);
            sT += t;
            sTT += t * t;
            sI += v;
            sII += v * v;
            sTI += t * v;
        }
    }
    const double n = double(tpl.width) * tpl.height;
    // A vanishing denominator gives 0 instead of dividing by zero.
    auto ratio = [](double a, double b) { return b > 1e-12 ? a / std::sqrt(b) : 0.0; };
    switch (method) {
    case 0:
        // Methods 0 and 1 expand the sum of (t - v)^2. There, 0 means identical values and larger
        // means worse, unlike the other methods.
        return sTT - 2 * sTI + sII;
    case 1:
        return ratio(sTT - 2 * sTI + sII, sTT * sII);
    case 2:
        return sTI;
    case 3:
        return ratio(sTI, sTT * sII);
    case 4:
        // Methods 4 and 5 subtract the means: 4 is the covariance sum, and 5 divides it by both
        // deviations, which gives the coefficient in -1..1.
        return sTI - sT * sI / n;
    default:
        return ratio(sTI - sT * sI / n, (sTT - sT * sT / n) * (sII - sI * sI / n));
    }
}

Plane templateFrom(const ParamReader &p, CommandContext &ctx, int i) {
    // The template is the whole image of the memory, turned into grey.
    const qint32 id = p.memoryId(ctx.provider, i, false);
    const QImage &image = ctx.provider.memory(id).image;
    if (image.isNull())
        p.fail(QStringLiteral("the template image memory %1 (%2) holds no image").arg(id).arg(p.where(i)));
    return planeOf(image);
}

void checkFits(const ParamReader &p, const Plane &image, const Plane &tpl) {
    if (tpl.width > image.width || tpl.height > image.height)
        p.fail(QStringLiteral("the template (%1 x %2) is larger than the image (%3 x %4)")
                   .arg(tpl.width)
                   .arg(tpl.height)
                   .arg(image.width)
                   .arg(image.height));
}

// --- Shapes -----------------------------------------------------------------------------------------------

// The seven Hu invariants of the grey levels taken as mass.
std::array<double, 7> huMoments(const Plane &p) {
    // The grey levels serve as mass. m00 is the total mass, and m10 and m01 give its centroid.
    double m00 = 0, m10 = 0, m01 = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double v = p.at(x, y);
            m00 += v;
            m10 += x * v;
            m01 += y * v;
        }
    }
    // A black image has no centroid, and its invariants are all seven 0.
    if (m00 <= 0)
        return {};
    const double cx = m10 / m00, cy = m01 / m00;
    // Central moments are taken about the centroid. Only the orders 2 and 3 that the invariants
    // need are filled.
    double mu[4][4] = {};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double v = p.at(x, y), dx = x - cx, dy = y - cy;
            mu[2][0] += dx * dx * v;
            mu[0][2] += dy * dy * v;
            mu[1][1] += dx * dy * v;
            mu[3][0] += dx * dx * dx * v;
            mu[0][3] += dy * dy * dy * v;
            mu[2][1] += dx * dx * dy * v;
            mu[1][2] += dx * dy * dy * v;
        }
    }
    return huInvariants({m00, mu[2][0], mu[0][2], mu[1][1], mu[3][0], mu[0][3], mu[2][1], mu[1][2]});
}

// Copies a w x h block whose top-left is (x, y). The block must lie inside `p`.
Plane window(const Plane &p, int x, int y, int w, int h) {
    Plane out{w, h, QList<double>(qsizetype(w) * h)};
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i)
            out.v[qsizetype(j) * w + i] = p.at(x + i, y + j);
    }
    return out;
}

// --- Matching commands -------------------------------------------------------------------------------------

Variant matchTemplate(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const Plane tpl = templateFrom(p, ctx, 0);
    const qint32 method = p.i4In(1, 0, 5, QStringLiteral("the method"));
    // Up to 1000 may be asked for, but `findTemplate` returns at most 32 matches.
    const qint32 count = p.i4In(2, 1, 1000, QStringLiteral("the match count"));
    const Plane image = planeOf(ctx.sourceImage());
    checkFits(p, image, tpl);
    QList<Variant> entries;
    // The places are always chosen by the correlation coefficient. The method only decides the
    // score that is reported for each place.
    for (const Match &m : findTemplate(image, tpl, count, -1, false)) {
        const double score = methodScore(image, tpl, int(m.x), int(m.y), method);
        // Integer division of the size: a 4-wide template at x = 10 reports 12, where the later
        // commands, using (width - 1) / 2.0, report 11.5.
        entries.append(realArray({m.x + tpl.width / 2, m.y + tpl.height / 2, score}));
    }
    return listOrEmpty(entries);
}

// Whether a whole turn of the angle 0 lies in start..end: the search here finds unrotated matches.
bool rangeHoldsZero(double start, double end) {
    // True when a multiple of 360 lies in start..end. Example: -10..10 gives floor(0.03) = 0 >=
    // ceil(-0.03) = 0, so true. 10..350 gives 0 >= 1, so false.
    return std::floor(end / 360.0) >= std::ceil(start / 360.0);
}

Variant matchTemplate2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 9, 9);
    const Plane tpl = templateFrom(p, ctx, 0);
    const qint32 method = p.i4In(1, 0, 5, QStringLiteral("the method"));
    const double threshold = p.r8(2);
    if (!(threshold >= -1 && threshold <= 1))
        p.fail(QStringLiteral("the threshold (%1) must lie in -1..1").arg(threshold));
    // The angles only need `end >= start` and a positive step. Any span passes, including one of
    // several turns.
    const double start = p.r8(3), end = p.r8(4), step = p.r8(5);
    if (!(end >= start))
        p.fail(QStringLiteral("the end angle (%1) lies before the start angle (%2)").arg(end).arg(start));
    if (!(step > 0))
        p.fail(QStringLiteral("the angle step (%1) must be above 0").arg(step));
    p.i4In(6, 0, 8, QStringLiteral("the pyramid level count"));
    const qint32 count = p.i4In(7, 1, 1000, QStringLiteral("the match count"));
    const bool subPixel = p.i4In(8, 0, 1, QStringLiteral("the sub-pixel switch")) == 1;
    const Plane image = planeOf(ctx.sourceImage());
    checkFits(p, image, tpl);
    // A range without an unrotated angle answers Empty. The parameters are still all checked
    // before this.
    if (!rangeHoldsZero(start, end))
        return Variant();
    // The reported angle is the first multiple of 360 at or above `start`. A range of 350..730
    // reports 360.
    const double angle = 360.0 * std::ceil(start / 360.0);
    QList<Variant> entries;
    for (const Match &m : findTemplate(image, tpl, count, threshold, subPixel)) {
        // A sub-pixel match is rounded to the nearest whole place for the method's score.
        const double score = methodScore(image, tpl, int(std::lround(m.x)), int(std::lround(m.y)), method);
        entries.append(realArray({m.x + (tpl.width - 1) / 2.0, m.y + (tpl.height - 1) / 2.0, angle, score}));
    }
    return listOrEmpty(entries);
}

Variant matchShapesEx(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const Plane tpl = templateFrom(p, ctx, 0);
    const qint32 method = p.i4In(1, 0, 2, QStringLiteral("the method"));
    const Plane image = planeOf(ctx.sourceImage());
    // Compares the whole source image with the whole template by their moments. No size check
    // applies, because moments exist for planes of any size.
    return Variant(shapeDistance(huMoments(image), huMoments(tpl), method));
}

Variant matchShapes2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 5, 5);
    const Plane tpl = templateFrom(p, ctx, 0);
    const qint32 method = p.i4In(1, 0, 2, QStringLiteral("the method"));
    const double maxDistance = p.r8(2);
    const double minCorrelation = p.r8(3);
    const qint32 count = p.i4In(4, 1, 1000, QStringLiteral("the match count"));
    const Plane image = planeOf(ctx.sourceImage());
    checkFits(p, image, tpl);
    const std::array<double, 7> model = huMoments(tpl);
    QList<Variant> entries;
    // Places come from the correlation search with `minCorrelation` as its threshold. Each one is
    // then kept only if its Hu distance is at most `maxDistance`.
    for (const Match &m : findTemplate(image, tpl, count, minCorrelation, false)) {
        const double d =
            shapeDistance(huMoments(window(image, int(m.x), int(m.y), tpl.width, tpl.height)), model, method);
        if (d <= maxDistance)
            entries.append(realArray({m.x + (tpl.width - 1) / 2.0, m.y + (tpl.height - 1) / 2.0, 0.0, d}));
    }
    return listOrEmpty(entries);
}

// Discriminant analysis (Otsu) on the 256 grey levels.
int otsuThreshold(const QImage &grey) {
    // The pixel count of each of the 256 levels.
    std::array<double, 256> hist{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *s = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++hist[s[x]];
    }
    double total = 0, sumAll = 0;
    for (int k = 0; k < 256; ++k) {
        total += hist[size_t(k)];
        sumAll += k * hist[size_t(k)];
    }
    double w0 = 0, sum0 = 0, best = -1;
    int level = 0;
    // k stops at 254 so that both classes, v <= k and v > k, can hold pixels. A split with an
    // empty class is skipped.
    for (int k = 0; k < 255; ++k) {
        w0 += hist[size_t(k)];
        sum0 += k * hist[size_t(k)];
        const double w1 = total - w0;
        if (w0 <= 0 || w1 <= 0)
            continue;
        const double diff = sum0 / w0 - (sumAll - sum0) / w1;
        // The between-class variance w0 * w1 * (mean0 - mean1)^2 is maximised. The strict `>`
        // keeps the lowest of equal levels. A single-level image leaves the level at 0.
        if (w0 * w1 * diff * diff > best) {
            best = w0 * w1 * diff * diff;
            level = k;
        }
    }
    return level;
}

Variant haarDetect(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const QString path = p.text(0);
    // The cascade path is checked for being non-blank and naming an existing file.
    if (path.trimmed().isEmpty())
        p.fail(QStringLiteral("no cascade file was given (element 0)"));
    if (!QFileInfo(path).isFile())
        p.fail(QStringLiteral("the cascade file \"%1\" does not exist").arg(path));
    const double scale = p.r8(1);
    // The negated test also refuses a NaN scale.
    if (!(scale > 1))
        p.fail(QStringLiteral("the scale factor (%1) must be above 1").arg(scale));
    const qint32 neighbours = p.i4In(2, 0, 100, QStringLiteral("the neighbour count"));
    // The stand-in classifier "detects" the bright regions of the image: each 4-connected region above
    // the discriminant threshold that is large enough for the neighbour count.
    const QImage grey = toGray(ctx.sourceImage());
    // Pixels strictly above `t` form the regions.
    const int t = otsuThreshold(grey);
    const int w = grey.width(), h = grey.height();
    QList<char> seen(qsizetype(w) * h, 0);
    // Both sides of a region's bounding box must reach `minSide`: 4 for neighbour count 0, 12 for
    // neighbour count 2.
    const int minSide = 4 * (neighbours + 1);
    struct Found {
        int x, y, w, h;
        qint64 area;
    };
    QList<Found> found;
    QList<int> stack;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            // Each unseen bright pixel starts a new region. Pixels already taken by an earlier
            // region are skipped.
            if (seen[qsizetype(y0) * w + x0] || grey.constScanLine(y0)[x0] <= t)
                continue;
            int left = x0, right = x0, top = y0, bottom = y0;
            qint64 area = 0;
            // An explicit stack of y * w + x indices replaces recursion, so large regions need no
            // deep call chain.
            stack.append(y0 * w + x0);
            // Pixels are marked when pushed, not when popped, so none can enter the stack twice.
            seen[qsizetype(y0) * w + x0] = 1;
            while (!stack.isEmpty()) {
                const int at = stack.takeLast();
                const int x = at % w, y = at / w;
                ++area;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto &n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                        continue;
                    const qsizetype k = qsizetype(n[1]) * w + n[0];
                    // Only 4-connected neighbours join the region: diagonal contact keeps regions
                    // apart.
                    if (!seen[k] && grey.constScanLine(n[1])[n[0]] > t) {
                        seen[k] = 1;
                        stack.append(int(k));
                    }
                }
            }
            const int bw = right - left + 1, bh = bottom - top + 1;
            if (bw >= minSide && bh >= minSide)
                found.append({left, top, bw, bh, area});
        }
    }
    // Largest area first. The stable sort keeps the scan order among equal areas.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.area > b.area; });
    QList<Variant> entries;
    // At most 32 boxes, each as left, top, width, height in source image pixels.
    for (const Found &f : found.mid(0, 32))
        entries.append(longArray({f.x, f.y, f.w, f.h}));
    return listOrEmpty(entries);
}

Variant camShift(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    // Element 0 is an array of x, y, width and height. Its own reader names the element in its
    // refusals.
    const ParamReader rect(ctx.command + QStringLiteral(", element 0"), Variant(p.array(0)), 4, 4);
    const qint32 maxIterations = p.i4In(1, 1, 1000, QStringLiteral("the iteration count"));
    const double epsilon = p.r8(2);
    if (!(epsilon >= 0))
        p.fail(QStringLiteral("the epsilon (%1) must not be negative").arg(epsilon));
    // The grey level stands for the probability of the tracked object.
    const Plane prob = planeOf(ctx.sourceImage());
    int x = rect.i4(0), y = rect.i4(1);
    const int w = rect.i4(2), h = rect.i4(3);
    if (w <= 0 || h <= 0)
        rect.fail(
            QStringLiteral("the window needs a width and a height above 0 (%1 x %2 given)").arg(w).arg(h));
    // The window must fit within the image's size and overlap the image. `qint64` keeps x + w from
    // overflowing. A window that overlaps only partly is clamped below.
    if (w > prob.width || h > prob.height || qint64(x) + w <= 0 || qint64(y) + h <= 0 || x >= prob.width ||
        y >= prob.height)
        rect.fail(QStringLiteral("the window (%1, %2, %3, %4) does not lie on the %5 x %6 image")
                      .arg(x)
                      .arg(y)
                      .arg(w)
                      .arg(h)
                      .arg(prob.width)
                      .arg(prob.height));
    // Centres the window on (cx, cy) and clamps it inside the image. Example: w = 5 and cx = 20.4
    // give lround(18.4) = 18, so columns 18..22.
    auto place = [&](double cx, double cy) {
        x = std::clamp(int(std::lround(cx - (w - 1) / 2.0)), 0, prob.width - w);
        y = std::clamp(int(std::lround(cy - (h - 1) / 2.0)), 0, prob.height - h);
    };
    x = std::clamp(x, 0, prob.width - w);
    y = std::clamp(y, 0, prob.height - h);
    double m00 = 0, cx = x + (w - 1) / 2.0, cy = y + (h - 1) / 2.0;
    // Each pass moves the window to the grey-weighted centroid of its contents. The loop stops on
    // zero mass, on a move of at most `epsilon`, or when rounding or clamping leaves the window
    // where it was.
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        double s = 0, sx = 0, sy = 0;
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                const double v = prob.at(i, j);
                s += v;
                sx += i * v;
                sy += j * v;
            }
        }
        m00 = s;
        if (s <= 0)
            break;
        const double nx = sx / s, ny = sy / s;
        const double shift = std::hypot(nx - cx, ny - cy);
        // `cx` and `cy` keep the exact centroid, so after the last pass it need not lie at the
        // centre of the final window.
        cx = nx;
        cy = ny;
        const int oldX = x, oldY = y;
        place(cx, cy);
        if (shift <= epsilon || (x == oldX && y == oldY))
            break;
    }
    // The box: the ellipse of the second moments within the final window.
    double a = 0, b = 0, c = 0;
    if (m00 > 0) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                const double v = prob.at(i, j);
                a += (i - cx) * (i - cx) * v;
                b += (i - cx) * (j - cy) * v;
                c += (j - cy) * (j - cy) * v;
            }
        }
        a /= m00;
        b /= m00;
        c /= m00;
    }
    // The eigenvalues of [[a, b], [b, c]] are (a + c ± root) / 2. Each axis is 4 standard
    // deviations long, and the `max` keeps rounding from taking a square root of a negative.
    const double root = std::sqrt((a - c) * (a - c) + 4 * b * b);
    const double major = 4 * std::sqrt(std::max(0.0, (a + c + root) / 2));
    const double minor = 4 * std::sqrt(std::max(0.0, (a + c - root) / 2));
    // The major axis's direction in degrees, from half the angle of (2b, a - c).
    const double angle = 0.5 * std::atan2(2 * b, a - c) * 180 / std::numbers::pi;
    // The mass divided by 255 counts full-white pixels: ten pixels at 255 give 10.
    return variantArray(
        {longArray({x, y, w, h}), Variant(m00 / 255.0), realArray({cx, cy, major, minor, angle})});
}

// --- QVAD ------------------------------------------------------------------------------------------------

// A registered master: its grey pixels and where they lie in the master image.
struct QvadModel {
    Plane plane;
    // The top-left of the region in the master's whole-image coordinates. The searches turn it
    // into the target's region coordinates.
    QPointF origin;
};

struct QvadState {
    // Each slot is replaced by its next init. Separate slots keep the three init and run pairs
    // from overwriting each other.
    std::optional<QvadModel> master; // QVADInit, for QVADRun
    std::optional<QvadModel> model;  // QVADInit2, for QVADRun2
    QMap<qint32, QvadModel> models;  // QVADInitMulti, for QVADRunMulti
};

// The registrations of a provider, which live as long as it does.
QvadState &qvadState(ImageProvider &provider) {
    // Never destroyed: a provider that outlives the program's statics still finds the table.
    static auto *states = new QHash<const ImageProvider *, QvadState>;
    // One state per provider pointer. On first use, the provider's `destroyed` signal removes the
    // entry, so a later provider at the same address starts empty.
    auto it = states->find(&provider);
    if (it == states->end()) {
        const ImageProvider *key = &provider;
        // The lambda captures only the key and never touches the provider itself. The connection
        // is made once, because later calls find the entry.
        QObject::connect(&provider, &QObject::destroyed, [key] { states->remove(key); });
        it = states->insert(key, QvadState());
    }
    return *it;
}

// The image of a master ID: 0 is the calling file's own memory.
qint32 masterId(const ParamReader &p, CommandContext &ctx, int i) {
    const qint32 id = p.memoryId(ctx.provider, i, true);
    // ID 0 stands for the memory the command runs on.
    const qint32 master = id == 0 ? ctx.memoryId : id;
    if (ctx.provider.memory(master).image.isNull())
        p.fail(QStringLiteral("the master image memory %1 holds no image").arg(master));
    return master;
}

// The number of strong edges: what the model has to hold on to.
qint32 featureCount(const Plane &p) {
    qint32 count = 0;
    for (int y = 0; y + 1 < p.height; ++y) {
        for (int x = 0; x + 1 < p.width; ++x) {
            // Counts pixels whose forward differences to the right and below add up to more than
            // 40. The last row and column have no such neighbours and are not counted.
            if (std::abs(p.at(x + 1, y) - p.at(x, y)) + std::abs(p.at(x, y + 1) - p.at(x, y)) > 40)
                ++count;
        }
    }
    return count;
}

QvadModel modelOf(const ParamReader &p, const QImage &image, const QPoint &origin) {
    QvadModel model{planeOf(image), QPointF(origin)};
    // A region with no counted pixel is refused. The previously registered model then stays as it
    // was.
    if (featureCount(model.plane) == 0)
        p.fail(QStringLiteral("the master region is uniform: it has nothing to register"));
    return model;
}

Variant qvadInit(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 7, 7);
    const qint32 master = masterId(p, ctx, 0);
    // Read as x, y, width and height in the master's whole-image coordinates.
    const QRect region(p.i4(1), p.i4(2), p.i4(3), p.i4(4));
    const double tolerance = p.r8(5);
    if (!(tolerance >= 0))
        p.fail(QStringLiteral("the tolerance (%1) must not be negative").arg(tolerance));
    // The count is checked for its range only.
    p.i4In(6, 1, 1000000, QStringLiteral("the iteration count"));
    const QImage &image = ctx.provider.memory(master).image;
    if (region.width() <= 0 || region.height() <= 0)
        p.fail(QStringLiteral("the region needs a width and a height above 0 (%1 x %2 given)")
                   .arg(region.width())
                   .arg(region.height()));
    // The region is clipped to the image. Example: (-10, -10, 50, 50) on a 640 x 480 image keeps
    // (0, 0, 40, 40), and the stored origin is (0, 0).
    const QRect inside = region.intersected(image.rect());
    if (inside.isEmpty())
        p.fail(QStringLiteral("the region lies outside the %1 x %2 master image")
                   .arg(image.width())
                   .arg(image.height()));
    qvadState(ctx.provider).master = modelOf(p, image.copy(inside), inside.topLeft());
    return Variant();
}

// The master -> target transformation as the nine values of a 3 x 3 matrix, row by row; master and
// target points are in whole-image coordinates.
Variant qvadRun(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 0, 0);
    const std::optional<QvadModel> &master = qvadState(ctx.provider).master;
    if (!master)
        p.fail(QStringLiteral("no master is registered (run QVADInit first)"));
    const Plane image = planeOf(ctx.sourceImage());
    checkFits(p, image, master->plane);
    // One match at the most, with a score of at least 0.5, refined to sub-pixel places.
    const QList<Match> found = findTemplate(image, master->plane, 1, 0.5, true);
    if (found.isEmpty())
        p.fail(QStringLiteral("the master was not found in image memory %1").arg(ctx.memoryId));
    const QPoint roi = ctx.roiOrigin();
    // Moves the match from region to whole-image coordinates before subtracting the master's
    // place. Example: a match at (30, 20) with region origin (80, 40) and master origin (100, 50)
    // gives dx = 10 and dy = 10.
    const double dx = found.first().x + roi.x() - master->origin.x();
    const double dy = found.first().y + roi.y() - master->origin.y();
    // Only a translation is found, so the matrix is the identity with dx and dy in its last
    // column.
    return realArray({1, 0, dx, 0, 1, dy, 0, 0, 1});
}

using Matrix = std::array<double, 9>;

Matrix matrixOf(const QString &command, const ParamReader &p, int i) {
    const Variant &v = p.at(i);
    if (v.isEmpty())
        p.fail(QStringLiteral("%1 is Empty where the result of QVADRun is needed (run QVADRun first)")
                   .arg(p.where(i)));
    // `command` is passed apart from `p` because `numbersOf` builds its own refusals.
    const QList<double> values =
        numbersOf(command, v, p.where(i), QStringLiteral("the nine values of a QVADRun result"));
    if (values.size() != 9)
        p.fail(QStringLiteral("%1 holds %2 values where the nine of a QVADRun result are needed")
                   .arg(p.where(i))
                   .arg(values.size()));
    Matrix m{};
    std::copy(values.cbegin(), values.cend(), m.begin());
    return m;
}

std::optional<Matrix> inverted(const Matrix &m) {
    // Expansion along the first row. A near-zero determinant means no inverse, and callers refuse
    // it.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (std::abs(det) < 1e-12)
        return std::nullopt;
    // The adjugate divided by the determinant, row by row. For a translation by (dx, dy) it gives
    // the translation by (-dx, -dy).
    return Matrix{(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                  (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                  (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                  (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                  (m[0] * m[4] - m[1] * m[3]) / det};
}

std::optional<QPointF> mapped(const Matrix &m, QPointF pt) {
    // Homogeneous mapping. A point whose w is near 0 has no image. For a QVADRun matrix w is
    // always 1.
    const double w = m[6] * pt.x() + m[7] * pt.y() + m[8];
    if (std::abs(w) < 1e-12)
        return std::nullopt;
    return QPointF((m[0] * pt.x() + m[1] * pt.y() + m[2]) / w, (m[3] * pt.x() + m[4] * pt.y() + m[5]) / w);
}

Variant qvadWarpTargetToMaster(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const qint32 dst = p.memoryId(ctx.provider, 0, true);
    // The matrix is used as given, master to target, because each output pixel looks up its source
    // instead of being pushed to a place.
    const Matrix m = matrixOf(ctx.command, p, 1);
    // Each master pixel takes the target pixel its transformation lands on; what falls outside is black.
    const QImage target = ctx.wholeImage();
    // RGB888 keeps its three channels. Any other format is turned into grey and handled as one
    // channel.
    const int channels = target.format() == QImage::Format_RGB888 ? 3 : 1;
    const QImage source = channels == 3 ? target : toGray(target);
    // The output has the target's size and format. Pixels whose mapped point finds no pixel in the
    // source stay at the fill value of 0.
    QImage out(source.size(), source.format());
    out.fill(0);
    for (int y = 0; y < out.height(); ++y) {
        uchar *d = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const std::optional<QPointF> at = mapped(m, QPointF(x, y));
            // `pixelOn` decides which source pixel the mapped point lands on, if any.
            const std::optional<QPoint> from = at ? pixelOn(*at, source.size()) : std::nullopt;
            if (!from)
                continue;
            const uchar *s = source.constScanLine(from->y()) + from->x() * channels;
            for (int c = 0; c < channels; ++c)
                d[x * channels + c] = s[c];
        }
    }
    return ctx.deliver(dst, out);
}

// The points of a growable list: each an array of x and y.
QList<QPointF> pointsOf(const QString &command, const ParamReader &p, int i) {
    const VariantArray list = p.array(i);
    // Refuses a list that is not one-dimensional or has no points.
    if (list.dims() != 1 || list.isEmpty())
        p.fail(QStringLiteral("%1 must be a list of one or more points").arg(p.where(i)));
    QList<QPointF> points;
    for (qsizetype k = 0; k < list.size(); ++k) {
        const QString where = QStringLiteral("point %1 of %2").arg(k).arg(p.where(i));
        // Each point must be an array of exactly two numbers, x then y.
        const QList<double> xy = numbersOf(command, list.at(k), where, QStringLiteral("an array of x and y"));
        if (xy.size() != 2)
            p.fail(QStringLiteral("%1 holds %2 values where x and y are needed").arg(where).arg(xy.size()));
        points.append(QPointF(xy[0], xy[1]));
    }
    return points;
}

Variant transformPoints(CommandContext &ctx, const Variant &param, bool toMaster) {
    ParamReader p(ctx.command, param, 2, 2);
    Matrix m = matrixOf(ctx.command, p, 0);
    // Target-to-master needs the inverse. Example: for a translation by (10, 10), target (110, 60)
    // maps to master (100, 50).
    if (toMaster) {
        const std::optional<Matrix> inverse = inverted(m);
        if (!inverse)
            p.fail(QStringLiteral("the QVADRun result cannot be inverted"));
        m = *inverse;
    }
    QList<Variant> entries;
    for (const QPointF &pt : pointsOf(ctx.command, p, 1)) {
        const std::optional<QPointF> q = mapped(m, pt);
        // The first point that cannot be mapped refuses the whole command. No partial list is
        // answered.
        if (!q)
            p.fail(QStringLiteral("the point (%1, %2) maps to infinity").arg(pt.x()).arg(pt.y()));
        entries.append(realArray({q->x(), q->y()}));
    }
    return variantArray(entries);
}

Variant qvadTransTargetToMaster(CommandContext &ctx, const Variant &param) {
    return transformPoints(ctx, param, true);
}

Variant qvadTransMasterToTarget(CommandContext &ctx, const Variant &param) {
    return transformPoints(ctx, param, false);
}

// A master point's place in the target, and the rotation and scale of the transformation there.
Variant qvadCompute2DPose(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 2, 2);
    const Matrix m = matrixOf(ctx.command, p, 0);
    const ParamReader point(ctx.command + QStringLiteral(", element 1"), Variant(p.array(1)), 2, 2);
    const QPointF master(point.r8(0), point.r8(1));
    const std::optional<QPointF> q = mapped(m, master);
    if (!q)
        p.fail(QStringLiteral("the point (%1, %2) maps to infinity").arg(master.x()).arg(master.y()));
    // The rotation and scale are read from the first column. A QVADRun result gives angle 0 and
    // scale 1.
    const double angle = std::atan2(m[3], m[0]) * 180 / std::numbers::pi;
    const double scale = std::hypot(m[0], m[3]);
    return realArray({q->x(), q->y(), angle, scale});
}

Variant qvadInit2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 3, 3);
    const qint32 master = masterId(p, ctx, 0);
    p.r8(1); // the angle and scale ranges: the search here takes neither
    p.r8(2);
    // A context for the master memory, so that its region of interest supplies both the pixels and
    // the origin.
    CommandContext masterContext{ctx.provider, master, ctx.command};
    QvadModel model = modelOf(p, masterContext.sourceImage(), masterContext.roiOrigin());
    // The count is taken again for the answer, on the plane that `modelOf` has just accepted.
    const qint32 features = featureCount(model.plane);
    qvadState(ctx.provider).model = std::move(model);
    return Variant(features);
}

Variant qvadInitMulti(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const qint32 master = masterId(p, ctx, 0);
    p.r8(1);
    p.r8(2);
    // Models are keyed by number. Registering a number again replaces its model.
    const qint32 number = p.i4In(3, 0, 63, QStringLiteral("the model number"));
    CommandContext masterContext{ctx.provider, master, ctx.command};
    QvadModel model = modelOf(p, masterContext.sourceImage(), masterContext.roiOrigin());
    const qint32 features = featureCount(model.plane);
    qvadState(ctx.provider).models.insert(number, std::move(model));
    return Variant(features);
}

// Entries of x, y (the centre of the found model), angle, scale and score.
QList<Variant> searchModel(const ParamReader &p, CommandContext &ctx, const QvadModel &model, int maxCount,
                           double minScore, double radius) {
    const Plane image = planeOf(ctx.sourceImage());
    checkFits(p, image, model.plane);
    // Turns the master's place into the current memory's region coordinates, the frame the matches
    // are found in.
    const QPointF home = model.origin - QPointF(ctx.roiOrigin());
    QList<Variant> entries;
    for (const Match &m : findTemplate(image, model.plane, maxCount, minScore, true)) {
        // A positive radius drops matches whose top-left lies farther than `radius` from the
        // master's place. Zero or below keeps every match.
        if (radius > 0 && std::hypot(m.x - home.x(), m.y - home.y()) > radius)
            continue;
        entries.append(realArray(
            {m.x + (model.plane.width - 1) / 2.0, m.y + (model.plane.height - 1) / 2.0, 0.0, 1.0, m.score}));
    }
    return entries;
}

Variant qvadRun2(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 1, 1);
    const double minScore = p.r8(0);
    const std::optional<QvadModel> &model = qvadState(ctx.provider).model;
    if (!model)
        p.fail(QStringLiteral("no model is registered (run QVADInit2 first)"));
    // One match at the most and no radius: the best place at or above `minScore`, or Empty.
    return listOrEmpty(searchModel(p, ctx, *model, 1, minScore, 0));
}

Variant qvadRunMulti(CommandContext &ctx, const Variant &param) {
    ParamReader p(ctx.command, param, 4, 4);
    const double minScore = p.r8(0);
    const qint32 count = p.i4In(1, 1, 1000, QStringLiteral("the match count"));
    const double radius = p.r8(2);
    const qint32 number = p.i4In(3, 0, 63, QStringLiteral("the model number"));
    const QMap<qint32, QvadModel> &models = qvadState(ctx.provider).models;
    const auto it = models.constFind(number);
    // Only a number registered through QVADInitMulti has a model here.
    if (it == models.constEnd())
        p.fail(QStringLiteral("model %1 is not registered (run QVADInitMulti first)").arg(number));
    return listOrEmpty(searchModel(p, ctx, *it, count, minScore, radius));
}

} // namespace

QList<CommandRow> HistogramMatchingQVADAnswerRows() {
    // Each row gives the command number, its name, its handler and a flag. All rows here pass
    // true.
    return {
        {801, QStringLiteral("NormalizeHistEx"), normalizeHist, true},
        {802, QStringLiteral("ThreshHistEx"), threshHist, true},
        {803, QStringLiteral("EqualizeHistEx"), equalizeHist, true},
        {804, QStringLiteral("GetMinMaxHistValue"), getMinMaxHistValue, true},
        {805, QStringLiteral("HistAve"), histAve, true},
        {806, QStringLiteral("AutoThreshPTile"), autoThreshPTile, true},
        {807, QStringLiteral("AutoThreshMode"), autoThreshMode, true},
        {900, QStringLiteral("MatchTemplate"), matchTemplate, true},
        {901, QStringLiteral("MatchTemplate2"), matchTemplate2, true},
        {902, QStringLiteral("MatchShapesEx"), matchShapesEx, true},
        {903, QStringLiteral("MatchShapes2"), matchShapes2, true},
        {904, QStringLiteral("HaarDetect"), haarDetect, true},
        {905, QStringLiteral("CamShift"), camShift, true},
        {1000, QStringLiteral("QVADInit"), qvadInit, true},
        {1001, QStringLiteral("QVADRun"), qvadRun, true},
        {1002, QStringLiteral("QVADWarpTargetToMaster"), qvadWarpTargetToMaster, true},
        {1003, QStringLiteral("QVADTransTargetToMaster"), qvadTransTargetToMaster, true},
        {1004, QStringLiteral("QVADTransMasterToTarget"), qvadTransMasterToTarget, true},
        {1005, QStringLiteral("QVADCompute2DPose"), qvadCompute2DPose, true},
        {1006, QStringLiteral("QVADInit2"), qvadInit2, true},
        {1007, QStringLiteral("QVADRun2"), qvadRun2, true},
        {1008, QStringLiteral("QVADInitMulti"), qvadInitMulti, true},
        {1009, QStringLiteral("QVADRunMulti"), qvadRunMulti, true},
    };
}

} // namespace ozarsim
