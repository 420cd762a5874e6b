/*
 * Turns a Variant into a "type,value" text and back, so that a value, multi-dimensional arrays
 * included, reads back with the same type and contents. ToText goes through valueText, which
 * writes the type number and then scalarText for a single value or arrayText for an array; arrays
 * of Variants wrap each element in braces in the same form. FromText takes the reverse path:
 * fromValueText reads the type number and picks scalarFromText or arrayFromText, which uses
 * readBounds and splitElements to cut the list and recurses into braces. Numbers are written and
 * read with "." whatever the regional settings say, and text that does not fit the form raises
 * type mismatch.
 */
#include "platform/VariantTextConverter.h"

#include "platform/AutomationError.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Marked noreturn so that the switch cases in scalarFromText may end in it without a return.
[[noreturn]] void mismatch(const QString &text, int vt) {
    throw AutomationError(
        ErrNo::TypeMismatch,
        QStringLiteral("Type mismatch: \"%1\" is not a %2 value").arg(text, varTypeName(vt)));
}

// The words NaN, Infinity and -Infinity are the ones scalarFromText checks for before reading a
// number.
QString realText(double d, bool single) {
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // An R4 is narrowed to float first, so 0.1f prints as "0.1" rather than as the longer digits
    // of its double widening.
    return single ? QString::number(float(d), 'g', QLocale::FloatingPointShortest)
                  : QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// The calendar form, with the milliseconds that dateText adds when there are any.
std::optional<double> readCalendarDate(const QString &text) {
    const QString t = text.trimmed();
    // Milliseconds are always three digits, so the dot of "...:ss.123" sits four places from the
    // end.
    const qsizetype dot = t.size() - 4;
    if (dot > 0 && t[dot] == QLatin1Char('.') && t[dot - 1].isDigit()) {
        bool ok = false;
        const int ms = t.mid(dot + 1).toInt(&ok);
        // The first of the three must be a digit, so a tail such as ".-12", which toInt would
        // accept, is not read as milliseconds.
        if (!ok || !t[dot + 1].isDigit())
            return std::nullopt;
        const std::optional<double> whole = parseAutomationDate(t.left(dot));
        // An out-of-range value is handed back unchanged, so that scalarFromText raises overflow
        // for it rather than type mismatch.
        if (!whole || !Variant::isOleDateInRange(*whole))
            return whole; // no date, or one that its reader refuses as beyond the years a date holds
        return Variant::dateTimeToOleDate(Variant::oleDateToDateTime(*whole).addMSecs(ms));
    }
    return parseAutomationDate(t);
}

// A date as its calendar form when that form reads back as exactly this date, else as its number, which
// always does. A value beyond the dates a date can hold has no text.
QString dateText(double oleDate) {
    if (!Variant::isOleDateInRange(oleDate))
        throw AutomationError(ErrNo::Overflow, QStringLiteral("Overflow: %1 is no date").arg(oleDate));
    const QDateTime dt = Variant::oleDateToDateTime(oleDate);
    QString s = dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (dt.time().msec() != 0)
        s += QStringLiteral(".%1").arg(dt.time().msec(), 3, 10, QLatin1Char('0'));
    // A date whose fraction is finer than a millisecond comes back different from its calendar
    // form, so it is written as its number instead.
    if (readCalendarDate(s) == oleDate)
        return s;
    return QString::number(oleDate, 'g', QLocale::FloatingPointShortest);
}

QString currencyText(qint64 scaled) {
    const bool negative = scaled < 0;
    // The magnitude is taken in unsigned arithmetic so that INT64_MIN negates without overflow.
    // Example: -12500 gives 1 and 2500, the fraction "2500" loses its zeros to "25", and the text
    // is "-1.25"; a fraction of 5 is padded to "0005".
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString s = QString::number(magnitude / 10000);
    if (const quint64 frac = magnitude % 10000) {
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + s : s;
}

// Empty and Null never reach here; valueText's callers write them as their bare type number.
QString scalarText(const Variant &v) {
    switch (v.vt()) {
    case VT_R4:
        return realText(v.rawReal(), true);
    case VT_R8:
        return realText(v.rawReal(), false);
    case VT_CY:
        return currencyText(v.rawInt());
    case VT_DATE:
        return dateText(v.rawReal());
    case VT_BSTR:
        return v.rawString();
    case VT_BOOL:
        return v.rawInt() ? QStringLiteral("True") : QStringLiteral("False");
    case VT_DISPATCH:
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("An object has no text form"));
    default:
        // The integer types and error codes, all kept in rawInt.
        return QString::number(v.rawInt());
    }
}

bool needsQuotes(const QString &s) {
    // An empty string is quoted because an empty element list reads back as no elements at all: a
    // one-element array of "" must be written as "". A comma would split the element, a leading
    // quote would open a quoted string, braces change the depth and "[" could be taken for bounds.
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace())
        return true;
    for (QChar c : s) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('{') ||
            c == QLatin1Char('}') || c == QLatin1Char('['))
            return true;
    }
    return false;
}

