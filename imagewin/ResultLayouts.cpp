#include "imagewin/ResultLayouts.h"

#include "catalog/CatalogData.h"
#include "core/modLocale.h"
#include "platform/AutomationError.h"
#include "propgrid/clsPropertyGridItems.h"

#include <limits>
#include <optional>
#include <span>

namespace {

using ItemPtr = clsPropertyGridItems::ItemPtr;
using RowsPtr = std::shared_ptr<clsPropertyGridItems>;

// --- The tables --------------------------------------------------------------------------------------------

enum class Kind : quint8 {
    EachToValue,       // Value of row i = r(i)
    WholeToValue,      // Value of row 0 = r
    WholeTagEachValue, // Tag of row 0 = r, then Value of row i = r(i)
    WholeValueEachTag, // Value of row 0 = r, then Tag of row i + 1 = r(i)
    EachToTag,         // Tag of row i = r(i)
    Places,            // fixed rows from fixed elements (kPlaces)
    Color,             // Tag of row 0 = the colour as three components
    FileHelp,          // the image's help text becomes its tree text
    NoHelp,            // the image's tree text is emptied
    List,              // rebuilt: header with the whole list, one row per entry in its Tag
    Histogram,         // rebuilt: header with the whole histogram, one row per bin in its Value
    Record,            // rebuilt: the rows of kRecordRows
};

struct Layout {
    qint32 code;
    Kind kind;
    qint32 headerId = 0; // List, Histogram: the header's caption
    qint32 entryId = 0;  // List, Histogram: the text before an entry's number
};

constexpr Layout kLayouts[] = {
    {105, Kind::EachToValue},
    {106, Kind::EachToValue},
    {107, Kind::EachToValue},
    {110, Kind::EachToValue},
    {603, Kind::EachToValue},
    {605, Kind::EachToValue},
    {703, Kind::EachToValue},
    {704, Kind::EachToValue},
    {804, Kind::EachToValue},
    {1005, Kind::EachToValue},
    {1106, Kind::EachToValue},
    {1107, Kind::EachToValue},
    {1115, Kind::EachToValue},
    {1116, Kind::EachToValue},
    {1117, Kind::EachToValue},
    {1118, Kind::EachToValue},
    {1212, Kind::EachToValue},
    {101, Kind::EachToValue}, // and its copy into SetROI, element by element (kCopies)

    {108, Kind::WholeToValue},
    {109, Kind::WholeToValue},
    {111, Kind::WholeToValue},
    {112, Kind::WholeToValue},
    {113, Kind::WholeToValue},
    {600, Kind::WholeToValue},
    {602, Kind::WholeToValue},
    {604, Kind::WholeToValue},
    {606, Kind::WholeToValue},
    {607, Kind::WholeToValue},
    {700, Kind::WholeToValue},
    {701, Kind::WholeToValue},
    {702, Kind::WholeToValue},
    {805, Kind::WholeToValue},
    {806, Kind::WholeToValue},
    {807, Kind::WholeToValue},
    {808, Kind::WholeToValue},
    {902, Kind::WholeToValue},
    {1006, Kind::WholeToValue},
    {1008, Kind::WholeToValue},
    {1120, Kind::WholeToValue},
    {1122, Kind::WholeToValue},
    {1211, Kind::WholeToValue},

    {1001, Kind::WholeTagEachValue},
    {1209, Kind::WholeValueEachTag},
    {1214, Kind::EachToTag},
    {905, Kind::Places},
    {1203, Kind::Places},
    {104, Kind::Color},
    {115, Kind::FileHelp},
    {1313, Kind::FileHelp},
    {1314, Kind::NoHelp},

    {1204, Kind::List, 2035, 2036},
    {1205, Kind::List, 2037, 2038},
    {705, Kind::List, 2039, 2040},
    {706, Kind::List, 2039, 2040},
    {900, Kind::List, 2039, 2040},
    {901, Kind::List, 2039, 2040},
    {903, Kind::List, 2039, 2040},
    {904, Kind::List, 2039, 2040},
    {1003, Kind::List, 2039, 2040},
    {1004, Kind::List, 2039, 2040},
    {1007, Kind::List, 2039, 2040},
    {1009, Kind::List, 2039, 2040},
    {1200, Kind::List, 2039, 2040},
    {1201, Kind::List, 2039, 2040},
    {1208, Kind::List, 2039, 2040},
    {1213, Kind::List, 2039, 2040},

    {800, Kind::Histogram, 2041, 2042},
    {801, Kind::Histogram, 2041, 2042},
    {802, Kind::Histogram, 2041, 2042},

    {1103, Kind::Record},
    {1105, Kind::Record},
    {1109, Kind::Record},
    {1114, Kind::Record},
    {1202, Kind::Record},
    {1210, Kind::Record},
};

// Where a row's data comes from: the whole result, or one of its elements.
constexpr qint8 kWhole = -1;

// The fixed rows of an in-place layout that reads elements at fixed positions.
struct Place {
    enum Kind : quint8 {
        Value,   // Value of the row = the source
        Values,  // Values of count rows from the row on = elements 0.. of the source
        TagPair, // Tag of the row = Array(r(source), r(source + 1))
    };
    qint32 code;
    Kind kind;
    qint8 row;
    qint8 source;
    qint8 count = 1;
};

constexpr Place kPlaces[] = {
    // CamShift: the track window, the area and the track box; rows 0 and 6 are headings.
    {905, Place::Values, 1, 0, 4},
    {905, Place::Value, 5, 1},
    {905, Place::Values, 7, 2, 5},
    // MeasureInfo: area, centre point, angle.
    {1203, Place::Value, 0, 0},
    {1203, Place::TagPair, 1, 1},
    {1203, Place::Value, 2, 3},
};

// The rows of a rebuilt record layout, in order.
struct RecordRow {
    enum Kind : quint8 {
        Label,    // no value, no Tag
        Header,   // no value, Tag = the source
        Value,    // Value = the source
        ValueTag, // Value and Tag = the source
        Values,   // count rows, captions captionId.., Values = elements 0.. of the source
        Entries,  // one row per element i of the source: caption captionId + i, no value, Tag = element i
    };
    qint32 code;
    Kind kind;
    qint32 captionId;
    qint8 source;
    qint8 count = 1;
};

constexpr RecordRow kRecordRows[] = {
    // GetCamCalDat: camera matrix, distortion, extrinsic parameters.
    {1103, RecordRow::Header, 2043, 0},
    {1103, RecordRow::Values, 2044, 0, 4},
    {1103, RecordRow::Header, 2048, 1},
    {1103, RecordRow::Values, 2049, 1, 4},
    {1103, RecordRow::Header, 2053, 2},
    {1103, RecordRow::Values, 2054, 2, 12},
    // GetCamCalExtDat and GetRobCalDat: a heading and twelve values.
    {1105, RecordRow::Label, 2066, kWhole},
    {1105, RecordRow::Values, 2068, kWhole, 12},
    {1114, RecordRow::Label, 2067, kWhole},
    {1114, RecordRow::Values, 2068, kWhole, 12},
    // FindChessboardCorners: whether a board was found, then its corners.
    {1109, RecordRow::Value, 2125, 0},
    {1109, RecordRow::Header, 2126, 1},
    {1109, RecordRow::Entries, 2127, 1},
    // MomentsEx: spatial moments, central moments, inverse square root of m00.
    {1202, RecordRow::Header, 2080, 0},
    {1202, RecordRow::Values, 2081, 0, 10},
    {1202, RecordRow::Header, 2091, 1},
    {1202, RecordRow::Values, 2092, 1, 7},
    {1202, RecordRow::ValueTag, 2099, 2},
    // QRDecode: the decoded text, then the code information.
    {1210, RecordRow::ValueTag, 2100, 0},
    {1210, RecordRow::Header, 2101, 1},
    {1210, RecordRow::Values, 2102, 1, 23},
};

// What a Get command read goes into the parameter rows of its Set command.
struct Copy {
    enum Kind : quint8 {
        Elements, // parameter row i = r(i), written together with result row i
        Color,    // rows 1 and 2 = the point read, row 3 = the colour number
        Rows,     // parameter row firstRow + i = the Value of result row i
    };
    qint32 source;
    qint32 target;
    Kind kind;
    qint32 firstRow = 0;
};

constexpr Copy kCopies[] = {
    {101, 100, Copy::Elements},
    {104, 103, Copy::Color},
    {1103, 1102, Copy::Rows, 0},
    {1105, 1104, Copy::Rows, 0},
    // Row 0 of SetRobCalDat is the robot number, which GetRobCalDat does not read back.
    {1114, 1113, Copy::Rows, 1},
};

template<typename Row>
std::span<const Row> rowsOf(std::span<const Row> table, qint32 code) {
    qsizetype first = 0;
    while (first < qsizetype(table.size()) && table[size_t(first)].code != code)
        ++first;
    qsizetype last = first;
    while (last < qsizetype(table.size()) && table[size_t(last)].code == code)
        ++last;
    return table.subspan(size_t(first), size_t(last - first));
}

const Layout *findLayout(qint32 code) {
    for (const Layout &layout : kLayouts) {
        if (layout.code == code)
            return &layout;
    }
    return nullptr;
}

const Copy *findCopy(qint32 code) {
    for (const Copy &copy : kCopies) {
        if (copy.source == code)
            return &copy;
    }
    return nullptr;
}

// --- Reading the result ------------------------------------------------------------------------------------

QString commandName(qint32 code) {
    const catalog::CommandEntry *entry = catalog::FindCommand(code);
    return entry ? QString::fromLatin1(entry->name) : QString::number(code);
}

// "the result", "element 2 of the result"
QString describe(qint8 source) {
    return source == kWhole ? QStringLiteral("the result")
                            : QStringLiteral("element %1 of the result").arg(int(source));
}

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Element i of v, which is described as `what` in the errors. Elements are taken by position from the
// array's lower bound, so an answer counted from 1 or from -5 lays out as one counted from 0.
Variant element(const Variant &v, qint32 i, const QString &what) {
    if (!v.isArray())
        throw AutomationError(ErrNo::TypeMismatch,
                              QStringLiteral("%1 is no array (%2), so its element %3 cannot be read")
                                  .arg(capitalised(what), varTypeName(v.vt()))
                                  .arg(i));
    const VariantArray &a = v.array();
    if (a.dims() != 1 || i < 0 || i >= a.size())
        throw AutomationError(ErrNo::SubscriptOutOfRange,
                              QStringLiteral("%1 has %2 elements, so its element %3 is beyond its end")
                                  .arg(capitalised(what))
                                  .arg(a.size())
                                  .arg(i));
    return a.at(i);
}

Variant source(const Variant &r, qint8 from) {
    return from == kWhole ? r : element(r, from, describe(kWhole));
}

// How many elements an element-wise layout walks: none for Empty, every element of an array.
qint32 elementCount(const Variant &v, const QString &what) {
    if (v.isEmpty())
        return 0;
    if (!v.isArray())
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("%1 is a single value (%2) where a list of "
                                                                  "elements is needed")
                                                       .arg(capitalised(what), varTypeName(v.vt())));
    return v.array().bound().count;
}

