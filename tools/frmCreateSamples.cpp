/*
 * Builds the sample-creation window on the TrainingFrontEnd base and keeps its command line in
 * step with its controls. The constructor lays out four file rows, four number rows, two check
 * boxes, an angle frame and a size frame, then the command area. It wires every box and check box
 * to BuildCmdLine and ends by calling Load. fields() gathers the control values into one
 * CreateSamplesFields, and composeCmdLine turns that into the command line with
 * BuildCreateSamplesCmdLine. Instance reuses a loaded window found by its form name, or makes a
 * new one.
 */
#include "tools/frmCreateSamples.h"

#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmCreateSamples &frmCreateSamples::Instance() {
    // The lookup uses the form name passed to the base in the constructor, and static_cast assumes
    // that whatever is registered under that name is this class.
    if (auto *loaded = static_cast<frmCreateSamples *>(Forms::Find(QStringLiteral("frmCreateSamples"))))
        return *loaded;
    // The constructor already calls Load, so the new window needs no separate load step here.
    return *new frmCreateSamples(FrameWindow());
}

frmCreateSamples::frmCreateSamples(QWidget *parent)
    : TrainingFrontEnd(parent, QStringLiteral("frmCreateSamples")) {
    setWindowTitle(QStringLiteral("Image Samples#9000"));
    // The window gets a fixed size equal to its design size, converted from twips.
    setFixedSize(twipsToPx(6225), twipsToPx(6105));
    // Default-constructed fields give each box its starting text, so the window and the
    // command-line builder start from one set of defaults.
    const CreateSamplesFields defaults;

    // The file rows: a label, the path box and its "..." button.
    const QRect pathLabel(0, 0, 1365, 255);
    // These rects carry only a size at the origin, and translated() moves each into place in
    // twips. For example, a path button at x 5790 with width 285 ends at 6075, inside the
    // 6225-twip window.
    const QRect pathBox(0, 0, 4155, 270);
    const QRect pathButton(0, 0, 285, 285);
    lblVec = placeLabel(this, QStringLiteral("lblVec"), QStringLiteral("Output vec file :#9018"),
                        pathLabel.translated(120, 150));
    // The last argument is false for the four path boxes and true for every number box.
    txtVec = placeBox(this, QStringLiteral("txtVec"), defaults.vec, pathBox.translated(1560, 120), false);
    cmdVecSave = placeButton(this, QStringLiteral("cmdVecSave"), QStringLiteral("..."),
                             pathButton.translated(5790, 120));
    lblInfo = placeLabel(this, QStringLiteral("lblInfo"), QStringLiteral("Collection file :#9020"),
                         pathLabel.translated(120, 480));
    txtInfo = placeBox(this, QStringLiteral("txtInfo"), defaults.info, pathBox.translated(1560, 450), false);
    cmdInfoOpen = placeButton(this, QStringLiteral("cmdInfoOpen"), QStringLiteral("..."),
                              pathButton.translated(5790, 450));
    lblImg = placeLabel(this, QStringLiteral("lblImg"), QStringLiteral("Image file :#9019"),
                        pathLabel.translated(120, 810));
    txtImg = placeBox(this, QStringLiteral("txtImg"), defaults.img, pathBox.translated(1560, 780), false);
    cmdImgOpen = placeButton(this, QStringLiteral("cmdImgOpen"), QStringLiteral("..."),
                             pathButton.translated(5790, 780));
    lblBG = placeLabel(this, QStringLiteral("lblBG"), QStringLiteral("Background file :#9017"),
                       pathLabel.translated(120, 1140));
    txtBG = placeBox(this, QStringLiteral("txtBG"), defaults.bg, pathBox.translated(1560, 1110), false);
    cmdBGOpen = placeButton(this, QStringLiteral("cmdBGOpen"), QStringLiteral("..."),
                            pathButton.translated(5790, 1110));

    // The number rows: two label and box pairs each.
    const QRect leftLabel(0, 0, 1635, 255);
    const QRect rightLabel(0, 0, 2205, 255);
    const QRect numberBox(0, 0, 885, 270);
    // The number rows step 330 twips down (1500, then 1830). Each label sits 30 twips below its
    // box's top so its text lines up with the box.
    lblNum = placeLabel(this, QStringLiteral("lblNum"), QStringLiteral("Number of samples :#9016"),
                        leftLabel.translated(120, 1500));
    txtNum = placeBox(this, QStringLiteral("txtNum"), defaults.num, numberBox.translated(1830, 1470), true);
    // The right-hand pair uses a wider label at x 2880, and its box at x 5160.
    lblMaxIDev =
        placeLabel(this, QStringLiteral("lblMaxIDev"), QStringLiteral("Max intensity deviation :#9013"),
                   rightLabel.translated(2880, 1470));
    txtMaxIDev = placeBox(this, QStringLiteral("txtMaxIDev"), defaults.maxIDev,
                          numberBox.translated(5160, 1440), true);
    lblBGColor = placeLabel(this, QStringLiteral("lblBGColor"), QStringLiteral("Background color :#9015"),
                            leftLabel.translated(120, 1830));
    txtBGColor = placeBox(this, QStringLiteral("txtBGColor"), defaults.bgColor,
                          numberBox.translated(1830, 1800), true);
    lblBGThresh =
        placeLabel(this, QStringLiteral("lblBGThresh"), QStringLiteral("Background color threshold :#9014"),
                   rightLabel.translated(2880, 1800));
    txtBGThresh = placeBox(this, QStringLiteral("txtBGThresh"), defaults.bgThresh,
                           numberBox.translated(5160, 1770), true);

    // The check boxes are made directly and placed with twipsToPx rather than through the place
    // helpers.
    chkInv = new QCheckBox(QStringLiteral("Inverse#9009"), this);
    chkInv->setObjectName(QStringLiteral("chkInv"));
    chkInv->setGeometry(twipsToPx(120, 2160, 1635, 270));
    chkRandInv = new QCheckBox(QStringLiteral("Random inverse#9008"), this);
    chkRandInv->setObjectName(QStringLiteral("chkRandInv"));
    chkRandInv->setGeometry(twipsToPx(1860, 2160, 1635, 270));

    const QRect axisLabel(0, 0, 255, 255);
    const QRect frameBox(0, 0, 1005, 270);
    fraMaxAngle = new QGroupBox(QStringLiteral("Max angle (radian)#9004"), this);
    fraMaxAngle->setObjectName(QStringLiteral("fraMaxAngle"));
    fraMaxAngle->setGeometry(twipsToPx(120, 2490, 4635, 645));
    // Controls inside a frame are positioned relative to the frame. The X box at 540 lies at 660
    // in window twips, since the frame starts at 120.
    lblMaxXAngle = placeLabel(fraMaxAngle, QStringLiteral("lblMaxXAngle"), QStringLiteral("X :#9007"),
                              axisLabel.translated(210, 300));
    lblMaxYAngle = placeLabel(fraMaxAngle, QStringLiteral("lblMaxYAngle"), QStringLiteral("Y :#9006"),
                              axisLabel.translated(1680, 300));
    lblMaxZAngle = placeLabel(fraMaxAngle, QStringLiteral("lblMaxZAngle"), QStringLiteral("Z :#9005"),
                              axisLabel.translated(3150, 300));
    txtMaxXAngle = placeBox(fraMaxAngle, QStringLiteral("txtMaxXAngle"), defaults.maxXAngle,
                            frameBox.translated(540, 270), true);
    txtMaxYAngle = placeBox(fraMaxAngle, QStringLiteral("txtMaxYAngle"), defaults.maxYAngle,
                            frameBox.translated(2010, 270), true);
    txtMaxZAngle = placeBox(fraMaxAngle, QStringLiteral("txtMaxZAngle"), defaults.maxZAngle,
                            frameBox.translated(3480, 270), true);

    fraSampleSize = new QGroupBox(QStringLiteral("Sample size#9001"), this);
    fraSampleSize->setObjectName(QStringLiteral("fraSampleSize"));
    fraSampleSize->setGeometry(twipsToPx(120, 3210, 3795, 645));
    // Width and Height use literal rects because their label widths (525 and 585) differ from the
    // shared axis label size.
    lblW = placeLabel(fraSampleSize, QStringLiteral("lblW"), QStringLiteral("Width :#9002"),
                      QRect(210, 300, 525, 255));
    txtW = placeBox(fraSampleSize, QStringLiteral("txtW"), defaults.w, frameBox.translated(810, 270), true);
    lblH = placeLabel(fraSampleSize, QStringLiteral("lblH"), QStringLiteral("Height :#9003"),
                      QRect(1950, 300, 585, 255));
    txtH = placeBox(fraSampleSize, QStringLiteral("txtH"), defaults.h, frameBox.translated(2610, 270), true);

    // One aggregate carries the command caption and rects, then the Run and Cancel captions with
    // their rects, then three further numbers.
    placeCommandArea({QStringLiteral("Command :#9012"), QRect(150, 4020, 915, 225),
                      QRect(120, 4260, 5955, 1215), QStringLiteral("Run#9011"), QRect(3570, 5610, 1215, 345),
                      QStringLiteral("Cancel#9010"), QRect(4860, 5610, 1215, 345), 90, 6150, 3930});

    // Any edit to a box, or a tick of either check box, rebuilds the command line, so the shown
    // command follows every change.
    for (QLineEdit *box : {txtInfo, txtImg, txtBG, txtVec, txtNum, txtMaxIDev, txtBGColor, txtBGThresh,
                           txtMaxXAngle, txtMaxYAngle, txtMaxZAngle, txtW, txtH})
        connect(box, &QLineEdit::textChanged, this, &frmCreateSamples::BuildCmdLine);
    connect(chkInv, &QCheckBox::toggled, this, &frmCreateSamples::BuildCmdLine);
    connect(chkRandInv, &QCheckBox::toggled, this, &frmCreateSamples::BuildCmdLine);
    // Each "..." button sends its own box and filter to chooseFile. The filter strings take the
    // form description|pattern.
    connect(cmdVecSave, &QPushButton::clicked, this, &frmCreateSamples::cmdVecSave_Click);
    connect(cmdInfoOpen, &QPushButton::clicked, this, &frmCreateSamples::cmdInfoOpen_Click);
    connect(cmdImgOpen, &QPushButton::clicked, this, &frmCreateSamples::cmdImgOpen_Click);
    connect(cmdBGOpen, &QPushButton::clicked, this, &frmCreateSamples::cmdBGOpen_Click);

    // Load runs last, once every control and connection exists.
    Load();
}

