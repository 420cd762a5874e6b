#pragma once

#include "core/Forms.h"
#include "platform/AutomationError.h"
#include "platform/Variant.h"
#include "tools/CameraPropertyRows.h"
#include "tools/CameraSettingTransfer.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class OzarController;
class OzarFile;
class OzarVariable;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

// The USB cameras of a ZT8 controller: connection, live camera properties, format and frame rate,
// and the transfer of the shown settings to the controller.
class frmCameraSettingZT8 : public QWidget, public Form {
    Q_OBJECT
public:
    // The loaded tool, or a new one loaded now as a top-level window of its own; nullptr when its
    // load failed (the failure was shown and the window unloaded).
    static frmCameraSettingZT8 *Instance();

    frmCameraSettingZT8();
    ~frmCameraSettingZT8() override;

    // The load: the controller "Xelt_CAM", the disconnected controls and the camera list. Raises.
    void Load();
    // Never refused; removes the controller and the camera file, ignoring failures.
    bool QueryUnload(UnloadMode mode) override;

    // --- Handlers ------------------------------------------------------------------------------------
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdSetCameraFormat_Click();
    void cmdSetCameraFrameRate_Click();
    void cmdSendParam_Click();
    void chkCamCtrl_Click(int index);
    void chkVideoProcAmp_Click(int index);
    void sldCamCtrl_Change(int index);
    void sldVideoProcAmp_Change(int index);
    void timerCameraCtrl_Timer();

    // --- Controls, named as the window names them ----------------------------------------------------
    QLabel *labCameraID;
    QComboBox *cmbCameraID;
    QPushButton *cmdConnect;
    QPushButton *cmdDisconnect;
    QPushButton *cmdSendParam;
    QLabel *labCameraName;
    QGroupBox *fraCameraFormat;
    QLabel *labCameraFormat;
    QComboBox *cmbCameraFormat;
    QPushButton *cmdSetCameraFormat;
    QLabel *labCameraFrameRate;
    QLineEdit *txtCameraFrameRate;
    QPushButton *cmdSetCameraFrameRate;
    std::array<QGroupBox *, 2> fraCamCtrl{};
    std::array<QLabel *, 7> labCamCtrl{};
    std::array<QSlider *, 7> sldCamCtrl{};
    std::array<QLineEdit *, 7> txtCamCtrl{};
    std::array<QCheckBox *, 7> chkCamCtrl{};
    std::array<QLabel *, 10> labVideoProcAmp{};
    std::array<QSlider *, 10> sldVideoProcAmp{};
    std::array<QLineEdit *, 10> txtVideoProcAmp{};
    std::array<QCheckBox *, 10> chkVideoProcAmp{};
    QTimer *timerCameraCtrl;

    // --- State ---------------------------------------------------------------------------------------
    std::shared_ptr<OzarController> m_oCamController;
    std::shared_ptr<OzarVariable> m_oCamCount;
    std::shared_ptr<OzarFile> m_oCamFile;

    // The controls as Send reads them.
    CameraSettingSnapshot settingSnapshot() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Row {
        QLabel *label;
        QSlider *slider;
        QLineEdit *value;
        QCheckBox *autoBox;
    };
    Row row(CameraFamily family, int p) const;
    void buildFamily(CameraFamily family);
    // Whether every caption, and four digits in each value box, fit their places in that font.
    bool textsFit(const QFont &font) const;
    void fitFont();

    bool ExecCommand(const QString &strCommand, const Variant &vntParam, Variant &vntResult);
    // The camera file's ID, read again for every call.
    Variant cameraId() const;
    void ResetControls();
    void LoadFamily(CameraFamily family);
    void LoadCameraFormat();
    void LoadCameraFrameRate();
    void Disconnect();
    void Connect();
    void AutoClicked(CameraFamily family, int p);
    void SliderChanged(CameraFamily family, int p);
    void SendSettings();
    bool TransferSettingProgram();

    // Runs a handler. The outermost one reports a failure with the tool box and disconnects; one run by
    // a code change inside another hands its failure to that one (see setBox and setSlider).
    void runHandler(const std::function<void()> &body);
    // A code change of a box or slider, which runs its handler; that handler's failure raises here.
    void setBox(QCheckBox *box, bool ticked);
    void setSlider(QSlider *slider, int value);
    void raiseNestedFailure();

    int m_handlerDepth = 0;
    std::optional<AutomationError> m_nestedFailure;
};
