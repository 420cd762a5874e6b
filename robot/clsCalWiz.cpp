/*
 * Forwards Show and Hide to the one wizard form, which Instance loads on first use.
 */
#include "robot/clsCalWiz.h"

#include "robot/frmCalWiz.h"

void clsCalWiz::Show(const Variant &vntOpt) {
    Q_UNUSED(vntOpt);
    frmCalWiz &wizard = frmCalWiz::Instance();
    wizard.show();
    wizard.raise();
}

void clsCalWiz::Hide(const Variant &vntOpt) {
    Q_UNUSED(vntOpt);
    frmCalWiz::Instance().hide();
}
