#pragma once

#include "core/Forms.h"
#include "platform/CommonDialog.h"
#include "platform/ozar/Ozar.h"
#include "propgrid/clsPropertyGridItems.h"

#include <QMap>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class uctlPropertyGrid;

// The triangulation tool: a child window of the frame that runs the image provider's four
// triangulation commands on command objects of "ipr".
class frmTriangulation : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmTriangulation(QWidget *parent = nullptr);
    ~frmTriangulation() override;

    // Adds the command objects and builds the parameter sets; a failure is logged and leaves the
    // tool unusable until it is closed. Never raises.
    void Load();
    // Asks nothing: stops the repeat and removes every command of "ipr", logged and recorded only
    // when the user closes the window.
    bool QueryUnload(UnloadMode mode) override;
    // Releases the command objects.
    void FormUnload() override;

    // --- Handlers ------------------------------------------------------------------------------------
    // Shows the parameter set of the chosen command.
    void cmbExeCmd_Click();
    // The XML file and slider editors of the custom rows.
    void upgParameter_CustomEditClick(bool &Commit, QString &NewString);
    // Executes the chosen command once, or starts repeating it when Repeat is ticked. A value still
    // open in the grid's editor is committed first.
    void cmdExec_Click();
    // Ends the repeat.
    void cmdCancel_Click();
    // One tick of the repeat timer: executes again while repeating.
    void timRefresh_Timer();

    // --- Controls, named as the window names them ----------------------------------------------------
    QGroupBox *fraExec;
    std::array<QLabel *, 2> lblExec{};
    QComboBox *cmbExeCmd;
    uctlPropertyGrid *upgParameter;
    QCheckBox *chkRepeat;
    QPushButton *cmdExec;
    QPushButton *cmdCancel;
    QGroupBox *fraRes;
    std::array<QLabel *, 3> lblRes{};
    std::array<QLineEdit *, 3> txtRes{};
    QTimer *timRefresh;
    CommonDialog dlgCommon;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // A caption longer than its designed place in the current language and font widens it, and the
    // control beside it gives way, so every caption reads whole.
    void fitTexts();
    void ShowCommandParameters();
    // One run of the chosen command; every failure ends in one error line.
    void Execute();

    std::array<QString, 4> m_strCmdVar;
    std::array<std::shared_ptr<OzarCommand>, 4> m_oCmd;
    QMap<QString, std::shared_ptr<clsPropertyGridItems>> m_colParamItems;
    qint32 m_lTemplateID = 0;
    QString m_strLogPrefix;
    bool m_bRepeat = false;
    // True while a run is in hand: a tick from a nested event loop does not start another.
    bool m_executing = false;
};
