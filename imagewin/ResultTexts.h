#pragma once

// The texts the result grid shows for the rows of the selected command: list entries, colours, points
// and headers, formed from a row's Tag and caption.

#include "propgrid/clsPropertyGridItem.h"

#include <QString>

#include <optional>

// The text of a result row of the command `code`, or none to keep the row's default text (a code the
// texts do not name, or a row they leave alone). The Tag's elements are read by position from its
// lower bound. Raises 9 when the row's Tag is an array shorter than its text reads.
std::optional<QString> ResultRowText(qint32 code, const clsPropertyGridItem &row);
