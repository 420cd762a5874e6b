/*
 * The image window builds its widgets at twip places turned into pixels. On Load it registers an
 * image file with the provider, and on close it removes it. The user picks one command per tab,
 * and that command's parameter and result rows fill two property grids. The selection corners
 * (m_lSelStartX and the rest) follow the parameter rows both ways through ParametersToSelection
 * and SelectionToParameters, shifted by the file's ROI origin when the command's rows are
 * relative. m_assigning keeps the list and tab handlers from selecting while code changes them,
 * and m_bLayoutBusy guards the resizes that layout's sizes force on the outer window.
 */
#include "imagewin/frmImage.h"

#include "core/FrameLink.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "imagewin/PictureBox.h"
#include "platform/AutomationError.h"
#include "platform/CheckedLong.h"
#include "propgrid/CustomEditors.h"
#include "propgrid/frmPoints.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <cmath>

namespace {

// Twips per pixel. px divides by it and rounds half away from zero, so 4995 twips give 333 pixels,
// 7 give 0 and 8 give 1.
constexpr int kTpp = 15;
constexpr int kDesignPointSize = 8;
int px(int twips) {
    return int(std::lround(double(twips) / kTpp));
}
// Each of left, top, width and height is rounded on its own, so a rectangle's right edge can
// differ by one pixel from px of its right.
QRect px(const QRect &r) {
    return QRect(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

// Captions of tabs 1 to 13 in order; a tab's 0-based index plus one is its tab number, the slot of
// its list in cmbExeCmd.
const char *const kTabCaptions[13] = {
    "General#2009",   "Edit#2010",     "Filter#2011", "Mask#2012", "Draw#2013",  "Contours#2014", "Blob#2015",
    "Histogram#2016", "Matching#2017", "QVAD#20026",  "CAL#2018",  "Misc.#2019", "Video#2020"};

// A VT_VARIANT array Variant holding the given values in order.
Variant array(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// A point or pair element as the grid writes numbers.
QString numberText(const Variant &v) {
    return v.toDisplayText();
}

// Coordinate rows of the commands whose parameters hold picture coordinates.
struct Coordinates {
    // Rectangle rows hold X, Y, width and height; Corners rows hold start X, start Y, end X and
    // end Y; Point rows hold one X and Y.
    enum Kind { Rectangle, Corners, Point } kind;
    // The value ParametersToSelection puts into m_lSelShape.
    qint32 shape;
    int first; // position of the first coordinate row
    // Rows are measured from the file's ROI origin rather than from the picture's corner.
    bool relative;
};

// The coordinate layout of a command code, or none. For example, 201 gives an absolute rectangle
// whose X row is at position 1, and 202 gives a relative point starting at position 2.
std::optional<Coordinates> coordinatesOf(qint32 code) {
    switch (code) {
    case 100:
        return Coordinates{Coordinates::Rectangle, 2, 0, false};
    case 201:
        return Coordinates{Coordinates::Rectangle, 2, 1, false};
    case 905:
        return Coordinates{Coordinates::Rectangle, 2, 0, true};
    case 502:
        return Coordinates{Coordinates::Corners, 2, 1, true};
    case 500:
        return Coordinates{Coordinates::Corners, 1, 1, true};
    case 104:
    case 106:
    case 602:
    case 1106:
    case 1209:
        return Coordinates{Coordinates::Point, 0, 0, true};
    case 103:
    case 203:
    case 501:
    case 503:
    case 504:
    case 505:
    case 506:
    case 507:
    case 604:
        return Coordinates{Coordinates::Point, 0, 1, true};
    case 202:
        return Coordinates{Coordinates::Point, 0, 2, true};
    default:
        return std::nullopt;
    }
}

// The far corner of a run of `length` pixels from `start`; overflow (6) past the 32-bit range.
qint32 endOf(qint32 start, qint32 length) {
    // Start 10 and length 5 give 14, and length 0 gives 9; the sum is formed in 64 bits so only
    // the final value is range-checked.
    return checkedLong(qint64(start) + length - 1);
}

} // namespace

// Places every control. Only slots 1 to 13 of cmbExeCmd are filled here, one list per tab.
frmImage::frmImage(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmImage")) {
    setWindowTitle(QStringLiteral("Form1"));
    // The places were drawn for a narrower font than the program's: at this size the texts fit them, the
    // row of four tool buttons across the window included. The controls inherit it; localising changes
    // only the family.
    QFont designFont = font();
    designFont.setPointSize(kDesignPointSize);
    setFont(designFont);
    picFrame = new QFrame(this);
    picFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picFrame->setAutoFillBackground(true);
    picImage = new PictureBox(picFrame);
    hsbImage = new QScrollBar(Qt::Horizontal, this);
    vsbImage = new QScrollBar(Qt::Vertical, this);
    cmdCapture = new QPushButton(QStringLiteral("="), this);
    chkToMain = new QPushButton(QStringLiteral("*"), this);
    chkToMain->setCheckable(true);
    cmdEffect = new QPushButton(QStringLiteral("-"), this);

    fraExec = new QFrame(this);
    fraExec->setFrameStyle(QFrame::Box | QFrame::Sunken);
    tabExecute = new QTabBar(fraExec);
    tabExecute->setUsesScrollButtons(true);
    tabExecute->setExpanding(false);
    tabExecute->setDrawBase(false);
    for (const char *caption : kTabCaptions)
        tabExecute->addTab(QString::fromLatin1(caption));
    tabExecute->setGeometry(px(QRect(60, 60, 4995, 360)));
    Label1[0] = new QLabel(QStringLiteral("Command :#2004"), fraExec);
    Label1[0]->setGeometry(px(QRect(120, 510, 1000, 255)));
    for (int tab = 1; tab <= 13; ++tab) {
        auto *list = new QComboBox(fraExec);
        list->setGeometry(px(QRect(1140, 480, 3855, 315)));
        // Only tab 1's list is visible at first; SelectCommand(true) later shows the selected
        // tab's list and hides the rest.
        list->setVisible(tab == 1);
        // A list change reselects without touching visibility; while m_assigning is set the change
        // is ignored.
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_assigning)
                SelectCommand(false);
        });
        cmbExeCmd[size_t(tab)] = list;
    }
    Label1[1] = new QLabel(QStringLiteral("Parameter :#2006"), fraExec);
    Label1[1]->setGeometry(px(QRect(120, 900, 1500, 255)));
    cmdCopyParam = new QPushButton(QStringLiteral("Copy#2002"), fraExec);
    cmdCopyParam->setGeometry(px(QRect(4035, 855, 960, 315)));
    upgParameter = new uctlPropertyGrid(fraExec);
    upgParameter->setGeometry(px(QRect(120, 1200, 4875, 2220)));
    Label1[2] = new QLabel(QStringLiteral("Result :#2005"), fraExec);
    Label1[2]->setGeometry(px(QRect(120, 3510, 1500, 255)));
    cmdCopy = new QPushButton(QStringLiteral("Copy#2002"), fraExec);
    cmdCopy->setGeometry(px(QRect(2955, 3465, 960, 315)));
    cmdClear = new QPushButton(QStringLiteral("Clear#2003"), fraExec);
    cmdClear->setGeometry(px(QRect(4035, 3465, 960, 315)));
    upgResult = new uctlPropertyGrid(fraExec);
    upgResult->setGeometry(px(QRect(120, 3810, 4875, 1620)));
    cmdExec = new QPushButton(QStringLiteral("Execute#2001"), fraExec);
    cmdExec->setGeometry(px(QRect(120, 5520, 1095, 375)));
    cmdCancel = new QPushButton(QStringLiteral("Cancel#2007"), fraExec);
    cmdCancel->setGeometry(px(QRect(1275, 5520, 1095, 375)));
    // Cancel starts disabled; the robot button is enabled in Load only when a robot controller
    // exists.
    cmdCancel->setEnabled(false);
    chkRepeat = new QCheckBox(QStringLiteral("Repeat#2008"), fraExec);
    chkRepeat->setGeometry(px(QRect(2460, 5535, 1080, 345)));
    chkDrawResult = new QCheckBox(QStringLiteral("DrawResult#2978"), fraExec);
    chkDrawResult->setGeometry(px(QRect(3540, 5535, 1440, 345)));
    cmdPutRCValue = new QPushButton(QStringLiteral("R"), fraExec);
    cmdPutRCValue->setToolTip(QStringLiteral("Send results to robot#2932"));
    cmdPutRCValue->setGeometry(px(QRect(4620, 5940, 375, 255)));
    cmdPutRCValue->setEnabled(false);
    lblResult = new QLabel(fraExec);
    lblResult->setGeometry(px(QRect(120, 5955, 4440, 255)));

