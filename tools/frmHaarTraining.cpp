/*
 * Builds the Haar-training dialog: three path rows with browse buttons, eight number boxes set two
 * per row, a symmetry pair, a sample-size frame, a mode list and the command area from
 * placeCommandArea. Every box edit, newly checked symmetry button or mode change calls
 * BuildCmdLine. composeCmdLine turns the current fields() into the command text through
 * BuildHaarTrainingCmdLine. The browse handlers only fill their boxes, so a chosen path reaches
 * the command through the same textChanged connections. Instance keeps one dialog, looked up by
 * the name the constructor gives the base class.
 */
#include "tools/frmHaarTraining.h"

#include "core/Twips.h"
#include "core/modMain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Looks the dialog up by name first, so repeated calls return the same window. Only when none is
// found is a new one made, parented to FrameWindow() so Qt owns it, and its constructor loads it.
frmHaarTraining &frmHaarTraining::Instance() {
    if (auto *loaded = static_cast<frmHaarTraining *>(Forms::Find(QStringLiteral("frmHaarTraining"))))
        return *loaded;
    return *new frmHaarTraining(FrameWindow());
}

frmHaarTraining::frmHaarTraining(QWidget *parent)
    : TrainingFrontEnd(parent, QStringLiteral("frmHaarTraining")) {
    setWindowTitle(QStringLiteral("Haar Training#10000"));
    setFixedSize(twipsToPx(6885), twipsToPx(6390));
    // A default HaarTrainingFields supplies each box's starting text and the starting symmetry
    // choice. It is the same struct that fields() later fills from the controls.
    const HaarTrainingFields defaults;

    // The path rows: a label, the path box and its "..." button.
    const QRect pathLabel(0, 0, 1365, 255);
    // Each path row sits 330 below the last: boxes at 120, 450 and 780, and each label 30 lower
    // than its box.
    const QRect pathBox(0, 0, 4875, 270);
    const QRect pathButton(0, 0, 285, 285);
    lblDataDir = placeLabel(this, QStringLiteral("lblDataDir"), QStringLiteral("Output directory :#10018"),
                            pathLabel.translated(120, 150));
    txtDataDir =
        placeBox(this, QStringLiteral("txtDataDir"), defaults.dataDir, pathBox.translated(1560, 120), false);
    cmdDataDir = placeButton(this, QStringLiteral("cmdDataDir"), QStringLiteral("..."),
                             pathButton.translated(6510, 120));
    lblVec = placeLabel(this, QStringLiteral("lblVec"), QStringLiteral("Vec file :#10019"),
                        pathLabel.translated(120, 480));
    txtVec = placeBox(this, QStringLiteral("txtVec"), defaults.vec, pathBox.translated(1560, 450), false);
    cmdVecOpen = placeButton(this, QStringLiteral("cmdVecOpen"), QStringLiteral("..."),
                             pathButton.translated(6510, 450));
    lblBG = placeLabel(this, QStringLiteral("lblBG"), QStringLiteral("Background file :#10020"),
                       pathLabel.translated(120, 810));
    txtBG = placeBox(this, QStringLiteral("txtBG"), defaults.bg, pathBox.translated(1560, 780), false);
    cmdBGOpen = placeButton(this, QStringLiteral("cmdBGOpen"), QStringLiteral("..."),
                            pathButton.translated(6510, 780));

    // The number rows: two label and box pairs each.
    const QRect leftLabel(0, 0, 2265, 255);
    const QRect rightLabel(0, 0, 2325, 255);
    const QRect numberBox(0, 0, 885, 270);
    // The row table holds references to the member pointers, so the loop below assigns lblNPos,
    // txtNPos and the rest directly. value refers into defaults, which outlives the loop.
    struct NumberRow {
        QLabel *&label;
        const char *labelName;
        const char *labelText;
        QLineEdit *&box;
        const char *boxName;
        const QString &value;
    };
    const NumberRow rows[] = {
        {lblNPos, "lblNPos", "Number of positive samples :#10021", txtNPos, "txtNPos", defaults.nPos},
        {lblNNeg, "lblNNeg", "Number of negative samples :#10017", txtNNeg, "txtNNeg", defaults.nNeg},
        {lblNStages, "lblNStages", "Number of stages :#10016", txtNStages, "txtNStages", defaults.nStages},
        {lblNSplits, "lblNSplits", "Number of splits :#10015", txtNSplits, "txtNSplits", defaults.nSplits},
        {lblMem, "lblMem", "Memory in MB :#10014", txtMem, "txtMem", defaults.mem},
        {lblWeightTrimming, "lblWeightTrimming", "Weight trimming :#10011", txtWeightTrimming,
         "txtWeightTrimming", defaults.weightTrimming},
        {lblMinHitRate, "lblMinHitRate", "Min hit rate :#10013", txtMinHitRate, "txtMinHitRate",
         defaults.minHitRate},
        {lblMaxFalseAlarm, "lblMaxFalseAlarm", "Max false alarm rate :#10012", txtMaxFalseAlarm,
         "txtMaxFalseAlarm", defaults.maxFalseAlarm},
    };
    // Left and right pair of each row, from the row at 1110 down in steps of 330.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const NumberRow &row = rows[i];
        // Even entries go left, odd ones right, and each two entries share a row. For example, i =
        // 5 (weight trimming) is a right entry with top 1110 + 330 * 2 = 1770, so its label goes
        // at (3480, 1800) and its box at (5880, 1770).
        const bool right = i % 2 == 1;
        const int top = 1110 + 330 * (i / 2);
        row.label =
            placeLabel(this, QString::fromLatin1(row.labelName), QString::fromUtf8(row.labelText),
                       (right ? rightLabel.translated(3480, top + 30) : leftLabel.translated(120, top + 30)));
        row.box = placeBox(this, QString::fromLatin1(row.boxName), row.value,
                           numberBox.translated(right ? 5880 : 2460, top), true);
    }

    // The last number row starts at 1110 + 330 * 3 = 2100 and its boxes end at 2370, so the
    // symmetry frame follows at 2460.
    fraSym = new QGroupBox(QStringLiteral("Symmetry#10001"), this);
    fraSym->setObjectName(QStringLiteral("fraSym"));
    fraSym->setGeometry(twipsToPx(120, 2460, 3795, 645));
    // The design's 180 twips cut the descenders of the program's font: the buttons are as high as a
    // label, on the same middle line.
    optSym[0] = new QRadioButton(QStringLiteral("Symmetry#10003"), fraSym);
    optSym[0]->setGeometry(twipsToPx(300, 262, 1185, 255));
    optSym[1] = new QRadioButton(QStringLiteral("Non-symmetry#10002"), fraSym);
    optSym[1]->setGeometry(twipsToPx(1920, 262, 1485, 255));
    // The object names become optSym0 and optSym1, matching the array positions.
    for (int i = 0; i < 2; ++i)
        optSym[size_t(i)]->setObjectName(QStringLiteral("optSym%1").arg(i));
    // Exactly one button starts checked: the first when defaults.sym is true, the second
    // otherwise.
    optSym[0]->setChecked(defaults.sym);
    optSym[1]->setChecked(!defaults.sym);

    const QRect frameBox(0, 0, 1005, 270);
    fraSampleSize = new QGroupBox(QStringLiteral("Sample size#10004"), this);
    fraSampleSize->setObjectName(QStringLiteral("fraSampleSize"));
    fraSampleSize->setGeometry(twipsToPx(120, 3180, 3795, 645));
    // Coordinates from here to txtH are inside fraSampleSize, their parent, not the dialog.
    lblW = placeLabel(fraSampleSize, QStringLiteral("lblW"), QStringLiteral("Width :#10006"),
                      QRect(210, 300, 525, 255));
    txtW = placeBox(fraSampleSize, QStringLiteral("txtW"), defaults.w, frameBox.translated(810, 270), true);
    lblH = placeLabel(fraSampleSize, QStringLiteral("lblH"), QStringLiteral("Height :#10005"),
                      QRect(1950, 300, 585, 255));
    txtH = placeBox(fraSampleSize, QStringLiteral("txtH"), defaults.h, frameBox.translated(2610, 270), true);

    lblMode = placeLabel(this, QStringLiteral("lblMode"), QStringLiteral("Mode :#10010"),
                         QRect(120, 3900, 855, 255));
    cmbMode = new QComboBox(this);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    cmbMode->setGeometry(twipsToPx(1020, 3870, 1665, 300));
    cmbMode->addItems({QStringLiteral("BASIC"), QStringLiteral("CORE"), QStringLiteral("ALL")});

    placeCommandArea({QStringLiteral("Command :#10009"), QRect(150, 4320, 915, 255),
                      QRect(120, 4590, 6675, 1215), QStringLiteral("Run#10007"), QRect(4320, 5940, 1215, 345),
                      QStringLiteral("Cancel#10008"), QRect(5610, 5940, 1215, 345), 60, 6835, 4230});

    // These connections come after every box already has its default text, so building the dialog
    // triggers no rebuild through them; from here on each edit does.
    for (QLineEdit *box : {txtDataDir, txtBG, txtVec, txtNPos, txtNNeg, txtNStages, txtNSplits, txtMem,
                           txtMinHitRate, txtMaxFalseAlarm, txtWeightTrimming, txtW, txtH})
        connect(box, &QLineEdit::textChanged, this, &frmHaarTraining::BuildCmdLine);
    // Each switch unchecks one button and checks the other; the command follows the checked one.
    for (QRadioButton *option : optSym) {
        // Without the checked test, one switch would rebuild twice: once for the button going off
        // and once for the one going on.
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                BuildCmdLine();
        });
    }
    connect(cmbMode, &QComboBox::currentIndexChanged, this, &frmHaarTraining::BuildCmdLine);
    connect(cmdDataDir, &QPushButton::clicked, this, &frmHaarTraining::cmdDataDir_Click);
    connect(cmdVecOpen, &QPushButton::clicked, this, &frmHaarTraining::cmdVecOpen_Click);
    connect(cmdBGOpen, &QPushButton::clicked, this, &frmHaarTraining::cmdBGOpen_Click);

    // BASIC is the mode the dialog opens with.
    cmbMode->setCurrentIndex(0);
    // Load runs last, once every control and connection exists.
    Load();
}

