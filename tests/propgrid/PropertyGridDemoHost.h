#pragma once

// A window for trying the property grid: one row of every TypeID and every custom-editor kind, and
// the host's side of the custom editors (colour, XML file, slider pop-up, point editor). A test
// fixture, not a feature of the program.

#include "platform/CommonDialog.h"
#include "propgrid/uctlPropertyGrid.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

class PropertyGridDemoHost : public QWidget {
    Q_OBJECT
public:
    explicit PropertyGridDemoHost(QWidget *parent = nullptr);

    uctlPropertyGrid *upgParameter = nullptr;
    // Another control of the window, for the focus to go to.
    QLineEdit *txtOther = nullptr;
    // The grid's events as they are raised.
    QPlainTextEdit *txtEvents = nullptr;
    QStringList events;

    // The colour dialog: the chosen colour (red + 256 × green + 65536 × blue), or nothing on Cancel.
    std::function<std::optional<qint32>(qint32 initial)> chooseColor;
    CommonDialog dlgCommon;

    // The rows, in this order: ReadOnly, String, Boolean, Long, Hex, Double, List, EditList, then
    // the custom kinds Colour, XML file, Slider, World and robot, Robot pose, Point pair, Point.
    void Fill();

private:
    void log(const QString &line);
    void onFormatText(std::shared_ptr<clsPropertyGridItem> &PropertyItem, QString &Text);
    void onCustomEditClick(bool &Commit, QString &NewString);
    void onCommit(std::shared_ptr<clsPropertyGridItem> &PropertyItem);
};
