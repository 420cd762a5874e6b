#pragma once

// The answers of the simulated image provider: one table row per command, keyed by command code
// (tab x 100 + number; 0 for the commands that no command list offers), found by name without regard
// to case. Later families only add rows.

#include "platform/AutomationError.h"
#include "platform/Variant.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

#include <functional>

namespace ozarsim {

class ImageProvider;
struct ImageMemory;

// What a command runs on: the provider and, for a file's command, the memory the file addresses
// (0 for a command on the controller).
struct CommandContext {
    ImageProvider &provider;
    qint32 memoryId;
    QString command; // the name as the table spells it

    // The memory the file addresses; refuses a command on the controller, which addresses none.
    ImageMemory &memory() const;
    // The memory's whole image; refuses when the memory holds none.
    QImage wholeImage() const;
    // The memory's pixels within its region of interest (the whole image without one); raises when
    // the memory holds no image.
    QImage sourceImage() const;
    // The origin of the region of interest, (0, 0) without one.
    QPoint roiOrigin() const;
    // Writes an image to a destination: 0 answers it as BMP bytes, any other ID stores it there and
    // answers Empty.
    Variant deliver(qint32 destination, const QImage &image) const;
};

using CommandHandler = std::function<Variant(CommandContext &, const Variant &)>;

struct CommandRow {
    qint32 code;  // 0 for commands outside the command lists
    QString name; // the spelling GetLastResult reports
    CommandHandler handler;
    bool recordsResult; // false for the provider's housekeeping commands
};

// Reads a command's parameter the way an automation server reads it: numbers from any numeric type
// or numeric text, with clear errors for the wrong shape.
class ParamReader {
public:
    // minCount/maxCount bound the element count of an array parameter; a scalar parameter counts as
    // one element when minCount <= 1. Raises for too few or too many elements, or Empty where an
    // array is needed.
    ParamReader(const QString &command, const Variant &parameter, int minCount, int maxCount);

    int count() const { return int(m_values.size()); }
    bool has(int i) const { return i < m_values.size(); }
    const Variant &at(int i) const;
    qint32 i4(int i) const;
    double r8(int i) const;
    bool boolean(int i) const;
    QString text(int i) const;
    // An element that must be an array.
    VariantArray array(int i) const;
    // A whole number that must lie in lo..hi; what names it in the refusal ("the bin count").
    qint32 i4In(int i, qint32 lo, qint32 hi, const QString &what) const;
    // A real that must not be negative; what names it in the refusal.
    double nonNegative(int i, const QString &what) const;
    // A colour level: rounded and held to 0..255.
    int level(int i) const;
    // An element naming an image memory of the provider (0 allowed when allowZero).
    qint32 memoryId(const ImageProvider &provider, int i, bool allowZero) const;
    // An element naming a camera image (1..10 or an extended camera image).
    qint32 cameraId(const ImageProvider &provider, int i) const;

    [[noreturn]] void fail(const QString &what) const;
    // "the parameter" for a single value, else "element i".
    QString where(int i) const;

private:
    bool m_scalar = false;
    QString m_command;
    QList<Variant> m_values;
};

// A rectangle from a corner and a size computed wide: none when the size is not above 0 or when an
// edge, or the column or row before its left or top edge, has no 32-bit number. QRect's own
// arithmetic (its width, isNull, intersections) then stays within the range.
std::optional<QRect> rect32(qint64 x, qint64 y, qint64 w, qint64 h);
// The same, refused with "<command>: <what> (x, y, w, h) is out of range" when it has none.
QRect checkedRect(const QString &command, const QString &what, qint64 x, qint64 y, qint64 w, qint64 h);

// The pixel a point rounds to, when it lies on an image of that size; none for a point off the image
// or for no number, whose rounding to a whole number would have no value.
std::optional<QPoint> pixelOn(const QPointF &point, const QSize &size);
// The whole number nearest v, held to lo..hi (lo for no number). For a window or a read that clamps
// to the image, any coordinate beyond such a bound reads what the bound reads.
int roundedWithin(double v, int lo, int hi);

// Answers as arrays with lower bound 0, of 32-bit integers, 64-bit reals, 32-bit reals or values.
Variant longArray(const QList<qint32> &values);
Variant realArray(const QList<double> &values);
Variant singleArray(const QList<double> &values);
Variant variantArray(const QList<Variant> &values);

// The error of a command the provider refuses: E_FAIL with "<command>: <what>".
[[noreturn]] void refuse(const QString &command, const QString &what);

// The rows of each family, joined by ImageCommandTable.
QList<CommandRow> GeneralCommandRows(); // General, Edit, Filter, Mask, Histogram, LUT and bookkeeping
QList<CommandRow> DrawCommandRows();    // the Draw family and DrawChessboardCorners
QList<CommandRow> ChessboardCommandRows();
QList<CommandRow> CameraCommandRows(); // Video family and the camera-settings commands
// The answers of the remaining catalogue commands, family by family (answers/).
QList<CommandRow> GeneralAnswerRows();
QList<CommandRow> EditFilterMaskAnswerRows();
QList<CommandRow> DrawContoursBlobAnswerRows();
QList<CommandRow> HistogramMatchingQVADAnswerRows();
QList<CommandRow> CalMiscVideoAnswerRows();

// The table, built once from the families' rows.
const QList<CommandRow> &ImageCommandTable();
// The row of a command name (without regard to case), or nullptr.
const CommandRow *FindImageCommand(const QString &name);

// Image helpers shared by the command files.
// The grey level of a colour (ITU-R BT.601 weights, rounded); toGray uses the same weights.
int luminance(int r, int g, int b);
QImage toGray(const QImage &image);
QImage toRgb(const QImage &image);
QByteArray encodeBmp(const QImage &image);
// Null when the bytes are no whole BMP image; the reason, when asked for, names the fault.
QImage decodeBmp(const QByteArray &bytes, QString *reason = nullptr);
// The camera test pattern: shapes and a chessboard of 14 x 11 inner corners.
// Hu's seven moment invariants, from the mass (area) and the central moments of order 2 and 3.
struct CentralMoments {
    double m00 = 0, mu20 = 0, mu02 = 0, mu11 = 0, mu30 = 0, mu03 = 0, mu21 = 0, mu12 = 0;
};
std::array<double, 7> huInvariants(const CentralMoments &m);
// The dissimilarity of two shapes by the I1, I2 or I3 comparison (method 0, 1, 2) of their
// log-scaled invariants; invariants too small to carry a sign are left out. 0 for equal shapes.
double shapeDistance(const std::array<double, 7> &a, const std::array<double, 7> &b, int method);

QImage makeTestPattern(qint32 cameraId, bool colour);

} // namespace ozarsim
