/*
 * Holds the state the program's windows share and the helpers they call. The globals hold the
 * engine connection, controllers, variables, log and script generator, and ResetModuleState
 * returns them, with the registered viewer link and frame, to their initial values. Script items
 * are recorded through RecordScript, which asks clsScriptGen to append and then notifies the
 * viewer link; the clipboard commands act on the control that g_oEditTarget names. Typed-parameter
 * fields map combo indexes to type numbers through two parallel tables, and convert between text
 * and Variants with one shared VariantTextConverter.
 */
#include "core/modMain.h"

#include "core/modLocale.h"
#include "platform/AutomationError.h"
#include "platform/BmpPicture.h"
#include "platform/Services.h"
#include "platform/VariantTextConverter.h"
#include "platform/WholeFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

std::shared_ptr<OzarEngine> g_oEngine;
std::shared_ptr<OzarController> g_oIpr;
std::shared_ptr<OzarController> g_oZT8Ctrl;
std::shared_ptr<OzarVariable> g_oModeVar;
std::shared_ptr<OzarController> g_oRobotCtrl;
std::array<std::shared_ptr<OzarVariable>, 5> g_oRobotVars;
std::unique_ptr<clsLogMsg> g_oLogMsg;
std::unique_ptr<clsScriptGen> g_oScriptGen;
QString g_strAppTitle;
bool g_bLocal = false;
QString g_strServer;
QString g_strDatabase;
bool g_bFlagMDBFile = false;
bool g_bScriptModified = false;
// A QPointer, so a destroyed target control reads as null and the edit commands leave it alone.
QPointer<QWidget> g_oEditTarget;

namespace {
// Not owned here; the frame registers it and ResetModuleState forgets it.
ScriptViewerLink *g_scriptViewer = nullptr;
QPointer<QWidget> g_frame;

// Shared by TextToVariant and VariantToText.
VariantTextConverter &converter() {
    // Made on first use and kept, as the log keeps its own.
    static VariantTextConverter instance;
    return instance;
}

// Type numbers by combo index, aligned with the first 21 names of kValueTypeNames, so index 10
// "BSTR" maps to 8. The last name has no number, so ComboIndexToVarType gives -1 for it.
constexpr qint32 kValueTypeNumbers[] = {0,    1,    11,   17,   2,    3,    4,    5,    6,    7,   8,
                                        8203, 8209, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8204};

// Each name ends with ")" because VariantToText has already written " (" or " (ARRAY | " before
// it; I1 shows as UI1.
QString valueTypeName(int vt) {
    switch (vt) {
    case VT_EMPTY:
        return QStringLiteral("EMPTY)");
    case VT_NULL:
        return QStringLiteral("NULL)");
    case VT_BOOL:
        return QStringLiteral("BOOL)");
    case VT_I1:
    case VT_UI1:
        return QStringLiteral("UI1)");
    case VT_I2:
        return QStringLiteral("I2)");
    case VT_UI2:
        return QStringLiteral("UI2)");
    case VT_I4:
        return QStringLiteral("I4)");
    case VT_UI4:
        return QStringLiteral("UI4)");
    case VT_R4:
        return QStringLiteral("R4)");
    case VT_R8:
        return QStringLiteral("R8)");
    case VT_CY:
        return QStringLiteral("CY)");
    case VT_DATE:
        return QStringLiteral("DATE)");
    case VT_BSTR:
        return QStringLiteral("BSTR)");
    case VT_VARIANT:
        return QStringLiteral("VARIANT)");
    default:
        return QStringLiteral("?)");
    }
}

// QTextCursor marks line breaks inside a selection with the paragraph separator; they are turned
// into '\n' so copied text has ordinary line ends.
QString selectedText(QWidget *w) {
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->selectedText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return rich->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return QString();
}

// Replaces the selection the way code does, also in a locked box.
void replaceSelection(QWidget *w, const QString &text) {
    // With no selection, the text goes in at the cursor. "abcdef" with "cd" selected and "X"
    // inserted gives "abXef", with the cursor at 3.
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        QString all = line->text();
        qsizetype start = line->selectionStart();
        qsizetype length = line->selectedText().size();
        if (start < 0) {
            start = line->cursorPosition();
            length = 0;
        }
        all.replace(start, length, text);
        line->setText(all);
        line->setCursorPosition(int(start + text.size()));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        QTextCursor cursor = plain->textCursor();
        // insertText replaces the selection, or inserts at the cursor when there is none, and the
        // moved cursor is set back on the edit.
        cursor.insertText(text);
        plain->setTextCursor(cursor);
    } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
        QTextCursor cursor = rich->textCursor();
        cursor.insertText(text);
        rich->setTextCursor(cursor);
    }
}

} // namespace

