/*
 * Implements the frame window: it builds the menus, the toolbar, the left panes and the status
 * bar, and it hosts the child forms in one QMdiArea. Load connects the controllers and fills the
 * object tree with image IDs; g_frame holds the frame, and MainFrame returns it. Menu commands run
 * inside menuCommand, which shows a box on failure, while a failing toolbar command ends silently.
 * A 30 ms timer, started only when Load gets past its panel steps, tracks the focused text box in
 * g_oEditTarget and refreshes the Cut, Copy and Paste states. The left column, holding the tree,
 * the log and the splitter bars, is kept in twips by panes and converted to pixels in applyPanes
 * and layoutCentral.
 */
#include "app/frmMDI.h"

#include "app/Startup.h"
#include "app/frmAbout.h"
#include "app/frmAddons.h"
#include "app/frmMsgEvent.h"
#include "app/frmScript.h"
#include "app/imgToolBar.h"
#include "core/PointerPixel.h"
#include "core/Twips.h"
#include "core/modLocale.h"
#include "imagewin/frmImage.h"
#include "platform/AppPaths.h"
#include "platform/AutomationError.h"
#include "platform/CheckedLong.h"
#include "platform/PointerPosition.h"
#include "platform/Services.h"
#include "robot/frmCalWiz.h"
#include "robot/frmRobotConn.h"
#include "robot/frmTriangulation.h"
#include "tools/frmCameraSetting.h"
#include "tools/frmCameraSettingZT8.h"
#include "tools/frmCreateSamples.h"
#include "tools/frmHaarTraining.h"
#include "tools/frmLUTEditor.h"
#include "tools/frmScreen.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

#include <cmath>

namespace {

// Because this is a QPointer, it becomes null once the frame is destroyed, so MainFrame never
// returns a dangling frame.
QPointer<frmMDI> g_frame;

// The tree counts its image IDs with a 16-bit counter.
constexpr qint32 kLastTreeId = 32767;

// A sizable tool window without minimise and maximise buttons. The close box comes with the title-bar
// menu: the style draws it only then.
constexpr Qt::WindowFlags kToolChildFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Ctrl+F4 closes the active child, as in every MDI program. The title-bar menu's Close takes its keys
// from the platform's key scheme, and X11's gives only Ctrl+W.
void addCtrlF4ToClose(QMdiSubWindow *sub) {
    // Takes the first key binding the platform gives for Close and finds each title-bar menu
    // action that already carries it. Ctrl+F4 is put in front of those keys, so an action bound to
    // Ctrl+W ends up with Ctrl+F4 and then Ctrl+W. There is no change when the window has no menu,
    // when the platform has no Close binding, or when Ctrl+F4 is already present.
    QMenu *menu = sub->systemMenu();
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    if (!menu || closeKeys.isEmpty())
        return;
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    for (QAction *action : menu->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.contains(closeKeys.first()) && !keys.contains(ctrlF4)) {
            keys.prepend(ctrlF4);
            action->setShortcuts(keys);
        }
    }
}

// The local controller's arguments in script-literal form. They are used only for the log line and
// the recorded script: Load builds the real AddController arguments separately, and adds the
// database options there.
const QString kLocalConnection =
    QStringLiteral("\"ipr\", \"ozarProv.Torvane.Vexa\", \"\", \"OCREnabled=True, QREnabled=True\"");

// One entry in a menu table. Its position in the table, separators included, is the index passed
// to the menu's click handler.
struct MenuItem {
    const char *caption; // "-#id" is a separator
    bool checked = false;
    bool checkable = false;
};

// Plain-text and rich-text editors always count as text boxes. A line edit counts only when it
// stands alone.
bool isTextBox(QWidget *w) {
    if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return true;
    auto *line = qobject_cast<QLineEdit *>(w);
    // The editors inside spin and combo boxes are parts of those controls.
    return line && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
           !qobject_cast<QComboBox *>(w->parentWidget());
}

struct TextState {
    int selection = 0;
    bool locked = false;
};

// Gives the selected text's length in characters and whether the widget is read-only. A widget
// that is not a text editor gives a selection of 0 and not locked.
TextState textState(QWidget *w) {
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return {int(line->selectedText().size()), line->isReadOnly()};
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return {int(plain->textCursor().selectedText().size()), plain->isReadOnly()};
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return {int(rich->textCursor().selectedText().size()), rich->isReadOnly()};
    return {};
}

} // namespace

frmMDI *MainFrame() {
    return g_frame;
}

frmMDI::frmMDI() : QMainWindow(nullptr), Form(this, QStringLiteral("frmMDI")) {
    // Set first, before any building, so MainFrame returns this frame while the frame is being
    // built.
    g_frame = this;
    setWindowTitle(QStringLiteral("Vexa Tester"));
    resize(1024, 768);
    buildMenus();
    buildToolbar();
    buildPanes();
    buildStatusBar();
    // The refresh timer is created here but not started. Load starts it once the frame is
    // initialised.
    timReflesh = new QTimer(this);
    timReflesh->setInterval(30);
    connect(timReflesh, &QTimer::timeout, this, &frmMDI::timReflesh_Timer);
}

frmMDI::~frmMDI() {
    // The script viewer link is always cleared here. The frame link and the log box are cleared
    // only while they still point to this frame and its log pane.
    SetScriptViewerLink(nullptr);
    if (Frame() == this)
        SetFrameLink(nullptr);
    if (g_oLogMsg && g_oLogMsg->outputTextBox() == txtLog)
        g_oLogMsg->OutputTextBox(nullptr);
}

// --- Building the window -------------------------------------------------------------------------------

