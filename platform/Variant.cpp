/*
 * Implements the automation value type: Variant holds one tagged scalar, object or array, and
 * VariantArray keeps multi-dimensional arrays behind shared, copy-on-write Data. Conversions go
 * through Variant::convert. It checks Null, objects and arrays first, then reads the source as a
 * number through numericValue and range-checks it for the target, raising AutomationError numbers
 * on failure. Text output and parsing use the process-wide decimal point of RegionalSettings.
 * Dates are OLE day counts from 1899-12-30, converted to and from QDateTime with the wall-clock
 * fields taken as UTC.
 */
#include "platform/Variant.h"

#include "platform/AutomationError.h"

#include <cmath>
#include <limits>
#include <optional>

AutomationObject::~AutomationObject() = default;

// ---------------------------------------------------------------------------------------------
// Regional settings

namespace {
// Shared by every number printed or parsed here; changed only through
// RegionalSettings::setDecimalPoint.
QChar g_decimalPoint = QLatin1Char('.');

// The value a fresh array element of each type starts with; VT_VARIANT and unknown types start
// Empty.
Variant zeroOf(int vt) {
    switch (vt) {
    case VT_I2:
        return Variant(qint16(0));
    case VT_I4:
        return Variant(qint32(0));
    case VT_R4:
        return Variant(0.0f);
    case VT_R8:
        return Variant(0.0);
    case VT_CY:
        return Variant::fromCurrency(0);
    case VT_DATE:
        return Variant::fromDate(0);
    case VT_BSTR:
        return Variant(QString());
    case VT_ERROR:
        return Variant::fromError(0);
    case VT_BOOL:
        return Variant(false);
    case VT_I1:
        return Variant(qint8(0));
    case VT_UI1:
        return Variant(quint8(0));
    case VT_UI2:
        return Variant(quint16(0));
    case VT_UI4:
        return Variant(quint32(0));
    default:
        return Variant();
    }
}

// Types whose payload is the integer m_int. VT_BOOL and VT_ERROR are included, so conversions read
// their raw number (True is -1).
bool isIntegerType(int vt) {
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_BOOL:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void raise(qint32 number) {
    throw AutomationError(number);
}

// Rounds half to even, as the automation conversions do.
double roundHalfEven(double d) {
    // nearbyint follows the current rounding mode: 0.5 gives 0, 1.5 and 2.5 give 2, and -2.5 gives
    // -2.
    const double r = std::nearbyint(d); // the default rounding mode is to nearest, ties to even
    return r;
}

// Accepts an optional sign, digits with at most one decimal point, and an optional exponent, after
// trimming spaces; "&H1F" (31) and "&O17" (15) are read as hex and octal. Anything else, such as
// "1,5" with '.' as the point or "1e", gives nothing.
std::optional<double> parseNumberStrict(const QString &text, QChar decimalPoint) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Any other letter after the '&', or digits not valid in the base, leaves ok false and gives
    // nothing.
    if (t.size() > 2 && t[0] == QLatin1Char('&')) {
        const QChar kind = t[1].toUpper();
        bool ok = false;
        qint64 v = 0;
        if (kind == QLatin1Char('H'))
            v = t.mid(2).toLongLong(&ok, 16);
        else if (kind == QLatin1Char('O'))
            v = t.mid(2).toLongLong(&ok, 8);
        if (!ok)
            return std::nullopt;
        return double(v);
    }
    qsizetype i = 0;
    QString norm;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        norm += t[i++];
    bool digits = false;
    while (i < t.size() && t[i].isDigit()) {
        norm += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == decimalPoint) {
        norm += QLatin1Char('.');
        ++i;
        while (i < t.size() && t[i].isDigit()) {
            norm += t[i++];
            digits = true;
        }
    }
    // ".5" and "5." both count, but a lone sign or point does not.
    if (!digits)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        norm += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            norm += t[i++];
        bool expDigits = false;
        while (i < t.size() && t[i].isDigit()) {
            norm += t[i++];
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double d = norm.toDouble(&ok);
    if (!ok) {
        // Digits that form a number too large for a double.
        raise(ErrNo::Overflow);
    }
    return d;
}

// Tries the listed formats in order. A time-only text gives the fraction of a day, so "12:00:00"
// is 0.5, and a dated text has its fields counted as UTC.
std::optional<double> parseDateText(const QString &text) {
    const QString t = text.trimmed();
    static const char *const formats[] = {
        "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd H:mm:ss", "yyyy/MM/dd", "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",         "HH:mm:ss",   "H:mm:ss"};
    for (const char *f : formats) {
        const QString fmt = QString::fromLatin1(f);
        if (fmt.startsWith(QLatin1String("H"))) {
            const QTime time = QTime::fromString(t, fmt);
            if (time.isValid())
                return time.msecsSinceStartOfDay() / 86400000.0;
            continue;
        }
        QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid()) {
            dt.setTimeSpec(Qt::UTC);
            return Variant::dateTimeToOleDate(dt);
        }
    }
    return std::nullopt;
}

QString realText(double d, int precision) {
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // 'g' with the precision given (15 for R8, 7 for R4); 1e20 prints as "1E+20", and with ',' as
    // the point 2.5 prints as "2,5".
    QString s = QString::number(d, 'g', precision);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (g_decimalPoint != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), g_decimalPoint);
    return s;
}

