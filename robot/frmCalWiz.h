#pragma once

#include "core/Forms.h"
#include "platform/Variant.h"
#include "platform/ozar/Ozar.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <utility>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTimer;

// The calibration wizard: five pages shown one at a time, leading through a camera calibration from
// chessboard images, a robot calibration from world and robot point pairs, or both. One window in the
// whole program; shown modal from the Tool menu and modeless for an automation client.
//
// Its code is split by page: frmCalWiz.cpp (frame, opening, closing, page flow), frmCalWizCapture.cpp
// (pages 1 and 2: parameters, live preview, captures), frmCalWizPoints.cpp (page 3: point pairs, and
// the calibration run).
class frmCalWiz : public QDialog, public Form {
    Q_OBJECT
public:
    // The loaded wizard, or nullptr.
    static frmCalWiz *Loaded();
    // The loaded wizard, or a new one loaded now (its owner: parent). A failing load releases the
    // window and what it added, asks nothing, and raises.
    static frmCalWiz &Instance(QWidget *parent = nullptr);

    explicit frmCalWiz(QWidget *parent = nullptr);
    ~frmCalWiz() override;

    // --- Frame, opening and closing (frmCalWiz.cpp) -----------------------------------------------------
    // The opening steps. A failure removes what they added ("Img", "RCRobot") and passes to the caller,
    // who then unloads the window.
    void Load();
    bool QueryUnload(UnloadMode mode) override;
    void FormUnload() override;
    // Modal from the Tool menu; returns when the wizard was closed.
    void ShowModal();
    // Unloads as when the session ends: no close question (the automation's bus is gone).
    void UnloadWithoutQuestion();

    // The current page, 0 to 4.
    int currentPage() const;
    // Makes a page current and runs its activation (forward moves initialise pages 2 and 3).
    void SetPage(int page);
    void optCourse_Click(int index);
    void cmdNext_Click();
    void cmdBack_Click();
    // Cancel on pages 0 to 3 and Close on page 4: an ordinary close request.
    void cmdCancel_Click();
    void cmdOK_Click();

    // The main window's image-slot count, or "@Img_Max" of "ipr" read at load when there is no frame.
    qint32 ImgSlotCount() const;

    // --- Pages 1 and 2: parameters, live preview, captures (frmCalWizCapture.cpp) -----------------------
    void InitImageCapturePage();
    void UpdateImagePageButtons();
    // Writes the BMP bytes to "Temp.bmp" in the program's folder and shows them in imgCALView.
    void ShowCapturedImage(const Variant &bytes);
    // The focus checks of the two ID boxes; false keeps the focus in the box with its text selected.
    bool txtCameraID_Validate();
    bool txtCurImgID_Validate();
    void cmdChangeCurImgID_Click();
    void cmdAddImage_Click();
    void cmdDeleteImage_Click();
    void lstCALView_Click();
    void cmbTopID_Click();
    // One tick of the 50 ms live preview; silent on any failure.
    void timRefresh_Timer();

    // --- Page 3: point pairs (frmCalWizPoints.cpp) ------------------------------------------------------
    void InitPointMappingPage();
    void UpdatePointPageButtons();
    void cmdAddRobot_Click();
    void cmdEditRobot_Click();
    void cmdDeleteRobot_Click();
    void cmdGetCurPos_Click();
    // The user's choice of a row (mouse or keys); never the wizard's own moves of the current cell.
    void flgPoints_SelChange();

    // --- The calibration run (frmCalWizPoints.cpp) ------------------------------------------------------
    // Runs the course's calibration commands; true on success, else its box was shown.
    bool ExecuteCalibration();

    // --- Wizard state -----------------------------------------------------------------------------------
    std::shared_ptr<OzarFile> m_oImgFile;
    std::shared_ptr<OzarVariable> m_oCurPos;
    qint32 m_lCourse = 0;
    // The captured images in capture order, each under its running number as text.
    QList<std::pair<QString, Variant>> m_colImages;
    qint32 m_lImgCount = 0;