    cmdHist = new QPushButton(QStringLiteral("Histogram#2000"), this);
    cmdClearImage = new QPushButton(QStringLiteral("Clear Image...#2990"), this);
    cmdSaveImage = new QPushButton(QStringLiteral("Save Image...#2021"), this);
    cmdLoadImage = new QPushButton(QStringLiteral("Load Image...#2022"), this);
    timRefresh = new QTimer(this);
    // 100 ms, which Load raises to 200 ms when g_bLocal is not set.
    timRefresh->setInterval(100);

    // A tab change runs SelectCommand(true), which also hides every list but the new tab's.
    connect(tabExecute, &QTabBar::currentChanged, this, [this] {
        if (!m_assigning)
            SelectCommand(true);
    });
    connect(cmdEffect, &QPushButton::clicked, this, &frmImage::cmdEffect_Click);
    connect(chkDrawResult, &QCheckBox::stateChanged, this, &frmImage::chkDrawResult_Click);
    // Only the user's click: the frame ticks and clears the box from code while it routes the view.
    connect(chkToMain, &QPushButton::clicked, this, &frmImage::chkToMain_Click);
    connect(upgParameter, &uctlPropertyGrid::FormatText, this, &frmImage::upgParameter_FormatText);
    connect(upgParameter, &uctlPropertyGrid::CustomEditClick, this, &frmImage::upgParameter_CustomEditClick);
    connect(upgParameter, &uctlPropertyGrid::Commit, this, &frmImage::upgParameter_Commit);
    connect(upgResult, &uctlPropertyGrid::EnterCell, this, &frmImage::upgResult_EnterCell);
    connectExecution();
    connectPicture();
    connectTools();
    setupSelection();
    // Both grids are saved without a help frame and with a wider name column.
    for (uctlPropertyGrid *grid : {upgParameter, upgResult}) {
        grid->setHelpFrameSize(0);
        grid->setNameColumSize(1700);
    }
    // Controls take the layout's current rectangles before the window is first resized.
    applyLayout();
}