// scaled is the amount times 10000, and trailing zeros of the fraction are dropped: 15000 gives
// "1.5" and -500 gives "-0.05".
QString currencyText(qint64 scaled) {
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic also covers the most negative qint64, whose magnitude no
    // qint64 holds.
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString s = QString::number(magnitude / 10000);
    quint64 frac = magnitude % 10000;
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += g_decimalPoint + f;
    }
    return negative ? QLatin1Char('-') + s : s;
}

} // namespace

// Public entry points for the parsers above; a number too large for a double raises Overflow here
// too.
std::optional<double> parseAutomationNumber(const QString &text, QChar decimalPoint) {
    return parseNumberStrict(text, decimalPoint);
}
std::optional<double> parseAutomationDate(const QString &text) {
    return parseDateText(text);
}

QChar RegionalSettings::decimalPoint() {
    return g_decimalPoint;
}
void RegionalSettings::setDecimalPoint(QChar c) {
    g_decimalPoint = c;
}

// VT_VARIANT and array types are not scalars here; checkElemType allows VT_VARIANT separately.
bool isKnownScalarType(int vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

QString varTypeName(int vt) {
    // The array flag is named first, then the element type: VT_ARRAY | VT_I4 reads "ARRAY | I4".
    if (vt & VT_ARRAY)
        return QStringLiteral("ARRAY | ") + varTypeName(vt & ~VT_ARRAY);
    switch (vt) {
    case VT_EMPTY:
        return QStringLiteral("EMPTY");
    case VT_NULL:
        return QStringLiteral("NULL");
    case VT_I2:
        return QStringLiteral("I2");
    case VT_I4:
        return QStringLiteral("I4");
    case VT_R4:
        return QStringLiteral("R4");
    case VT_R8:
        return QStringLiteral("R8");
    case VT_CY:
        return QStringLiteral("CY");
    case VT_DATE:
        return QStringLiteral("DATE");
    case VT_BSTR:
        return QStringLiteral("BSTR");
    case VT_DISPATCH:
        return QStringLiteral("DISPATCH");
    case VT_ERROR:
        return QStringLiteral("ERROR");
    case VT_BOOL:
        return QStringLiteral("BOOL");
    case VT_VARIANT:
        return QStringLiteral("VARIANT");
    case VT_I1:
        return QStringLiteral("I1");
    case VT_UI1:
        return QStringLiteral("UI1");
    case VT_UI2:
        return QStringLiteral("UI2");
    case VT_UI4:
        return QStringLiteral("UI4");
    default:
        return QStringLiteral("?");
    }
}

// ---------------------------------------------------------------------------------------------
// VariantArray

class VariantArray::Data : public QSharedData {
public:
    // A default Data has one dimension of zero elements; unallocated() clears the bounds to leave
    // none.
    int elemType = VT_VARIANT;
    QList<ArrayBound> bounds{ArrayBound{0, 0}};
    QList<Variant> items; // every element type but bytes
    QByteArray bytes;     // VT_UI1

    // The product of all counts. A zero count anywhere is found first, so a dimension of 0 makes
    // the total 0 even when the other counts multiplied would overflow.
    qsizetype total() const {
        qsizetype n = 1;
        for (const ArrayBound &b : bounds) {
            if (b.count == 0)
                return 0;
        }
        for (const ArrayBound &b : bounds) {
            // No array of that many elements could be held.
            if (__builtin_mul_overflow(n, qsizetype(b.count), &n))
                raise(ErrNo::Overflow);
        }
        return n;
    }
    // Replaces the storage with total() elements of the type's zero value; existing values are not
    // kept.
    void allocate() {
        const qsizetype n = total();
        if (elemType == VT_UI1)
            bytes = QByteArray(n, '\0');
        else
            items = QList<Variant>(n, zeroOf(elemType));
    }
};

namespace {
// Only VT_VARIANT or a known scalar other than Empty and Null passes; arrays of arrays or of
// unknown types raise.
void checkElemType(int elemType) {
    if (elemType != VT_VARIANT &&
        (!isKnownScalarType(elemType) || elemType == VT_EMPTY || elemType == VT_NULL))
        raise(ErrNo::InvalidProcedureCall);
}

// A dimension counts its elements, and has its upper bound (one below the lower bound when it is
// empty), in 32 bits.
void checkBound(qint32 lower, qint64 count) {
    // Computed in 64 bits so that the check itself cannot overflow. Lower 1 with count 0 gives
    // upper 0 and passes; lower 2147483647 with count 2 gives an upper past qint32 and raises.
    const qint64 upper = qint64(lower) + count - 1;
    if (count < 0 || count > std::numeric_limits<qint32>::max() ||
        upper > std::numeric_limits<qint32>::max() || upper < std::numeric_limits<qint32>::min())
        raise(ErrNo::InvalidProcedureCall);
}
} // namespace

// All default-constructed arrays share this one Data. QSharedDataPointer's non-const access copies
// shared data before a write, so the shared one stays empty.
QSharedDataPointer<VariantArray::Data> VariantArray::sharedEmpty() {
    static const QSharedDataPointer<Data> empty(new Data);
    return empty;
}

VariantArray::VariantArray() : d(sharedEmpty()) {}

VariantArray::VariantArray(int elemType, qint32 count, qint32 lower)
    : VariantArray(elemType, QList<ArrayBound>{ArrayBound{lower, count}}) {}

// Everything is validated before d is filled, so a bad type or bound raises before any storage is
// built.
VariantArray::VariantArray(int elemType, const QList<ArrayBound> &bounds) : d(new Data) {
    checkElemType(elemType);
    if (bounds.isEmpty())
        raise(ErrNo::InvalidProcedureCall);
    for (const ArrayBound &b : bounds)
        checkBound(b.lower, b.count);
    d->elemType = elemType;
    d->bounds = bounds;
    d->allocate();
}

VariantArray::VariantArray(const VariantArray &) = default;
VariantArray::VariantArray(VariantArray &&) noexcept = default;
VariantArray &VariantArray::operator=(const VariantArray &) = default;
VariantArray &VariantArray::operator=(VariantArray &&) noexcept = default;
VariantArray::~VariantArray() = default;

VariantArray VariantArray::fromBytes(const QByteArray &bytes, qint32 lower) {
    checkBound(lower, bytes.size());
    // a starts on the shared empty Data; the first write through a.d detaches it into a copy of
    // its own.
    VariantArray a;
    a.d->elemType = VT_UI1;
    a.d->bounds = {ArrayBound{lower, qint32(bytes.size())}};
    a.d->bytes = bytes;
    return a;
}

VariantArray VariantArray::unallocated(int elemType) {
    checkElemType(elemType);
    VariantArray a;
    a.d->elemType = elemType;
    // With no dimensions at all, size() is 0, and redimPreserve will give the array one dimension
    // from 0.
    a.d->bounds.clear();
    return a;
}

// Values are converted to elemType one by one, so a value out of range for it raises and no array
// is returned.
VariantArray VariantArray::fromList(int elemType, const QList<Variant> &values, qint32 lower) {
    checkElemType(elemType);
    checkBound(lower, values.size());
    VariantArray a;
    a.d->elemType = elemType;
    a.d->bounds = {ArrayBound{lower, qint32(values.size())}};
    if (elemType == VT_UI1) {
        a.d->bytes.resize(values.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            a.d->bytes[i] = char(values[i].toUI1());
    } else if (elemType == VT_VARIANT) {
        a.d->items = values;
    } else {
        a.d->items.reserve(values.size());
        for (const Variant &v : values)
            a.d->items.append(v.convert(elemType));
    }
    return a;
}

int VariantArray::elemType() const {
    return d->elemType;
}
int VariantArray::dims() const {
    return int(d->bounds.size());
}
const QList<ArrayBound> &VariantArray::bounds() const {
    return d->bounds;
}

// dim counts from 0.
ArrayBound VariantArray::bound(int dim) const {
    if (dim < 0 || dim >= d->bounds.size())
        raise(ErrNo::SubscriptOutOfRange);
    return d->bounds[dim];
}

qsizetype VariantArray::size() const {
    return d->elemType == VT_UI1 ? d->bytes.size() : d->items.size();
}

// flat is the position in storage order, first index varying fastest; byte arrays hand out their
// byte as a UI1 Variant.
Variant VariantArray::at(qsizetype flat) const {
    if (flat < 0 || flat >= size())
        raise(ErrNo::SubscriptOutOfRange);
    if (d->elemType == VT_UI1)
        return Variant(quint8(d->bytes[flat]));
    return d->items[flat];
}

// Values are converted to the element type on the way in, so a Variant array keeps whatever it is
// given, while a UI1 array given 300 raises Overflow and keeps the old byte.
void VariantArray::set(qsizetype flat, const Variant &value) {
    if (flat < 0 || flat >= size())
        raise(ErrNo::SubscriptOutOfRange);
    if (d->elemType == VT_UI1) {
        const quint8 b = value.toUI1();
        d->bytes[flat] = char(b);
    } else if (d->elemType == VT_VARIANT) {
        d->items[flat] = value;
    } else {
        Variant converted = value.convert(d->elemType);
        d->items[flat] = std::move(converted);
    }
}

// The first index varies fastest. With bounds (lower 1, count 3) and (lower 0, count 2), indices
// (2, 1) give (2 - 1) * 1 + (1 - 0) * 3 = 4. A wrong number of indices or any index outside its
// bounds raises.
qsizetype VariantArray::flatIndex(std::initializer_list<qint32> indices) const {
    if (qsizetype(indices.size()) != d->bounds.size())
        raise(ErrNo::SubscriptOutOfRange);
    qsizetype flat = 0;
    qsizetype stride = 1;
    int dim = 0;
    for (qint32 index : indices) {
        const ArrayBound &b = d->bounds[dim++];
        if (index < b.lower || index > b.upper())
            raise(ErrNo::SubscriptOutOfRange);
        flat += qsizetype(index - b.lower) * stride;
        stride *= b.count;
    }
    return flat;
}

Variant VariantArray::get(std::initializer_list<qint32> indices) const {
    return at(flatIndex(indices));
}
void VariantArray::put(std::initializer_list<qint32> indices, const Variant &value) {
    set(flatIndex(indices), value);
}

// Empty for arrays of any other element type, with no conversion.
QByteArray VariantArray::bytes() const {
    return d->elemType == VT_UI1 ? d->bytes : QByteArray();
}

// Bytes are widened to UI1 Variants; other arrays return their elements as stored.
QList<Variant> VariantArray::toList() const {
    if (d->elemType != VT_UI1)
        return d->items;
    QList<Variant> list;
    list.reserve(d->bytes.size());
    for (char c : d->bytes)
        list.append(Variant(quint8(c)));
    return list;
}

// Only the last dimension changes. It has the largest stride, so its elements form the last part
// of storage, and resizing the flat storage keeps every old element at its old indices; (3, 2)
// grown to (3, 4) appends six zeroed elements.
void VariantArray::redimPreserve(qint32 newUpper) {
    if (d->bounds.isEmpty())
        d->bounds = {ArrayBound{0, 0}};
    ArrayBound &last = d->bounds.last();
    // A newUpper one below the lower bound empties the dimension; anything lower raises.
    const qint64 newCount = qint64(newUpper) - last.lower + 1;
    if (newCount < 0)
        raise(ErrNo::SubscriptOutOfRange);
    checkBound(last.lower, newCount);
    // The old size is taken before last.count changes, because the new bytes from oldTotal onward
    // are cleared.
    const qsizetype oldTotal = size();
    last.count = qint32(newCount);
    const qsizetype newTotal = d->total();
    if (d->elemType == VT_UI1) {
        d->bytes.resize(newTotal);
        for (qsizetype i = oldTotal; i < newTotal; ++i)
            d->bytes[i] = '\0';
    } else {
        d->items.resize(newTotal, zeroOf(d->elemType));
    }
}

// Arrays with the same Data are equal without comparison. Otherwise type, bounds and both stores
// are compared, and NaN elements match through Variant's equality.
bool VariantArray::operator==(const VariantArray &other) const {
    if (d == other.d)
        return true;
    return d->elemType == other.d->elemType && d->bounds == other.d->bounds && d->items == other.d->items &&
           d->bytes == other.d->bytes;
}

// ---------------------------------------------------------------------------------------------
// Variant

Variant::Variant(bool v) : m_vt(VT_BOOL), m_int(v ? -1 : 0) {}
Variant::Variant(qint8 v) : m_vt(VT_I1), m_int(v) {}
Variant::Variant(quint8 v) : m_vt(VT_UI1), m_int(v) {}
Variant::Variant(qint16 v) : m_vt(VT_I2), m_int(v) {}
Variant::Variant(quint16 v) : m_vt(VT_UI2), m_int(v) {}
Variant::Variant(qint32 v) : m_vt(VT_I4), m_int(v) {}
Variant::Variant(quint32 v) : m_vt(VT_UI4), m_int(v) {}
Variant::Variant(float v) : m_vt(VT_R4), m_real(v) {}
Variant::Variant(double v) : m_vt(VT_R8), m_real(v) {}
Variant::Variant(const QString &v) : m_vt(VT_BSTR), m_str(v) {}
Variant::Variant(const char *v) : m_vt(VT_BSTR), m_str(QString::fromUtf8(v)) {}
Variant::Variant(std::shared_ptr<AutomationObject> v) : m_vt(VT_DISPATCH), m_obj(std::move(v)) {}
// The type tag carries the array flag plus the element type, so vt() of an I4 array is VT_ARRAY |
// VT_I4.
Variant::Variant(const VariantArray &v) : m_vt(VT_ARRAY | v.elemType()), m_arr(v) {}
Variant::Variant(VariantArray &&v) : m_vt(VT_ARRAY | v.elemType()), m_arr(std::move(v)) {}

Variant Variant::null() {
    Variant v;
    v.m_vt = VT_NULL;
    return v;
}

// Currency is kept as an integer count of ten-thousandths: 1.5 is 15000.
Variant Variant::fromCurrency(qint64 scaledBy10000) {
    Variant v;
    v.m_vt = VT_CY;
    v.m_int = scaledBy10000;
    return v;
}

// Stores the day count as given; the range is checked only where the value is converted or
// printed.
Variant Variant::fromDate(double oleDate) {
    Variant v;
    v.m_vt = VT_DATE;
    v.m_real = oleDate;
    return v;
}

Variant Variant::fromDateTime(const QDateTime &dt) {
    return fromDate(dateTimeToOleDate(dt));
}

Variant Variant::fromError(qint32 scode) {
    Variant v;
    v.m_vt = VT_ERROR;
    v.m_int = scode;
    return v;
}

int Variant::vt() const {
    return m_vt;
}

// Booleans count as numeric; Empty, strings and dates do not.
bool Variant::isNumeric() const {
    switch (m_vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// Asking a non-array for its array raises TypeMismatch rather than giving an empty one.
const VariantArray &Variant::array() const {
    if (!isArray())
        raise(ErrNo::TypeMismatch);
    return m_arr;
}

VariantArray &Variant::array() {
    if (!isArray())
        raise(ErrNo::TypeMismatch);
    return m_arr;
}

// The upper bound is exclusive, and NaN fails both comparisons, so NaN is out of range.
bool Variant::isOleDateInRange(double oleDate) {
    return oleDate >= -657434.0 && oleDate < 2958466.0;
}

QDateTime Variant::oleDateToDateTime(double oleDate) {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // A value no date holds (NaN included) has no date-time.
    if (!isOleDateInRange(oleDate))
        return QDateTime();
    // Negative OLE dates count days back but the time of day forward.
    const double days = std::trunc(oleDate);
    // -1.25 gives days -1 and frac 0.25, so -86400000 + 21600000 ms: 1899-12-29 06:00.
    const double frac = std::fabs(oleDate - days);
    const qint64 ms = qint64(days) * 86400000LL + qint64(std::llround(frac * 86400000.0));
    return epoch.addMSecs(ms);
}

double Variant::dateTimeToOleDate(const QDateTime &dt) {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // The wall-clock fields count, not the time zone.
    const qint64 ms = epoch.msecsTo(QDateTime(dt.date(), dt.time(), Qt::UTC));
    const qint64 dayMs = 86400000LL;
    // Division truncates toward zero, so a negative remainder moves one day back. 06:00 on
    // 1899-12-29 is -64800000 ms, giving days -1 and rest 21600000, and the result is -1 - 0.25 =
    // -1.25, the reverse of oleDateToDateTime.
    qint64 days = ms / dayMs;
    qint64 rest = ms % dayMs;
    if (rest < 0) {
        days -= 1;
        rest += dayMs;
    }
    const double frac = double(rest) / double(dayMs);
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

namespace {

// The value as a double, for numeric conversions; raises for what has no number.
double numericValue(const Variant &v) {
    // Strings are trimmed, "True" and "False" in any case give -1 and 0, and anything else must
    // parse with the regional point. CY is unscaled, so 15000 gives 1.5.
    switch (v.vt()) {
    case VT_EMPTY:
        return 0;
    case VT_NULL:
        raise(ErrNo::InvalidUseOfNull);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return v.rawReal();
    case VT_CY:
        return double(v.rawInt()) / 10000.0;
    case VT_BSTR: {
        const QString t = v.rawString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return -1;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
        if (auto d = parseNumberStrict(t, g_decimalPoint))
            return *d;
        raise(ErrNo::TypeMismatch);
    }
    default:
        if (isIntegerType(v.vt()))
            return double(v.rawInt());
        raise(ErrNo::TypeMismatch);
    }
}

qint64 toIntegerInRange(const Variant &v, qint64 lo, qint64 hi) {
    // Integer sources are range-checked exactly, without a detour through double: VT_UI4
    // 4294967295 into I4 raises Overflow.
    if (isIntegerType(v.vt())) {
        if (v.rawInt() < lo || v.rawInt() > hi)
            raise(ErrNo::Overflow);
        return v.rawInt();
    }
    // Other sources are rounded half to even first, so "32767.5" becomes 32768 and overflows I2.
    // NaN fails the comparison and raises Overflow as well.
    const double d = roundHalfEven(numericValue(v));
    if (!(d >= double(lo) && d <= double(hi)))
        raise(ErrNo::Overflow);
    return qint64(d);
}

} // namespace

Variant Variant::convert(int targetVt) const {
    // A same-type conversion returns a copy; converting to VT_VARIANT keeps the value and its
    // type.
    if (targetVt == m_vt && !isArray())
        return *this;
    if (targetVt == VT_VARIANT)
        return *this;
    if (isArray() || (targetVt & VT_ARRAY)) {
        if (targetVt == m_vt)
            return *this;
        // Builds the target array with the same bounds and fills it through set(), which converts
        // each element and raises on the first one that fails.
        if (isArray() && (targetVt & VT_ARRAY)) {
            // Element-wise conversion keeps the bounds.
            VariantArray out(targetVt & ~VT_ARRAY, m_arr.bounds());
            for (qsizetype i = 0; i < m_arr.size(); ++i)
                out.set(i, m_arr.at(i));
            return Variant(std::move(out));
        }
        raise(ErrNo::TypeMismatch);
    }
    // Null converts only to Null; every other target raises InvalidUseOfNull.
    if (m_vt == VT_NULL) {
        if (targetVt == VT_NULL)
            return *this;
        raise(ErrNo::InvalidUseOfNull);
    }
    if (m_vt == VT_DISPATCH || targetVt == VT_DISPATCH)
        raise(ErrNo::TypeMismatch);
    switch (targetVt) {
    case VT_EMPTY:
        return Variant();
    case VT_NULL:
        return Variant::null();
    case VT_I2:
        return Variant(qint16(toIntegerInRange(*this, -32768, 32767)));
    case VT_I4:
        return Variant(qint32(
            toIntegerInRange(*this, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    case VT_I1:
        return Variant(qint8(toIntegerInRange(*this, -128, 127)));
    case VT_UI1:
        return Variant(quint8(toIntegerInRange(*this, 0, 255)));
    case VT_UI2:
        return Variant(quint16(toIntegerInRange(*this, 0, 65535)));
    case VT_UI4:
        return Variant(quint32(toIntegerInRange(*this, 0, 4294967295LL)));
    case VT_ERROR:
        // No other type converts to an error, while an error converts to the integer types through
        // its code.
        if (m_vt != VT_ERROR)
            raise(ErrNo::TypeMismatch);
        return *this;
    case VT_R4: {
        const double d = numericValue(*this);
        // Infinity and NaN pass through unchanged; only finite values beyond float's range raise.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            raise(ErrNo::Overflow);
        return Variant(float(d));
    }
    case VT_R8:
        return Variant(numericValue(*this));
    case VT_CY: {
        if (m_vt == VT_CY)
            return *this;
        // Scaled, then rounded: 1.23456 becomes 12345.6, which rounds to 12346, that is 1.2346.
        const double d = numericValue(*this) * 10000.0;
        const double r = roundHalfEven(d);
        if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
            raise(ErrNo::Overflow);
        return Variant::fromCurrency(qint64(r));
    }
    case VT_DATE: {
        // Text is read as a date first. Text that fits no date format falls through to a number of
        // days, so "2.5" is noon on 1900-01-01.
        if (m_vt == VT_BSTR) {
            if (auto date = parseDateText(m_str))
                return Variant::fromDate(*date);
        }
        const double d = numericValue(*this);
        if (!isOleDateInRange(d))
            raise(ErrNo::Overflow);
        return Variant::fromDate(d);
    }
    case VT_BOOL:
        // Any non-zero number is true, so "0.1" is True and Empty is False.
        return Variant(numericValue(*this) != 0);
    case VT_BSTR:
        return Variant(toBstr());
    default:
        raise(ErrNo::TypeMismatch);
    }
}

// Each accessor converts first and then reads the raw field, so it raises as convert() does.
qint16 Variant::toI2() const {
    return qint16(convert(VT_I2).m_int);
}
qint32 Variant::toI4() const {
    return qint32(convert(VT_I4).m_int);
}
double Variant::toR8() const {
    return convert(VT_R8).m_real;
}
float Variant::toR4() const {
    return float(convert(VT_R4).m_real);
}
bool Variant::toBool() const {
    return convert(VT_BOOL).m_int != 0;
}
quint8 Variant::toUI1() const {
    return quint8(convert(VT_UI1).m_int);
}
double Variant::toDate() const {
    return convert(VT_DATE).m_real;
}
qint64 Variant::toCurrency() const {
    return convert(VT_CY).m_int;
}

// Empty gives "", and Null raises rather than printing.
QString Variant::toBstr() const {
    switch (m_vt) {
    case VT_EMPTY:
        return QString();
    case VT_NULL:
        raise(ErrNo::InvalidUseOfNull);
    case VT_BSTR:
        return m_str;
    case VT_BOOL:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case VT_R4:
        return realText(m_real, 7);
    case VT_R8:
        return realText(m_real, 15);
    case VT_CY:
        return currencyText(m_int);
    case VT_DATE:
        if (!isOleDateInRange(m_real))
            raise(ErrNo::Overflow);
        // Printed in the first format parseDateText reads, so the text converts back to the same
        // date to the second.
        return oleDateToDateTime(m_real).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    case VT_ERROR:
        // Code 5, for example, gives "Error 5".
        return QStringLiteral("Error ") + QString::number(m_int);
    default:
        if (isIntegerType(m_vt))
            return QString::number(m_int);
        raise(ErrNo::TypeMismatch);
    }
}

// Types must match exactly, so I2 1 and I4 1 differ. NaN equals NaN, and objects compare by
// pointer.
bool Variant::operator==(const Variant &other) const {
    if (m_vt != other.m_vt)
        return false;
    if (isArray())
        return m_arr == other.m_arr;
    switch (m_vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return m_real == other.m_real || (std::isnan(m_real) && std::isnan(other.m_real));
    case VT_BSTR:
        return m_str == other.m_str;
    case VT_DISPATCH:
        return m_obj == other.m_obj;
    default:
        return m_int == other.m_int;
    }
}

// Rounds half to even, so 2.5 gives 2 and 3.5 gives 4; NaN and results outside qint32 raise
// Overflow.
qint32 RoundToLong(double value) {
    const double r = roundHalfEven(value);
    if (!(r >= double(std::numeric_limits<qint32>::min()) && r <= double(std::numeric_limits<qint32>::max())))
        raise(ErrNo::Overflow);
    return qint32(r);
}
