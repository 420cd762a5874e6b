#pragma once

// The triangulation tool's four provider commands and their parameter sets as data. A command's
// position in the table is its position in the tool's command list; its rows are in the order of the
// values in the command's parameter array. The texts behind the ids live in the string tables.

#include "propgrid/clsPropertyGridItems.h"

#include <QtGlobal>

#include <memory>
#include <span>

namespace triangulation {

// The starting value of a parameter row.
struct Default {
    enum Kind : quint8 {
        Int32,        // a whole number as a 32-bit integer
        Real,         // a 64-bit real
        ListPosition, // a 0-based list position as a 16-bit integer
        Boolean,      // True or False (number != 0)
        TextId,       // the localised text of an id (number holds the id)
        TemplateId,   // the first image after the database images, as a 32-bit integer
    };
    Kind kind = Int32;
    double number = 0;
};

constexpr Default i32(qint32 v) {
    return {Default::Int32, double(v)};
}
constexpr Default real(double v) {
    return {Default::Real, v};
}
constexpr Default position(int v) {
    return {Default::ListPosition, double(v)};
}
constexpr Default boolean(bool v) {
    return {Default::Boolean, v ? 1.0 : 0.0};
}
constexpr Default textId(qint32 id) {
    return {Default::TextId, double(id)};
}
constexpr Default templateId() {
    return {Default::TemplateId, 0};
}

// One parameter row. A list row (TypeID 7) offers the texts of ids firstEntry..lastEntry; a custom
// row (TypeID 9) names its editor kind, and a slider its range.
struct ParamRow {
    qint32 captionId;
    qint8 typeId;
    Default value;
    qint32 firstEntry = 0;
    qint32 lastEntry = -1;
    qint8 editor = -1;
    qint16 min = 0;
    qint16 max = 0;
};

struct Command {
    const char *name;      // the provider's command, as the list shows it
    const char *scriptVar; // the command object's variable in recorded scripts
    std::span<const ParamRow> rows;
};

// The four commands in list order: Triangulation, TriHaarDetect, TriMatchShapes, TriMatchTemplate.
std::span<const Command> Commands();

// A fresh parameter set of a command with its defaults: captions and list entries in the current
// language, template-ID rows set to templateId. Raises what adding a row raises.
std::shared_ptr<clsPropertyGridItems> BuildParameterSet(const Command &command, qint32 templateId);

} // namespace triangulation