// --- Writing rows ------------------------------------------------------------------------------------------

class Writer {
public:
    Writer(qint32 code, const Variant &r, const LayoutContext &context)
        : m_code(code), m_r(r), m_context(context), m_name(commandName(code)) {
        if (!context.commands)
            throw AutomationError(ErrNo::ObjectNotSet, QStringLiteral("The window has no command records"));
    }

    LayoutOutcome run(const Layout &layout);

private:
    clsCommandInfo &record() const { return *m_context.commands->Item(m_code); }
    RowsPtr rows() const { return record().Returns; }

    // Result row k, which must be there.
    ItemPtr row(qint32 k) const {
        const RowsPtr all = rows();
        ItemPtr item = all ? all->Item(Variant(k)) : nullptr;
        if (!item)
            throw AutomationError(ErrNo::SubscriptOutOfRange,
                                  QStringLiteral("%1 has no result row %2 (it has %3)")
                                      .arg(m_name)
                                      .arg(k)
                                      .arg(all ? all->Count() : 0));
        return item;
    }

    // The row that element i of an element-wise layout goes to, rows counted from `offset`.
    ItemPtr rowForElement(qint32 i, qint32 count, qint32 offset) const {
        const RowsPtr all = rows();
        ItemPtr item = all ? all->Item(Variant(i + offset)) : nullptr;
        if (!item) {
            const qint32 have = all ? all->Count() : 0;
            throw AutomationError(ErrNo::SubscriptOutOfRange,
                                  QStringLiteral("The result has %1 elements but %2 has %3 result rows%4")
                                      .arg(count)
                                      .arg(m_name)
                                      .arg(qMax(0, have - offset))
                                      .arg(offset ? QStringLiteral(" after its first") : QString()));
        }
        return item;
    }

