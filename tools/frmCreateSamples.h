#pragma once

#include "tools/TrainingCommandLine.h"
#include "tools/TrainingFrontEnd.h"

class QCheckBox;
class QGroupBox;

// The front-end of the sample-creation program: its command line from the fields, Run and the watch.
class frmCreateSamples : public TrainingFrontEnd {
    Q_OBJECT
public:
    // The dialog, made and loaded on first use.
    static frmCreateSamples &Instance();

    explicit frmCreateSamples(QWidget *parent = nullptr);

    // What the fields hold now.
    CreateSamplesFields fields() const;

    // --- Handlers ------------------------------------------------------------------------------------
    void cmdVecSave_Click();
    void cmdInfoOpen_Click();
    void cmdImgOpen_Click();
    void cmdBGOpen_Click();

    // --- Controls, named as the window names them ----------------------------------------------------
    QLabel *lblVec;
    QLineEdit *txtVec;
    QPushButton *cmdVecSave;
    QLabel *lblInfo;
    QLineEdit *txtInfo;
    QPushButton *cmdInfoOpen;
    QLabel *lblImg;
    QLineEdit *txtImg;
    QPushButton *cmdImgOpen;
    QLabel *lblBG;
    QLineEdit *txtBG;
    QPushButton *cmdBGOpen;
    QLabel *lblNum;
    QLineEdit *txtNum;
    QLabel *lblMaxIDev;
    QLineEdit *txtMaxIDev;
    QLabel *lblBGColor;
    QLineEdit *txtBGColor;
    QLabel *lblBGThresh;
    QLineEdit *txtBGThresh;
    QCheckBox *chkInv;
    QCheckBox *chkRandInv;
    QGroupBox *fraMaxAngle;
    QLabel *lblMaxXAngle;
    QLineEdit *txtMaxXAngle;
    QLabel *lblMaxYAngle;
    QLineEdit *txtMaxYAngle;
    QLabel *lblMaxZAngle;
    QLineEdit *txtMaxZAngle;
    QGroupBox *fraSampleSize;
    QLabel *lblW;
    QLineEdit *txtW;
    QLabel *lblH;
    QLineEdit *txtH;

protected:
    QString composeCmdLine() const override;
    QString runningCaption() const override;
    QString finishedCaption() const override;
};
