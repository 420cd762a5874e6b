#pragma once

#include "platform/Variant.h"

// The automation class of the calibration wizard: what a client calls to open and hide the one wizard.
class clsCalWiz {
public:
    // Shows the wizard modeless, loading it first when it is not loaded. A failing load raises and
    // leaves nothing it added.
    void Show(const Variant &vntOpt = Variant());
    // Hides the wizard without unloading it; a wizard never loaded is loaded and stays hidden.
    void Hide(const Variant &vntOpt = Variant());
};