// Quotes inside are doubled, the same escape that splitElements and unquote undo.
QString quoted(const QString &s) {
    QString out = s;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Top is the outermost value, whose string is written bare; Element is a value inside an element's
// braces.
enum class Level { Top, Element };
QString valueText(const Variant &v, Level level);

QString arrayText(const VariantArray &a) {
    // An array without bounds has no text that would read back as it; asking for one fails as its
    // bounds do.
    if (!a.isAllocated())
        throw AutomationError(ErrNo::SubscriptOutOfRange, QStringLiteral("The array has no bounds yet"));
    QString out;
    const QList<ArrayBound> &bounds = a.bounds();
    // Bounds are written only when they differ from one dimension starting at 0. Example: three
    // elements from 1 give "[1:3]a,b,c"; a 2 by 3 array gives "[0:1;0:2]" and then six elements
    // with the first index running fastest.
    if (bounds.size() != 1 || bounds[0].lower != 0) {
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < bounds.size(); ++i) {
            if (i)
                out += QLatin1Char(';');
            out += QStringLiteral("%1:%2").arg(bounds[i].lower).arg(bounds[i].upper());
        }
        out += QLatin1Char(']');
    }
    const int elemType = a.elemType();
    const qsizetype n = a.size();
    if (elemType == VT_UI1) {
        const QByteArray bytes = a.bytes();
        // Byte arrays are read straight from their QByteArray; up to three digits plus a comma per
        // byte, each read as unsigned so 255 is not printed as -1.
        out.reserve(out.size() + n * 4);
        for (qsizetype i = 0; i < n; ++i) {
            if (i)
                out += QLatin1Char(',');
            out += QString::number(quint8(bytes[i]));
        }
        return out;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (i)
            out += QLatin1Char(',');
        const Variant e = a.at(i);
        // Empty and Null elements are "{0}" and "{1}"; any other is "{type,value}", so an array
        // nested in a Variant array carries its own bounds and elements inside the braces.
        if (elemType == VT_VARIANT) {
            out += QLatin1Char('{') +
                   (e.isEmpty() || e.isNull() ? QString::number(e.vt()) : valueText(e, Level::Element)) +
                   QLatin1Char('}');
        } else if (elemType == VT_BSTR) {
            const QString s = e.rawString();
            out += needsQuotes(s) ? quoted(s) : s;
        } else {
            out += scalarText(e);
        }
    }
    return out;
}

// A string inside an element's braces is quoted when it holds what would end the braces early.
bool breaksBraces(const QString &s) {
    for (QChar c : s) {
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('"'))
            return true;
    }
    return false;
}

// "type,value" for everything but Empty and Null.
QString valueText(const Variant &v, Level level) {
    // Example: the 32-bit integer 5 gives "3,5". A top-level string "a,b" gives "8,a,b" unquoted,
    // since the reader splits only at the first comma.
    const QString head = QString::number(v.vt()) + QLatin1Char(',');
    if (v.isArray())
        return head + arrayText(v.array());
    if (level == Level::Element && v.vt() == VT_BSTR && breaksBraces(v.rawString()))
        return head + quoted(v.rawString());
    return head + scalarText(v);
}

// Splits an array's element list at the commas that stand outside quotes and braces. A quote opens a
// quoted string where an element starts, at any depth: an element of the list, the value of an element
// in braces, or the first element after the bounds of an array in braces.
QStringList splitElements(const QString &text) {
    QStringList parts;
    if (text.isEmpty())
        return parts;
    QString current;
    // depth counts open braces; atStart tells whether the next character begins an element.
    // Example: "\"a,b\",{8,x,y},c" splits into "\"a,b\"", "{8,x,y}" and "c".
    int depth = 0;
    bool inQuotes = false;
    bool atStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            current += c;
            if (c == QLatin1Char('"')) {
                // A doubled quote is kept as both characters and does not close the string;
                // unquote collapses it later.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                    current += text[++i];
                else
                    inQuotes = false;
            }
            continue;
        }
        const bool wasAtStart = atStart;
        // A "]" inside braces ends the bounds of a nested array, so its first element may be
        // quoted. Blanks after a start keep the start open.
        atStart = c == QLatin1Char(',') || c == QLatin1Char('{') || (depth > 0 && c == QLatin1Char(']')) ||
                  (wasAtStart && c.isSpace());
        if (c == QLatin1Char('"') && wasAtStart) {
            inQuotes = true;
            current += c;
        } else if (c == QLatin1Char('{')) {
            ++depth;
            current += c;
        } else if (c == QLatin1Char('}')) {
            --depth;
            current += c;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A quote or brace left open raises type mismatch rather than giving a truncated element.
    if (inQuotes || depth != 0)
        throw AutomationError(
            ErrNo::TypeMismatch,
            QStringLiteral("Type mismatch: unbalanced quotes or braces in \"%1\"").arg(text));
    parts.append(current);
    return parts;
}