    static void setParameter(qint32 target, qint32 k, const Variant &value, const LayoutContext &context);

    void eachToValue(qint32 offset);
    void eachToTag(qint32 offset);
    void places();
    void color();
    RowsPtr freshRows();
    void add(const RowsPtr &all, const QString &caption, const std::optional<Variant> &value,
             const std::optional<Variant> &tag);
    void list(const Layout &layout, bool entriesAreValues);
    void recordRows();
    void copyRows(const Copy &copy);

    qint32 m_code;
    const Variant &m_r;
    const LayoutContext &m_context;
    QString m_name;
};

void Writer::setParameter(qint32 target, qint32 k, const Variant &value, const LayoutContext &context) {
    const RowsPtr params = context.commands->Item(target)->Params;
    const ItemPtr item = params ? params->Item(Variant(k)) : nullptr;
    if (!item)
        throw AutomationError(
            ErrNo::SubscriptOutOfRange,
            QStringLiteral("%1 has no parameter row %2 to copy into").arg(commandName(target)).arg(k));
    try {
        item->setValue(value);
    } catch (const AutomationError &e) {
        throw AutomationError(e.number(),
                              QStringLiteral("Parameter row %1 of %2 cannot take the value copied into "
                                             "it: %3")
                                  .arg(k)
                                  .arg(commandName(target), e.description()));
    }
}