const std::array<const char *, 22> kValueTypeNames = {
    "EMPTY",      "NULL",       "BOOL",       "UI1",        "I2",           "I4",           "R4",
    "R8",         "CY",         "DATE",       "BSTR",       "ARRAY | BOOL", "ARRAY | UI",   "ARRAY | I2",
    "ARRAY | I4", "ARRAY | R4", "ARRAY | R8", "ARRAY | CY", "ARRAY | DATE", "ARRAY | BSTR", "ARRAY | VARIANT",
    "(Unkown)"};

// Also replaces the settings record with a fresh one and drops the viewer link and the frame.
void ResetModuleState() {
    g_oEngine.reset();
    g_oIpr.reset();
    g_oZT8Ctrl.reset();
    g_oModeVar.reset();
    g_oRobotCtrl.reset();
    g_oRobotVars = {};
    g_oLogMsg.reset();
    g_oScriptGen.reset();
    g_strAppTitle.clear();
    g_bLocal = false;
    g_strServer.clear();
    g_strDatabase.clear();
    g_bFlagMDBFile = false;
    g_bScriptModified = false;
    g_oEditTarget = nullptr;
    g_Settings = SettingsRec();
    g_scriptViewer = nullptr;
    g_frame = nullptr;
}

void SetScriptViewerLink(ScriptViewerLink *link) {
    g_scriptViewer = link;
}
void SetFrameWindow(QWidget *frame) {
    g_frame = frame;
}
QWidget *FrameWindow() {
    return g_frame;
}

// When the window sits in an MDI subwindow, the subwindow is the one shown and raised, so the
// window comes forward inside the frame.
void BringWindowTop(QWidget *window, QWidget *insertAfter) {
    Q_UNUSED(insertAfter);
    if (!window)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QWidget *top = sub ? static_cast<QWidget *>(sub) : window;
    top->show();
    top->raise();
    top->activateWindow();
    // A child window of the frame also becomes the frame's active child.
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
}

// The clipboard is cleared first, so copying with no target leaves it empty, and copying with
// nothing selected leaves an empty text.
void EditCopy() {
    QWidget *target = g_oEditTarget;
    ClipboardService &clipboard = Services::clipboard();
    clipboard.clear();
    if (target)
        clipboard.setText(selectedText(target));
}

// Copies before deleting, so the removed text ends up on the clipboard.
void EditCut() {
    EditCopy();
    if (QWidget *target = g_oEditTarget)
        replaceSelection(target, QString());
}

// The clipboard text replaces the current selection, or goes in at the cursor.
void EditPaste() {
    if (QWidget *target = g_oEditTarget)
        replaceSelection(target, Services::clipboard().text());
}

QString ShowFileDialog(CommonDialog &dlg, qint32 mode, const QString &strFilter, const QString &strTitle,
                       const QString &strDefExt, const QString &strFileName, const QString &strInitDir,
                       qint32 lFlags) {
    // CancelError makes Cancel raise, and the catch turns that into "". A mode other than 0 or 1
    // opens nothing and returns strFileName as it was set.
    try {
        dlg.Flags = lFlags;
        dlg.CancelError = true;
        dlg.FileName = strFileName;
        dlg.DefaultExt = strDefExt;
        dlg.DialogTitle = strTitle;
        dlg.Filter = strFilter;
        dlg.InitDir = strInitDir;
        if (mode == 0)
            dlg.ShowSave();
        else if (mode == 1)
            dlg.ShowOpen();
        return dlg.FileName;
    } catch (...) {
        return QString();
    }
}

namespace {
// The number is taken as unsigned, so a negative one prints as eight hexadecimal digits: -1 gives
// "FFFFFFFF".
QString errorNumber(const AutomationError &error) {
    return QString::number(quint32(error.number()), 16).toUpper();
}
} // namespace

// g_oModeVar must be set whenever g_bLocal is false; it is read on every call.
bool RemoteModeAllows() {
    if (g_bLocal)
        return true;
    if (g_oModeVar->Value().toI4() == 1)
        return true;
    Services::messageBox().show(ResStr(Variant(qint32(21003))), MsgBox::OKOnly | MsgBox::Exclamation,
                                QString());
    return false;
}

void ShowCommandError(const AutomationError &error, int icon) {
    Services::messageBox().show(QStringLiteral("ERROR 0x") + errorNumber(error) + QStringLiteral(" : ") +
                                    error.description(),
                                MsgBox::OKOnly | icon, g_strAppTitle);
}

