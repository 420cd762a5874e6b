#pragma once

// The custom editors a host runs from its grid's CustomEditClick for the editor kinds that several
// windows share.

#include "platform/CommonDialog.h"
#include "propgrid/clsPropertyGridItem.h"

#include <QString>

class QWidget;
class uctlPropertyGrid;

// ceXmlFile: the file-open dialog with the XML filter. The chosen path becomes the row's value and
// NewString, and Commit turns true. A cancel raises ErrNo::DialogCancelled and changes nothing.
void EditXmlFileItem(CommonDialog &dlg, clsPropertyGridItem &row, bool &Commit, QString &NewString);

// ceSlider: the slider pop-up, right-aligned under the grid's open editor, over the range in the
// row's contents (kind, minimum, maximum) starting at the row's value. The pop-up writes and commits
// the value itself; NewString is emptied and Commit turns true.
void EditSliderItem(uctlPropertyGrid *grid, QWidget *owner, clsPropertyGridItem &row, bool &Commit,
                    QString &NewString);