frmImage::~frmImage() = default;

// The frame widget when there is one, else this widget itself; sizes are read from and forced on
// it.
QWidget *frmImage::outerWindow() const {
    return frameWidget() ? frameWidget() : const_cast<frmImage *>(this);
}

// Tab number 1 to 13; -1 from QTabBar with no current tab would give 0.
int frmImage::selectedTab() const {
    return tabExecute->currentIndex() + 1;
}

// --- Opening and closing -----------------------------------------------------------------------------------

void frmImage::Load() {
    FrameLink *frame = Frame();
    const QString n = QString::number(m_lID);
    LocalizeForm(this, Variant(QString()));
    // The work image id is one past the frame's ImgDbMax, so without a frame it is 1.
    m_lWorkImageID = (frame ? frame->ImgDbMax() : 0) + 1;
    m_strImgName = QStringLiteral("img_") + n;
    // The layout follows the outer window (the sub-window that holds this one).
    if (outerWindow() != this)
        outerWindow()->installEventFilter(this);
    layout.m_bLayoutBusy = false;
    const QString quotedName = QLatin1Char('"') + m_strImgName + QLatin1Char('"');
    const QString option = QStringLiteral("ID=") + n;
    g_oLogMsg->WriteLogMsg(QStringLiteral("AddFile(") + quotedName + QStringLiteral(", \"") + option +
                           QStringLiteral("\")"));
    // The recorded script reuses the file when it is already a member of ipr.Files and adds it
    // otherwise; only the last of the four calls passes true.
    RecordScript(QStringLiteral("If ipr.Files.IsMember(") + quotedName + QStringLiteral(") Then"), 6,
                 QString(), QString(), false);
    RecordScript(QStringLiteral("ipr.Files"), 2, quotedName, QStringLiteral("Set ") + m_strImgName, false);
    RecordScript(QStringLiteral("Else "), 6, QString(), QString(), false);
    RecordScript(QStringLiteral("ipr.AddFile"), 2,
                 quotedName + QStringLiteral(", \"") + option + QLatin1Char('"'),
                 QStringLiteral("Set ") + m_strImgName, true);
    // The live call always adds the file, with option "ID=" and the window's id.
    m_ImageFile = g_oIpr->AddFile(m_strImgName, option);
    const auto files = g_oIpr->Files();
    // IMGSCREEN is shared: it is reused when present, else it is added with ID=-1.
    if (files->IsMember(QStringLiteral("IMGSCREEN")))
        m_ImageScreen = files->Item(Variant(QStringLiteral("IMGSCREEN")));
    else
        m_ImageScreen =
            g_oIpr->AddFile(QStringLiteral("IMGSCREEN"), QStringLiteral("ID=") + QString::number(-1));
    g_oLogMsg->WriteLogMsg(QStringLiteral("Succeeded."));
    m_strLogPrefix = QStringLiteral("File(\"") + m_strImgName + QStringLiteral("\")");
    m_colCommands = CommandCollection();
    // Lists get their codes before the catalogue is built, and SelectCommand below reads both.
    AssignCommandCodes();
    BuildCommandCatalog(m_colCommands, m_lWorkImageID);
    setWindowTitle(m_ImageFile->Name().toUpper());
    // 11400 twips is 760 pixels.
    outerWindow()->resize(outerWindow()->width(), px(11400));
    for (int tab = 1; tab <= 13; ++tab)
        cmbExeCmd[size_t(tab)]->setCurrentIndex(0);
    const qint32 imgMax = frame ? frame->ImgMax() : 0;
    const qint32 imgDbMax = frame ? frame->ImgDbMax() : 0;
    // With ImgMax 20, ids 5 and 25 count as camera images and id 15 does not. Loading a file is
    // refused for camera images; capture is allowed only past ImgDbMax.
    m_bCameraImage = m_lID > imgMax || m_lID <= 10;
    cmdLoadImage->setEnabled(!m_bCameraImage);
    m_bCanCapture = m_lID > imgDbMax;
    cmdCapture->setEnabled(m_bCanCapture);
    if (!m_bCameraImage) {
        // Removing index 12, the Video tab, may change the current tab; m_assigning stops that
        // from selecting, and SelectCommand(true) below selects once.
        m_assigning = true;
        tabExecute->removeTab(12);
        m_assigning = false;
    }
    dlgCommon.Filter = QStringLiteral("Bitmap file(*.bmp)|*.bmp");
    SelectCommand(true);
    picImage->setGeometry(picFrame->contentsRect());
    m_bRepeat = false;
    if (!g_bLocal)
        timRefresh->setInterval(200);
    timRefresh->start();
    cmdPutRCValue->setEnabled(g_oRobotCtrl != nullptr);
    // The width resize can pass through Form_Resize, which may snap the height; the next call sets
    // 760 pixels again.
    outerWindow()->resize(px(5490), outerWindow()->height());
    outerWindow()->resize(outerWindow()->width(), px(11400));
}

