#pragma once

#include "platform/Variant.h"
#include "propgrid/clsPropertyGridItems.h"

#include <QString>

#include <memory>

// The catalogue record of one command: its parameter and result rows (none when it has none), its help
// text, and its last raw result with the region of interest at that execution.
class clsCommandInfo {
public:
    std::shared_ptr<clsPropertyGridItems> Params;
    std::shared_ptr<clsPropertyGridItems> Returns;
    QString CmdHlp;
    Variant Result;
    Variant ExecROI;
};
