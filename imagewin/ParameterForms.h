#pragma once

// The parameter form of every command code, as data, and the one reader of it. A form says which
// parameter rows a command passes to the provider, in which order and nesting: Empty, a single value
// ("itself"), or an array whose elements may be arrays. The same form gives Execute's parameter, the
// call text that Copy puts on the clipboard, and, read backwards, where a picked-up parameter array
// lands in the rows.

#include "catalog/CommandCatalog.h"
#include "platform/Variant.h"
#include "propgrid/clsPropertyGridItems.h"

#include <QList>
#include <QString>

#include <memory>

// What a form reads: the parameter rows the grid shows (the selected record's own Params), the
// window's records (another command's result rows) and the window's image ID (the first element of
// the Video commands).
struct FormSource {
    std::shared_ptr<clsPropertyGridItems> params;
    const CommandCollection *commands = nullptr;
    qint32 imageId = 0;
};

// Execute's parameter for a code: every value read afresh from the rows and copied; a growable list's
// row count is read once, before its rows. A code without a form of its own gives Empty.
// Raises, before anything reaches the provider:
// - 91 for a row or record the form names that is not there;
// - 13 for a colour row whose Tag is not its three components (its text was never formed);
// - 9 for a growable list with no entry, the description naming the list.
// Another record's result row that holds nothing yet gives an Empty element.
Variant FormParameter(qint32 code, const FormSource &source);

// The parameter text of the call text: the form's top-level elements joined by ", ", an inner array
// written "Array(" + its elements joined by ", " + ")". Values: texts bare (quoted "…" only where the
// form quotes the row, inner quotes unchanged), whole numbers in decimal, reals with at most 15
// significant digits and "." whatever the regional settings (1E-05, 2.5E+16), True/False, Empty as
// nothing. The codes whose parameters come from elsewhere (other results, a typed value, a list that has
// no form of its own) and a growable list with no entry give "". Raises as FormParameter for a
// missing row or a colour row without its components.
QString CallParameterText(qint32 code, const FormSource &source);
// name + "(" + CallParameterText + ")".
QString CallText(qint32 code, const QString &name, const FormSource &source);

// Writes a parameter array that the provider reports back into the rows by the reverse of the form:
// a form that is the value itself takes the whole value into its row; a colour row takes
// r + 256 g + 65536 b from its three elements; elements the form takes from elsewhere (another
// record's result, the image ID) and rows the form skips are passed over. Nothing is written when the
// form has no reverse (growable lists, the Video forms, Empty), when the values do not have the
// form's shape, or when a row refuses its value: everything is checked before the first write.
// Returns whether the rows were written; never raises.
bool WriteParameterValues(qint32 code, const Variant &values, clsPropertyGridItems &params);

// The parameter rows (positions) a code's form reads, in form order; for a growable list only its first
// row, for ExtInvoke's typed value its text row and then its value-type row. Results of other records
// and the image ID are no rows of the code. For tests and checks of the catalogue.
QList<int> FormRows(qint32 code);
// Whether a code has a form of its own (not Empty).
bool HasParameterForm(qint32 code);