void Writer::eachToValue(qint32 offset) {
    const Copy *copy = findCopy(m_code);
    const bool alongside = copy && copy->kind == Copy::Elements;
    const qint32 count = elementCount(m_r, describe(kWhole));
    for (qint32 i = 0; i < count; ++i) {
        const Variant value = element(m_r, i, describe(kWhole));
        rowForElement(i, count, offset)->setValue(value);
        if (alongside)
            setParameter(copy->target, i, value, m_context);
    }
}

void Writer::eachToTag(qint32 offset) {
    const qint32 count = elementCount(m_r, describe(kWhole));
    for (qint32 i = 0; i < count; ++i)
        rowForElement(i, count, offset)->setTag(element(m_r, i, describe(kWhole)));
}

void Writer::places() {
    for (const Place &place : rowsOf<Place>(kPlaces, m_code)) {
        switch (place.kind) {
        case Place::Value:
            row(place.row)->setValue(source(m_r, place.source));
            break;
        case Place::Values: {
            const Variant from = source(m_r, place.source);
            for (qint32 k = 0; k < place.count; ++k)
                row(place.row + k)->setValue(element(from, k, describe(place.source)));
            break;
        }
        case Place::TagPair: {
            const Variant first = source(m_r, place.source);
            const Variant second = source(m_r, qint8(place.source + 1));
            row(place.row)->setTag(Variant(VariantArray::fromList(VT_VARIANT, {first, second})));
            break;
        }
        }
    }
}

