#pragma once

#include "core/Forms.h"
#include "robot/RobotConnSettings.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class uctIPAddressCtrl;

// The robot-controller connection dialog. One object from its first use until the frame unloads; its
// load runs once. Closing only hides it.
class frmRobotConn : public QDialog, public Form {
    Q_OBJECT
public:
    // The dialog, made and loaded on first use (a read of txtIDMin or txtIDMax counts as a use).
    static frmRobotConn &Instance();
    // The dialog when it is loaded, or nullptr; loads nothing.
    static frmRobotConn *Loaded();

    explicit frmRobotConn(QWidget *parent = nullptr);
    ~frmRobotConn() override;

    // Probes the serial ports and sets the defaults; runs once, later calls do nothing.
    void Load();
    // Shows the dialog modally; every showing is an activation.
    void ShowModal();

    // Adds "rc" for the chosen controller kind with the device option (on return the provider option
    // used) and fills the robot objects; a failure passes to the caller.
    void Connect(QString &strOption);
    // Removes "rc" when connected; then always refreshes the send buttons and the status panel.
    void Disconnect();

    // The range of variable numbers that results go to.
    QLineEdit *txtIDMin = nullptr;
    QLineEdit *txtIDMax = nullptr;

    // --- Handlers ------------------------------------------------------------------------------------
    void cmdOK_Click();
    // Puts the confirmed choices back into the controls and hides the dialog; Esc and the close box
    // do the same.
    void cmdCancel_Click();
    void optRCType_Click(int index);
    void optDevice_Click(int index);

    // What the user last confirmed with OK.
    const RobotConnSettings &ConfirmedSettings() const { return m_vntSettings; }
    // What the controls show now.
    RobotConnSettings ShownSettings() const;

    // --- Controls, named as the window names them ----------------------------------------------------
    QGroupBox *frmRCType;
    std::array<QRadioButton *, 2> optRCType{};
    QGroupBox *fraConnection; // the connection parameters
    std::array<QRadioButton *, 2> optDevice{};
    std::array<QLabel *, 7> Label2{}; // 1 to 6 are used
    uctIPAddressCtrl *uctIPAddr;
    QComboBox *cmbPort;
    QComboBox *cmbBaudReat;
    QComboBox *cmbParity;
    QComboBox *cmbDataBit;
    QComboBox *cmbStopBit;
    QGroupBox *fraRange;
    QLabel *Label1;
    QLabel *Label3;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc, and through it the close box, act as Cancel.
    void reject() override;

private:
    // Puts the confirmed choices into the controls.
    void Activate();
    void Show(const RobotConnSettings &settings);
    // A Min or Max box whose text is no number takes the focus back with its whole text selected;
    // false then.
    bool ValidateBox(QLineEdit *box);

    RobotConnSettings m_vntSettings;
    bool m_bLoaded = false;
    // The range box that has just lost the focus with no number in it, until the focus is back.
    QPointer<QLineEdit> m_leavingBox;
};
