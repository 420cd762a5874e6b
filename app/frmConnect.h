#pragma once

#include "core/Forms.h"
#include "platform/CommonDialog.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class uctIPAddressCtrl;

// Asks once, at start-up, how the system connects: the local image provider (optionally with a
// database file) or the provider inside a ZT8 controller at an address. Its texts are fixed.
class frmConnect : public QDialog, public Form {
    Q_OBJECT
public:
    explicit frmConnect(QWidget *parent = nullptr);

    // The results, read after the dialog has closed.
    bool m_bCancel = false;
    bool m_bRemote = false;
    QString m_strIPAddress;
    QString m_strMDBFile;
    bool m_bFlagMDBFile = false;

    // Fills the controls from the settings record.
    void Load();

    // The controls, named as the window names them.
    QFrame *fraSelector;
    QRadioButton *optSelecter[2];
    QCheckBox *chkEnabledOpt;
    QLineEdit *txtPath;
    QPushButton *cmdDialog;
    QLabel *labIPaddress;
    uctIPAddressCtrl *uctIPAddr;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    CommonDialog dlgDatabase;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDialog_Click();
    void chkEnabledOpt_Click();
    void optSelecter_Click(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void SetTextBoxEditable(QLineEdit *box, bool editable);
    QString addressText() const;
    // The box's value as the settings keep it: 0 unticked, 1 ticked, 2 greyed.
    qint32 checkBoxValue() const;
};
