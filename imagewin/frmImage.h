#pragma once

#include "catalog/CommandCatalog.h"
#include "core/Forms.h"
#include "imagewin/ImageLayout.h"
#include "imagewin/ParameterForms.h"
#include "platform/CommonDialog.h"
#include "platform/ozar/Ozar.h"
#include "propgrid/uctlPropertyGrid.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class PictureBox;
class frmHistogram;
class QCheckBox;
class QMimeData;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTimer;

// The child window of one image memory: its picture, the command catalogue with its two grids, and
// the tool buttons. It is bound to the provider file "img_" + ID while it is open.
class frmImage : public QWidget, public Form {
    Q_OBJECT
public:
    using ItemPtr = std::shared_ptr<clsPropertyGridItem>;

    explicit frmImage(QWidget *parent = nullptr);
    ~frmImage() override;

    // The outer size the window opens at, in twips.
    static constexpr int kOpeningWidth = 5490;
    static constexpr int kOpeningHeight = 11400;

    // --- Public state --------------------------------------------------------------------------------
    std::shared_ptr<OzarFile> m_ImageFile;
    std::shared_ptr<OzarFile> m_ImageScreen;
    qint32 m_lID = 0;
    double m_dateLastModify = 0;
    double m_dateLastResults = 0;

    // --- Opening and closing ---------------------------------------------------------------------------
    // The opening steps; a failure passes to the opener.
    void Load();
    bool QueryUnload(UnloadMode mode) override;

    // --- Catalogue and command selection ---------------------------------------------------------------
    CommandCollection &commands() { return m_colCommands; }
    qint32 m_lCmdCode = 0;
    qint32 workImageId() const { return m_lWorkImageID; }
    void AssignCommandCodes();
    void SelectCommand(bool bShowOnlyThis);
    void EnableCommandSelect(bool bEnabled);
    void UpdateCopyParamButton();
    // The selected tab's number, 1 to 13, as the design numbers the tabs.
    int selectedTab() const;
    // Selects a command as the user does: its tab, then its list entry.
    void chooseCommand(qint32 code);

    // --- Selection ---------------------------------------------------------------------------------------
    qint32 m_lSelShape = 0;
    qint32 m_lSelStartX = 0;
    qint32 m_lSelStartY = 0;
    qint32 m_lSelEndX = 0;
    qint32 m_lSelEndY = 0;
    void ParametersToSelection();
    void SelectionToParameters();

    // --- Parameter grid handlers ---------------------------------------------------------------------------
    void upgParameter_FormatText(ItemPtr &PropertyItem, QString &Text);
    void upgParameter_CustomEditClick(bool &Commit, QString &NewString);
    void upgParameter_Commit(ItemPtr &PropertyItem);
    void upgResult_EnterCell();
    void chkDrawResult_Click();

    // --- Picture refresh and result pick-up (frmImagePicture.cpp) -------------------------------------
    // One tick of the refresh timer: the repeat, then RefreshImage, then PollLastResult. A tick that
    // starts while another runs returns at once.
    void timRefresh_Timer();
    // Reloads the picture when the memory's stamp grew, draws the selection mark, auto-scrolls.
    void RefreshImage();
    // Takes over the last result of the current command recorded on the memory; never raises.
    void PollLastResult();

