/*
 * Holds the triangulation commands' parameter rows as constant tables and turns a command into a
 * property-grid set. Commands() hands out the command table. BuildParameterSet walks a command's
 * rows in order: it localises each caption, converts the default through defaultValue and builds
 * list or editor contents through contentsOf before adding the row. Each call returns a new set.
 */
#include "robot/TriangulationSets.h"

#include "core/modLocale.h"

namespace triangulation {
namespace {

// A row holds its caption id, its TypeID and its default, and a list row also holds its first and
// last entry text ids; position(0) selects the first entry.
constexpr ParamRow kTriangulation[] = {
    {17010, 4, i32(1)},  {17011, 4, i32(2)},
    {17012, 6, real(0)}, {17013, 6, real(0)},
    {17014, 6, real(0)}, {17015, 6, real(0)},
    {17016, 6, real(0)}, {17017, 6, real(0)},
    {17018, 6, real(0)}, {17019, 7, position(0), 17020, 17021},
};

// The custom row names the XML-file editor, and its default is the localised text of id 17026.
constexpr ParamRow kHaarDetect[] = {
    {17022, 4, i32(1)},         {17023, 4, i32(2)},
    {17024, 4, i32(0)},         {17025, 9, textId(17026), 0, -1, ceXmlFile},
    {17027, 6, real(1.1)},      {17028, 4, i32(3)},
    {17029, 3, boolean(false)}, {17030, 7, position(0), 17031, 17032},
};

// The slider row offers the range 0 to 255, with 125 as its default.
constexpr ParamRow kMatchShapes[] = {
    {17033, 4, i32(1)},
    {17034, 4, i32(2)},
    {17035, 4, i32(0)},
    {17036, 4, templateId()},
    {17037, 9, i32(125), 0, -1, ceSlider, 0, 255},
    {17038, 7, position(0), 17039, 17040},
    {17041, 7, position(2), 17042, 17044},
    {17045, 6, real(0.5)},
    {17046, 6, real(0.2)},
    {17047, 3, boolean(false)},
    {17048, 7, position(0), 17049, 17050},
};

constexpr ParamRow kMatchTemplate[] = {
    {17051, 4, i32(1)},
    {17052, 4, i32(2)},
    {17053, 4, i32(0)},
    {17054, 4, templateId()},
    {17055, 7, position(3), 17056, 17061},
    {17062, 6, real(0.8)},
    {17063, 4, i32(0)},
    {17064, 4, i32(360)},
    {17065, 4, i32(1)},
    {17066, 4, i32(3)},
    {17067, 3, boolean(false)},
    {17068, 7, position(0), 17069, 17070},
};

// The list is sorted without regard to case; this is that order.
constexpr Command kCommands[] = {
    {"Triangulation", "tri", kTriangulation},
    {"TriHaarDetect", "haar", kHaarDetect},
    {"TriMatchShapes", "shapes", kMatchShapes},
    {"TriMatchTemplate", "templ", kMatchTemplate},
};

Variant defaultValue(const Default &d, qint32 templateId) {
    switch (d.kind) {
    case Default::Int32:
        return Variant(qint32(d.number));
    case Default::Real:
        return Variant(d.number);
    case Default::ListPosition:
        // A list position is a 16-bit integer, so position(2) gives 2, the third entry.
        return Variant(qint16(d.number));
    case Default::Boolean:
        return Variant(d.number != 0);
    case Default::TextId:
        return Variant(ResStr(Variant(qint32(d.number))));
    case Default::TemplateId:
        return Variant(templateId);
    }
    return Variant();
}

std::optional<Variant> contentsOf(const ParamRow &row) {
    // A custom row's contents are its editor kind, followed by min and max only for a slider, for
    // example {ceSlider, 0, 255}.
    if (row.editor >= 0) {
        QList<Variant> editor{Variant(qint32(row.editor))};
        if (row.editor == ceSlider) {
            editor.append(Variant(row.min));
            editor.append(Variant(row.max));
        }
        return Variant(VariantArray::fromList(VT_VARIANT, editor));
    }
    // Rows that are neither custom nor list keep lastEntry at -1, below firstEntry 0, and so get
    // no contents.
    if (row.lastEntry < row.firstEntry)
        return std::nullopt;
    QList<Variant> entries;
    // The range is inclusive: 17020 to 17021 yields two entries, and 17056 to 17061 yields six.
    for (qint32 id = row.firstEntry; id <= row.lastEntry; ++id)
        entries.append(Variant(ResStr(Variant(id))));
    return Variant(VariantArray::fromList(VT_VARIANT, entries));
}

} // namespace

std::span<const Command> Commands() {
    return kCommands;
}

std::shared_ptr<clsPropertyGridItems> BuildParameterSet(const Command &command, qint32 templateId) {
    auto set = std::make_shared<clsPropertyGridItems>();
    for (const ParamRow &row : command.rows)
        set->Add(ResStr(Variant(row.captionId)), row.typeId, defaultValue(row.value, templateId), QString(),
                 contentsOf(row));
    return set;
}

} // namespace triangulation