// Takes each box's text as it stands, with no parsing or checking here, so whatever was typed
// reaches BuildCreateSamplesCmdLine unchanged.
CreateSamplesFields frmCreateSamples::fields() const {
    CreateSamplesFields f;
    f.info = txtInfo->text();
    f.img = txtImg->text();
    f.bg = txtBG->text();
    f.vec = txtVec->text();
    f.num = txtNum->text();
    f.maxIDev = txtMaxIDev->text();
    f.bgColor = txtBGColor->text();
    f.bgThresh = txtBGThresh->text();
    f.maxXAngle = txtMaxXAngle->text();
    f.maxYAngle = txtMaxYAngle->text();
    f.maxZAngle = txtMaxZAngle->text();
    f.w = txtW->text();
    f.h = txtH->text();
    f.inv = chkInv->isChecked();
    f.randInv = chkRandInv->isChecked();
    return f;
}

// Nothing is cached, so each call reads the controls again.
QString frmCreateSamples::composeCmdLine() const {
    return BuildCreateSamplesCmdLine(fields());
}

// Both captions are looked up with ResStr by number, 9021 while running and 9022 when finished,
// rather than written as literals.
QString frmCreateSamples::runningCaption() const {
    return ResStr(Variant(qint32(9021)));
}

QString frmCreateSamples::finishedCaption() const {
    return ResStr(Variant(qint32(9022)));
}

void frmCreateSamples::cmdVecSave_Click() {
    // Only the vec row passes true. It names the output file, while the other three rows pick
    // existing inputs.
    chooseFile(txtVec, true, QStringLiteral("Vec file(*.vec)|*.vec"));
}

void frmCreateSamples::cmdInfoOpen_Click() {
    chooseFile(txtInfo, false, QStringLiteral("Text file(*.txt)|*.txt"));
}

void frmCreateSamples::cmdImgOpen_Click() {
    chooseFile(txtImg, false, QStringLiteral("Bitmap file(*.bmp)|*.bmp"));
}

void frmCreateSamples::cmdBGOpen_Click() {
    chooseFile(txtBG, false, QStringLiteral("Text file(*.txt)|*.txt"));
}