void ShowStepError(const AutomationError &error) {
    Services::messageBox().show(QStringLiteral("ERROR ") + errorNumber(error) + QStringLiteral(" : ") +
                                    error.description(),
                                MsgBox::OKOnly, QString());
}

void ShowToolError(const AutomationError &error) {
    Services::messageBox().show(error.description() + QStringLiteral(" : ") + errorNumber(error),
                                MsgBox::OKOnly, QString());
}

// Checking the size after the write catches a file that ends up shorter or longer than the bytes.
void WriteWholeFile(const QString &path, const QByteArray &bytes) {
    if (!WholeFile::write(path, bytes, true) || QFileInfo(path).size() != bytes.size())
        throw AutomationError(ErrNo::PathFileAccess);
}

// The frame's pointer is set to 11 only while writing, and the earlier one is restored afterwards,
// also on failure; a failure is reported by a message box and never raised.
bool SaveTextFile(const QString &strPath, const QString &strText) {
    QWidget *frame = g_frame;
    const int previous = widgetPointer(frame);
    setWidgetPointer(frame, 11);
    const bool ok = WholeFile::write(strPath, strText.toUtf8(), true);
    if (!ok) {
        Services::messageBox().show(QStringLiteral("Save Failed.\r\n") + strPath,
                                    MsgBox::OKOnly | MsgBox::Exclamation, g_strAppTitle);
    }
    setWidgetPointer(frame, previous);
    return ok;
}

void RecordScript(const QString &strCode, qint32 lStyle, const QString &strArg, const QString &strReturn,
                  bool bCrLf) {
    // g_oScriptGen must exist. When it is not recording, nothing else happens: the viewer is not
    // told and the modified flag keeps its value.
    if (!g_oScriptGen->WriteScript(strCode, lStyle, strArg, strReturn, bCrLf))
        return;
    if (g_scriptViewer && g_scriptViewer->isViewerVisible())
        g_scriptViewer->scriptChanged();
    g_bScriptModified = true;
}

void ClearScript() {
    // After a clear the viewer's text is no longer a prefix, so a visible viewer gets the whole
    // script at once, header and footer included, instead of a change notice. g_bScriptModified is
    // left as it was.
    g_oScriptGen->Clear();
    if (g_scriptViewer && g_scriptViewer->isViewerVisible())
        g_scriptViewer->setViewerText(g_oScriptGen->ScriptText());
}

void FillValueTypeCombo(QComboBox *combo) {
    combo->clear();
    for (const char *name : kValueTypeNames)
        combo->addItem(QString::fromLatin1(name));
    // Index 10 is "BSTR", so a new field starts as text.
    combo->setCurrentIndex(10);
}

qint32 ComboIndexToVarType(qint16 index) {
    if (index < 0 || index > 20)
        return -1;
    return kValueTypeNumbers[index];
}

// The converter reads "type,text": index 5 ("I4") with "42" becomes "3,42", while EMPTY and NULL
// send the number alone. Index 21, or an index out of range, logs "Unknown Type" when a log exists
// and gives an empty value.
Variant TextToVariant(const QString &strText, qint16 index) {
    const qint32 vt = ComboIndexToVarType(index);
    if (vt == -1) {
        if (g_oLogMsg)
            g_oLogMsg->WriteLogMsg(QStringLiteral("Unknown Type"));
        return Variant();
    }
    const QString text = (vt == VT_EMPTY || vt == VT_NULL) ? QString::number(vt)
                                                           : QString::number(vt) + QLatin1Char(',') + strText;
    return converter().FromText(text);
}

// The converter's text is cut after its first comma, so a converter text "3,42" for an I4 value
// shows as "42 (I4)". A type above VT_ARRAY shows its element type after "ARRAY | ", and any
// failure gives "(Unknown)".
QString VariantToText(const Variant &value) {
    try {
        if (value.isEmpty())
            return QStringLiteral("(EMPTY)");
        if (value.isNull())
            return QStringLiteral("(NULL)");
        const QString text = converter().ToText(value, 0);
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        const QString shown = comma < 0 ? text : text.mid(comma + 1);
        const int vt = value.vt();
        if (vt > VT_ARRAY)
            return shown + QStringLiteral(" (ARRAY | ") + valueTypeName(vt - VT_ARRAY);
        return shown + QStringLiteral(" (") + valueTypeName(vt);
    } catch (...) {
        return QStringLiteral("(Unknown)");
    }
}

QImage PictureFromBytes(const Variant &bytes) {
    // Only a byte array is accepted; any other type, including a single byte, gives a null image.
    if (bytes.vt() != (VT_ARRAY | VT_UI1))
        return QImage();
    return LoadPictureFromMemory(bytes.array().bytes());
}