void frmMDI::buildMenus() {
    auto build = [this](QMenu *menu, QList<QAction *> &items, std::initializer_list<MenuItem> captions,
                        void (frmMDI::*handler)(int)) {
        // The index counts every entry, separators included. In File, for example, Connect is 3
        // and Exit is 6, and these are the numbers that mnuFileItem_Click switches on.
        int index = 0;
        for (const MenuItem &item : captions) {
            const QString caption = QString::fromLatin1(item.caption);
            auto *action = new QAction(menu);
            // A separator keeps its design text only as a property: the style would draw a text.
            if (caption.startsWith(QLatin1Char('-'))) {
                action->setSeparator(true);
                action->setProperty("Caption", caption);
            } else {
                action->setText(caption);
            }
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
            menu->addAction(action);
            connect(action, &QAction::triggered, this, [this, action, handler, index] {
                // The handlers set check marks themselves; undo the one Qt's click already toggled.
                if (action->isCheckable())
                    action->setChecked(!action->isChecked());
                menuCommand([this, handler, index] { (this->*handler)(index); });
            });
            items.append(action);
            ++index;
        }
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("&File#1022"));
    build(mnuFile, mnuFileItem,
          {{"Export &Log...#1023"},
           {"Export &Script...#1024"},
           {"-#1025"},
           {"&Connect#1026"},
           {"&Disconnect#1027"},
           {"-#1028"},
           {"E&xit#1029"}},
          &frmMDI::mnuFileItem_Click);
    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit#1030"));
    build(mnuEdit, mnuEditItem,
          {{"&Output Log#1031", true, true},
           {"Clear &Log#1032"},
           {"-#1033"},
           {"Cu&t#1034"},
           {"&Copy#1035"},
           {"&Paste#1036"}},
          &frmMDI::mnuEditItem_Click);
    mnuView = menuBar()->addMenu(QStringLiteral("&View#1037"));
    build(mnuView, mnuViewItem,
          {{"&Object Window#1038", true, true},
           {"&Log Window#1039", true, true},
           {"-#1040"},
           {"&Script Viewer#1041"},
           {"&Event Viewer#1090"},
           {"-#1042"},
           {"&Main Screen#1043"}},
          &frmMDI::mnuViewItem_Click);
    mnuTool = menuBar()->addMenu(QStringLiteral("&Tool#1044"));
    build(mnuTool, mnuToolItem,
          {{"&Camera Settings...#1045"},
           {"-#1046"},
           {"&Triangulation#1047"},
           {"&Calibration#1048"},
           {"&LUTEdit#1089"},
           {"-#1049"},
           {"&Image Samples...#1050"},
           {"&Haar Traning...#1051"},
           {"-#1049"},
           {"&Addon#1091"}},
          &frmMDI::mnuToolItem_Click);
    mnuScript = menuBar()->addMenu(QStringLiteral("&Script#1052"));
    build(mnuScript, mnuScriptItem,
          {{"&Start Recording#1053"},
           {"P&ause Recording#1054"},
           {"Sto&p Recording#1055"},
           {"-#1056"},
           {"&Copy Script#1057"},
           {"Clea&r Script#1058"},
           {"-#1059"},
           {"Sho&w Script Manager#1060"}},
          &frmMDI::mnuScriptItem_Click);
    mnuWindow = menuBar()->addMenu(QStringLiteral("&Window#1061"));
    build(mnuWindow, mnuWindowItem,
          {{"&Horizontal#1062"},
           {"&Vertical#1063"},
           {"&Cascade#1064"},
           {"&Arrange Icons#1065"},
           {"-#1066"},
           {"C&lose All#1067"}},
          &frmMDI::mnuWindowItem_Click);
    // The list of open windows is rebuilt each time the Window menu is about to show, so it always
    // matches the open children.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMDI::refreshWindowList);
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help#1068"));
    build(mnuHelp, mnuHelpItem, {{"&Version#1069"}}, &frmMDI::mnuHelpItem_Click);

    // The main-screen view borrows these; they are not in the menu bar and are not localised.
    mnuRot = new QMenu(QStringLiteral("Rotation"), this);
    mnuRot->setObjectName(QStringLiteral("mnuRot"));
    for (const char *text : {"90 deg", "45 deg", "30 deg", "10 deg"}) {
        QAction *a = mnuRot->addAction(QString::fromLatin1(text));
        a->setCheckable(true);
        // The index is taken from the list size before the append, so the first item gets 0 and
        // each later one the next number.
        const int index = int(mnuRotItem.size());
        connect(a, &QAction::triggered, this,
                [this, index] { menuCommand([this, index] { MainScreen()->mnuRotItem_Click(index); }); });
        mnuRotItem.append(a);
    }
    mnuGrid = new QMenu(QStringLiteral("Grid"), this);
    mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    for (const char *text : {"100 pixel", "50 pixel", "25 pixel", "10 pixel"}) {
        QAction *a = mnuGrid->addAction(QString::fromLatin1(text));
        a->setCheckable(true);
        const int index = int(mnuGridItem.size());
        connect(a, &QAction::triggered, this,
                [this, index] { menuCommand([this, index] { MainScreen()->mnuGridItem_Click(index); }); });
        mnuGridItem.append(a);
    }
}

void frmMDI::buildToolbar() {
    tbrMain = addToolBar(QStringLiteral("tbrMain"));
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setIconSize(QSize(16, 16));
    struct Button {
        int number;
        const char *key;
        const char *tip; // null for a separator
        bool check = false;
    };
    // Each row gives the number that tbrMain_ButtonClick switches on, the key that button() looks
    // up, and the tool tip. A null tip makes a separator. Button 2's empty tip, which is not null,
    // sends it to the widget branch.
    const Button buttons[] = {
        {1, "", nullptr},
        {2, "ID", ""},
        {3, "Go", "Go#1003"},
        {4, "", nullptr},
        {5, "Cut", "Cut#1005"},
        {6, "Copy", "Copy#1007"},
        {7, "Paste", "Paste#1009"},
        {8, "", nullptr},
        {9, "RecStart", "Start Recording#1010", true},
        {10, "RecPause", "Pause Recording#1011", true},
        {11, "RecStop", "Stop Recording#1012"},
        {12, "", nullptr},
        {13, "camset", "Camera Settings#1013"},
        {14, "tri", "Triangulation#1014"},
        {15, "cal", "Calibration#1015"},
        {16, "lut", "LUTEdit"},
        {17, "samp", "Create Samples#1016"},
        {18, "haar", "Haar Training#1017"},
        {19, "", nullptr},
        // Buttons 20 and 21 carry each other's tool tip.
        {20, "hori", "Vertical#1019"},
        {21, "vert", "Horizontal#1018"},
        {22, "casc", "Cascade#1020"},
        {23, "", nullptr},
    };
    for (const Button &b : buttons) {
        QAction *action = nullptr;
        if (!b.tip) {
            action = tbrMain->addSeparator();
        } else if (b.number == 2) {
            // The placeholder holds the label and the ID box, 1200 twips wide.
            auto *holder = new QWidget(tbrMain);
            // 1200 twips give a width of 80 pixels, shared by the label and the ID box.
            holder->setFixedWidth(twipsToPx(1200));
            auto *layout = new QHBoxLayout(holder);
            layout->setContentsMargins(2, 0, 2, 0);
            layout->setSpacing(3);
            lblID = new QLabel(QStringLiteral("ID#1021"), holder);
            txtID = new QLineEdit(QStringLiteral("0"), holder);
            txtID->setObjectName(QStringLiteral("txtID"));
            txtID->setAlignment(Qt::AlignRight);
            // Enter in the box runs Go; the key still reaches the box.
            connect(txtID, &QLineEdit::returnPressed, this, [this] { tbrMain_ButtonClick(3); });
            layout->addWidget(lblID);
            layout->addWidget(txtID, 1);
            action = tbrMain->addWidget(holder);
        } else {
            action = tbrMain->addAction(QString());
            action->setToolTip(QString::fromLatin1(b.tip));
            action->setCheckable(b.check);
            const int number = b.number;
            connect(action, &QAction::triggered, this, [this, number] { tbrMain_ButtonClick(number); });
        }
        // Every row, separators included, is stored under its number. A row with an empty key gets
        // no name entry, so button() cannot find it.
        m_buttons.insert(b.number, action);
        if (*b.key)
            m_buttonKeys.insert(QString::fromLatin1(b.key), b.number);
    }
    // Buttons 5 to 7 also carry descriptions of their own, shown nowhere but in a customisation dialog.
    m_buttons[5]->setProperty("Description", QStringLiteral("Cut#1004"));
    m_buttons[6]->setProperty("Description", QStringLiteral("Copy#1006"));
    m_buttons[7]->setProperty("Description", QStringLiteral("Paste#1008"));
}

QAction *frmMDI::button(const QString &key) const {
    // An unknown key maps to -1, which has no button, so the result is null.
    return m_buttons.value(m_buttonKeys.value(key, -1));
}

void frmMDI::buildPanes() {
    m_central = new QWidget(this);
    setCentralWidget(m_central);
    picFrame = new QWidget(m_central);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    picVBar = new QWidget(m_central);
    picVBar->setObjectName(QStringLiteral("picVBar"));
    picVBar->setCursor(Qt::SizeHorCursor);
    // The frame filters the bar's mouse events in eventFilter to drag the split between the left
    // column and the MDI area.
    picVBar->installEventFilter(this);
    mdiArea = new QMdiArea(m_central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // Child windows larger than the area can be scrolled to.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    const QColor titleBack = palette().color(QPalette::Highlight);
    const QColor titleText = palette().color(QPalette::HighlightedText);
    auto title = [&](const QString &text) {
        auto *label = new QLabel(text, picFrame);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, titleBack);
        p.setColor(QPalette::WindowText, titleText);
        label->setPalette(p);
        return label;
    };
    lblObject = title(QStringLiteral(" Object#1002"));
    treeImage = new QTreeWidget(picFrame);
    treeImage->setObjectName(QStringLiteral("treeImage"));
    treeImage->setHeaderHidden(true);
    // A double click opens the current item's image. Items without an ID open nothing, as
    // OpenRequest decides.
    connect(treeImage, &QTreeWidget::itemDoubleClicked, this, [this] { OpenRequest(); });
    treeImage->setColumnCount(1);
    picHBar = new QWidget(picFrame);
    picHBar->setObjectName(QStringLiteral("picHBar"));
    picHBar->setCursor(Qt::SizeVerCursor);
    picHBar->installEventFilter(this);
    lblLog = title(QStringLiteral(" Log#1001"));
    txtLog = new QPlainTextEdit(picFrame);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setContextMenuPolicy(Qt::NoContextMenu);
    txtLog->viewport()->setCursor(Qt::ArrowCursor);
    // The frame filters the viewport's mouse presses, so a right click shows the Edit menu in
    // place of a context menu.
    txtLog->viewport()->installEventFilter(this);
    // The titles overlap their panes by a little, as designed: drawn above them, their letters stay whole.
    lblObject->raise();
    lblLog->raise();
}

