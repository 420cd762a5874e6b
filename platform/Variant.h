#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

// Automation type numbers. An array is its element type | VT_ARRAY.
enum VarType : int {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_ARRAY = 8192,
};

// Anything an automation value can refer to as an object (type 9).
class AutomationObject {
public:
    virtual ~AutomationObject();
    // The class name a script host would report for the object.
    virtual QString typeName() const = 0;
};

class Variant;

struct ArrayBound {
    qint32 lower = 0;
    qint32 count = 0;
    // Summed wide: the upper bound may be the top of the range, where lower + count is not.
    qint32 upper() const { return qint32(qint64(lower) + count - 1); }
    bool operator==(const ArrayBound &) const = default;
};

// A safe-array: one or more dimensions, each with its own lower bound, elements stored with the
// first index running fastest. Byte arrays keep their elements in a QByteArray, so a whole BMP
// file travels without one Variant per pixel.
class VariantArray {
public:
    VariantArray();
    // elemType is a scalar type number or VT_VARIANT; elements start as that type's zero value.
    VariantArray(int elemType, qint32 count, qint32 lower = 0);
    VariantArray(int elemType, const QList<ArrayBound> &bounds);
    VariantArray(const VariantArray &);
    VariantArray(VariantArray &&) noexcept;
    VariantArray &operator=(const VariantArray &);
    VariantArray &operator=(VariantArray &&) noexcept;
    ~VariantArray();

    static VariantArray fromBytes(const QByteArray &bytes, qint32 lower = 0);
    // A dynamic array declared but not dimensioned yet: it has no bounds, so reading one raises 9
    // (as UBound does), and it holds no elements.
    static VariantArray unallocated(int elemType);
    // Each value is converted to elemType (VT_VARIANT keeps them as they are).
    static VariantArray fromList(int elemType, const QList<Variant> &values, qint32 lower = 0);

    int elemType() const;
    int dims() const; // 0 for an array without bounds
    bool isAllocated() const { return dims() > 0; }
    ArrayBound bound(int dim = 0) const;
    const QList<ArrayBound> &bounds() const;
    qint32 lBound(int dim = 0) const { return bound(dim).lower; }
    qint32 uBound(int dim = 0) const { return bound(dim).upper(); }
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    // Flat access in storage order.
    Variant at(qsizetype flat) const;
    void set(qsizetype flat, const Variant &value);
    // Access by indices (one per dimension, each within its bounds); raises 9 when out of range.
    Variant get(std::initializer_list<qint32> indices) const;
    void put(std::initializer_list<qint32> indices, const Variant &value);

    // The raw bytes of a byte array; empty for other element types.
    QByteArray bytes() const;
    QList<Variant> toList() const;

    // Keeps the elements that still fit; only the last dimension may change, as ReDim Preserve does.
    // An array without bounds gets one dimension from 0.
    void redimPreserve(qint32 newUpper);

    bool operator==(const VariantArray &other) const;

private:
    class Data;
    QSharedDataPointer<Data> d;
    // Every Variant holds an array: the default one shares a single empty block until it is written.
    static QSharedDataPointer<Data> sharedEmpty();
    qsizetype flatIndex(std::initializer_list<qint32> indices) const;
};

// The tagged value in which everything crosses the engine boundary.
class Variant {
public:
    Variant() = default;
    Variant(bool v);
    Variant(qint8 v);
    Variant(quint8 v);
    Variant(qint16 v);
    Variant(quint16 v);
    Variant(qint32 v);
    Variant(quint32 v);
    Variant(float v);
    Variant(double v);
    Variant(const QString &v);
    Variant(const char *v);
    Variant(std::shared_ptr<AutomationObject> v);
    Variant(const VariantArray &v);
    Variant(VariantArray &&v);

    static Variant null();
    static Variant fromCurrency(qint64 scaledBy10000);
    static Variant fromDate(double oleDate);
    static Variant fromDateTime(const QDateTime &dt);
    static Variant fromError(qint32 scode);
    static Variant fromBytes(const QByteArray &bytes) { return Variant(VariantArray::fromBytes(bytes)); }

    // The full type number, VT_ARRAY included.
    int vt() const;
    bool isEmpty() const { return m_vt == VT_EMPTY; }
    bool isNull() const { return m_vt == VT_NULL; }
    bool isArray() const { return (m_vt & VT_ARRAY) != 0; }
    bool isObject() const { return m_vt == VT_DISPATCH; }
    bool isNumeric() const;

    // Raw access; each expects the matching type and is only valid for it.
    qint64 rawInt() const { return m_int; }
    double rawReal() const { return m_real; }
    const QString &rawString() const { return m_str; }
    const std::shared_ptr<AutomationObject> &object() const { return m_obj; }
    const VariantArray &array() const;
    VariantArray &array();

    // Strict conversions with the automation rules: numeric texts convert, other texts raise 13,
    // values out of range raise 6, Null raises 94, reals round half to even.
    Variant convert(int targetVt) const;
    qint16 toI2() const;
    qint32 toI4() const;
    double toR8() const;
    float toR4() const;
    bool toBool() const;
    quint8 toUI1() const;
    QString toBstr() const; // the display text form; Null raises 94, objects and arrays raise 13
    double toDate() const;  // OLE date
    qint64 toCurrency() const;

    // The ordinary text form under the regional settings (CStr); raises as toBstr.
    QString toDisplayText() const { return toBstr(); }

    // Whole-value comparison: same type and same contents.
    bool operator==(const Variant &other) const;

    // OLE date helpers: days since 1899-12-30, the fraction being the time of day.
    static QDateTime oleDateToDateTime(double oleDate);
    static double dateTimeToOleDate(const QDateTime &dt);
    // The dates a date holds: the years 100 to 9999 (false for NaN).
    static bool isOleDateInRange(double oleDate);

private:
    int m_vt = VT_EMPTY;
    qint64 m_int = 0;  // integers, Boolean (0/-1), currency scaled by 10000, error code
    double m_real = 0; // R4, R8, DATE
    QString m_str;
    std::shared_ptr<AutomationObject> m_obj;
    VariantArray m_arr;
};

// The decimal separator of the regional settings, "." unless a test changes it.
class RegionalSettings {
public:
    static QChar decimalPoint();
    static void setDecimalPoint(QChar c);
};

// Reads a whole text as a number: blanks around it, a sign, digits with the given decimal point, an
// exponent, or "&H"/"&O" whole numbers. Anything else gives no number; a number beyond a double raises 6.
std::optional<double> parseAutomationNumber(const QString &text, QChar decimalPoint);
// Reads "yyyy/mm/dd hh:mm:ss" and its shorter and ISO forms as an OLE date.
std::optional<double> parseAutomationDate(const QString &text);

// A real rounded to a whole 32-bit number as the automation conversions round: halves to the even
// neighbour. NaN, infinities and values beyond the 32-bit range raise 6.
qint32 RoundToLong(double value);

// The names of the type numbers, for messages: "I4", "BSTR", "ARRAY | I4".
QString varTypeName(int vt);
// Whether a scalar type number is one this Variant can hold.
bool isKnownScalarType(int vt);
