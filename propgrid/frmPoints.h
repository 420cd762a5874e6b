#pragma once

#include "platform/Variant.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A small modal dialog that edits one coordinate value of a grid row: a world and robot point pair
// (mode 0), a pair of 2-D points (mode 1), a nine-value robot pose (mode 2) or one 2-D point
// (mode 3). The host sets the mode and CurVal, shows it modal and reads CurVal back: Set stores the
// typed numbers (PointValueForm gives the shapes), Delete stores Empty, Cancel and the close box
// leave CurVal as it was. It is loaded once and only hidden between uses.
class frmPoints : public QDialog {
    Q_OBJECT
public:
    // The loaded dialog, made (and localised) on first use. owner becomes its parent window when it
    // is made or when it has none; the dialog goes with that window.
    static frmPoints &Instance(QWidget *owner = nullptr);
    static bool IsLoaded();
    // Releases the loaded dialog, as the program's end does.
    static void Unload();

    // Selects the mode: its panel, caption, size and button places. Outside 0 to 3 nothing changes.
    void setMode(qint32 lMode);
    // Shows the dialog modal; returns when Set, Delete or Cancel hid it.
    int ShowModal();

    Variant CurVal;

    QList<QWidget *> picFrame;
    QList<QLineEdit *> txtWorldCoordinate;
    QList<QLineEdit *> txtRobotCoordinate;
    QList<QLineEdit *> txtBeforePoint;
    QList<QLineEdit *> txtAfterPoint;
    QList<QLineEdit *> txtCamRobCoordinate;
    QList<QLineEdit *> txtPoint;
    QPushButton *cmdSet = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmPoints(QWidget *parent = nullptr);

    // The boxes of a mode, in the order of its value's elements.
    QList<QLineEdit *> boxes(qint32 lMode) const;
    // Fills the current mode's boxes from CurVal.
    void Activate();
    // A box of modes 0 to 2 that holds no number gets back its text of the activation; false then.
    bool ValidateBox(QLineEdit *box);
    void Set();
    void Delete();
    void Cancel();

    qint32 m_lMode = 0;
    QStringList m_activationTexts;
};