void frmMDI::buildStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("stbrMain"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        stbrPanel[i] = new QLabel(bar);
        stbrPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    // Panels 1 and 2 are 600 twips, 40 pixels, wide each. Load puts the database and memory image
    // counts in them, aligned right.
    stbrPanel[1]->setFixedWidth(twipsToPx(600));
    stbrPanel[2]->setFixedWidth(twipsToPx(600));
    stbrPanel[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stbrPanel[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *panel4 = new QWidget(bar);
    panel4->setFixedWidth(twipsToPx(1600));
    auto *layout = new QHBoxLayout(panel4);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    stbrPicture = new QLabel(panel4);
    // Panel 3 moves into the 1600-twip holder, where it sits beside the connection picture without
    // a frame of its own. Panel 0 takes the stretch, and the other three are permanent at the
    // right.
    stbrPanel[3]->setParent(panel4);
    stbrPanel[3]->setFrameStyle(QFrame::NoFrame);
    layout->addWidget(stbrPicture);
    layout->addWidget(stbrPanel[3], 1);
    bar->addWidget(stbrPanel[0], 1);
    bar->addPermanentWidget(stbrPanel[1]);
    bar->addPermanentWidget(stbrPanel[2]);
    bar->addPermanentWidget(panel4);
}

// --- Lifecycle -----------------------------------------------------------------------------------------

void frmMDI::Initialize() {
    // m_bInitialized stays false until Load completes its panel steps. Until then, QueryUnload and
    // CommitAtSessionRequest neither ask about the script nor save settings.
    m_bInitialized = false;
    g_oLogMsg->OutputTextBox(txtLog);
    g_oLogMsg->m_bEnable = true;
    SetScriptViewerLink(this);
    SetFrameWindow(this);
    SetFrameLink(this);
}

void frmMDI::addImageNode(QTreeWidgetItem *parent, qint32 id, const std::shared_ptr<OzarFile> &temp) {
    // An ID above 32767 raises Overflow before any node is made.
    if (id > kLastTreeId)
        throw AutomationError(ErrNo::Overflow);
    // The key is the text that ResStrFormat gives for 1086 with this ID. Go and SetHelpString
    // build the same key to find the node again.
    QTreeWidgetItem *item = addNode(parent, ResStrFormat(Variant(qint32(1086)), {Variant(id)}), QString(),
                                    QStringLiteral("IMAGE"));
    // The temporary file is pointed at this ID only to read its help text. The node then reads "12
    // - text", or just "12" when the help is blank.
    temp->SetID(Variant(id));
    const QString help = temp->Help().trimmed();
    item->setText(0,
                  help.isEmpty() ? QString::number(id) : QString::number(id) + QStringLiteral(" - ") + help);
    // The ID is stored under UserRole, and OpenRequest reads it from there. Nodes that do not hold
    // an image never get one.
    item->setData(0, Qt::UserRole, id);
}

QTreeWidgetItem *frmMDI::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text,
                                 const QString &picture) {
    // A non-empty key that already exists raises 35602 before any item is created. Empty keys are
    // never registered, so the root and category nodes cannot be looked up by key.
    if (!key.isEmpty() && m_nodes.contains(key))
        throw AutomationError(35602, QStringLiteral("Key is not unique in collection"));
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeImage);
    item->setText(0, text);
    item->setIcon(0, imgToolBar::Picture(picture));
    if (!key.isEmpty())
        m_nodes.insert(key, item);
    return item;
}