// A quoted element loses its quotes; any other stays as written.
QString unquote(const QString &element) {
    // Quotes are looked for on the trimmed text, but an unquoted element is returned with its
    // blanks, so a bare string keeps its spaces.
    const QString t = element.trimmed();
    if (t.size() >= 2 && t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"')) {
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return element;
}

Variant scalarFromText(int vt, const QString &text) {
    switch (vt) {
    case VT_BSTR:
        return Variant(text);
    case VT_BOOL: {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return Variant(true);
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return Variant(false);
        // Any number counts, nonzero being True: "-1" and "0.5" give True, "0" gives False.
        if (auto d = parseAutomationNumber(t, QLatin1Char('.')))
            return Variant(*d != 0);
        mismatch(text, vt);
    }
    case VT_DATE: {
        // The calendar form is tried first; a plain number, as dateText writes for dates it cannot
        // show exactly, goes through convert.
        if (auto d = readCalendarDate(text)) {
            if (!Variant::isOleDateInRange(*d))
                throw AutomationError(
                    ErrNo::Overflow,
                    QStringLiteral("Overflow: \"%1\" lies outside the years 100 to 9999").arg(text));
            return Variant::fromDate(*d);
        }
        if (auto d = parseAutomationNumber(text, QLatin1Char('.')))
            return Variant(*d).convert(VT_DATE);
        mismatch(text, vt);
    }
    case VT_CY: {
        // Exact decimal reading, so that four places survive the trip.
        const QString t = text.trimmed();
        if (auto d = parseAutomationNumber(t, QLatin1Char('.'))) {
            const qsizetype dot = t.indexOf(QLatin1Char('.'));
            const bool plain =
                !t.contains(QLatin1Char('e'), Qt::CaseInsensitive) && !t.startsWith(QLatin1Char('&'));
            // Only text without an exponent or "&" prefix and with at most four decimals is read
            // as exact digits; anything else goes through a double.
            if (plain && (dot < 0 || t.size() - dot - 1 <= 4)) {
                bool ok = false;
                QString digits = t;
                qsizetype places = 0;
                if (dot >= 0) {
                    places = t.size() - dot - 1;
                    digits.remove(dot, 1);
                }
                // Example: "12.5" drops its dot to "125" with one place, so the scale is 1000 and
                // the value 125000, which is 12.5 scaled by 10000.
                const qint64 whole = digits.toLongLong(&ok);
                if (ok) {
                    qint64 scale = 1;
                    for (qsizetype i = places; i < 4; ++i)
                        scale *= 10;
                    // Checked by division before multiplying, so a product beyond 64 bits raises
                    // overflow instead of wrapping.
                    if (whole > INT64_MAX / scale || whole < INT64_MIN / scale)
                        throw AutomationError(ErrNo::Overflow);
                    return Variant::fromCurrency(whole * scale);
                }
            }
            return Variant(*d).convert(VT_CY);
        }
        mismatch(text, vt);
    }
    case VT_R4:
    case VT_R8:
    case VT_I2:
    case VT_I4:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_ERROR: {
        const QString t = text.trimmed();
        // These are realText's words for the non-finite reals; convert decides what each target
        // type makes of them.
        if (t == QLatin1String("NaN"))
            return Variant(std::nan("")).convert(vt);
        if (t == QLatin1String("Infinity") || t == QLatin1String("-Infinity"))
            return Variant(t.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY).convert(vt);
        auto d = parseAutomationNumber(t, QLatin1Char('.'));
        if (!d)
            mismatch(text, vt);
        if (vt == VT_ERROR) {
            // An error code must be a whole number within 32 bits; "2.5" raises type mismatch, not
            // overflow.
            if (*d != std::trunc(*d) || *d < INT32_MIN || *d > INT32_MAX)
                mismatch(text, vt);
            return Variant::fromError(qint32(*d));
        }
        return Variant(*d).convert(vt);
    }
    // Object, Empty, Null and Variant have no scalar text of their own here.
    default:
        throw AutomationError(ErrNo::InvalidProcedureCall,
                              QStringLiteral("Type %1 has no value-type text").arg(vt));
    }
}

Variant fromValueText(const QString &text, Level level);

// Strips the "[...]" header from body in place, so the caller goes on with the element list alone;
// no header gives no bounds.
QList<ArrayBound> readBounds(QString &body) {
    if (!body.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = body.indexOf(QLatin1Char(']'));
    if (close < 0)
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: unclosed array bounds"));
    QList<ArrayBound> bounds;
    const QStringList dims = body.mid(1, close - 1).split(QLatin1Char(';'));
    for (const QString &dim : dims) {
        const QStringList lu = dim.split(QLatin1Char(':'));
        bool okL = false;
        bool okU = false;
        const qint32 lower = lu.value(0).trimmed().toInt(&okL);
        // A dimension without exactly one colon leaves okU false and is refused.
        const qint32 upper = lu.size() == 2 ? lu[1].trimmed().toInt(&okU) : 0;
        // A dimension counts its elements in 32 bits.
        const qint64 count = qint64(upper) - lower + 1;
        // "[1:0]" counts 0 and is allowed; "[5:3]" counts -1 and "[0:2147483647]" counts beyond 32
        // bits, so both raise type mismatch.
        if (!okL || !okU || count < 0 || count > std::numeric_limits<qint32>::max())
            throw AutomationError(ErrNo::TypeMismatch,
                                  QStringLiteral("Type mismatch: bad array bounds \"%1\"").arg(dim));
        bounds.append(ArrayBound{lower, qint32(count)});
    }
    body = body.mid(close + 1);
    return bounds;
}

Variant arrayFromText(int elemType, QString body) {
    QList<ArrayBound> bounds = readBounds(body);
    const QStringList parts = splitElements(body);
    // The elements the bounds give, counted only as far as it takes to tell them from the list's.
    qsizetype total = 1;
    for (const ArrayBound &b : bounds)
        total = b.count == 0 || total == 0 ? 0 : qMin(total * b.count, parts.size() + 1);
    // Without bounds the list gives one dimension from 0, as arrayText omits it.
    if (bounds.isEmpty())
        bounds = {ArrayBound{0, qint32(parts.size())}};
    else if (total != parts.size())
        throw AutomationError(
            ErrNo::TypeMismatch,
            QStringLiteral("Type mismatch: the bounds do not give the %1 elements listed").arg(parts.size()));
    VariantArray array(elemType, bounds);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // An element in braces is read as a full value at Element level; any other element of a
        // Variant array becomes a string.
        if (elemType == VT_VARIANT) {
            const QString t = part.trimmed();
            if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}')))
                array.set(i, fromValueText(t.mid(1, t.size() - 2), Level::Element));
            else
                array.set(i, Variant(unquote(part)));
        } else {
            array.set(i, scalarFromText(elemType, unquote(part)));
        }
    }
    return Variant(std::move(array));
}