bool frmImage::QueryUnload(UnloadMode mode) {
    // The timer is stopped first, so no refresh tick runs while the file goes away.
    timRefresh->stop();
    if (chkToMain->isChecked()) {
        try {
            if (FrameLink *frame = Frame())
                frame->SetMainScreen(0, 0);
        } catch (...) {
            // The window closes all the same; the failed release is one error line.
            g_oLogMsg->WriteErrorLogMsg();
        }
    }
    try {
        // Any close other than the control menu removes the file without a log line or a recorded
        // script line; it is skipped when no file was added.
        if (mode != vbFormControlMenu) {
            if (m_ImageFile)
                g_oIpr->Files()->Remove(Variant(m_strImgName));
            return true;
        }
        const QString quotedName = QLatin1Char('"') + m_strImgName + QLatin1Char('"');
        g_oLogMsg->WriteLogMsg(QStringLiteral(".Files.Remove(") + quotedName + QLatin1Char(')'));
        RecordScript(QStringLiteral("ipr.Files.Remove"), 3, quotedName, QString(), true);
        g_oIpr->Files()->Remove(Variant(m_strImgName));
        g_oLogMsg->WriteLogMsg(QStringLiteral("Succeeded."));
    } catch (...) {
        // The window closes all the same; the provider's refusal is one error line.
        g_oLogMsg->WriteErrorLogMsg();
    }
    // Every path returns true, so the close always goes ahead.
    return true;
}