void frmMDI::Load() {
    try {
        // 1-3: texts, pictures, recording.
        LocalizeForm(this);
        const char *pictures[][2] = {
            {"Go", "GO"},           {"Cut", "CUT"},           {"Copy", "COPY"},
            {"Paste", "PASTE"},     {"RecStart", "RECSTART"}, {"RecPause", "RECPAUSE"},
            {"RecStop", "RECSTOP"}, {"camset", "SETTING"},    {"tri", "TRIANGLE"},
            {"cal", "CALIBRATION"}, {"lut", "LUT"},           {"samp", "SAMPLE"},
            {"haar", "TRAINING"},   {"casc", "CASCADE"},      {"hori", "HORIZON"},
            {"vert", "VERTICAL"}};
        // Each key in the table above is in the toolbar table, so button() finds a button for
        // every one of them.
        for (const auto &p : pictures)
            button(QString::fromLatin1(p[0]))->setIcon(imgToolBar::Picture(QString::fromLatin1(p[1])));
        // Starts recording before the connection is recorded, and sets the Script menu's states
        // and the toolbar toggles to match.
        mnuScriptItem_Click(0);

        // 4-7: the connection, logged and recorded in its local form whatever the mode.
        g_oLogMsg->WriteLogMsg(QStringLiteral("AddController(") + kLocalConnection + QLatin1Char(')'));
        RecordScript(QStringLiteral("If Ozar.Controllers.IsMember(\"ipr\") Then"), 6, QString(), QString(),
                     false);
        RecordScript(QStringLiteral("Ozar.Controllers"), 2, QStringLiteral("\"ipr\""),
                     QStringLiteral("Set ipr"), false);
        RecordScript(QStringLiteral("Else"), 6, QString(), QString(), false);
        RecordScript(QStringLiteral("Ozar.AddController"), 2, kLocalConnection, QStringLiteral("Set ipr"),
                     true);
        const auto workspace = g_oEngine->Workspaces()->Item(Variant(qint32(0)));
        // In local mode the database options are appended only when a file was chosen. For
        // example, a database at /d/a.mdb gives "OCREnabled=True, QREnabled=True, ImgMax=200,
        // ImgDBMax=100, Database=/d/a.mdb".
        if (g_bLocal) {
            QString option = QStringLiteral("OCREnabled=True, QREnabled=True");
            if (g_bFlagMDBFile)
                option += QStringLiteral(", ImgMax=200, ImgDBMax=100, Database=") + g_strDatabase;
            g_oIpr = workspace->AddController(QStringLiteral("ipr"), QStringLiteral("ozarProv.Torvane.Vexa"),
                                              QString(), option);
        } else {
            // In remote mode three controllers are added at g_strServer: ipr, which becomes
            // g_oIpr, then ZT8, which holds the @MODE variable, then rc, whose array variables go
            // into g_oRobotVars.
            g_oIpr = workspace->AddController(
                QStringLiteral("ipr"), QStringLiteral("OzarProv.t-MEX"), QString(),
                QStringLiteral("Server=") + g_strServer +
                    QStringLiteral(", Provider=ozarProv.Torvane.Vexa, Option=(OCREnabled=True, "
                                   "QREnabled=True, ZT8Edit), "
                                   "Timeout=10000, WDT=1000"));
            g_oZT8Ctrl =
                workspace->AddController(QStringLiteral("ZT8"), QStringLiteral("OzarProv.Torvane.ZT8"),
                                         QString(), QStringLiteral("Server=") + g_strServer);
            g_oModeVar = g_oZT8Ctrl->AddVariable(QStringLiteral("@MODE"), QString());
            g_oRobotCtrl =
                workspace->AddController(QStringLiteral("rc"), QStringLiteral("OzarProv.Torvane.ZT8"),
                                         QString(), QStringLiteral("Server=") + g_strServer);
            g_oRobotVars[4] = g_oRobotCtrl->AddVariable(QStringLiteral("T[*]"), QString());
            g_oRobotVars[0] = g_oRobotCtrl->AddVariable(QStringLiteral("I[*]"), QString());
            g_oRobotVars[1] = g_oRobotCtrl->AddVariable(QStringLiteral("F[*]"), QString());
            g_oRobotVars[2] = g_oRobotCtrl->AddVariable(QStringLiteral("D[*]"), QString());
            g_oRobotVars[3] = g_oRobotCtrl->AddVariable(QStringLiteral("S[*]"), QString());
        }
        g_oLogMsg->WriteLogMsg(QStringLiteral("Succeeded."));

        // 8-9: the provider's image memories.
        m_lImgMax = g_oIpr->AddVariable(QStringLiteral("@Img_Max"), QString())->Value().toI4();
        m_lImgDbMax = g_oIpr->AddVariable(QStringLiteral("@ImgDB_Max"), QString())->Value().toI4();
        m_lCamCount = g_oIpr->AddVariable(QStringLiteral("@Cam_Count"), QString())->Value().toI4();
        // The temporary file exists only so that addImageNode can set IDs and read help texts. Its
        // own ID becomes the default for Go, and the file is removed again near the end of the
        // load.
        const auto temp = g_oIpr->AddFile(QStringLiteral("temp"), QString());
        m_lDefaultID = temp->ID();

        // 10-12: the object tree.
        treeImage->setIconSize(QSize(16, 16));
        QTreeWidgetItem *root =
            addNode(nullptr, QString(), ResStrFormat(Variant(qint32(1070)), {Variant(m_lImgMax)}),
                    QStringLiteral("APP"));
        QTreeWidgetItem *cameras =
            addNode(root, QString(), ResStrFormat(Variant(qint32(1071)), {Variant(m_lCamCount)}),
                    QStringLiteral("CAMERA"));
        // The counts shown come from checkedLong, which raises on leaving the 32-bit range. With
        // 200 images of which 100 are in the database, the node labels carry 90 and 100.
        QTreeWidgetItem *database =
            addNode(root, QString(),
                    ResStrFormat(Variant(qint32(1075)), {Variant(checkedLong(qint64(m_lImgDbMax) - 10))}),
                    QStringLiteral("DATABASE"));
        QTreeWidgetItem *memory = addNode(
            root, QString(),
            ResStrFormat(Variant(qint32(1076)), {Variant(checkedLong(qint64(m_lImgMax) - m_lImgDbMax))}),
            QStringLiteral("MEMORY"));
        // IDs 1 to 10 go under the cameras. IDs up to m_lImgDbMax go under the database, and the
        // rest go under memory. With 200 and 100, that is 1 to 10, 11 to 100 and 101 to 200.
        for (qint32 id = 1; id <= m_lImgMax; ++id)
            addImageNode(id <= 10 ? cameras : id <= m_lImgDbMax ? database : memory, id, temp);
        // A provider without @Ext_Cam_Count leaves the value empty, and then no extra camera
        // categories are added.
        try {
            m_vntExtCamCount = g_oIpr->AddVariable(QStringLiteral("@Ext_Cam_Count"), QString())->Value();
        } catch (const AutomationError &) {
            m_vntExtCamCount = Variant();
        }
        if (!m_vntExtCamCount.isEmpty()) {
            // A value that is no list cannot be walked: the load stops as for any other failure.
            // Counted wide, so a walk that ends at the top of the range ends; the sums it makes stop
            // the load with overflow (6) when they leave the range.
            const VariantArray counts = m_vntExtCamCount.array();
            // Extra camera IDs continue after the last memory ID. With 200 images and counts {2,
            // 0, 3} from bound 0, the category from 1098 gets 201 and 202, index 1 is skipped, and
            // the category from 1100 gets 203 to 205.
            qint32 next = checkedLong(qint64(m_lImgMax) + 1);
            for (qint64 i = counts.lBound(); i <= counts.uBound(); ++i) {
                const qint32 c = counts.get({qint32(i)}).toI4();
                if (c == 0)
                    continue;
                QTreeWidgetItem *category = addNode(
                    root, QString(), ResStrFormat(Variant(checkedLong(1098 + qint64(i))), {Variant(c)}),
                    QStringLiteral("CAMERA"));
                // The counter would pass its top within this camera's images: the load stops at once,
                // not after a node, a help text and an engine call for each image below the top.
                if (c > 0 && qint64(next) + c - 1 > kLastTreeId)
                    throw AutomationError(ErrNo::Overflow);
                for (qint32 k = 0; k < c; ++k) {
                    addImageNode(category, next, temp);
                    next = checkedLong(qint64(next) + 1);
                }
            }
        }
        root->setExpanded(true);

        // 13-17: panels, variables, viewer, connection panel.
        stbrPanel[1]->setText(QString::number(m_lImgDbMax));
        stbrPanel[2]->setText(QString::number(m_lImgMax));
        // Clears g_oIpr's variable collection, which is where the @ variables read above were
        // added.
        g_oIpr->Variables()->Clear();
        if (QWidget *viewer = ScriptViewer()->frameWidget())
            viewer->hide();
        DisplayConnectedStbr();
        m_bInitialized = true;
        // From here on the frame is shown whatever the last two steps do, so its state refresh runs.
        timReflesh->start();

        // 18-19.
        g_oIpr->Files()->Remove(Variant(temp->Index()));
        if (!g_strServer.isEmpty())
            setWindowTitle(windowTitle() + QStringLiteral(" [") + g_strServer + QLatin1Char(']'));
    } catch (...) {
        // Any failure shows the start-up error box. A failure before m_bInitialized is set leaves
        // the frame uninitialised and the timer stopped.
        ShowStartupError(currentAutomationError());
    }
}

void frmMDI::ShowAtOpeningSize() {
    ensurePolished();
    layout()->activate();
    const int mdiBorder = 2 * mdiArea->frameWidth();
    const int leftColumn = leftColumnWidth();
    // This is the frame's chrome around the central widget, plus the left column, plus the MDI
    // area's border on both sides.
    const QSize around(width() - m_central->width() + leftColumn + mdiBorder,
                       height() - m_central->height() + mdiBorder);
    const QSize image(twipsToPx(frmImage::kOpeningWidth), twipsToPx(frmImage::kOpeningHeight));
    // The window takes room for one image child at its opening size, but is never smaller than
    // 1024 by 768.
    const QSize wanted = (around + image).expandedTo(QSize(1024, 768));
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    // Without a screen the available rectangle is empty, so the window is always maximised. It is
    // also maximised when the wanted size is wider or taller than the screen's free area.
    // Otherwise it is centred there.
    if (available.width() < wanted.width() || available.height() < wanted.height()) {
        showMaximized();
        return;
    }
    resize(wanted);
    move(available.x() + (available.width() - wanted.width()) / 2,
         available.y() + (available.height() - wanted.height()) / 2);
    show();
}

bool frmMDI::CommitAtSessionRequest(bool mayAsk) {
    // Before initialisation there is nothing to save, and the session may go on.
    if (!m_bInitialized)
        return true;
    // Only a request that may ask shows the script question. Cancel there returns false, and the
    // settings are not saved.
    if (mayAsk && !AskToSaveScript())
        return false;
    SaveSettings(SettingsFilePath());
    return true;
}

void frmMDI::UnloadAtSessionEnd() {
    Forms::Unload(this, vbAppWindows);
}

