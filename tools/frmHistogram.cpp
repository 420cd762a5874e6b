#include "tools/frmHistogram.h"

#include <QCloseEvent>

frmHistogram::frmHistogram(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmHistogram")) {}

frmHistogram::~frmHistogram() = default;

void frmHistogram::Load() {}

bool frmHistogram::QueryUnload(UnloadMode mode) {
    // Closed by hand: hidden, with its graph, until its image window shows it again.
    if (mode == vbFormControlMenu) {
        if (frameWidget())
            frameWidget()->hide();
        return false;
    }
    return true;
}

void frmHistogram::DrawGraph(const Variant &vntVal) {
    Q_UNUSED(vntVal);
}

void frmHistogram::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}
