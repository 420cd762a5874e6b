#pragma once

// The module state every window shares, and the helpers several windows use.

#include "core/clsLogMsg.h"
#include "core/clsScriptGen.h"
#include "core/modSettings.h"
#include "platform/AutomationError.h"
#include "platform/CommonDialog.h"
#include "platform/Services.h"
#include "platform/Variant.h"
#include "platform/ozar/Ozar.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QWidget;

// --- Module state ------------------------------------------------------------------------------------
extern std::shared_ptr<OzarEngine> g_oEngine;
extern std::shared_ptr<OzarController> g_oIpr;
extern std::shared_ptr<OzarController> g_oZT8Ctrl;
extern std::shared_ptr<OzarVariable> g_oModeVar;
extern std::shared_ptr<OzarController> g_oRobotCtrl;
extern std::array<std::shared_ptr<OzarVariable>, 5> g_oRobotVars; // I[*], F[*], D[*], S[*], T[*]
extern std::unique_ptr<clsLogMsg> g_oLogMsg;
extern std::unique_ptr<clsScriptGen> g_oScriptGen;
extern QString g_strAppTitle;
extern bool g_bLocal;
extern QString g_strServer;
extern QString g_strDatabase;
extern bool g_bFlagMDBFile;
extern bool g_bScriptModified;
// The text control whose selection Cut, Copy and Paste act on: a QLineEdit, QPlainTextEdit or
// QTextEdit, or none.
extern QPointer<QWidget> g_oEditTarget;

// Puts the module state back to what a fresh process holds.
void ResetModuleState();

// --- Links to windows of the frame -------------------------------------------------------------------
// The script viewer, as RecordScript and ClearScript need it; the frame registers it.
class ScriptViewerLink {
public:
    virtual ~ScriptViewerLink() = default;
    virtual bool isViewerVisible() const = 0;
    virtual void setViewerText(const QString &text) = 0;
    // The recorded script grew while the viewer is visible. The viewer may show it once the event in
    // hand has been handled, so a burst of items sets its text once.
    virtual void scriptChanged() = 0;
};
void SetScriptViewerLink(ScriptViewerLink *link);
// The frame window whose pointer SaveTextFile changes; none before the frame exists.
void SetFrameWindow(QWidget *frame);
QWidget *FrameWindow();

// --- Helpers -----------------------------------------------------------------------------------------
// Runs one step whose failure is passed over: the steps after it still run.
template<typename Step>
void PassOver(Step step) {
    try {
        step();
    } catch (...) {
    }
}

void BringWindowTop(QWidget *window, QWidget *insertAfter = nullptr);

void EditCopy();
void EditCut();
void EditPaste();

// mode 0 save, 1 open. The chosen path, or "" on Cancel or any failure.
QString ShowFileDialog(CommonDialog &dlg, qint32 mode, const QString &strFilter, const QString &strTitle,
                       const QString &strDefExt, const QString &strFileName, const QString &strInitDir,
                       qint32 lFlags);

// In remote mode, what needs the controller's mode 1 reads "@MODE" first: any other value shows text
// 21003 (exclamation, OK, default title) and gives false. Local mode reads nothing. A failed read raises.
bool RemoteModeAllows();

// The box of a failed command: "ERROR 0x", the number in upper-case hexadecimal, " : " and the
// description, with the given icon (MsgBox::Exclamation, or 0 for none) and the program's title.
void ShowCommandError(const AutomationError &error, int icon = MsgBox::Exclamation);
// The plainer box of a failed load step or activation: "ERROR ", the number in hexadecimal, " : " and
// the description, OK only and no title.
void ShowStepError(const AutomationError &error);
// The box of a failed tool step: the description, " : " and the number in upper-case hexadecimal
// without a prefix, OK only, no icon and no title.
void ShowToolError(const AutomationError &error);

// Writes the bytes so that the file holds exactly them: a temporary file replaces the old one only when
// whole (in place where none can be made beside it). Raises 75 (path/file access error) on failure.
void WriteWholeFile(const QString &path, const QByteArray &bytes);

// Writes the text as UTF-8; on failure shows "Save Failed." and the path and returns false.
bool SaveTextFile(const QString &strPath, const QString &strText);

// The one entry through which windows record script items.
void RecordScript(const QString &strCode, qint32 lStyle, const QString &strArg, const QString &strReturn,
                  bool bCrLf);
void ClearScript();

// The 22 value-type names of typed-parameter fields.
extern const std::array<const char *, 22> kValueTypeNames;
void FillValueTypeCombo(QComboBox *combo);
qint32 ComboIndexToVarType(qint16 index);
Variant TextToVariant(const QString &strText, qint16 index);
QString VariantToText(const Variant &value);

// A picture from a BMP byte image (a byte array of any lower bound); a null image when the bytes are
// no picture.
QImage PictureFromBytes(const Variant &bytes);
