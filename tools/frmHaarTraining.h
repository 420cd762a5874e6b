#pragma once

#include "tools/TrainingCommandLine.h"
#include "tools/TrainingFrontEnd.h"

#include <array>

class QComboBox;
class QGroupBox;
class QRadioButton;

// The front-end of the Haar-training program: its command line from the fields, Run and the watch.
class frmHaarTraining : public TrainingFrontEnd {
    Q_OBJECT
public:
    // The dialog, made and loaded on first use.
    static frmHaarTraining &Instance();

    explicit frmHaarTraining(QWidget *parent = nullptr);

    // What the fields hold now.
    HaarTrainingFields fields() const;

    // --- Handlers ------------------------------------------------------------------------------------
    void cmdDataDir_Click();
    void cmdVecOpen_Click();
    void cmdBGOpen_Click();

    // --- Controls, named as the window names them ----------------------------------------------------
    QLabel *lblDataDir;
    QLineEdit *txtDataDir;
    QPushButton *cmdDataDir;
    QLabel *lblVec;
    QLineEdit *txtVec;
    QPushButton *cmdVecOpen;
    QLabel *lblBG;
    QLineEdit *txtBG;
    QPushButton *cmdBGOpen;
    QLabel *lblNPos;
    QLineEdit *txtNPos;
    QLabel *lblNNeg;
    QLineEdit *txtNNeg;
    QLabel *lblNStages;
    QLineEdit *txtNStages;
    QLabel *lblNSplits;
    QLineEdit *txtNSplits;
    QLabel *lblMem;
    QLineEdit *txtMem;
    QLabel *lblWeightTrimming;
    QLineEdit *txtWeightTrimming;
    QLabel *lblMinHitRate;
    QLineEdit *txtMinHitRate;
    QLabel *lblMaxFalseAlarm;
    QLineEdit *txtMaxFalseAlarm;
    QGroupBox *fraSym;
    std::array<QRadioButton *, 2> optSym{};
    QGroupBox *fraSampleSize;
    QLabel *lblW;
    QLineEdit *txtW;
    QLabel *lblH;
    QLineEdit *txtH;
    QLabel *lblMode;
    QComboBox *cmbMode;

protected:
    QString composeCmdLine() const override;
    QString runningCaption() const override;
    QString finishedCaption() const override;
};
