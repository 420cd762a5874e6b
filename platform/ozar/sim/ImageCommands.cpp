/*
 * Shared plumbing for the image commands: refusals, checked rectangles and pixel positions,
 * unpacking of a command's Variant parameter, access to the addressed image memory, the command
 * table, typed answer arrays, and grey/RGB, BMP and shape-moment helpers. A command reads its
 * elements through ParamReader, which turns every bad element into an AutomationError naming the
 * command and the element. It then reads pixels through CommandContext, clipped to the region of
 * interest, and shifts its results by roiOrigin. It delivers an image either as BMP bytes in the
 * answer or by storing it in a memory.
 */
#include "platform/ozar/sim/ImageCommands.h"

#include "platform/BmpPicture.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QHash>
#include <QtEndian>

#include <cstring>
#include <limits>

#include <algorithm>
#include <cmath>

namespace ozarsim {

namespace {

// The error number carried by every refusal raised through refuse.
constexpr qint32 kEFail = qint32(0x80004005);

// Wording of an allowed count: (2, 2) gives "2", (3, int max) gives "at least 3", (1, 4) gives "1
// to 4".
QString countText(int minCount, int maxCount) {
    if (minCount == maxCount)
        return QString::number(minCount);
    if (maxCount == std::numeric_limits<int>::max())
        return QStringLiteral("at least %1").arg(minCount);
    return QStringLiteral("%1 to %2").arg(minCount).arg(maxCount);
}

// Quotes the value's text, cut to 40 characters plus "...", for use in messages; a value with no
// text form is shown by its type name instead.
QString shortText(const Variant &v) {
    try {
        QString t = v.toBstr();
        if (t.size() > 40)
            t = t.left(40) + QStringLiteral("...");
        return QLatin1Char('"') + t + QLatin1Char('"');
    } catch (const AutomationError &) {
        return varTypeName(v.vt());
    }
}

} // namespace

// Every refusal reads "command: what"; being noreturn, it can end a branch that would otherwise
// need a return value.
[[noreturn]] void refuse(const QString &command, const QString &what) {
    throw AutomationError(kEFail, command + QStringLiteral(": ") + what);
}

std::optional<QRect> rect32(qint64 x, qint64 y, qint64 w, qint64 h) {
    // QRect keeps its edges; its test for emptiness reads the column and row before the top left
    // corner, so those must have 32-bit numbers too.
    const auto fits = [](qint64 first, qint64 size) {
        // Size must be at least 1, first must exceed the 32-bit minimum so first - 1 still fits,
        // and the last column first + size - 1 must not pass the 32-bit maximum. With x =
        // 2147483640, w = 8 passes and w = 9 fails; the 64-bit arithmetic cannot overflow here.
        return size >= 1 && size <= std::numeric_limits<qint32>::max() &&
               first > std::numeric_limits<qint32>::min() &&
               first <= std::numeric_limits<qint32>::max() - (size - 1);
    };
    if (!fits(x, w) || !fits(y, h))
        return std::nullopt;
    // From its corners: QRect's corner-and-size form adds the size before taking one off.
    return QRect(QPoint(qint32(x), qint32(y)), QPoint(qint32(x + w - 1), qint32(y + h - 1)));
}

// Same test as rect32, but a failure is refused with the four numbers given.
QRect checkedRect(const QString &command, const QString &what, qint64 x, qint64 y, qint64 w, qint64 h) {
    const std::optional<QRect> rect = rect32(x, y, w, h);
    if (!rect)
        refuse(command,
               QStringLiteral("%1 (%2, %3, %4, %5) is out of range").arg(what).arg(x).arg(y).arg(w).arg(h));
    return *rect;
}

// Pixel i covers the interval from i - 0.5 to i + 0.5, both edges open here. With width 10, x =
// 9.49 gives column 9, while 9.5 and -0.5 are rejected. NaN fails every comparison, so it also
// gives nullopt.
std::optional<QPoint> pixelOn(const QPointF &point, const QSize &size) {
    // Compared before rounding: within the image the rounded value is a small whole number.
    if (!(point.x() > -0.5 && point.x() < size.width() - 0.5 && point.y() > -0.5 &&
          point.y() < size.height() - 0.5))
        return std::nullopt;
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

// Written as !(v >= lo) so NaN falls to lo. Because lo and hi are whole numbers, rounding a value
// already within them cannot leave them: 9.6 with hi = 10 gives 10.
int roundedWithin(double v, int lo, int hi) {
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi;
    return int(std::lround(v));
}

// --- ParamReader ----------------------------------------------------------------------------------------

ParamReader::ParamReader(const QString &command, const Variant &parameter, int minCount, int maxCount)
    : m_command(command) {
    // An array parameter must have between minCount and maxCount elements; its elements become the
    // values, read as "element i" in messages.
    if (parameter.isArray()) {
        // Checked before the elements are unpacked: a BMP sent by mistake must not become a list first.
        const qsizetype n = parameter.array().size();
        if (n < minCount)
            fail(QStringLiteral("too few elements: %1 given, %2 needed")
                     .arg(n)
                     .arg(countText(minCount, maxCount)));
        if (n > maxCount)
            fail(QStringLiteral("too many elements: %1 given, %2 allowed")
                     .arg(n)
                     .arg(countText(minCount, maxCount)));
        m_values = parameter.array().toList();
        return;
    }
    // Empty is accepted only when minCount is 0 or less, and then leaves no values, so any later
    // read is refused as missing.
    if (parameter.isEmpty()) {
        if (minCount > 1)
            fail(QStringLiteral("the parameter is Empty where an array of %1 elements is needed")
                     .arg(countText(minCount, maxCount)));
        if (minCount == 1)
            fail(QStringLiteral("the parameter is Empty where a value is needed"));
        return;
    }
    // A single value stands for a one-element list, accepted only where minCount is at most 1 and
    // maxCount at least 1; m_scalar makes messages say "the parameter".
    if (minCount > 1)
        fail(QStringLiteral("a single value was given where an array of %1 elements is needed")
                 .arg(countText(minCount, maxCount)));
    if (maxCount < 1)
        fail(QStringLiteral("takes no parameter"));
    m_values = {parameter};
    m_scalar = true;
}

QString ParamReader::where(int i) const {
    return m_scalar ? QStringLiteral("the parameter") : QStringLiteral("element %1").arg(i);
}

void ParamReader::fail(const QString &what) const {
    refuse(m_command, what);
}

// An index past the values is refused instead of being read, so optional trailing elements must be
// asked for only when present.
const Variant &ParamReader::at(int i) const {
    if (i < 0 || i >= m_values.size())
        fail(QStringLiteral("element %1 is missing").arg(i));
    return m_values[i];
}

namespace {

// Converts one element with the automation rules, turning their errors into a refusal that says which
// element was wrong and why.
Variant convertElement(const ParamReader &reader, int i, int vt, const char *needed) {
    // Array, Empty and Null are refused before converting, each with its own message. Of the
    // conversion errors, only Overflow is reported as out of range; every other error reads as "no
    // number".
    const Variant &v = reader.at(i);
    if (v.isArray())
        reader.fail(
            QStringLiteral("%1 is an array where %2 is needed").arg(reader.where(i), QLatin1String(needed)));
    if (v.isEmpty())
        reader.fail(
            QStringLiteral("%1 is Empty where %2 is needed").arg(reader.where(i), QLatin1String(needed)));
    if (v.isNull())
        reader.fail(
            QStringLiteral("%1 is Null where %2 is needed").arg(reader.where(i), QLatin1String(needed)));
    try {
        return v.convert(vt);
    } catch (const AutomationError &e) {
        if (e.number() == ErrNo::Overflow)
            reader.fail(QStringLiteral("%1 (%2) is out of range").arg(reader.where(i), shortText(v)));
        reader.fail(QStringLiteral("%1 (%2) is no number").arg(reader.where(i), shortText(v)));
    }
}

} // namespace

// The value converted to VT_I4, narrowed to 32 bits.
qint32 ParamReader::i4(int i) const {
    return qint32(convertElement(*this, i, VT_I4, "a number").rawInt());
}

double ParamReader::r8(int i) const {
    return convertElement(*this, i, VT_R8, "a number").rawReal();
}

// Converted to VT_BOOL; any non-zero raw value counts as true.
bool ParamReader::boolean(int i) const {
    return convertElement(*this, i, VT_BOOL, "a number").rawInt() != 0;
}

// Unlike the number readers, Empty is not refused here and is left to toBstr.
QString ParamReader::text(int i) const {
    const Variant &v = at(i);
    if (v.isArray())
        fail(QStringLiteral("%1 is an array where a text is needed").arg(where(i)));
    if (v.isNull())
        fail(QStringLiteral("%1 is Null where a text is needed").arg(where(i)));
    try {
        return v.toBstr();
    } catch (const AutomationError &) {
        fail(QStringLiteral("%1 (%2) is no text").arg(where(i), varTypeName(v.vt())));
    }
}

// Returns the nested array as it is; its length and element types are not checked.
VariantArray ParamReader::array(int i) const {
    const Variant &v = at(i);
    if (v.isEmpty())
        fail(QStringLiteral("%1 is Empty where an array is needed").arg(where(i)));
    if (!v.isArray())
        fail(QStringLiteral("%1 is a single value where an array is needed").arg(where(i)));
    return v.array();
}

// Both bounds are inclusive; what names the quantity in the message.
qint32 ParamReader::i4In(int i, qint32 lo, qint32 hi, const QString &what) const {
    const qint32 v = i4(i);
    if (v < lo || v > hi)
        fail(QStringLiteral("%1 (%2) must lie in %3..%4").arg(what).arg(v).arg(lo).arg(hi));
    return v;
}

double ParamReader::nonNegative(int i, const QString &what) const {
    const double v = r8(i);
    // The negated test also refuses NaN.
    if (!(v >= 0))
        fail(QStringLiteral("%1 (%2) must not be negative").arg(what).arg(v));
    return v;
}

// Clamped before rounding: -3 gives 0, 300 gives 255, and 127.5 gives 128, since lround rounds
// halves away from zero.
int ParamReader::level(int i) const {
    return int(std::lround(std::clamp(r8(i), 0.0, 255.0)));
}

qint32 ParamReader::memoryId(const ImageProvider &provider, int i, bool allowZero) const {
    const qint32 id = i4(i);
    // Zero is passed through only when allowZero is set; otherwise zero and every ID the provider
    // rejects are refused.
    if (id == 0 && allowZero)
        return 0;
    if (id == 0 || !provider.isValidMemoryId(id))
        fail(QStringLiteral("ID %1 (%2) names no image memory").arg(id).arg(where(i)));
    return id;
}

qint32 ParamReader::cameraId(const ImageProvider &provider, int i) const {
    const qint32 id = i4(i);
    if (!provider.isCameraId(id))
        fail(QStringLiteral("ID %1 (%2) is no camera image").arg(id).arg(where(i)));
    return id;
}

// --- CommandContext ----------------------------------------------------------------------------------

ImageMemory &CommandContext::memory() const {
    // Memory 0 means no image memory is addressed, so commands that need pixels are refused.
    if (memoryId == 0)
        refuse(command, QStringLiteral("works on an image file, not on the controller"));
    return provider.memory(memoryId);
}

QImage CommandContext::wholeImage() const {
    const QImage image = memory().image;
    if (image.isNull())
        refuse(command, QStringLiteral("image memory %1 holds no image").arg(memoryId));
    return image;
}

// A null region means the whole image. Otherwise the region is clipped to the image: in a 100x80
// image, region (90, 70, 20, 20) yields a copy of (90, 70, 10, 10). A region wholly outside is
// refused.
QImage CommandContext::sourceImage() const {
    const QImage image = wholeImage();
    const QRect roi = memory().roi;
    if (roi.isNull())
        return image;
    const QRect inside = roi.intersected(image.rect());
    if (inside.isEmpty())
        refuse(command, QStringLiteral("the region of interest lies outside the image"));
    return image.copy(inside);
}

// Add this to a position found in sourceImage to get a position in the whole image.
QPoint CommandContext::roiOrigin() const {
    const ImageMemory &m = memory();
    if (m.roi.isNull())
        return QPoint(0, 0);
    // The same clipping as sourceImage, so results line up with the pixels that were read.
    return m.image.isNull() ? m.roi.topLeft() : m.roi.intersected(m.image.rect()).topLeft();
}

// Destination 0 returns the image as BMP bytes in the answer; any other ID stores it in that
// memory and answers with a default Variant.
Variant CommandContext::deliver(qint32 destination, const QImage &image) const {
    if (destination == 0)
        return Variant::fromBytes(encodeBmp(image));
    provider.setImage(destination, image);
    return Variant();
}

// --- Table ----------------------------------------------------------------------------------------------

const QList<CommandRow> &ImageCommandTable() {
    // Built once on first use by concatenating the row groups in this fixed order;
    // FindImageCommand indexes rows by their position in this list.
    static const QList<CommandRow> table = [] {
        QList<CommandRow> rows;
        rows += GeneralCommandRows();
        rows += DrawCommandRows();
        rows += ChessboardCommandRows();
        rows += CameraCommandRows();
        rows += GeneralAnswerRows();
        rows += EditFilterMaskAnswerRows();
        rows += DrawContoursBlobAnswerRows();
        rows += HistogramMatchingQVADAnswerRows();
        rows += CalMiscVideoAnswerRows();
        return rows;
    }();
    return table;
}

const CommandRow *FindImageCommand(const QString &name) {
    // Names are keyed in lower case, so lookup ignores case; if two rows share a name, the later
    // row wins. The returned pointer points into the static table.
    static const QHash<QString, qsizetype> byName = [] {
        QHash<QString, qsizetype> index;
        const QList<CommandRow> &rows = ImageCommandTable();
        for (qsizetype i = 0; i < rows.size(); ++i)
            index.insert(rows[i].name.toLower(), i);
        return index;
    }();
    const auto it = byName.constFind(name.toLower());
    return it == byName.constEnd() ? nullptr : &ImageCommandTable()[*it];
}

// --- Answers -------------------------------------------------------------------------------------------

namespace {
template<typename T>
Variant typedArray(int vt, const QList<T> &values) {
    // Each value is wrapped in a Variant, and the array is built with element type vt.
    QList<Variant> list;
    list.reserve(values.size());
    for (const T &v : values)
        list.append(Variant(v));
    return Variant(VariantArray::fromList(vt, list));
}
} // namespace

Variant longArray(const QList<qint32> &values) {
    return typedArray(VT_I4, values);
}
Variant realArray(const QList<double> &values) {
    return typedArray(VT_R8, values);
}
Variant singleArray(const QList<double> &values) {
    return typedArray(VT_R4, values);
}
Variant variantArray(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// --- Image helpers ----------------------------------------------------------------------------------------

int luminance(int r, int g, int b) {
    // Weights 0.299, 0.587 and 0.114 scaled by 1000; the added 500 rounds to nearest. Pure red
    // (255, 0, 0) gives 76745 / 1000 = 76, and white gives 255.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

QImage toGray(const QImage &image) {
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return image;
    // Other formats are first turned into RGB888 so that each pixel is read as three bytes R, G,
    // B; rows are addressed by scanLine because of row padding.
    const QImage rgb =
        image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    QImage out(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *s = rgb.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x, s += 3)
            d[x] = uchar(luminance(s[0], s[1], s[2]));
    }
    return out;
}

QImage toRgb(const QImage &image) {
    if (image.isNull() || image.format() == QImage::Format_RGB888)
        return image;
    // Formats other than grey are left to Qt's conversion.
    if (image.format() != QImage::Format_Grayscale8)
        return image.convertToFormat(QImage::Format_RGB888);
    // Done by hand: the grey level must reach all three channels unchanged.
    QImage out(image.size(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *s = image.constScanLine(y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x, d += 3)
            d[0] = d[1] = d[2] = s[x];
    }
    return out;
}

QByteArray encodeBmp(const QImage &source) {
    if (source.isNull())
        return QByteArray();
    QImage image = source;
    // Other formats become grey when every pixel is grey and RGB otherwise, so only these two
    // layouts are written.
    if (image.format() != QImage::Format_Grayscale8 && image.format() != QImage::Format_RGB888)
        image = image.allGray() ? toGray(image) : toRgb(image);
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const qint64 width = image.width();
    const qint64 height = image.height();
    // Rows padded to 4 bytes: width 10 gives (80 + 31) / 32 * 4 = 12 bytes in grey and (240 + 31)
    // / 32 * 4 = 32 in RGB. The offset rounds headers plus palette up to 4: 1078 becomes 1080 in
    // grey, and 54 becomes 56 in RGB.
    const qint64 stride = ((width * (grey ? 8 : 24) + 31) / 32) * 4;
    // Rows top-down behind a pixel offset on a 4-byte boundary: a reader can show the picture
    // straight from these bytes, without copying them.
    const qint64 offset = ((14 + 40 + (grey ? 256 * 4 : 0)) + 3) / 4 * 4;
    const qint64 pixelBytes = stride * height;
    // Zero-filled, so the reserved fields, compression 0, row padding and the gap before the
    // pixels need no writes.
    QByteArray out(qsizetype(offset + pixelBytes), '\0');
    char *b = out.data();
    auto put16 = [b](qint64 at, quint16 v) { qToLittleEndian<quint16>(v, b + at); };
    auto put32 = [b](qint64 at, quint32 v) { qToLittleEndian<quint32>(v, b + at); };
    b[0] = 'B';
    b[1] = 'M';
    // File size at 2 and pixel offset at 10, then the 40-byte info header: width, height, planes,
    // bit depth, image size, resolution and colours used.
    put32(2, quint32(offset + pixelBytes));
    put32(10, quint32(offset));
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(-height)); // negative: rows top-down
    put16(26, 1);
    put16(28, grey ? 8 : 24);
    put32(34, quint32(pixelBytes));
    put32(38, 3780); // 96 dpi
    put32(42, 3780);
    put32(46, grey ? 256 : 0);
    // Identity palette at byte 54, 4 bytes per entry in the order blue, green, red, reserved;
    // entry i is grey level i, so pixel bytes are copied unchanged.
    if (grey) {
        for (int i = 0; i < 256; ++i) {
            char *entry = b + 54 + i * 4;
            entry[0] = entry[1] = entry[2] = char(i);
        }
    }
    for (qint64 y = 0; y < height; ++y) {
        const uchar *s = image.constScanLine(int(y));
        char *d = b + offset + y * stride;
        if (grey) {
            std::memcpy(d, s, size_t(width));
        } else {
            for (qint64 x = 0; x < width; ++x, s += 3, d += 3) {
                // BMP stores each pixel blue first, so red and blue swap places.
                d[0] = char(s[2]);
                d[1] = char(s[1]);
                d[2] = char(s[0]);
            }
        }
    }
    return out;
}

// A failed load gives a null image, with any explanation left in reason; a loaded picture always
// comes back as Grayscale8 or RGB888.
QImage decodeBmp(const QByteArray &bytes, QString *reason) {
    const QImage image = LoadPictureFromMemory(bytes, reason);
    if (image.isNull())
        return QImage();
    return image.allGray() ? toGray(image) : toRgb(image);
}

std::array<double, 7> huInvariants(const CentralMoments &m) {
    // A non-positive area gives seven zeros.
    if (m.m00 <= 0)
        return {};
    // Normalised central moments: mu divided by m00 to the power 1 + order/2, which is m00 squared
    // for order 2 and m00 to the power 2.5 for order 3. The seven invariants are built from them.
    auto eta = [&m](double mu, int order) { return mu / std::pow(m.m00, 1 + order / 2.0); };
    const double n20 = eta(m.mu20, 2), n02 = eta(m.mu02, 2), n11 = eta(m.mu11, 2);
    const double n30 = eta(m.mu30, 3), n03 = eta(m.mu03, 3), n21 = eta(m.mu21, 3), n12 = eta(m.mu12, 3);
    const double s1 = n30 + n12, s2 = n21 + n03, d1 = n30 - 3 * n12, d2 = 3 * n21 - n03;
    return {
        n20 + n02,
        (n20 - n02) * (n20 - n02) + 4 * n11 * n11,
        d1 * d1 + d2 * d2,
        s1 * s1 + s2 * s2,
        d1 * s1 * (s1 * s1 - 3 * s2 * s2) + d2 * s2 * (3 * s1 * s1 - s2 * s2),
        (n20 - n02) * (s1 * s1 - s2 * s2) + 4 * n11 * s1 * s2,
        d2 * s1 * (s1 * s1 - 3 * s2 * s2) - d1 * s2 * (3 * s1 * s1 - s2 * s2),
    };
}

// Each invariant becomes log10 of its magnitude, carrying the invariant's sign, and pairs where
// either magnitude is at most 1e-5 are skipped. Method 0 sums |1/ma - 1/mb|, method 1 sums |ma -
// mb|, and any other method takes the largest |ma - mb| / |ma|. For invariants 0.2 and 0.02, ma =
// 0.699 and mb = 1.699, so method 1 adds 1.0.
double shapeDistance(const std::array<double, 7> &a, const std::array<double, 7> &b, int method) {
    constexpr double eps = 1e-5;
    double result = 0;
    for (size_t i = 0; i < 7; ++i) {
        const double aa = std::abs(a[i]), ab = std::abs(b[i]);
        if (aa <= eps || ab <= eps)
            continue;
        const double ma = std::copysign(std::log10(aa), a[i]);
        const double mb = std::copysign(std::log10(ab), b[i]);
        if (method == 0)
            result += std::abs(1 / ma - 1 / mb);
        else if (method == 1)
            result += std::abs(ma - mb);
        else
            result = std::max(result, std::abs(ma - mb) / std::abs(ma));
    }
    return result;
}

} // namespace ozarsim
