/*
 * Turns the static family tables into command records for one image window and answers lookups
 * about commands. BuildFamily walks a family's commands in table order and gathers, for each, the
 * parameter rows and then the result rows with the same code. It turns defaults, choice lists and
 * editor specs into Variants and localised texts, and stores the record in a CommandCollection
 * under its decimal code. BuildCommandCatalog runs all thirteen families into one collection, so a
 * code built twice raises on its second Add. The remaining functions answer from the tables or
 * fixed code lists without building records.
 */
#include "catalog/CommandCatalog.h"

#include "core/modLocale.h"
#include "platform/AutomationError.h"

#include <algorithm>

using namespace catalog;

// The check comes first, so a duplicate leaves both the hash and the order list unchanged; m_order
// keeps the insertion order, which the hash does not.
void CommandCollection::Add(const RecordPtr &record, const QString &key) {
    if (m_records.contains(key))
        throw AutomationError(ErrNo::DuplicateKey);
    m_records.insert(key, record);
    m_order.append(key);
}

// A miss raises error 5 naming the key; a hit returns the shared record pointer, so callers see
// changes made through it.
CommandCollection::RecordPtr CommandCollection::Item(const QString &key) const {
    const auto it = m_records.constFind(key);
    if (it == m_records.constEnd())
        throw AutomationError(ErrNo::InvalidProcedureCall,
                              QStringLiteral("No command record \"%1\"").arg(key));
    return *it;
}

namespace {

// The number is stored as a double and narrowed here, so i16(360) becomes qint16 360; None yields
// an empty Variant, but BuildFamily never passes it.
Variant defaultValue(const Default &d, qint32 workImageId) {
    switch (d.kind) {
    case Default::Int16:
        return Variant(qint16(d.number));
    case Default::Int32:
        return Variant(qint32(d.number));
    case Default::Real:
        return Variant(d.number);
    case Default::Boolean:
        return Variant(d.number != 0);
    case Default::EmptyText:
        return Variant(QString());
    case Default::TextId:
        return Variant(ResStr(Variant(qint32(d.number))));
    case Default::WorkImage:
        // The offset is from the window's first work image: with workImageId 5, work(2) gives 7.
        return Variant(qint32(workImageId + qint32(d.number)));
    case Default::PointZeros:
        return Variant(VariantArray::fromList(VT_VARIANT, {Variant(qint16(0)), Variant(qint16(0))}));
    case Default::None:
        break;
    }
    return Variant();
}

// An editor spec takes precedence over choices; a row with neither gets nullopt, not an empty
// array.
std::optional<Variant> contentsOf(const ParamRow &row) {
    if (row.editor.kind >= 0) {
        QList<Variant> spec{Variant(qint32(row.editor.kind))};
        // Only the slider carries a range: ceSlider(-1, 255) gives Array(2, -1, 255), other
        // editors give Array(kind).
        if (row.editor.kind == 2) {
            spec.append(Variant(row.editor.min));
            spec.append(Variant(row.editor.max));
        }
        return Variant(VariantArray::fromList(VT_VARIANT, spec));
    }
    if (!row.choices.any())
        return std::nullopt;
    QList<Variant> texts;
    // The id range is inclusive, so ids(2424, 2427) yields four texts; id texts come before
    // literal texts.
    for (qint32 id = row.choices.first; id <= row.choices.last; ++id)
        texts.append(Variant(ResStr(Variant(id))));
    for (const char *text : row.choices.literal)
        texts.append(Variant(QString::fromLatin1(text)));
    return Variant(VariantArray::fromList(VT_VARIANT, texts));
}

// A nonzero number formats it into the caption, as for the numbered rows of a growable list; 0
// uses the plain text.
QString captionOf(qint32 id, qint16 numbered) {
    return numbered ? ResStrFormat(Variant(id), {Variant(qint32(numbered))}) : ResStr(Variant(id));
}

} // namespace

// Each command scans the whole params and results tables, so rows whose code is not listed in
// family.commands are never read.
void BuildFamily(const Family &family, CommandCollection &commands, qint32 workImageId) {
    for (const CommandEntry &entry : family.commands) {
        auto record = std::make_shared<clsCommandInfo>();
        // Help texts sit 3000 above the code: command 608 takes text 3608.
        record->CmdHlp = ResStr(Variant(qint32(3000 + entry.code)));
        for (const ParamRow &row : family.params) {
            if (row.code != entry.code)
                continue;
            // Params and Returns stay null for a command without rows of that kind.
            if (!record->Params)
                record->Params = std::make_shared<clsPropertyGridItems>();
            // None rows pass no value, so the grid row starts empty.
            const std::optional<Variant> value =
                row.value.kind == Default::None
                    ? std::nullopt
                    : std::optional<Variant>(defaultValue(row.value, workImageId));
            record->Params->Add(captionOf(row.captionId, row.numbered), row.typeId, value, QString(),
                                contentsOf(row));
        }
        for (const ResultRow &row : family.results) {
            if (row.code != entry.code)
                continue;
            if (!record->Returns)
                record->Returns = std::make_shared<clsPropertyGridItems>();
            const std::optional<Variant> value =
                row.valueTextId ? std::optional<Variant>(Variant(ResStr(Variant(row.valueTextId))))
                                : std::nullopt;
            // Result rows are always TypeID 1; only those with valueTextId get a text value.
            record->Returns->Add(ResStr(Variant(row.captionId)), 1, value, QString());
        }
        // The record is added only once its rows are complete; if Add throws, records built before
        // it stay in the collection.
        commands.Add(record, QString::number(entry.code));
    }
}