    // --- Controls, named as the window names them -------------------------------------------------------
    QStackedWidget *stbWizard = nullptr;
    std::array<QWidget *, 5> picSheet{};
    std::array<QLabel *, 5> lblCal{};
    std::array<QPushButton *, 4> cmdBack{};
    std::array<QPushButton *, 4> cmdNext{};
    std::array<QPushButton *, 4> cmdCancel{};
    QPushButton *cmdOK = nullptr;
    // Page 0
    std::array<QRadioButton *, 3> optCourse{};
    // Page 1
    QLineEdit *txtCameraID = nullptr;
    QGroupBox *fraCalCamera = nullptr;
    QLineEdit *txtSaveID = nullptr;
    QLineEdit *txtCALCamW = nullptr;
    QLineEdit *txtCALCamH = nullptr;
    QLineEdit *txtCALCamSize = nullptr;
    QLineEdit *txtCALCamFlag = nullptr;
    // Page 2
    QLabel *picCamera = nullptr;
    QLineEdit *txtCurImgID = nullptr;
    QPushButton *cmdChangeCurImgID = nullptr;
    QListWidget *lstCALView = nullptr;
    QComboBox *cmbTopID = nullptr;
    QLabel *imgCALView = nullptr;
    QPushButton *cmdAddImage = nullptr;
    QPushButton *cmdDeleteImage = nullptr;
    QTimer *timRefresh = nullptr;
    // Page 3
    QTableWidget *flgPoints = nullptr;
    QLineEdit *txtRobotID = nullptr;
    QLineEdit *txtWorldX = nullptr;
    QLineEdit *txtWorldY = nullptr;
    QLineEdit *txtWorldZ = nullptr;
    QLineEdit *txtRobotX = nullptr;
    QLineEdit *txtRobotY = nullptr;
    QLineEdit *txtRobotZ = nullptr;
    QPushButton *cmdGetCurPos = nullptr;
    QPushButton *cmdAddRobot = nullptr;
    QPushButton *cmdEditRobot = nullptr;
    QPushButton *cmdDeleteRobot = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    // Each file builds its pages' controls into the page given and wires them.
    void buildCapturePages(QWidget *page1, QWidget *page2);
    void buildPointsPage(QWidget *page3);
    // The focus checks of page 1 and 2 boxes, from the shared event filter; true when taken.
    bool captureEvent(QObject *watched, QEvent *event);

    // --- Frame state (frmCalWiz.cpp) ---
    // Makes the heading, the separator and the button row of every page, and page 0's courses.
    void buildFrame();
    // Enables only the current page.
    void enableCurrentPage();
    // "@Img_Max" of "ipr", added by a load without a frame and removed by the unload.
    std::shared_ptr<OzarVariable> m_oImgMaxVar;
    qint32 m_lImgMax = 0;
    // --- Capture state (frmCalWizCapture.cpp) ---
    // An ID box that the focus left while its text failed the check; a click on a control that checks
    // (anything but Back and Cancel) brings the focus back to it instead.
    QLineEdit *m_pendingIdBox = nullptr;
    // Set while the wizard itself changes the capture list: its own changes run no click handling.
    bool m_bListByCode = false;
    // The box's check; a failure keeps the focus in the box with its whole text selected.
    bool checkIdBox(QLineEdit *box);
    void pullBackToIdBox();
    // Lets the check see clicks on the controls that act on the ID boxes' values.
    void guardIdBoxes();
    bool skipsIdCheck(const QObject *widget) const;
    // The index of the selected capture in lstCALView, or -1.
    int selectedCapture() const;
    // Chooses the base image of that running number again after cmbTopID changed, or none.
    void chooseBaseImage(const QString &key);
    // --- Points and run state (frmCalWizPoints.cpp) ---
    // The point list as the wizard counts its rows; flgPoints shows it without the header row.
    std::shared_ptr<class CalWizPointList> m_points;
    // Set while the wizard itself moves flgPoints' current cell: its own moves run no selection handling.
    bool m_bPointsByCode = false;
    // Shows the point list in flgPoints with its current row.
    void showPointList();
};