bool frmMDI::AskToSaveScript() {
    // No question is asked while RecMode is 0 or when the script has not changed since it was last
    // saved.
    if (g_oScriptGen->RecMode() == 0 || !g_bScriptModified)
        return true;
    // The pair of the generator's clear count and its body length identifies the script that was
    // asked about. Answering Yes exports the script through File item 1.
    const auto script = [] { return std::pair(g_oScriptGen->Clears(), g_oScriptGen->Body().size()); };
    // A checkpoint answered No must not bring the question back at the close for the same script.
    if (m_scriptAnswered == script())
        return true;
    const int answer = Services::messageBox().show(ResStr(Variant(qint32(1077))),
                                                   MsgBox::YesNoCancel | MsgBox::Question, g_strAppTitle);
    if (answer == MsgBox::Cancel)
        return false;
    if (answer == MsgBox::Yes)
        mnuFileItem_Click(1);
    m_scriptAnswered = script();
    return true;
}

bool frmMDI::QueryUnload(UnloadMode mode) {
    if (!m_bInitialized)
        return true;
    // At session end (vbAppWindows) nothing is asked, either here or of the child windows.
    const bool ask = mode != vbAppWindows;
    if (ask && !AskToSaveScript())
        return false;
    // These three tool forms are unloaded by code first, and unconditionally, before the general
    // pass over the other windows.
    for (const char *name : {"frmCameraSetting", "frmCreateSamples", "frmHaarTraining"}) {
        if (Form *form = Forms::Find(QString::fromLatin1(name)))
            Forms::Unload(form, vbFormCode);
    }
    // The oldest other window first; one that refuses is asked again on the next pass.
    for (;;) {
        Form *other = nullptr;
        for (Form *form : Forms::Loaded()) {
            if (form != this) {
                other = form;
                break;
            }
        }
        if (!other)
            break;
        // Each child gets vbFormMDIForm on a normal close, or vbAppWindows at session end, so the
        // child's QueryUnload can tell the two apart.
        Forms::Unload(other, ask ? vbFormMDIForm : vbAppWindows);
    }
    // Settings are saved only when every other window has gone.
    SaveSettings(SettingsFilePath());
    return true;
}

void frmMDI::FormUnload() {
    // Stops the refresh timer. m_closing lets closeEvent accept the close that follows the unload.
    timReflesh->stop();
    m_closing = true;
}

void frmMDI::closeEvent(QCloseEvent *event) {
    // A close that did not come from an unload or from the user is ignored, and the frame stays.
    if (m_closing || closedByUser())
        event->accept();
    else
        event->ignore();
}

// --- Commands ------------------------------------------------------------------------------------------

void frmMDI::menuCommand(const std::function<void()> &command) {
    // Every exception is caught, and the box shows what currentAutomationError reports, so a
    // failing menu command never escapes the event loop.
    try {
        command();
    } catch (...) {
        ShowCommandError(currentAutomationError());
    }
}

QString frmMDI::ScriptManagerPath(const QString &programFolder) {
    QString folder = programFolder;
    // Every occurrence of the folder segment is replaced, matching case. A folder without the
    // segment keeps its path, so the result is that folder with /OzarScrMan.exe appended.
    folder.replace(QStringLiteral("/ZidodevoVod/Vexa"), QStringLiteral("/Tools/OzarScript"),
                   Qt::CaseSensitive);
    return folder + QStringLiteral("/OzarScrMan.exe");
}

void frmMDI::mnuFileItem_Click(int index) {
    switch (index) {
    case 0: {
        const QString path =
            ShowFileDialog(dlgSaveFile, 0, ResStr(Variant(qint32(1078))), ResStr(Variant(qint32(1079))),
                           ResStr(Variant(qint32(1080))), QString(), AppDir(), 6);
        if (!path.isEmpty()) {
            // The pane holds one line a block; the file keeps the log's own CR LF line ends.
            QString text = txtLog->toPlainText();
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            SaveTextFile(path, text);
        }
        break;
    }
    case 1: {
        const QString path =
            ShowFileDialog(dlgSaveFile, 0, ResStr(Variant(qint32(1082))), ResStr(Variant(qint32(1083))),
                           ResStr(Variant(qint32(1084))), QString(), AppDir(), 6);
        // g_bScriptModified is cleared only when SaveTextFile reports that the write succeeded.
        if (!path.isEmpty() && SaveTextFile(path, g_oScriptGen->ScriptText()))
            g_bScriptModified = false;
        break;
    }
    // Indices 2 and 5 are separators and fall through to the default, as do any others.
    case 3:
        frmRobotConn::Instance().ShowModal();
        break;
    case 4:
        frmRobotConn::Instance().Disconnect();
        break;
    case 6:
        Forms::Unload(this, vbFormCode);
        break;
    default:
        break;
    }
}

void frmMDI::mnuEditItem_Click(int index) {
    switch (index) {
    case 0:
        // Flips the log's enable flag, and the check mark follows the flag rather than Qt's own
        // toggle, which the menu builder has already undone.
        g_oLogMsg->m_bEnable = !g_oLogMsg->m_bEnable;
        mnuEditItem[0]->setChecked(g_oLogMsg->m_bEnable);
        break;
    case 1:
        txtLog->clear();
        break;
    case 3:
        EditCut();
        break;
    case 4:
        EditCopy();
        break;
    case 5:
        EditPaste();
        break;
    default:
        break;
    }
}

void frmMDI::mnuViewItem_Click(int index) {
    switch (index) {
    case 0:
    case 1: {
        // The clicked pane's check is flipped, and both checks are passed on to panes. ShowPanes
        // is told which pane changed, and it returns the pane that should get the focus, if any.
        mnuViewItem[index]->setChecked(!mnuViewItem[index]->isChecked());
        panes.objectShown = mnuViewItem[0]->isChecked();
        panes.logShown = mnuViewItem[1]->isChecked();
        const FramePanes::Focus focus =
            panes.ShowPanes(index == 0 ? FramePanes::Hint::ObjectPane : FramePanes::Hint::LogPane,
                            outerHeightTwips(), statusBarHeightTwips());
        applyPanes();
        if (focus == FramePanes::Focus::Tree)
            treeImage->setFocus();
        else if (focus == FramePanes::Focus::Log)
            txtLog->setFocus();
        break;
    }
    case 3: {
        frmScript *viewer = ScriptViewer();
        // The whole script text is set before the viewer shows. This also records the length and
        // clear count that scriptChanged compares against.
        setViewerText(g_oScriptGen->ScriptText());
        // A viewer already shown behind another child comes to the front as well.
        showChild(viewer);
        break;
    }
    case 4: {
        // One event viewer at most, found by its form name. It is created and loaded only on its
        // first request.
        auto *viewer = static_cast<frmMsgEvent *>(Forms::Find(QStringLiteral("frmMsgEvent")));
        if (!viewer) {
            viewer = new frmMsgEvent;
            addChild(viewer, kToolChildFlags);
            try {
                viewer->Load();
            } catch (...) {
                // A viewer whose load failed goes, so the next request loads it anew.
                PassOver([viewer] { Forms::Unload(viewer, vbFormCode); });
                throw;
            }
        }
        showChild(viewer);
        break;
    }
    case 6:
        ShowMainScreen();
        break;
    default:
        break;
    }
}

// --- Main-screen view ------------------------------------------------------------------------------------

frmScreen *frmMDI::MainScreen() {
    // One main-screen view at most, created on its first request and kept hidden until showChild.
    // Its requests for a rotation menu or a grid menu pop up the frame's Rotation and Grid menus.
    auto *screen = static_cast<frmScreen *>(Forms::Find(QStringLiteral("frmScreen")));
    if (!screen) {
        screen = new frmScreen;
        addChild(screen, kToolChildFlags);
        connect(screen, &frmScreen::rotationMenuRequested, this,
                [this](const QPoint &pos) { mnuRot->popup(pos); });
        connect(screen, &frmScreen::gridMenuRequested, this,
                [this](const QPoint &pos) { mnuGrid->popup(pos); });
        screen->frameWidget()->hide();
        try {
            screen->Load();
        } catch (...) {
            // A view whose load failed goes, so the next request loads it anew.
            PassOver([screen] { Forms::Unload(screen, vbFormCode); });
            throw;
        }
    }
    return screen;
}