void BuildGeneralCommands(CommandCollection &c, qint32 w) {
    BuildFamily(GeneralFamily(), c, w);
}
void BuildEditCommands(CommandCollection &c, qint32 w) {
    BuildFamily(EditFamily(), c, w);
}
void BuildFilterCommands(CommandCollection &c, qint32 w) {
    BuildFamily(FilterFamily(), c, w);
}
void BuildMaskCommands(CommandCollection &c, qint32 w) {
    BuildFamily(MaskFamily(), c, w);
}
void BuildDrawCommands(CommandCollection &c, qint32 w) {
    BuildFamily(DrawFamily(), c, w);
}
void BuildContoursCommands(CommandCollection &c, qint32 w) {
    BuildFamily(ContoursFamily(), c, w);
}
void BuildBlobCommands(CommandCollection &c, qint32 w) {
    BuildFamily(BlobFamily(), c, w);
}
void BuildHistogramCommands(CommandCollection &c, qint32 w) {
    BuildFamily(HistogramFamily(), c, w);
}
void BuildMatchingCommands(CommandCollection &c, qint32 w) {
    BuildFamily(MatchingFamily(), c, w);
}
void BuildQVADCommands(CommandCollection &c, qint32 w) {
    BuildFamily(QVADFamily(), c, w);
}
void BuildCalibrationCommands(CommandCollection &c, qint32 w) {
    BuildFamily(CalibrationFamily(), c, w);
}
void BuildMiscCommands(CommandCollection &c, qint32 w) {
    BuildFamily(MiscFamily(), c, w);
}
void BuildVideoCommands(CommandCollection &c, qint32 w) {
    BuildFamily(VideoFamily(), c, w);
}

// The order shows only in Keys(): records appear tab by tab, each family in its table order.
void BuildCommandCatalog(CommandCollection &c, qint32 w) {
    BuildGeneralCommands(c, w);
    BuildEditCommands(c, w);
    BuildFilterCommands(c, w);
    BuildMaskCommands(c, w);
    BuildDrawCommands(c, w);
    BuildContoursCommands(c, w);
    BuildBlobCommands(c, w);
    BuildHistogramCommands(c, w);
    BuildMatchingCommands(c, w);
    BuildQVADCommands(c, w);
    BuildCalibrationCommands(c, w);
    BuildMiscCommands(c, w);
    BuildVideoCommands(c, w);
}

// Entries with offered false still get records but are left out here; tab must lie in 1..13, as
// FamilyOfTab does not check it.
QStringList OfferedCommandNames(int tab) {
    QStringList names;
    for (const CommandEntry &entry : FamilyOfTab(tab).commands) {
        if (entry.offered)
            names.append(QString::fromLatin1(entry.name));
    }
    // The lists sort their entries by text, as a sorted list box compares them.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// The match is exact and case-sensitive against the Latin-1 name, so "copy" in tab 2 gives 0.
qint32 CommandCodeOf(int tab, const QString &name) {
    if (tab < 1 || tab > 13)
        return 0;
    for (const CommandEntry &entry : FamilyOfTab(tab).commands) {
        if (name == QLatin1String(entry.name))
            return entry.code;
    }
    return 0;
}

// A linear search of a fixed list; any code not listed gives false.
bool IsDrawableCommand(qint32 code) {
    static constexpr qint32 codes[] = {101, 107, 603, 605,  704,  705,  706,  900,
                                       901, 903, 904, 1007, 1009, 1200, 1204, 1205};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

bool IsCopyDisabledCommand(qint32 code) {
    static constexpr qint32 codes[] = {801,  802,  804,  805,  806,  807,  808,  1002, 1003,
                                       1004, 1005, 1110, 1123, 1201, 1203, 1213, 1214, 1311};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// The pointer is into a static table and stays valid; for 1213 the list starts at row 4 with
// caption text 2983 and kind 6.
const GrowableList *FindGrowableList(qint32 code) {
    static constexpr GrowableList lists[] = {
        {1003, 1, 2983, 6}, {1004, 1, 2983, 6}, {1112, 1, 2784, 3},
        {1123, 7, 2847, 4}, {1212, 0, 2920, 5}, {1213, 4, 2983, 6},
    };
    for (const GrowableList &list : lists) {
        if (list.code == code)
            return &list;
    }
    return nullptr;
}