Variant fromValueText(const QString &text, Level level) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const QString head = (comma < 0 ? text : text.left(comma)).trimmed();
    bool ok = false;
    const int vt = head.toInt(&ok);
    if (!ok)
        throw AutomationError(
            ErrNo::TypeMismatch,
            QStringLiteral("Type mismatch: \"%1\" does not start with a type number").arg(text));
    // For Empty and Null nothing after the type number is read.
    if (vt == VT_EMPTY)
        return Variant();
    if (vt == VT_NULL)
        return Variant::null();
    const int elemType = vt & ~VT_ARRAY;
    // Variant is accepted only as an array's element type, and Object, Empty and Null have no
    // value text. Bits outside VT_ARRAY and the low byte are also refused.
    const bool knownElem = elemType == VT_VARIANT ? (vt & VT_ARRAY) != 0
                                                  : isKnownScalarType(elemType) && elemType != VT_DISPATCH &&
                                                        elemType != VT_EMPTY && elemType != VT_NULL;
    if (!knownElem || (vt & ~(VT_ARRAY | 0xFF)) != 0)
        throw AutomationError(ErrNo::InvalidProcedureCall,
                              QStringLiteral("Type %1 has no value-type text").arg(vt));
    // A valid type with no comma has no value and raises type mismatch.
    if (comma < 0)
        mismatch(QString(), vt);
    const QString body = text.mid(comma + 1);
    if (vt & VT_ARRAY)
        return arrayFromText(elemType, body);
    // Inside an element's braces a string may be quoted.
    if (level == Level::Element && vt == VT_BSTR)
        return Variant(unquote(body));
    return scalarFromText(vt, body);
}

} // namespace

QString VariantTextConverter::ToText(const Variant &value, qint32 flags) const {
    // flags does not change the text.
    Q_UNUSED(flags);
    if (value.isEmpty() || value.isNull())
        return QString::number(value.vt());
    return valueText(value, Level::Top);
}

// Raises as fromValueText does, so a text only reads back when it has the form ToText writes.
Variant VariantTextConverter::FromText(const QString &text) const {
    return fromValueText(text, Level::Top);
}