void frmMDI::ShowMainScreen() {
    showChild(MainScreen());
}

void frmMDI::RaiseMainScreen() {
    if (auto *screen = static_cast<frmScreen *>(Forms::Find(QStringLiteral("frmScreen"))))
        screen->frameWidget()->raise();
}

void frmMDI::SetMainScreen(qint32 lImageID, qint32 lDisplayID) {
    // The target is 0 when releasing. Otherwise it is the display ID when one is given, or else
    // the image ID. For example, (5, 0) gives 5, (5, 7) gives 7, and (0, 7) gives 0.
    const qint32 target = lImageID == 0 ? 0 : (lDisplayID != 0 ? lDisplayID : lImageID);
    if (lImageID != 0)
        ShowMainScreen();
    // Ticking from here runs no click handler, so the routing settles in this one call.
    for (Form *form : Forms::Loaded()) {
        if (form->formName() == QLatin1String("frmImage")) {
            auto *image = static_cast<frmImage *>(form);
            // Exactly the image windows whose m_lID equals the target end up ticked; every other
            // box is cleared.
            image->chkToMain->setChecked(image->m_lID == target);
        }
    }
    // Releasing needs no view: none is loaded for it (the frame's closing may have unloaded it already).
    auto *screen =
        lImageID != 0 ? MainScreen() : static_cast<frmScreen *>(Forms::Find(QStringLiteral("frmScreen")));
    if (screen)
        screen->SetOzarFile(lImageID, target);
}

QList<QAction *> frmMDI::RotationMenuItems() const {
    return mnuRotItem;
}

QList<QAction *> frmMDI::GridMenuItems() const {
    return mnuGridItem;
}

void frmMDI::addChild(QWidget *child, Qt::WindowFlags flags) {
    // A design size is kept only when the child was given a size in code, which is when Qt sets
    // WA_Resized.
    const QSize design = child->testAttribute(Qt::WA_Resized) ? child->size() : QSize();
    QMdiSubWindow *sub = mdiArea->addSubWindow(child, flags);
    // Closing a sub-window hides it and does not delete it, so the form and its state stay loaded.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    addCtrlF4ToClose(sub);
    sub->adjustSize();
    // A window placed by coordinates has no size hint, so the border alone would be its size: its
    // design size is the inside of the border.
    if (design.isValid()) {
        const QMargins border = sub->contentsMargins();
        // The design size grows by the frame's margins. A 504 by 416 form with margins of 4, 24, 4
        // and 4 gets a sub-window of at least 512 by 444.
        sub->resize(sub->size().expandedTo(design.grownBy(border)));
    }
}

void frmMDI::showChild(QWidget *child) {
    // For an MDI child, the sub-window is its parent and is shown together with it. A top-level
    // child is shown on its own.
    QWidget *frame = child->parentWidget() ? child->parentWidget() : child;
    frame->show();
    child->show();
    // The area places a child the first time it shows, and may put it partly beyond its right or bottom
    // edge: one that fits is moved in. Later showings keep the place the user gave it.
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    if (sub && !sub->property("placedInside").toBool()) {
        sub->setProperty("placedInside", true);
        const QRect area = mdiArea->viewport()->rect();
        QRect placed = sub->geometry();
        // For example, in an 800-wide area, right edge 799, a 300-wide window at x 600 ends at
        // 899. It is moved right to 799, so its left edge becomes 500. The qMax below then keeps a
        // window larger than the area at its left or top edge.
        if (placed.right() > area.right())
            placed.moveRight(area.right());
        if (placed.bottom() > area.bottom())
            placed.moveBottom(area.bottom());
        placed.moveTopLeft(QPoint(qMax(area.left(), placed.left()), qMax(area.top(), placed.top())));
        sub->move(placed.topLeft());
    }
    BringWindowTop(child);
}

void frmMDI::mnuToolItem_Click(int index) {
    // The remote-mode check guards three of the tools.
    if ((index == 0 || index == 3 || index == 4) && !RemoteModeAllows())
        return;
    if (index == 2) {
        auto *tool = static_cast<frmTriangulation *>(Forms::Find(QStringLiteral("frmTriangulation")));
        if (!tool) {
            tool = new frmTriangulation;
            // A fixed child window without a maximise button.
            addChild(tool, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint);
            tool->Load();
        }
        showChild(tool);
    } else if (index == 0) {
        if (g_bLocal) {
            // Local mode opens the modal camera settings. Remote mode shows the ZT8 settings
            // window, and does nothing when Instance gives none.
            frmCameraSetting::ShowModal(this);
        } else if (frmCameraSettingZT8 *tool = frmCameraSettingZT8::Instance()) {
            // A top-level window of its own; one already loaded comes back as it is.
            tool->show();
            tool->raise();
            tool->activateWindow();
        }
    } else if (index == 3) {
        frmCalWiz::Instance(this).ShowModal();
    } else if (index == 4) {
        frmLUTEditor::ShowModal(this);
    } else if (index == 6) {
        frmCreateSamples::Instance().ShowModal();
    } else if (index == 7) {
        frmHaarTraining::Instance().ShowModal();
    } else if (index == 9) {
        auto *manager = static_cast<frmAddons *>(Forms::Find(QStringLiteral("frmAddons")));
        if (!manager) {
            manager = new frmAddons;
            // A fixed window without a maximise button.
            addChild(manager, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowCloseButtonHint);
            manager->Load();
        }
        showChild(manager);
    }
}

void frmMDI::setRecordingState(int command) {
    // Command 0 records, 1 pauses and 2 stops. Start is enabled unless recording, Pause only while
    // recording, and Stop unless stopped. The toolbar toggles follow.
    mnuScriptItem[0]->setEnabled(command != 0);
    mnuScriptItem[1]->setEnabled(command == 0);
    mnuScriptItem[2]->setEnabled(command != 2);
    button(QStringLiteral("RecStart"))->setChecked(command == 0);
    button(QStringLiteral("RecPause"))->setChecked(command == 1);
}

void frmMDI::mnuScriptItem_Click(int index) {
    switch (index) {
    case 0:
        setRecordingState(0);
        g_oScriptGen->RecStart();
        break;
    case 1:
        setRecordingState(1);
        g_oScriptGen->RecPause();
        break;
    case 2:
        setRecordingState(2);
        g_oScriptGen->RecStop();
        break;
    case 4:
        Services::clipboard().clear();
        Services::clipboard().setText(g_oScriptGen->ScriptText());
        break;
    case 5:
        ClearScript();
        break;
    case 7: {
        const QString path = ScriptManagerPath(AppDir());
        // A process that cannot be started raises FileNotFound naming the path, and menuCommand
        // then shows it.
        if (!Services::process().startDetached(path, {}))
            throw AutomationError(ErrNo::FileNotFound,
                                  QStringLiteral("The script manager \"%1\" cannot be started").arg(path));
        break;
    }
    default:
        break;
    }
}

void frmMDI::arrangeChildren(int how) {
    // Only visible, non-minimised windows are tiled. how is the Window menu's index: 0 for strips,
    // 1 for columns, 2 for cascade, 3 for icons.
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        if (sub->isVisible() && !sub->isMinimized())
            shown.append(sub);
    }
    const QRect area = mdiArea->viewport()->rect();
    if (how == 2) {
        mdiArea->cascadeSubWindows();
    } else if (how == 3) {
        // Minimised windows in a row along the bottom; when the row is full, the next row above it.
        int x = 0;
        int rowBottom = area.height();
        int rowHeight = 0;
        for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
            if (!sub->isVisible() || !sub->isMinimized())
                continue;
            // A new row starts only when the current row already holds a window, so one wider than
            // the area still gets a row of its own.
            if (x > 0 && x + sub->width() > area.width()) {
                x = 0;
                rowBottom -= rowHeight;
                rowHeight = 0;
            }
            sub->move(x, rowBottom - sub->height());
            x += sub->width();
            rowHeight = qMax(rowHeight, sub->height());
        }
    } else if (!shown.isEmpty()) {
        const int n = int(shown.size());
        for (int i = 0; i < n; ++i) {
            if (how == 0) // horizontal strips, one above the other
                shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
            else // vertical columns, side by side
                shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
    }
}

