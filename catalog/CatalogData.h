#pragma once

// The image command catalogue as data: one row per command, and per family its parameter rows and
// result rows in display order. The records of an image window are built from these tables by one
// builder; the texts behind the ids live in the string tables.

#include <QtGlobal>

#include <span>

namespace catalog {

// The starting value of a parameter row.
struct Default {
    enum Kind : quint8 {
        None,       // no value: the row starts Empty with an empty text
        Int16,      // a whole number as a 16-bit integer
        Int32,      // a whole number as a 32-bit integer
        Real,       // a 64-bit real
        Boolean,    // True or False (number != 0)
        EmptyText,  // the empty text
        TextId,     // the localised text of an id (number holds the id)
        WorkImage,  // the window's first work image plus number, as a 32-bit integer
        PointZeros, // the point (0, 0): an array of two 16-bit zeros
    };
    Kind kind = None;
    double number = 0;
};

constexpr Default none() {
    return {Default::None, 0};
}
constexpr Default i16(int v) {
    return {Default::Int16, double(v)};
}
constexpr Default i32(qint32 v) {
    return {Default::Int32, double(v)};
}
constexpr Default real(double v) {
    return {Default::Real, v};
}
constexpr Default boolean(bool v) {
    return {Default::Boolean, v ? 1.0 : 0.0};
}
constexpr Default emptyText() {
    return {Default::EmptyText, 0};
}
constexpr Default textId(qint32 id) {
    return {Default::TextId, double(id)};
}
constexpr Default work(int plus = 0) {
    return {Default::WorkImage, double(plus)};
}
constexpr Default pointZeros() {
    return {Default::PointZeros, 0};
}

// The entries of a choice row (TypeID 7): the texts of ids first..last, or a fixed list of texts.
struct Choices {
    qint32 first = 0;
    qint32 last = -1;
    std::span<const char *const> literal{};
    bool any() const { return last >= first || !literal.empty(); }
};

constexpr Choices ids(qint32 first, qint32 last) {
    return {first, last, {}};
}

// The custom editor of a TypeID 9 row: Contents = Array(kind) or, for a slider, Array(2, min, max).
struct Editor {
    qint8 kind = -1; // -1: no custom editor
    qint16 min = 0;
    qint16 max = 0;
};

constexpr Editor ceColor{0};
constexpr Editor ceXmlFile{1};
constexpr Editor ceWorldRobotPair{3};
constexpr Editor ceRobotPose{4};
constexpr Editor cePointPair{5};
constexpr Editor cePoint{6};
constexpr Editor ceSlider(qint16 min, qint16 max) {
    return {2, min, max};
}

// One parameter row; rows of one command follow each other in display order.
struct ParamRow {
    qint32 code;
    qint32 captionId;
    qint8 typeId;
    Default value;
    Choices choices{};
    Editor editor{};
    // A number n > 0 makes the caption ResStrFormat(captionId, n): the rows of growable point lists.
    qint16 numbered = 0;
};

// One result row (TypeID 1, no value) in display order; a few carry a localised text as value.
struct ResultRow {
    qint32 code;
    qint32 captionId;
    qint32 valueTextId = 0;
};

struct CommandEntry {
    qint32 code;
    const char *name;
    bool offered = true; // offered in the family's command list
};

// One tab of the image window: its caption and its tables, commands in build order.
struct Family {
    int tab;
    const char *caption; // design text, "text#id"
    std::span<const CommandEntry> commands;
    std::span<const ParamRow> params;
    std::span<const ResultRow> results;
};

// The thirteen families in tab order.
std::span<const Family> Families();
const Family &FamilyOfTab(int tab);
// The command entry of a code, or nullptr.
const CommandEntry *FindCommand(qint32 code);

// The families' tables, one per family file.
const Family &GeneralFamily();
const Family &EditFamily();
const Family &FilterFamily();
const Family &MaskFamily();
const Family &DrawFamily();
const Family &ContoursFamily();
const Family &BlobFamily();
const Family &HistogramFamily();
const Family &MatchingFamily();
const Family &QVADFamily();
const Family &CalibrationFamily();
const Family &MiscFamily();
const Family &VideoFamily();

} // namespace catalog
