#pragma once

#include "core/Forms.h"
#include "tools/CameraParameter.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The local image provider's start-up parameters, kept in the registry value "Parameter".
class frmCameraSetting : public QDialog, public Form {
    Q_OBJECT
public:
    // Makes the dialog over the owner, centred on it, and shows it modally; OK or Cancel unloads it.
    static void ShowModal(QWidget *owner);

    explicit frmCameraSetting(QWidget *parent = nullptr);
    ~frmCameraSetting() override;

    // --- Handlers ------------------------------------------------------------------------------------
    // Checks the three boxes, asks whether to save what changed and writes it; a save that fails is
    // reported and keeps the dialog open.
    void OKButton_Click();
    // Closes without checking, asking or writing; Esc and the close box do the same.
    void CancelButton_Click();
    void cmdSetFilter_Click();
    void cmdSetPin_Click();
    void cmbCamID_Click();
    void chkDisable_Click();

    // --- Controls, named as the window names them ----------------------------------------------------
    QLabel *Label1;
    QLineEdit *txtDefCam;
    QGroupBox *fraMem;
    QLabel *Label4;
    QLineEdit *txtImgMax;
    QLabel *Label5;
    QLineEdit *txtDBMax;
    QGroupBox *fraSetting;
    QComboBox *cmbCamID; // on the dialog itself, over fraSetting's caption line
    QCheckBox *chkDisable;
    QPushButton *cmdSetFilter;
    QPushButton *cmdSetPin;
    QLabel *Label3;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // --- State ---------------------------------------------------------------------------------------
    std::array<bool, kCameraCount> m_bCameraDisable{};
    std::array<qint32, kCameraCount> m_lFormatType{};
    qint32 m_lSavedImgMax = 0;
    qint32 m_lSavedImgDBMax = 0;
    qint32 m_lSavedDefaultCamera = 0;
    bool m_bModified = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc acts as Cancel.
    void reject() override;

private:
    // Each showing starts from the defaults and what the registry holds.
    void ShowSettings();
    // Gives a localised text that does not fit its designed place the little more room it needs.
    void FitTexts();
    // The box's text rewritten by its check, or nothing when it is invalid.
    std::optional<QString> CheckedText(QLineEdit *box) const;
    // Rewrites a valid box; an invalid one takes the focus back with its whole text selected (false).
    bool ValidateBox(QLineEdit *box);
    // Composes and writes the value; false (after the box) when the key or the value refuses.
    bool SaveSettings();
    QList<QWidget *> watchedControls() const;

    // The box that has just lost the focus while invalid, until the focus is back in it.
    QPointer<QLineEdit> m_leavingBox;
    // Set while a check puts the focus back, so the box it leaves is not checked in turn.
    bool m_bRestoringFocus = false;
};
