#pragma once

#include "app/FramePanes.h"
#include "core/Forms.h"
#include "core/FrameLink.h"
#include "core/modMain.h"
#include "platform/CommonDialog.h"
#include "platform/Variant.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class frmScript;
class frmScreen;

// The system's one multi-document window: menus, toolbar, the object tree of image IDs, the log pane,
// the status bar and the child windows. Its load makes the connection to the engine.
class frmMDI : public QMainWindow, public Form, public ScriptViewerLink, public FrameLink {
    Q_OBJECT
public:
    frmMDI();
    ~frmMDI() override;

    // --- Lifecycle -------------------------------------------------------------------------------
    void Initialize();
    void Load();
    // Shows the frame at the size that holds a whole image window beside the panes, or maximised when
    // the screen's available area is too small for that.
    void ShowAtOpeningSize();
    bool QueryUnload(UnloadMode mode) override;
    void FormUnload() override;
    // The session manager's request to save, at a checkpoint or before the session ends: the close's
    // question when `mayAsk`, then the settings file. Nothing is unloaded: the session manager ends the
    // program later, or not at all. False when the user answered Cancel; nothing is written then.
    bool CommitAtSessionRequest(bool mayAsk);
    // The close at the session's end, or on a signal: nobody is asked, the close goes on as after No, and
    // every window's own question is passed over.
    void UnloadAtSessionEnd();
    // The close's question whether to save the recorded script, when recording with unsaved items; Yes
    // exports it. A script the question was already answered for, unchanged since, is not asked about
    // again. False when the user answered Cancel.
    bool AskToSaveScript();

    bool m_bInitialized = false;
    qint32 m_lImgMax = 0;
    qint32 m_lImgDbMax = 0;
    qint32 m_lCamCount = 0;
    Variant m_vntExtCamCount;
    qint32 defaultId() const { return m_lDefaultID; }

    // --- Commands --------------------------------------------------------------------------------
    void mnuFileItem_Click(int index);
    void mnuEditItem_Click(int index);
    void mnuViewItem_Click(int index);
    void mnuToolItem_Click(int index);
    void mnuScriptItem_Click(int index);
    void mnuWindowItem_Click(int index);
    void mnuHelpItem_Click(int index);
    // Buttons are numbered from 1, as the toolbar lists them.
    void tbrMain_ButtonClick(int button);

    // The path of the middleware's script manager for a program folder.
    static QString ScriptManagerPath(const QString &programFolder);

    // --- State refresh and status bar ---------------------------------------------------------------
    void timReflesh_Timer();
    void RefreshTlbar();
    void RefreshMenuBar();
    void DisplayConnectedStbr() override;
    void UpdateRobotValueButtons() override;

    // --- Panes -------------------------------------------------------------------------------------
    FramePanes panes;
    void applyPanes();
    // Twips of the frame used by the pane rules.
    int outerHeightTwips() const;
    int statusBarHeightTwips() const;

    // --- Object tree requests -------------------------------------------------------------------------
    // Go: the ID box's number (0 for the default image) selects its node and opens it; silent on
    // any failure.
    void Go();
    // Opens the image window of the selected node, or brings the one open for its ID to the top; a
    // failure is written to the log.
    void OpenRequest();
    qint32 ImgMax() const override { return m_lImgMax; }
    qint32 ImgDbMax() const override { return m_lImgDbMax; }
    void SetHelpString(qint32 lImageID, const QString &strHelp) override;

    // --- Main-screen view ------------------------------------------------------------------------------
    // The view, loaded hidden on first use.
    frmScreen *MainScreen();
    void ShowMainScreen() override;
    void RaiseMainScreen() override;
    void SetMainScreen(qint32 lImageID, qint32 lDisplayID) override;
    QList<QAction *> RotationMenuItems() const override;
    QList<QAction *> GridMenuItems() const override;
    void AddChildWindow(QWidget *child, Qt::WindowFlags flags) override { addChild(child, flags); }
    void ShowChildWindow(QWidget *child) override { showChild(child); }

    // --- Script viewer -------------------------------------------------------------------------------
    // The viewer, loaded hidden on its first reference.
    frmScript *ScriptViewer();
    bool isViewerVisible() const override;
    void setViewerText(const QString &text) override;
    void scriptChanged() override;

    // --- Controls, named as the window names them -----------------------------------------------------
    QMdiArea *mdiArea;
    QWidget *picFrame;
    QWidget *picVBar;
    QWidget *picHBar;
    QLabel *lblObject;
    QTreeWidget *treeImage;
    QLabel *lblLog;
    QPlainTextEdit *txtLog;
    QToolBar *tbrMain;
    QLineEdit *txtID;
    QLabel *lblID;
    QTimer *timReflesh;
    QLabel *stbrPanel[4];
    QLabel *stbrPicture; // the picture of panel 4
    QMenu *mnuFile, *mnuEdit, *mnuView, *mnuTool, *mnuScript, *mnuWindow, *mnuHelp;
    QMenu *mnuRot, *mnuGrid;
    QList<QAction *> mnuFileItem, mnuEditItem, mnuViewItem, mnuToolItem, mnuScriptItem, mnuWindowItem,
        mnuHelpItem;
    QList<QAction *> mnuRotItem, mnuGridItem;
    CommonDialog dlgSaveFile;

    // A toolbar button by its number (1 to 23) or key ("Cut", "RecStart", ...).
    QAction *button(int number) const { return m_buttons.value(number); }
    QAction *button(const QString &key) const;
    // The tree node with a key, or nullptr.
    QTreeWidgetItem *node(const QString &key) const { return m_nodes.value(key); }
    QString statusPanel4PictureKey() const { return m_panel4Picture; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildPanes();
    void buildStatusBar();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text,
                             const QString &picture);
    void addImageNode(QTreeWidgetItem *parent, qint32 id, const std::shared_ptr<OzarFile> &temp);
    void setRecordingState(int command);
    void arrangeChildren(int how);
    void refreshWindowList();
    void logPaneMouseDown(QMouseEvent *event);
    void layoutCentral();
    // A child window of the frame: added once, then shown and brought to the top.
    int leftColumnWidth() const; // the panes and their bar, in pixels
    void addChild(QWidget *child, Qt::WindowFlags flags);
    void showChild(QWidget *child);
    // Runs a menu command: a failure that escapes it is shown in a box.
    void menuCommand(const std::function<void()> &command);

    qint32 m_lDefaultID = 0;
    QHash<QString, QTreeWidgetItem *> m_nodes;
    QHash<int, QAction *> m_buttons;
    QHash<QString, int> m_buttonKeys;
    QList<QAction *> m_windowListActions;
    QString m_panel4Picture;
    QWidget *m_central = nullptr;
    QPointer<frmScript> m_script;
    bool m_closing = false;
    // The script (clear count and body length: the body only grows between clears) that the question
    // whether to save was last answered Yes or No for.
    std::optional<std::pair<quint64, qsizetype>> m_scriptAnswered;
    bool m_scriptRefreshQueued = false;
    // How much of the recorder's body the viewer shows, and the recorder's clear count then.
    qsizetype m_viewerBodyShown = 0;
    quint64 m_viewerClears = 0;
};

// The frame, while it is loaded.
frmMDI *MainFrame();