void frmImage::closeEvent(QCloseEvent *event) {
    // Accepts the close only when closedByUser says so; otherwise the window stays.
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

// --- Catalogue and command selection -----------------------------------------------------------------------

void frmImage::AssignCommandCodes() {
    // The lists get their entries and codes without running a selection for each.
    m_assigning = true;
    // Each list gets the offered names with a placeholder code of 0; each item's data is then
    // replaced by CommandCodeOf for its tab and text, and index 0 is chosen.
    for (int tab = 1; tab <= 13; ++tab) {
        QComboBox *list = cmbExeCmd[size_t(tab)];
        list->clear();
        for (const QString &name : OfferedCommandNames(tab))
            list->addItem(name, QVariant(qint32(0)));
        for (int i = 0; i < list->count(); ++i)
            list->setItemData(i, CommandCodeOf(tab, list->itemText(i)));
        list->setCurrentIndex(0);
    }
    m_assigning = false;
}

// Each step after the grids are cleared runs in its own PassOver, so, as in upgParameter_Commit, a
// failing step does not stop the later ones; record stays null when the code is not in the
// catalogue, and later steps check for that.
void frmImage::SelectCommand(bool bShowOnlyThis) {
    upgParameter->Clear();
    upgResult->Clear();
    const int t = selectedTab();
    QComboBox *list = cmbExeCmd[size_t(t)];
    // The code comes from the selected item's data, set by AssignCommandCodes.
    m_lCmdCode = list->currentData().toInt();
    if (bShowOnlyThis) {
        for (int tab = 1; tab <= 13; ++tab)
            cmbExeCmd[size_t(tab)]->setVisible(false);
        list->setVisible(true);
    }
    const QString key = QString::number(m_lCmdCode);
    std::shared_ptr<clsCommandInfo> record;
    PassOver([&] { record = m_colCommands.Item(key); });
    PassOver([&] {
        if (record && record->Params)
            upgParameter->setItems(record->Params);
        upgParameter->Refresh();
    });
    PassOver([&] {
        if (record && record->Returns)
            upgResult->setItems(record->Returns);
        upgResult->Refresh();
    });
    PassOver([&] {
        if (record)
            list->setToolTip(record->CmdHlp);
    });
    PassOver([&] {
        // With an empty catalogue there are no parameter rows to read the selection from.
        if (m_colCommands.Count() > 0)
            ParametersToSelection();
    });
    PassOver([&] {
        // Drawable commands get the box enabled and ticked together; others get it disabled and
        // cleared.
        const bool drawable = IsDrawableCommand(m_lCmdCode);
        chkDrawResult->setEnabled(drawable);
        chkDrawResult->setChecked(drawable);
    });
    PassOver([&] {
        // Clears m_dateLastModify so the next tick redraws with the new command's result.
        if (chkDrawResult->isEnabled())
            upgResult_EnterCell();
    });
    // The file is told the target command by the list's display text, not by its code.
    PassOver([&] { m_ImageFile->Execute(QStringLiteral("SetTargetCommand"), Variant(list->currentText())); });
    PassOver([&] { UpdateCopyParamButton(); });
}

void frmImage::EnableCommandSelect(bool bEnabled) {
    tabExecute->setEnabled(bEnabled);
    // Only the current tab's list changes; the other lists are hidden.
    cmbExeCmd[size_t(selectedTab())]->setEnabled(bEnabled);
}

void frmImage::UpdateCopyParamButton() {
    cmdCopyParam->setEnabled(!IsCopyDisabledCommand(m_lCmdCode));
}

void frmImage::chooseCommand(qint32 code) {
    // The tab number is the code's hundreds, so 1106 gives tab 11 and cmbExeCmd[11].
    const int tab = code / 100;
    QComboBox *list = cmbExeCmd[size_t(tab)];
    const int index = list->findData(code);
    // A code missing from its tab's list leaves tab and list as they were.
    if (index < 0)
        return;
    if (selectedTab() != tab)
        tabExecute->setCurrentIndex(tab - 1);
    if (list->currentIndex() != index)
        list->setCurrentIndex(index);
    else
        SelectCommand(false); // picking the selected entry again still selects it
}

void frmImage::upgResult_EnterCell() {
    // The next refresh tick redraws the picture.
    m_dateLastModify = 0;
    // Sends the view to the main screen again when it is routed there.
    if (chkToMain->isChecked())
        chkToMain_Click();
}

void frmImage::chkDrawResult_Click() {
    m_dateLastModify = 0;
    if (chkToMain->isChecked())
        chkToMain_Click();
}

// --- Selection ---------------------------------------------------------------------------------------------

QPoint frmImage::roiOrigin() {
    // The first two elements of the GetROI array are the origin; an empty answer means (0, 0).
    const Variant roi = m_ImageFile->Execute(QStringLiteral("GetROI"));
    if (roi.isEmpty())
        return QPoint(0, 0);
    const VariantArray a = roi.array();
    return QPoint(a.at(0).toI4(), a.at(1).toI4());
}

// Each field is set on its own, so a value past the range ends the step with the fields before it set.
void frmImage::ParametersToSelection() {
    // Commands with no coordinate rows leave the selection as it was.
    const auto c = coordinatesOf(m_lCmdCode);
    if (!c)
        return;
    const auto items = upgParameter->Items();
    auto value = [&](int pos) { return items->Item(Variant(qint32(pos)))->Value().toI4(); };
    m_lSelShape = c->shape;
    switch (c->kind) {
    case Coordinates::Rectangle:
        m_lSelStartX = value(c->first);
        m_lSelStartY = value(c->first + 1);
        // Width and height become end corners: X 10 and W 5 give start 10 and end 14.
        m_lSelEndX = endOf(m_lSelStartX, value(c->first + 2));
        m_lSelEndY = endOf(m_lSelStartY, value(c->first + 3));
        break;
    case Coordinates::Corners:
        m_lSelStartX = value(c->first);
        m_lSelStartY = value(c->first + 1);
        m_lSelEndX = value(c->first + 2);
        m_lSelEndY = value(c->first + 3);
        break;
    case Coordinates::Point:
        m_lSelStartX = m_lSelEndX = value(c->first);
        m_lSelStartY = m_lSelEndY = value(c->first + 1);
        break;
    }
    if (c->relative) {
        // A relative command with ROI origin (100, 50) and row X 10 gives start X 110.
        const QPoint origin = roiOrigin();
        m_lSelStartX = checkedLong(qint64(m_lSelStartX) + origin.x());
        m_lSelEndX = checkedLong(qint64(m_lSelEndX) + origin.x());
        m_lSelStartY = checkedLong(qint64(m_lSelStartY) + origin.y());
        m_lSelEndY = checkedLong(qint64(m_lSelEndY) + origin.y());
    }
}

// Items are put one by one; a value past the range ends the step before the grid is redrawn.
void frmImage::SelectionToParameters() {
    // The origin is read even for commands without coordinates.
    const QPoint origin = roiOrigin();
    const auto c = coordinatesOf(m_lCmdCode);
    if (c) {
        const auto items = upgParameter->Items();
        auto put = [&](int pos, qint64 v) {
            items->Item(Variant(qint32(pos)))->setValue(Variant(checkedLong(v)));
        };
        const QPoint shift = c->relative ? origin : QPoint(0, 0);
        switch (c->kind) {
        case Coordinates::Rectangle:
            // Corners are put in order first, so width and height are never below 1. Start 114 and
            // end 110 swap to give X 110 and W 5.
            if (m_lSelEndX < m_lSelStartX)
                std::swap(m_lSelStartX, m_lSelEndX);
            if (m_lSelEndY < m_lSelStartY)
                std::swap(m_lSelStartY, m_lSelEndY);
            put(c->first, qint64(m_lSelStartX) - shift.x());
            put(c->first + 1, qint64(m_lSelStartY) - shift.y());
            // Width is end minus start plus one, so a single pixel gives 1.
            put(c->first + 2, qint64(m_lSelEndX) - m_lSelStartX + 1);
            put(c->first + 3, qint64(m_lSelEndY) - m_lSelStartY + 1);
            break;
        case Coordinates::Corners:
            put(c->first, qint64(m_lSelStartX) - shift.x());
            put(c->first + 1, qint64(m_lSelStartY) - shift.y());
            put(c->first + 2, qint64(m_lSelEndX) - shift.x());
            put(c->first + 3, qint64(m_lSelEndY) - shift.y());
            break;
        case Coordinates::Point:
            // A point writes only the start corner; the end corner is not read.
            put(c->first, qint64(m_lSelStartX) - shift.x());
            put(c->first + 1, qint64(m_lSelStartY) - shift.y());
            break;
        }
    }
    upgParameter->Refresh();
}

// --- Parameter grid handlers -------------------------------------------------------------------------------

// Nothing leaves the grid's drawing: a row whose text cannot be formed, or whose value gives no 32-bit
// corner, keeps the grid's text and leaves the selection as it was.
void frmImage::upgParameter_FormatText(ItemPtr &PropertyItem, QString &Text) {
    try {
        formatParameterText(PropertyItem, Text);
    } catch (...) {
    }
}

void frmImage::formatParameterText(ItemPtr &PropertyItem, QString &Text) {
    if (!PropertyItem)
        return;
    const QString caption = PropertyItem->Caption();
    // For these commands, drawing the rows keeps the selection in step. W and H use whatever start
    // X and Y hold, so they rely on the X and Y rows being drawn first.
    if (m_lCmdCode == 100 || m_lCmdCode == 201) {
        if (caption == QLatin1String("X"))
            m_lSelStartX = PropertyItem->Value().toI4();
        else if (caption == QLatin1String("Y"))
            m_lSelStartY = PropertyItem->Value().toI4();
        else if (caption == QLatin1String("W"))
            m_lSelEndX = endOf(m_lSelStartX, PropertyItem->Value().toI4());
        else if (caption == QLatin1String("H"))
            m_lSelEndY = endOf(m_lSelStartY, PropertyItem->Value().toI4());
        return;
    }
    // Colour rows are shown as RGB in hex. 33023 gives r 255, g 128 and b 0, shown as
    // "RGB(FF,80,0)", and the three numbers go into the row's tag.
    if (selectedTab() == 5 || m_lCmdCode == 1111 || m_lCmdCode == 608 || m_lCmdCode == 103) {
        if (caption == ResStr(Variant(qint32(2969))) || caption == ResStr(Variant(qint32(2968))) ||
            caption == ResStr(Variant(qint32(2024)))) {
            const qint32 c = Variant(Text).toI4();
            const qint32 r = c % 256;
            const qint32 g = (c % 65536) / 256;
            const qint32 b = c / 65536;
            auto hex = [](qint32 v) { return QString::number(v, 16).toUpper(); };
            Text = QStringLiteral("RGB(") + hex(r) + QLatin1Char(',') + hex(g) + QLatin1Char(',') + hex(b) +
                   QLatin1Char(')');
            PropertyItem->setTag(
                Variant(VariantArray::fromList(VT_I4, {Variant(r), Variant(g), Variant(b)})));
        }
        return;
    }
    const Variant v = PropertyItem->Value();
    const qint32 index = PropertyItem->Index();
    auto point = [](const Variant &p) {
        const VariantArray a = p.array();
        return QLatin1Char('(') + numberText(a.at(0)) + QStringLiteral(", ") + numberText(a.at(1)) +
               QLatin1Char(')');
    };
    switch (m_lCmdCode) {
    case 1112:
        // Each row from 1 holds a pair of triples, shown as "(a, b, c), (d, e, f)"; a value that
        // is not an array shows as empty text.
        if (index >= 1) {
            if (v.isArray()) {
                const VariantArray pair = v.array();
                const VariantArray w = pair.at(0).array();
                const VariantArray r = pair.at(1).array();
                Text = QLatin1Char('(') + numberText(w.at(0)) + QStringLiteral(", ") + numberText(w.at(1)) +
                       QStringLiteral(", ") + numberText(w.at(2)) + QStringLiteral("), (") +
                       numberText(r.at(0)) + QStringLiteral(", ") + numberText(r.at(1)) +
                       QStringLiteral(", ") + numberText(r.at(2)) + QLatin1Char(')');
            } else {
                Text.clear();
            }
        }
        break;
    case 1212:
        if (v.isArray()) {
            const VariantArray pair = v.array();
            Text = point(pair.at(0)) + QStringLiteral(", ") + point(pair.at(1));
        } else {
            Text.clear();
        }
        break;
    case 1003:
    case 1004:
    case 1213:
    case 1214: {
        // Point rows start at 4 for 1213 and at 1 for the other three; earlier rows keep the
        // grid's text.
        const qint32 firstPoint = m_lCmdCode == 1213 ? 4 : 1;
        if (index >= firstPoint)
            Text = v.isArray() ? point(v) : QString();
        break;
    }
    default:
        break;
    }
}

void frmImage::upgParameter_CustomEditClick(bool &Commit, QString &NewString) {
    try {
        const ItemPtr row = upgParameter->SelectedItem();
        if (!row)
            throw AutomationError(ErrNo::ObjectNotSet);
        // The first element of the row's contents chooses the editor.
        const VariantArray spec = row->Contents().array();
        const qint32 kind = spec.at(0).toI4();
        switch (kind) {
        case 0:
            // With CancelError set, a cancelled colour dialog ends in the catch, where errors
            // numbered DialogCancelled are not logged.
            dlgCommon.CancelError = true;
            dlgCommon.Color = row->Value().toI4();
            dlgCommon.ShowColor();
            row->setValue(Variant(qint32(dlgCommon.Color)));
            NewString = QString::number(dlgCommon.Color);
            Commit = true;
            break;
        case 1:
            EditXmlFileItem(dlgCommon, *row, Commit, NewString);
            break;
        case 2:
            EditSliderItem(upgParameter, this, *row, Commit, NewString);
            break;
        case 3:
        case 5:
        case 4:
        case 6: {
            frmPoints &points = frmPoints::Instance(this);
            // The row kind maps to the points form's mode: 3 gives 0, 5 gives 1, 4 gives 2 and 6
            // gives 3.
            points.setMode(kind == 3 ? 0 : kind == 5 ? 1 : kind == 4 ? 2 : 3);
            points.CurVal = row->Value();
            points.ShowModal();
            row->setValue(points.CurVal);
            NewString.clear();
            Commit = true;
            break;
        }
        default:
            break;
        }
    } catch (...) {
        const AutomationError e = currentAutomationError();
        if (e.number() != ErrNo::DialogCancelled)
            g_oLogMsg->WriteErrorLogMsg(e);
    }
}

void frmImage::upgParameter_Commit(ItemPtr &PropertyItem) {
    Q_UNUSED(PropertyItem);
    const auto rows = upgParameter->Items();
    if (const GrowableList *list = FindGrowableList(m_lCmdCode)) {
        const qint32 n = rows->Count();
        QList<Variant> values;
        // n is counted before removal, and row firstListRow is taken each time because the rows
        // after it move up. Rows holding p, an empty value and q become rows 1: p, 2: q and a new
        // empty row 3.
        for (qint32 i = list->firstListRow; i < n; ++i) {
            values.append(rows->Item(Variant(qint32(list->firstListRow)))->Value());
            rows->Remove(Variant(qint32(list->firstListRow)));
        }
        const Variant kind = array({Variant(list->kind)});
        qint32 m = 1;
        for (const Variant &v : std::as_const(values)) {
            if (!v.isArray())
                continue;
            rows->Add(ResStrFormat(Variant(list->captionId), {Variant(m)}), 9, v, QString(), kind);
            ++m;
        }
        // A trailing empty row is always added so that one more entry can be typed.
        rows->Add(ResStrFormat(Variant(list->captionId), {Variant(m)}), 9, std::nullopt, QString(), kind);
        upgParameter->ReBuild();
    } else {
        qint32 current = -1;
        // -1 is passed for the item to refresh.
        upgParameter->RefreshPropertyItem(current);
    }
    // Called from inside the grid's edit: a failure is not reported and must not cut the edit short.
    PassOver([&] { ParametersToSelection(); });
}

// --- Layout ----------------------------------------------------------------------------------------------

void frmImage::applyLayout() {
    picFrame->setGeometry(px(layout.picFrame));
    cmdCapture->setGeometry(px(layout.cmdCapture));
    vsbImage->setGeometry(px(layout.vsbImage));
    chkToMain->setGeometry(px(layout.chkToMain));
    hsbImage->setGeometry(px(layout.hsbImage));
    cmdEffect->setGeometry(px(layout.cmdEffect));
    fraExec->setGeometry(px(layout.fraExec));
    cmdHist->setGeometry(px(layout.cmdHist));
    cmdClearImage->setGeometry(px(layout.cmdClearImage));
    cmdSaveImage->setGeometry(px(layout.cmdSaveImage));
    cmdLoadImage->setGeometry(px(layout.cmdLoadImage));
}

void frmImage::Form_Resize() {
    QWidget *outer = outerWindow();
    // Minimised, the window is the area's title bar: no size is forced on it, and the layout waits for
    // the restore, which brings back the size it had.
    if (outer->isMinimized())
        return;
    // Pixels times 15 give twips, so 366 pixels give 5490.
    const QSize twips(outer->width() * kTpp, outer->height() * kTpp);
    const QSize wanted = layout.Resize(twips);
    applyLayout();
    // Only a size the layout does not accept is forced back onto the window.
    if (wanted != twips) {
        // Snapping to the minimum raises the resize again, which finds the layout busy.
        layout.m_bLayoutBusy = true;
        outer->resize(px(wanted.width()), px(wanted.height()));
        layout.m_bLayoutBusy = false;
    }
}

void frmImage::cmdEffect_Click() {
    // The state before the click: a collapsed window expands and shows "-".
    const bool expand = layout.collapsed;
    const int height = layout.EffectClick();
    cmdEffect->setText(expand ? QStringLiteral("-") : QStringLiteral("+"));
    outerWindow()->resize(outerWindow()->width(), px(height));
    // Cleared after the resize, so later resizes lay out again.
    layout.m_bLayoutBusy = false;
}

bool frmImage::eventFilter(QObject *watched, QEvent *event) {
    // The outer window's resizes drive the layout, since Load installs this filter on it.
    if (watched == outerWindow() && event->type() == QEvent::Resize)
        Form_Resize();
    // pictureEvent returning true ends the picture or frame event here; otherwise it goes on to
    // the default handling.
    if ((watched == picImage || watched == picFrame) && pictureEvent(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}