void frmMDI::mnuWindowItem_Click(int index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        arrangeChildren(index);
        layoutCentral();
        break;
    case 5: {
        const QList<Form *> loaded = Forms::Loaded();
        // Unloads from the newest window down to index 1, so entry 0 stays. Each entry is checked
        // again before its unload, because unloading one form may already have unloaded another.
        for (qsizetype i = loaded.size() - 1; i >= 1; --i) {
            if (loaded[i] != this && Forms::Loaded().contains(loaded[i]))
                Forms::Unload(loaded[i], vbFormCode);
        }
        layoutCentral();
        break;
    }
    default:
        break;
    }
}

void frmMDI::refreshWindowList() {
    // The entries from the last opening are removed. The list is then rebuilt from the visible
    // sub-windows, numbered from 1, with the active one ticked. A separator is added only before
    // the first entry.
    for (QAction *a : std::as_const(m_windowListActions)) {
        mnuWindow->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> subs = mdiArea->subWindowList();
    bool any = false;
    int n = 1;
    for (QMdiSubWindow *sub : subs) {
        if (!sub->isVisible())
            continue;
        if (!any) {
            m_windowListActions.append(mnuWindow->addSeparator());
            any = true;
        }
        QAction *a = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { mdiArea->setActiveSubWindow(sub); });
        m_windowListActions.append(a);
    }
}

void frmMDI::mnuHelpItem_Click(int index) {
    if (index != 0)
        return;
    // A new dialog is made for each request, with the frame as parent. exec blocks until the
    // dialog unloads itself.
    auto *about = new frmAbout(this);
    about->Load();
    about->exec();
}

