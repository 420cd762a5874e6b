#pragma once

#include "platform/Variant.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QSlider;
class uctlPropertyGrid;

// A small modal pop-up that edits the number of the grid's selected row with a slider and a text
// box. Every slider move writes the row's value and raises the grid's Commit; Enter or OK keeps the
// value, Esc, the cancel picture or a right click on the slider restores the value the row had when
// the pop-up opened. Each opening is a fresh instance: closing unloads it. Its texts are fixed.
class frmCtrlSliderEdit : public QDialog {
    Q_OBJECT
public:
    // The loaded pop-up, made on first access after the last one unloaded. owner becomes its
    // parent window when it is made.
    static frmCtrlSliderEdit &Instance(QWidget *owner = nullptr);
    static bool IsLoaded();

    // Decimal places: slider position = shown number × 10 ^ DecimalPoint. 0 on every load.
    qint32 DecimalPoint = 0;

    // The grid whose selected row is edited; before the pop-up is shown.
    void Init(uctlPropertyGrid *Parent);
    // The host's range and position. A minimum above the maximum is read as the range between the
    // two; a value outside the range goes to its nearest end.
    void SetSlider(qint32 lMin, qint32 lMax, qint32 lValue);
    // Shows the pop-up modal; returns when it has unloaded itself.
    int ShowModal();
    // Closes and releases the pop-up.
    void Unload();

    QLineEdit *Text = nullptr;
    QSlider *Slider = nullptr;
    QLabel *imgOK = nullptr;
    QLabel *imgEsc = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    explicit frmCtrlSliderEdit(QWidget *parent = nullptr);

    // The opening steps: remember the row's value, show the position, replay the opening key.
    void Activate();
    // The row's value follows the slider and the grid's Commit is raised; no failure is caught here.
    void SliderMove();
    // The form's view of a typed key, before the control that has the focus; true when consumed.
    bool FormKeyPress(qint16 KeyAscii);
    void ApplyAndClose();
    void RestoreAndClose();
    void showActivationError();
    double scale() const;

    QPointer<uctlPropertyGrid> m_oGrid;
    Variant m_vntOrgValue;
    bool m_bTextFocus = false;
    bool m_bOpened = false;
    bool m_bHostSetting = true;
};