HaarTrainingFields frmHaarTraining::fields() const {
    HaarTrainingFields f;
    f.dataDir = txtDataDir->text();
    f.bg = txtBG->text();
    f.vec = txtVec->text();
    f.nPos = txtNPos->text();
    f.nNeg = txtNNeg->text();
    f.nStages = txtNStages->text();
    f.nSplits = txtNSplits->text();
    f.mem = txtMem->text();
    f.minHitRate = txtMinHitRate->text();
    f.maxFalseAlarm = txtMaxFalseAlarm->text();
    f.weightTrimming = txtWeightTrimming->text();
    f.w = txtW->text();
    f.h = txtH->text();
    // sym is true only while the first button is checked; mode is the list's text, one of BASIC,
    // CORE or ALL.
    f.sym = optSym[0]->isChecked();
    f.mode = cmbMode->currentText();
    return f;
}

QString frmHaarTraining::composeCmdLine() const {
    // The fields are read from the controls on every call, so the command matches what they show
    // at that moment.
    return BuildHaarTrainingCmdLine(fields());
}

// The captions of a run are the same under every language.
QString frmHaarTraining::runningCaption() const {
    return QStringLiteral("Haar Training [Run]");
}

QString frmHaarTraining::finishedCaption() const {
    return QStringLiteral("Haar Training");
}

void frmHaarTraining::cmdDataDir_Click() {
    // chooseFolder is given the box it serves; any text it puts there rebuilds the command through
    // that box's textChanged connection.
    chooseFolder(txtDataDir);
}

void frmHaarTraining::cmdVecOpen_Click() {
    // The filter gives a description and its pattern, split by the bar.
    chooseFile(txtVec, false, QStringLiteral("Vec file(*.vec)|*.vec"));
}

void frmHaarTraining::cmdBGOpen_Click() {
    chooseFile(txtBG, false, QStringLiteral("Text file(*.txt)|*.txt"));
}