void frmMDI::tbrMain_ButtonClick(int number) {
    // A command started from the toolbar ends silently on any failure.
    try {
        // The toolbar maps onto the menu handlers: 5 to 7 map to Edit 3 to 5, 9 to 11 to Script 0
        // to 2, 14, 17 and 18 to Tool 2, 6 and 7, and 20 to 22 to Window 0 to 2.
        switch (number) {
        case 3:
            Go();
            break;
        case 5:
            mnuEditItem_Click(3);
            break;
        case 6:
            mnuEditItem_Click(4);
            break;
        case 7:
            mnuEditItem_Click(5);
            break;
        case 9:
            mnuScriptItem_Click(0);
            break;
        case 10:
            mnuScriptItem_Click(1);
            break;
        case 11:
            mnuScriptItem_Click(2);
            break;
        case 13:
        case 15:
        case 16:
            // The remote-mode check runs here and again in mnuToolItem_Click, for camera settings,
            // calibration and the LUT editor.
            if (RemoteModeAllows())
                mnuToolItem_Click(number == 13 ? 0 : number == 15 ? 3 : 4);
            break;
        case 14:
            mnuToolItem_Click(2);
            break;
        case 17:
            mnuToolItem_Click(6);
            break;
        case 18:
            mnuToolItem_Click(7);
            break;
        case 20:
            mnuWindowItem_Click(0);
            break;
        case 21:
            mnuWindowItem_Click(1);
            break;
        case 22:
            mnuWindowItem_Click(2);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

// --- State refresh -------------------------------------------------------------------------------------

void frmMDI::timReflesh_Timer() {
    // The target is reset on every tick, so a box that loses focus stops being the edit target
    // within 30 ms.
    g_oEditTarget = nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (focus && isTextBox(focus)) {
        g_oEditTarget = focus;
    } else if (focus) {
        // A property grid gives its open text editor.
        for (QWidget *w = focus; w; w = w->parentWidget()) {
            // Walks up from the focus to the first property grid, and stops there even when the
            // grid has no visible line editor open.
            if (auto *grid = qobject_cast<uctlPropertyGrid *>(w)) {
                if (auto *editor = qobject_cast<QLineEdit *>(grid->CurrentEditControl());
                    editor && editor->isVisible())
                    g_oEditTarget = editor;
                break;
            }
        }
    }
    RefreshTlbar();
    RefreshMenuBar();
}

void frmMDI::RefreshTlbar() {
    QWidget *target = g_oEditTarget;
    const TextState s = target ? textState(target) : TextState{};
    // Cut needs a selection in a writable box, Copy any selection, and Paste a writable box. A
    // read-only box with text selected therefore enables only Copy.
    button(QStringLiteral("Cut"))->setEnabled(target && s.selection > 0 && !s.locked);
    button(QStringLiteral("Copy"))->setEnabled(target && s.selection > 0);
    button(QStringLiteral("Paste"))->setEnabled(target && !s.locked);
    // In remote mode the recording, triangulation, samples and training buttons are disabled again
    // on every tick.
    if (!g_bLocal) {
        for (int number : {9, 10, 11, 14, 17, 18})
            m_buttons[number]->setEnabled(false);
    }
}

void frmMDI::RefreshMenuBar() {
    QWidget *target = g_oEditTarget;
    const TextState s = target ? textState(target) : TextState{};
    mnuEditItem[3]->setEnabled(target && s.selection > 0 && !s.locked);
    mnuEditItem[4]->setEnabled(target && s.selection > 0);
    mnuEditItem[5]->setEnabled(target && !s.locked);
    if (!g_bLocal) {
        // Disables in remote mode the same features the toolbar loses, together with Export
        // Script, the script viewer and the add-on manager.
        mnuFileItem[1]->setEnabled(false);
        mnuViewItem[3]->setEnabled(false);
        for (int i : {2, 6, 7, 9})
            mnuToolItem[i]->setEnabled(false);
        for (int i : {0, 1, 2, 4, 5, 7})
            mnuScriptItem[i]->setEnabled(false);
    }
}

void frmMDI::DisplayConnectedStbr() {
    // The robot controller is what counts as connected here. The picture's name is also kept in
    // m_panel4Picture.
    const bool connected = g_oRobotCtrl != nullptr;
    stbrPanel[3]->setText(ResStr(Variant(qint32(connected ? 1088 : 1087))));
    m_panel4Picture = connected ? QStringLiteral("CONNECTED") : QStringLiteral("DISCONNECTED");
    stbrPicture->setPixmap(imgToolBar::Picture(m_panel4Picture).pixmap(16, 16));
}

void frmMDI::UpdateRobotValueButtons() {
    const bool connected = g_oRobotCtrl != nullptr;
    const QList<Form *> loaded = Forms::Loaded();
    for (Form *form : loaded) {
        if (form != this && form->formName() == QLatin1String("frmImage"))
            static_cast<frmImage *>(form)->cmdPutRCValue->setEnabled(connected);
    }
}

void frmMDI::logPaneMouseDown(QMouseEvent *event) {
    // Any press makes the log the edit target. Only a right press goes on to set the Edit states
    // and show the Edit menu.
    g_oEditTarget = txtLog;
    if (event->button() != Qt::RightButton)
        return;
    // Cut is always off for the log. Paste follows the read-only flag, which buildPanes sets.
    mnuEditItem[3]->setEnabled(false);
    mnuEditItem[4]->setEnabled(!txtLog->textCursor().selectedText().isEmpty());
    mnuEditItem[5]->setEnabled(!txtLog->isReadOnly());
    txtLog->setFocus();
    mnuEdit->popup(event->globalPosition().toPoint());
}

// --- Object tree requests --------------------------------------------------------------------------------

void frmMDI::Go() {
    const double number = Variant(txtID->text()).toR8();
    // A text whose number is 0 opens m_lDefaultID, the temporary file's ID that Load read. Any
    // other number is looked up under the key that addImageNode built, so "12" finds node 12.
    const qint32 id = number == 0 ? m_lDefaultID : Variant(number).toI4();
    QTreeWidgetItem *item = m_nodes.value(ResStrFormat(Variant(qint32(1086)), {Variant(id)}));
    if (!item)
        throw AutomationError(ErrNo::ElementNotFound);
    treeImage->setCurrentItem(item);
    OpenRequest();
}

void frmMDI::OpenRequest() {
    frmImage *image = nullptr;
    try {
        QTreeWidgetItem *item = treeImage->currentItem();
        // Nodes without an ID, such as the root and the categories, open nothing.
        if (!item || !item->data(0, Qt::UserRole).isValid())
            return;
        const qint32 id = item->data(0, Qt::UserRole).toInt();
        for (Form *form : Forms::Loaded()) {
            // When a window is already open for the ID, it comes to the front and no second window
            // is made.
            if (form->formName() == QLatin1String("frmImage") && static_cast<frmImage *>(form)->m_lID == id) {
                BringWindowTop(form->formWidget());
                return;
            }
        }
        image = new frmImage;
        image->m_lID = id;
        // An MDI child without a maximise button.
        addChild(image, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint);
        image->Load();
        showChild(image);
    } catch (...) {
        // Failures while opening are logged and not shown in a box.
        g_oLogMsg->WriteErrorLogMsg();
        // A window whose opening failed is released, with the provider file it added, so the ID opens
        // again.
        if (image)
            Forms::Unload(image, vbFormCode);
    }
}

void frmMDI::SetHelpString(qint32 lImageID, const QString &strHelp) {
    QTreeWidgetItem *item = m_nodes.value(ResStrFormat(Variant(qint32(1086)), {Variant(lImageID)}));
    if (!item)
        throw AutomationError(ErrNo::ElementNotFound);
    const QString help = strHelp.trimmed();
    // Uses the same text format as addImageNode. For example, (12, "  left ") gives "12 - left",
    // and a blank help gives "12".
    item->setText(0, help.isEmpty() ? QString::number(lImageID)
                                    : QString::number(lImageID) + QStringLiteral(" - ") + help);
}

// --- Script viewer -------------------------------------------------------------------------------------

frmScript *frmMDI::ScriptViewer() {
    if (!m_script) {
        // The viewer is added directly, not through addChild, so its sub-window takes the viewer's
        // own size. It stays hidden until showChild shows it.
        auto *viewer = new frmScript;
        QMdiSubWindow *sub = mdiArea->addSubWindow(viewer, kToolChildFlags);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        addCtrlF4ToClose(sub);
        sub->resize(viewer->size());
        sub->hide();
        connect(viewer, &frmScript::scriptMenuRequested, this,
                [this](const QPoint &pos) { mnuScript->popup(pos); });
        m_script = viewer;
        // A new viewer shows nothing yet: its first refresh sets the whole script.
        m_viewerClears = ~quint64(0);
    }
    return m_script;
}

bool frmMDI::isViewerVisible() const {
    // ScriptViewer may create the viewer, so it needs a non-const frame even for this query.
    return const_cast<frmMDI *>(this)->ScriptViewer()->frameWidget()->isVisible();
}

void frmMDI::setViewerText(const QString &text) {
    ScriptViewer()->setScript(text);
    // Records how much of the body and which clear count are now shown, for scriptChanged's append
    // check.
    m_viewerBodyShown = g_oScriptGen->Body().size();
    m_viewerClears = g_oScriptGen->Clears();
}

void frmMDI::scriptChanged() {
    // Setting the whole script costs as much as its length: a send or a repeat that records many items
    // sets it once, after the event that recorded them.
    if (m_scriptRefreshQueued)
        return;
    m_scriptRefreshQueued = true;
    // The queued call runs after the current event. Any further changes before then find the flag
    // set and add nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scriptRefreshQueued = false;
            if (!isViewerVisible())
                return;
            // Since the last showing the body has only grown, unless it was cleared: then only the new
            // items go in.
            const QString &body = g_oScriptGen->Body();
            // For example, with 100 characters shown, a body now 140 long and no clear since,
            // characters 100 to 139 are appended.
            if (g_oScriptGen->Clears() == m_viewerClears && body.size() >= m_viewerBodyShown) {
                ScriptViewer()->appendToBody(body.mid(m_viewerBodyShown));
                m_viewerBodyShown = body.size();
            } else {
                setViewerText(g_oScriptGen->ScriptText());
            }
        },
        Qt::QueuedConnection);
}

// --- Panes ---------------------------------------------------------------------------------------------

int frmMDI::outerHeightTwips() const {
    // Twips are used because panes keeps all its sizes in twips.
    return frameGeometry().height() * kTwipsPerPixel;
}
int frmMDI::statusBarHeightTwips() const {
    return statusBar()->height() * kTwipsPerPixel;
}

void frmMDI::applyPanes() {
    // Visibility is applied before geometry. The rectangles, kept in twips, are converted to
    // pixels here.
    picFrame->setVisible(panes.frameVisible);
    picVBar->setVisible(panes.vbarVisible);
    picHBar->setVisible(panes.hbarVisible);
    lblObject->setVisible(panes.objectVisible);
    treeImage->setVisible(panes.objectVisible);
    lblLog->setVisible(panes.logVisible);
    txtLog->setVisible(panes.logVisible);
    lblObject->setGeometry(twipsToPx(panes.lblObject));
    treeImage->setGeometry(twipsToPx(panes.treeImage));
    picHBar->setGeometry(twipsToPx(panes.picHBar));
    lblLog->setGeometry(twipsToPx(panes.lblLog));
    txtLog->setGeometry(twipsToPx(panes.txtLog));
    layoutCentral();
}

int frmMDI::leftColumnWidth() const {
    // A hidden pane frame or splitter bar adds no width, so with both hidden the MDI area starts
    // at 0.
    const int frameWidth = panes.frameVisible ? twipsToPx(panes.frameWidth) : 0;
    const int barWidth = panes.vbarVisible ? twipsToPx(FramePanes::kVBarWidth) : 0;
    return frameWidth + barWidth;
}

void frmMDI::layoutCentral() {
    const int height = m_central->height();
    const int frameWidth = panes.frameVisible ? twipsToPx(panes.frameWidth) : 0;
    const int left = leftColumnWidth();
    picFrame->setGeometry(0, 0, frameWidth, height);
    picVBar->setGeometry(frameWidth, 0, left - frameWidth, height);
    // The area's width is clamped at 0 when the left column is wider than the central widget.
    mdiArea->setGeometry(left, 0, qMax(0, m_central->width() - left), height);
}

void frmMDI::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The panes take the frame's inner height; the pane frame then fits its panes.
    panes.frameHeight = m_central->height() * kTwipsPerPixel;
    panes.FrameResized();
    applyPanes();
}

bool frmMDI::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtLog->viewport() && event->type() == QEvent::MouseButtonPress) {
        logPaneMouseDown(static_cast<QMouseEvent *>(event));
        // Only a right press is consumed, so left presses still reach the log for selecting text.
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    }
    if (watched == picHBar || watched == picVBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press on either bar starts the drag, and a release ends it. The filter consumes
            // both.
            panes.m_bDragging = true;
            return true;
        case QEvent::MouseButtonRelease:
            panes.m_bDragging = false;
            return true;
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The bar moves by whole pixels: the one under the pointer. A position no pixel holds moves
            // nothing.
            try {
                const QPointF at = PointerPosition(static_cast<QWidget *>(watched), mouse);
                if (watched == picHBar)
                    panes.HBarMouseMove(double(PointerPixel(at.y())) * kTwipsPerPixel, outerHeightTwips(),
                                        statusBarHeightTwips());
                else
                    panes.VBarMouseMove(double(PointerPixel(at.x())) * kTwipsPerPixel, outerHeightTwips(),
                                        statusBarHeightTwips());
            } catch (const AutomationError &) {
                return true;
            }
            // The pane model hears every move, but the frame is laid out again only while a drag
            // is in progress.
            if (panes.m_bDragging) {
                panes.frameHeight = m_central->height() * kTwipsPerPixel;
                applyPanes();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