bool isIntegerType(int vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// t(0) + 256 t(1) + 65536 t(2): whole components give a 32-bit colour number, any other numbers a real.
Variant colorNumber(const Variant &t) {
    const QString what = QStringLiteral("the colour");
    const Variant c[3] = {element(t, 0, what), element(t, 1, what), element(t, 2, what)};
    if (isIntegerType(c[0].vt()) && isIntegerType(c[1].vt()) && isIntegerType(c[2].vt())) {
        const qint64 n = c[0].toI4() + 256 * qint64(c[1].toI4()) + 65536 * qint64(c[2].toI4());
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return Variant(qint32(n));
        return Variant(double(n));
    }
    return Variant(c[0].toR8() + 256.0 * c[1].toR8() + 65536.0 * c[2].toR8());
}

void Writer::color() {
    Variant t = m_r;
    if (!m_r.isArray()) {
        // A grey image answers one level: the same for all three components.
        const qint32 level = m_r.toI4();
        VariantArray grey(VT_I4, 3);
        for (int k = 0; k < 3; ++k)
            grey.set(k, Variant(level));
        t = Variant(std::move(grey));
    }
    row(0)->setTag(t);
    const Copy *copy = findCopy(m_code);
    if (!copy)
        return;
    // The point the colour was read at, then the colour itself.
    setParameter(copy->target, 1, m_context.parameterValue(0), m_context);
    setParameter(copy->target, 2, m_context.parameterValue(1), m_context);
    setParameter(copy->target, 3, colorNumber(t), m_context);
}

RowsPtr Writer::freshRows() {
    clsCommandInfo &info = record();
    if (info.Returns)
        info.Returns->Clear();
    else
        info.Returns = std::make_shared<clsPropertyGridItems>();
    return info.Returns;
}

void Writer::add(const RowsPtr &all, const QString &caption, const std::optional<Variant> &value,
                 const std::optional<Variant> &tag) {
    try {
        all->Add(caption, pgtReadOnly, value, QString(), std::nullopt, tag);
    } catch (const AutomationError &e) {
        if (e.number() != ErrNo::DuplicateKey)
            throw;
        throw AutomationError(
            e.number(),
            QStringLiteral("Two result rows of %1 would both have the caption \"%2\"").arg(m_name, caption));
    }
}

void Writer::list(const Layout &layout, bool entriesAreValues) {
    const RowsPtr all = freshRows();
    add(all, ResStr(Variant(layout.headerId)), std::nullopt, m_r);
    // List entries read " Item3"; histogram bins "Bin3".
    const QString lead = entriesAreValues ? QString() : QStringLiteral(" ");
    const QString entry = lead + ResStr(Variant(layout.entryId));
    const qint32 count = elementCount(m_r, describe(kWhole));
    for (qint32 i = 0; i < count; ++i) {
        const Variant value = element(m_r, i, describe(kWhole));
        if (entriesAreValues)
            add(all, entry + QString::number(i), value, std::nullopt);
        else
            add(all, entry + QString::number(i), std::nullopt, value);
    }
}

void Writer::recordRows() {
    const RowsPtr all = freshRows();
    for (const RecordRow &spec : rowsOf<RecordRow>(kRecordRows, m_code)) {
        const QString caption = ResStr(Variant(spec.captionId));
        switch (spec.kind) {
        case RecordRow::Label:
            add(all, caption, std::nullopt, std::nullopt);
            break;
        case RecordRow::Header:
            add(all, caption, std::nullopt, source(m_r, spec.source));
            break;
        case RecordRow::Value:
            add(all, caption, source(m_r, spec.source), std::nullopt);
            break;
        case RecordRow::ValueTag: {
            const Variant value = source(m_r, spec.source);
            add(all, caption, value, value);
            break;
        }
        case RecordRow::Values: {
            const Variant from = source(m_r, spec.source);
            for (qint32 k = 0; k < spec.count; ++k)
                add(all, ResStr(Variant(spec.captionId + k)), element(from, k, describe(spec.source)),
                    std::nullopt);
            break;
        }
        case RecordRow::Entries: {
            const Variant from = source(m_r, spec.source);
            const qint32 count = elementCount(from, describe(spec.source));
            for (qint32 i = 0; i < count; ++i)
                add(all, caption + QString::number(i), std::nullopt, element(from, i, describe(spec.source)));
            break;
        }
        }
    }
}

void Writer::copyRows(const Copy &copy) {
    const RowsPtr all = rows();
    const qint32 count = all ? all->Count() : 0;
    for (qint32 i = 0; i < count; ++i)
        setParameter(copy.target, copy.firstRow + i, all->Item(Variant(i))->Value(), m_context);
}

LayoutOutcome Writer::run(const Layout &layout) {
    LayoutOutcome outcome;
    switch (layout.kind) {
    case Kind::EachToValue:
        eachToValue(0);
        break;
    case Kind::WholeToValue:
        row(0)->setValue(m_r);
        break;
    case Kind::WholeTagEachValue:
        row(0)->setTag(m_r);
        eachToValue(0);
        break;
    case Kind::WholeValueEachTag:
        row(0)->setValue(m_r);
        eachToTag(1);
        break;
    case Kind::EachToTag:
        eachToTag(0);
        break;
    case Kind::Places:
        places();
        break;
    case Kind::Color:
        color();
        break;
    case Kind::FileHelp:
        m_context.setHelpString(m_context.fileHelp());
        break;
    case Kind::NoHelp:
        m_context.setHelpString(QString());
        break;
    case Kind::List:
        list(layout, false);
        outcome.rebuilt = true;
        break;
    case Kind::Histogram:
        list(layout, true);
        outcome.rebuilt = true;
        // Only CalcHistEx's histogram is the one the histogram window draws.
        outcome.histogram = layout.code == 800;
        break;
    case Kind::Record:
        recordRows();
        outcome.rebuilt = true;
        break;
    }
    if (const Copy *copy = findCopy(layout.code); copy && copy->kind == Copy::Rows)
        copyRows(*copy);
    return outcome;
}

} // namespace

LayoutOutcome LayOutResult(qint32 code, const Variant &r, const LayoutContext &context) {
    const Layout *layout = findLayout(code);
    if (!layout)
        return {};
    return Writer(code, r, context).run(*layout);
}
