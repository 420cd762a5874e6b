/*
 * Runs two custom row editors: a file-open dialog whose chosen path is written to the row and
 * returned in NewString, and a modal slider pop-up placed beside the grid's current editor. Both
 * set Commit true.
 */
#include "propgrid/CustomEditors.h"

#include "core/Twips.h"
#include "propgrid/frmCtrlSliderEdit.h"
#include "propgrid/uctlPropertyGrid.h"

void EditXmlFileItem(CommonDialog &dlg, clsPropertyGridItem &row, bool &Commit, QString &NewString) {
    dlg.CancelError = true;
    dlg.Filter = QStringLiteral("XML file(*.xml)|*.xml");
    dlg.ShowOpen();
    NewString = dlg.FileName;
    row.setValue(Variant(NewString));
    Commit = true;
}

void EditSliderItem(uctlPropertyGrid *grid, QWidget *owner, clsPropertyGridItem &row, bool &Commit,
                    QString &NewString) {
    const VariantArray spec = row.Contents().array();
    qint32 x = 0, y = 0, dx = 0, dy = 0;
    grid->GetCurEditCtrlPos(x, y, dx, dy);
    frmCtrlSliderEdit &slider = frmCtrlSliderEdit::Instance(owner);
    // The pop-up's right edge meets the editor's right edge (x + dx, converted from twips), and
    // its top meets the editor's top.
    slider.move(twipsToPx(x + dx) - slider.width(), twipsToPx(y));
    slider.Init(grid);
    slider.SetSlider(spec.at(1).toI4(), spec.at(2).toI4(), row.Value().toI4());
    slider.ShowModal();
    NewString.clear();
    Commit = true;
}