    // --- Selection and navigation (frmImageSelection.cpp) -----------------------------------------------
    // Auto-scroll steps per tick while a selection is dragged beyond the view; 0 = none.
    qint32 m_lScrollSpeedX = 0;
    qint32 m_lScrollSpeedY = 0;
    // The picture's events, positions in picture pixels. Failures are caught here, not reported.
    void picImage_MouseDown(Qt::MouseButton Button, double X, double Y);
    void picImage_MouseMove(Qt::MouseButtons Button, double X, double Y);
    void picImage_MouseUp(Qt::MouseButton Button);
    void picImage_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift);
    // A drop on picImage or picFrame: the first local file goes to LoadImageFile.
    void picImage_OLEDragDrop(const QMimeData *Data);
    void hsbImage_Change();
    void vsbImage_Change();
    // Shrinks a rectangle selection to the object inside it; the region of interest is restored.
    void FitSelectionToObject();

    // --- Image files (frmImageFiles.cpp) -------------------------------------------------------------------
    // Both log their call and "Succeeded."; a failure raises to the caller, which writes the error line.
    void LoadImageFile(const QString &strPath);
    void SaveImageFile(const QString &strPath);

    // --- Tool buttons (frmImageTools.cpp)
    // ------------------------------------------------------------------- The window's own histogram window,
    // made on the first Histogram click and unloaded with the window.
    QPointer<frmHistogram> m_frmHistogram;
    void cmdSaveImage_Click();
    void cmdLoadImage_Click();
    void cmdClearImage_Click();
    void cmdHist_Click();
    void cmdCapture_Click();
    void FormUnload() override;

    // --- Sending results to robot variables (frmImageRobot.cpp) ------------------------------------------
    // "R": the current command's last result into the robot controller's variables, from the first
    // number of the connection dialog's range; a failure writes the error line and ends the send.
    void cmdPutRCValue_Click();

    // --- Result overlay and main-screen link (frmImageOverlay.cpp) -------------------------------------
    // The memory's BMP bytes with the current result drawn on them in memory -2, or Empty.
    Variant DrawResultOverlay();
    bool CanDrawResult();
    // Tells the frame what the main screen shows for this window; raises to the caller.
    void UpdateMainScreen();
    void chkToMain_Click();

    // --- Execution -------------------------------------------------------------------------------------
    // Repeat mode: the refresh tick executes the selected command again.
    bool m_bRepeat = false;
    // Execute as the user clicks it: the parameter grid's open editor is committed first.
    void cmdExec_Click();
    void cmdCancel_Click();
    void chkRepeat_Click();
    // The selected command's call text to the clipboard.
    void cmdCopyParam_Click();
    // The result table to the clipboard.
    void cmdCopy_Click();
    // Empties every result row.
    void cmdClear_Click();
    // Keeps a raw result in the command's record and lays it out in its result rows; raises to the
    // caller.
    void ShowCommandResult(qint32 lCmdCode, const Variant &vntResult);
    // Writes a picked-up parameter array back into the parameter rows; never raises.
    void SetParameterValues(qint32 lCmdCode, const Variant &vntValues);
    void upgResult_FormatText(ItemPtr &PropertyItem, QString &Text);
    void upgResult_MouseMove();
    // What the selected command's parameter form reads.
    FormSource formSource();

    // --- Layout --------------------------------------------------------------------------------------------
    ImageLayout layout;
    void Form_Resize();
    void cmdEffect_Click();

    // --- Controls, named as the window names them ----------------------------------------------------------
    QFrame *picFrame;
    PictureBox *picImage;
    QScrollBar *hsbImage;
    QScrollBar *vsbImage;
    QPushButton *cmdCapture;
    QPushButton *chkToMain;
    QPushButton *cmdEffect;
    QFrame *fraExec;
    QTabBar *tabExecute;
    std::array<QComboBox *, 14> cmbExeCmd{}; // 1 to 13
    uctlPropertyGrid *upgParameter;
    uctlPropertyGrid *upgResult;
    QPushButton *cmdExec;
    QPushButton *cmdCancel;
    QCheckBox *chkRepeat;
    QCheckBox *chkDrawResult;
    QPushButton *cmdCopyParam;
    QPushButton *cmdCopy;
    QPushButton *cmdClear;
    QPushButton *cmdPutRCValue;
    QLabel *lblResult;
    QLabel *Label1[3];
    QPushButton *cmdHist;
    QPushButton *cmdClearImage;
    QPushButton *cmdSaveImage;
    QPushButton *cmdLoadImage;
    QTimer *timRefresh;
    CommonDialog dlgCommon;

    // The sub-window that holds it (its outer size), or the window itself.
    QWidget *outerWindow() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();
    // Routes the picture's and frame's mouse, key and drop events to their handlers; true when taken.
    bool pictureEvent(QObject *watched, QEvent *event);
    void connectPicture();
    void connectTools();
    // The origin of the file's region of interest; (0, 0) without one.
    QPoint roiOrigin();
    // The parameter rows' texts and, for SetROI's and Cut's rows, the selection; raises.
    void formatParameterText(ItemPtr &PropertyItem, QString &Text);

    void connectExecution();
    // One complete execution of the selected command, for a click and for a repeat tick.
    void Execute();
    void ExecuteControllerCommand(qint32 lCmdCode, const QString &strCmd, const QString &strQuotedCmd);
    void setResultLabel(const QString &text, const QColor &colour);

    // True while an execution runs: a tick from a nested event loop does not start another one, and
    // a result text that cannot be formed fails the execution instead of being passed over.
    bool m_executing = false;
    qint32 m_lWorkImageID = 0;
    QString m_strImgName;
    QString m_strLogPrefix;
    CommandCollection m_colCommands;
    bool m_bCameraImage = false;
    bool m_bCanCapture = false;
    bool m_assigning = false;

    // --- Picture refresh state (frmImagePicture.cpp) ---
    // True while a tick runs: a tick from a nested event loop returns at once.
    bool m_ticking = false;
    // Whether the window was unloaded (it may still exist, waiting for its deletion).
    bool unloaded() const;
    void reloadPicture();
    void setScrollRanges();
    void autoScroll();

    // --- Selection state (frmImageSelection.cpp) ---
    // Routes the picture's and its frame's events to eventFilter; both take drops, the picture clicks.
    void setupSelection();

    // --- Overlay state (frmImageOverlay.cpp) ---
};
