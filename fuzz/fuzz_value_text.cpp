// The value-text converter both ways. A text it takes gives a value whose own text reads back as that
// value; and any value that has a text (a value made straight from the input's bytes) reads back from
// it unchanged.

#include "FuzzSupport.h"

#include "platform/AutomationError.h"
#include "platform/VariantTextConverter.h"

#include <bit>
#include <iterator>
#include <optional>

namespace {

// The input's bytes as the parts of a value; zeros once they run out.
class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    quint8 byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    quint16 u16() { return quint16(byte() | byte() << 8); }
    quint32 u32() { return quint32(u16()) | quint32(u16()) << 16; }
    quint64 u64() { return quint64(u32()) | quint64(u32()) << 32; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

constexpr int kScalarTypes[] = {VT_EMPTY, VT_NULL,  VT_I2,   VT_I4, VT_R4,  VT_R8,  VT_CY, VT_DATE,
                                VT_BSTR,  VT_ERROR, VT_BOOL, VT_I1, VT_UI1, VT_UI2, VT_UI4};
constexpr int kElementTypes[] = {VT_I2,    VT_I4,   VT_R4, VT_R8,  VT_CY,  VT_DATE, VT_BSTR,
                                 VT_ERROR, VT_BOOL, VT_I1, VT_UI1, VT_UI2, VT_UI4,  VT_VARIANT};

Variant scalarOf(ByteReader &in, int vt) {
    switch (vt) {
    case VT_NULL:
        return Variant::null();
    case VT_I2:
        return Variant(qint16(in.u16()));
    case VT_I4:
        return Variant(qint32(in.u32()));
    case VT_R4:
        return Variant(std::bit_cast<float>(in.u32()));
    case VT_R8:
        return Variant(std::bit_cast<double>(in.u64()));
    case VT_CY:
        return Variant::fromCurrency(qint64(in.u64()));
    case VT_DATE:
        return Variant::fromDate(std::bit_cast<double>(in.u64()));
    case VT_BSTR: {
        // Any UTF-16 units, lone surrogates too: a grid cell holds whatever was typed or pasted.
        QString s;
        for (int n = in.byte() % 24; n > 0; --n)
            s += QChar(in.u16());
        return Variant(s);
    }
    case VT_ERROR:
        return Variant::fromError(qint32(in.u32()));
    case VT_BOOL:
        return Variant(bool(in.byte() & 1));
    case VT_I1:
        return Variant(qint8(in.byte()));
    case VT_UI1:
        return Variant(quint8(in.byte()));
    case VT_UI2:
        return Variant(quint16(in.u16()));
    case VT_UI4:
        return Variant(quint32(in.u32()));
    default:
        return Variant();
    }
}

Variant valueOf(ByteReader &in, int depth) {
    const quint8 kind = in.byte();
    if (!(kind & 0x80) || depth >= 3)
        return scalarOf(in, kScalarTypes[kind % std::size(kScalarTypes)]);
    const int elemType = kElementTypes[(kind & 0x7F) % std::size(kElementTypes)];
    QList<ArrayBound> bounds;
    qsizetype total = 1;
    for (int d = in.byte() % 3; d >= 0; --d) {
        const quint8 shape = in.byte();
        // Mostly small lower bounds, sometimes any 32-bit one.
        const qint32 lower = shape & 0x80 ? qint32(in.u32()) : qint32(shape & 0x0F) - 4;
        const qint32 count = (shape >> 4) & 0x07;
        bounds.append(ArrayBound{lower, count});
        total *= count;
    }
    VariantArray array(elemType, bounds);
    for (qsizetype i = 0; i < total; ++i)
        array.set(i, elemType == VT_VARIANT ? valueOf(in, depth + 1) : scalarOf(in, elemType));
    return Variant(std::move(array));
}

bool knownError(qint32 number) {
    return number == ErrNo::InvalidProcedureCall || number == ErrNo::Overflow ||
           number == ErrNo::SubscriptOutOfRange || number == ErrNo::TypeMismatch;
}

// A value's text reads back as the value, and gives the same text again.
void roundTrip(const Variant &value, const QString &text) {
    const VariantTextConverter converter;
    Variant back;
    try {
        back = converter.FromText(text);
    } catch (const AutomationError &e) {
        fuzz::fail("the text of a value reads back", text + QStringLiteral(" -> ") + e.description());
    }
    FUZZ_CHECK(back == value, text + QStringLiteral(" -> ") + converter.ToText(back));
    FUZZ_CHECK(converter.ToText(back) == text, text + QStringLiteral(" -> ") + converter.ToText(back));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const VariantTextConverter converter;

    // Text to value: whatever a user types or a file holds.
    const QString text = fuzz::textOf(data, size);
    std::optional<Variant> fromText;
    try {
        fromText = converter.FromText(text);
    } catch (const AutomationError &e) {
        FUZZ_CHECK(knownError(e.number()), e.description());
    }
    if (fromText) {
        QString own;
        try {
            own = converter.ToText(*fromText);
        } catch (const AutomationError &e) {
            fuzz::fail("a value read from a text has a text",
                       text + QStringLiteral(" -> ") + e.description());
        }
        roundTrip(*fromText, own);
    }

    // Value to text: a value as a provider might hand it over. Its conversions to the other types give
    // that type or raise.
    ByteReader in(data, size);
    Variant value;
    try {
        value = valueOf(in, 0);
    } catch (const AutomationError &e) {
        // Bounds no array can have are refused as the array is made.
        FUZZ_CHECK(e.number() == ErrNo::InvalidProcedureCall, e.description());
        return 0;
    }
    for (const int vt : kScalarTypes) {
        try {
            FUZZ_CHECK(value.convert(vt).vt() == vt, QString::number(vt));
        } catch (const AutomationError &e) {
            FUZZ_CHECK(knownError(e.number()) || e.number() == ErrNo::InvalidUseOfNull, e.description());
        }
    }
    QString own;
    try {
        own = converter.ToText(value);
    } catch (const AutomationError &e) {
        FUZZ_CHECK(knownError(e.number()), e.description());
        return 0;
    }
    roundTrip(value, own);
    return 0;
}
