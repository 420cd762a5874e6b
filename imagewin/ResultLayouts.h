#pragma once

// The result layouts of the commands, as data, and the one procedure that lays a raw result out: in
// place in the record's result rows, as a rebuilt list, histogram or record, as help text of the image,
// and as copies into the parameter rows of the commands that set what a Get command read.

#include "catalog/CommandCatalog.h"
#include "platform/Variant.h"

#include <QString>

#include <functional>

// What a layout reaches besides the records.
struct LayoutContext {
    // The window's records: the command's own (its Returns are the rows the result grid shows) and the
    // targets of the copies.
    CommandCollection *commands = nullptr;
    // The Value of parameter row k of the parameter grid (GetColor's point at the moment of the layout).
    std::function<Variant(qint32 position)> parameterValue;
    // The help text of the window's image memory (the file's Help), for PutHelp and ExtConnect.
    std::function<QString()> fileHelp;
    // Sets the object-tree text of the window's image; raises when the tree has no node for it.
    std::function<void(const QString &help)> setHelpString;
};

struct LayoutOutcome {
    // The record's Returns were rebuilt: the grid must be handed them again.
    bool rebuilt = false;
    // CalcHistEx laid out a histogram: the histogram window, when shown, draws the result.
    bool histogram = false;
};

// Lays the raw result r of a command out by its code (a code without a layout does nothing). Rows are
// written in their order and nothing is undone: an error leaves what was written before it. Element i
// of an array, on every level, is the one at position i from its lower bound. Raises:
// - 9 when an in-place layout has more elements than the command has rows, or reads an element
//   beyond the end of a result that is too short (a record, GetColor's three components);
// - 13 when a layout reads into an element that is no array, or an element-wise, list or histogram
//   layout gets a single value that is no array;
// - the duplicate-key error when two captions of a rebuilt layout read the same;
// - a copy's conversion error, and SetHelpString's error.
// An Empty result of an element-wise, list or histogram layout is no elements, not an error; so are
// FindChessboardCorners' corners when they are Empty. GetColor's colour number for PutColor is a 32-bit
// integer when the three components are whole numbers, else a real.
LayoutOutcome LayOutResult(qint32 code, const Variant &r, const LayoutContext &context);
