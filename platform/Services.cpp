/*
 * Puts the Qt implementations of the platform services behind the abstract interfaces of
 * Services.h and keeps one global pointer per service, each starting at its Qt object. The
 * Services accessors hand out the service in force. While the unattended switch is on, they hand
 * out objects that answer as if closed for message boxes, file dialogs and colour dialogs instead,
 * whatever service is set. The setters take nullptr to mean the Qt default again, and reset() puts
 * every pointer back and turns the switch off. Screen-wide and per-widget mouse pointers share one
 * table from pointer codes to Qt cursor shapes.
 */
#include "platform/Services.h"

#include "platform/Launcher.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace {

// A box closed without a click answers its Cancel, or its only button.
int closedAnswer(int style) {
    // Bits 0-2 pick the button set. For example, style 36 (YesNo 4 + Question 32) gives 36 & 7 =
    // 4, so a closed YesNo box answers Cancel (2).
    switch (style & 0x7) {
    case MsgBox::OKCancel:
    case MsgBox::AbortRetryIgnore:
    case MsgBox::YesNoCancel:
    case MsgBox::YesNo:
    case MsgBox::RetryCancel:
        return MsgBox::Cancel;
    default:
        return MsgBox::OK;
    }
}

// Shows a modal QMessageBox and maps its standard buttons back to the MsgBox answer numbers.
class QtMessageBox final : public MessageBoxService {
public:
    int show(const QString &text, int style, const QString &title) override {
        QMessageBox box;
        box.setText(text);
        box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
        // Bits 4-6 pick the icon. Exclamation (48) shows Qt's Warning icon, and 0 or any other
        // value shows none.
        switch (style & 0x70) {
        case MsgBox::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgBox::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgBox::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgBox::Information:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        // Pairs each Qt button with the answer it returns, in the order that the DefaultButton
        // bits count them.
        struct ButtonAnswer {
            QMessageBox::StandardButton button;
            int answer;
        };
        QList<ButtonAnswer> buttons;
        switch (style & 0x7) {
        case MsgBox::OKCancel:
            buttons = {{QMessageBox::Ok, MsgBox::OK}, {QMessageBox::Cancel, MsgBox::Cancel}};
            break;
        case MsgBox::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, MsgBox::Abort},
                       {QMessageBox::Retry, MsgBox::Retry},
                       {QMessageBox::Ignore, MsgBox::Ignore}};
            break;
        case MsgBox::YesNoCancel:
            buttons = {{QMessageBox::Yes, MsgBox::Yes},
                       {QMessageBox::No, MsgBox::No},
                       {QMessageBox::Cancel, MsgBox::Cancel}};
            break;
        case MsgBox::YesNo:
            buttons = {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}};
            break;
        case MsgBox::RetryCancel:
            buttons = {{QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Cancel, MsgBox::Cancel}};
            break;
        default:
            buttons = {{QMessageBox::Ok, MsgBox::OK}};
            break;
        }
        QMessageBox::StandardButtons all;
        for (const auto &b : buttons)
            all |= b.button;
        box.setStandardButtons(all);
        // DefaultButton3 is tested first, so a style with both bits set (768) chooses the third
        // button.
        const int defaultIndex = (style & MsgBox::DefaultButton3)   ? 2
                                 : (style & MsgBox::DefaultButton2) ? 1
                                                                    : 0;
        // value() falls back to the first button when the set is shorter, so YesNo with
        // DefaultButton3 makes Yes the default.
        box.setDefaultButton(buttons.value(defaultIndex, buttons.first()).button);
        // exec() gives back the clicked standard button. A value matching none of the shown
        // buttons falls through to the closed answer.
        const auto clicked = QMessageBox::StandardButton(box.exec());
        for (const auto &b : buttons) {
            if (b.button == clicked)
                return b.answer;
        }
        return closedAnswer(style);
    }
};

class QtFileDialog final : public FileDialogService {
public:
    QString choose(const Request &r) override {
        // The dialog opens over the active window, starting in the requested directory with the
        // filter text as given.
        QFileDialog dialog(QApplication::activeWindow(), r.title, r.directory, r.filter);
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // fileMustExist matters only when opening; a save dialog accepts a name that does not
        // exist yet.
        dialog.setFileMode(r.save ? QFileDialog::AnyFile
                                  : (r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
        // Each entry's text is the user's; its last group holds the patterns matched.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (!r.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(r.defaultSuffix);
        // filterIndex counts from 1. With "Text (*.txt);;All (*)" an index of 2 selects "All (*)",
        // while 0 or an index past the end keeps the dialog's own first filter.
        const QStringList filters = r.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        if (r.filterIndex > 0 && r.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[r.filterIndex - 1]);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
        // Cancel and an accepted dialog with no selection both give "". Only the first of several
        // selected paths is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }
    std::optional<QString> chooseFolder(QWidget *owner) override {
        // An empty URL is taken as cancel. A chosen item that is no local file yields "" rather
        // than nothing.
        const QUrl url = QFileDialog::getExistingDirectoryUrl(owner);
        if (url.isEmpty())
            return std::nullopt;
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
};

class QtClipboard final : public ClipboardService {
public:
    void clear() override { QGuiApplication::clipboard()->clear(); }
    void setText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
};

class QtProcess final : public ProcessService {
public:
    // Relative names and non-executable paths are refused before Qt is asked, so no PATH search
    // happens: "ls" gives false while "/bin/ls" may start.
    bool startDetached(const QString &program, const QStringList &arguments) override {
        if (!QFileInfo(program).isAbsolute() || !QFileInfo(program).isExecutable())
            return false;
        return QProcess::startDetached(program, arguments);
    }
};

class QtColorDialog final : public ColorDialogService {
public:
    std::optional<QColor> choose(const QColor &initial) override {
        // getColor returns an invalid colour when the user cancels, which becomes the empty
        // optional.
        const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow());
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }
};

class QtScreenCopy final : public ScreenCopyService {
public:
    QString unavailableReason() override {
        const QString platform = QGuiApplication::platformName();
        // These platforms have no screen of other programs: a grab shows only this program's windows.
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return QStringLiteral("The screen cannot be copied on the \"%1\" platform, which shows only "
                                  "this program's windows")
                .arg(platform);
        // Probes by grabbing a single pixel at the primary screen's origin; no primary screen or a
        // null grab gives the general reason.
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || screen->grabWindow(0, 0, 0, 1, 1).isNull())
            return QStringLiteral("The screen cannot be copied on the \"%1\" platform").arg(platform);
        return QString();
    }

    QImage copy(const QRect &area) override {
        // A grab of no width or height would mean "to the screen's edge".
        if (area.isEmpty())
            return QImage();
        // The result starts black, so the parts of the area lying on no screen stay black.
        QImage out(area.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        bool copied = false;
        QPainter painter(&out);
        // Each screen contributes the intersection of the area with its geometry. For example,
        // area (1900,100) 200x50 over a 1920-wide screen at x 0 and another at x 1920 grabs
        // (1900,100) 20x50 from the first, drawn at (0,0), and (0,100) 180x50 from the second,
        // drawn at (20,0).
        for (QScreen *screen : QGuiApplication::screens()) {
            const QRect screenRect = screen->geometry();
            const QRect part = area & screenRect;
            if (part.isEmpty())
                continue;
            // grabWindow with window 0 takes coordinates relative to the screen, hence the
            // subtraction of the screen's origin.
            const QPoint from = part.topLeft() - screenRect.topLeft();
            const QPixmap shot = screen->grabWindow(0, from.x(), from.y(), part.width(), part.height());
            if (shot.isNull())
                continue;
            painter.drawPixmap(QRect(part.topLeft() - area.topLeft(), part.size()), shot);
            copied = true;
        }
        // The painter must finish with the image before it is returned.
        painter.end();
        // When every grab failed or no screen touched the area, the result is a null image rather
        // than a black one.
        return copied ? out : QImage();
    }
};

// The system's serial devices sorted by their path are numbered 1, 2, ... up to 256; a device that
// does not open for reading and writing (in use, no permission) keeps its number but is not offered.
class QtSerialPorts final : public SerialPortService {
public:
    // Sorting by system path keeps each device's number the same across probes as long as the set
    // of devices does not change.
    QList<Port> probe() override {
        QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
        std::sort(infos.begin(), infos.end(), [](const QSerialPortInfo &a, const QSerialPortInfo &b) {
            return a.systemLocation() < b.systemLocation();
        });
        QList<Port> out;
        // Only the first 256 sorted devices are numbered; the rest are never opened.
        const qsizetype n = std::min<qsizetype>(infos.size(), 256);
        for (qsizetype i = 0; i < n; ++i) {
            QSerialPort port(infos[i]);
            // A successful open is closed at once, so the port is free for whoever connects later.
            if (port.open(QIODevice::ReadWrite)) {
                port.close();
                out.append(Port{qint32(i + 1), infos[i].systemLocation()});
            }
        }
        return out;
    }
};

// What boxes and dialogs answer when nobody is there: as closed.
class UnattendedMessageBox final : public MessageBoxService {
public:
    // Answers without showing anything, exactly as a real box closed without a click would.
    int show(const QString &, int style, const QString &) override { return closedAnswer(style); }
};

// File and colour dialogs answer as cancelled: an empty path, no folder, no colour.
class UnattendedFileDialog final : public FileDialogService {
public:
    QString choose(const Request &) override { return QString(); }
    std::optional<QString> chooseFolder(QWidget *) override { return std::nullopt; }
};

class UnattendedColorDialog final : public ColorDialogService {
public:
    std::optional<QColor> choose(const QColor &) override { return std::nullopt; }
};

// The Qt implementations live for the whole program; the pointers below name the service in force
// and start on them.
QtMessageBox g_qtMessageBox;
QtFileDialog g_qtFileDialog;
QtClipboard g_qtClipboard;
QtProcess g_qtProcess;
QtColorDialog g_qtColorDialog;
QtScreenCopy g_qtScreenCopy;
QtSerialPorts g_qtSerialPorts;
MessageBoxService *g_messageBox = &g_qtMessageBox;
FileDialogService *g_fileDialog = &g_qtFileDialog;
ClipboardService *g_clipboard = &g_qtClipboard;
ProcessService *g_process = &g_qtProcess;
ColorDialogService *g_colorDialog = &g_qtColorDialog;
ScreenCopyService *g_screenCopy = &g_qtScreenCopy;
SerialPortService *g_serialPorts = &g_qtSerialPorts;
// Left null so that launcher() asks systemLauncher() on each call instead of holding it.
LauncherService *g_launcher = nullptr; // the system's launcher
// Used in place of the set services only while g_unattended is true. Clipboard, process, screen
// copy, serial ports and launcher have no such object.
UnattendedMessageBox g_unattendedMessageBox;
UnattendedFileDialog g_unattendedFileDialog;
UnattendedColorDialog g_unattendedColorDialog;
bool g_unattended = false;

// The pointer code last passed to ScreenPointer::set; 0 means that no override cursor from here is
// in place.
int g_screenPointer = 0;

// Codes 5 and 15 give the same shape, and 4 or any unlisted code falls back to the arrow.
Qt::CursorShape shapeFor(int code) {
    switch (code) {
    case 1:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    case 99:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

namespace Services {
MessageBoxService &messageBox() {
    // The unattended check comes before the set service, so a test's own box is bypassed too once
    // unattended is on.
    return g_unattended ? g_unattendedMessageBox : *g_messageBox;
}
FileDialogService &fileDialog() {
    return g_unattended ? g_unattendedFileDialog : *g_fileDialog;
}
ClipboardService &clipboard() {
    return *g_clipboard;
}
ProcessService &process() {
    return *g_process;
}
ColorDialogService &colorDialog() {
    return g_unattended ? g_unattendedColorDialog : *g_colorDialog;
}
ScreenCopyService &screenCopy() {
    return *g_screenCopy;
}
SerialPortService &serialPorts() {
    return *g_serialPorts;
}
LauncherService &launcher() {
    // With no launcher set, each call falls back to systemLauncher().
    return g_launcher ? *g_launcher : systemLauncher();
}
void setMessageBox(MessageBoxService *service) {
    // Passing nullptr restores the Qt implementation rather than leaving the service empty. Only
    // the pointer is stored, so the object given must outlive its use.
    g_messageBox = service ? service : &g_qtMessageBox;
}
void setFileDialog(FileDialogService *service) {
    g_fileDialog = service ? service : &g_qtFileDialog;
}
void setClipboard(ClipboardService *service) {
    g_clipboard = service ? service : &g_qtClipboard;
}
void setProcess(ProcessService *service) {
    g_process = service ? service : &g_qtProcess;
}
void setColorDialog(ColorDialogService *service) {
    g_colorDialog = service ? service : &g_qtColorDialog;
}
void setScreenCopy(ScreenCopyService *service) {
    g_screenCopy = service ? service : &g_qtScreenCopy;
}
void setSerialPorts(SerialPortService *service) {
    g_serialPorts = service ? service : &g_qtSerialPorts;
}
void setLauncher(LauncherService *service) {
    // Unlike the other setters, this one stores nullptr as is, and launcher() reads that as the
    // system launcher.
    g_launcher = service;
}
// Clears the unattended switch too, but boxes hidden when it was turned on stay hidden.
void reset() {
    g_messageBox = &g_qtMessageBox;
    g_fileDialog = &g_qtFileDialog;
    g_clipboard = &g_qtClipboard;
    g_process = &g_qtProcess;
    g_colorDialog = &g_qtColorDialog;
    g_screenCopy = &g_qtScreenCopy;
    g_serialPorts = &g_qtSerialPorts;
    g_launcher = nullptr;
    g_unattended = false;
}
void setUnattended(bool unattended) {
    g_unattended = unattended;
    if (!unattended)
        return;
    // Each one runs an event loop of its own inside the code that opened it, and a hidden dialog or
    // menu ends its loop. Hiding, not rejecting: a dialog's own reject may ask again.
    QList<QPointer<QWidget>> open;
    // Only visible modal windows and popups are taken; ordinary windows stay shown.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && (window->isModal() || window->windowType() == Qt::Popup))
            open.append(window);
    }
    // The windows are collected before any is hidden. A QPointer turns null if its window has been
    // deleted by the time its turn comes, and such a window is skipped.
    for (const QPointer<QWidget> &window : open) {
        if (window)
            window->hide();
    }
}
} // namespace Services

namespace ScreenPointer {
int current() {
    return g_screenPointer;
}
void set(int pointerCode) {
    // Setting the same code again does nothing, so at most one override cursor from here is on
    // Qt's stack at a time.
    if (pointerCode == g_screenPointer)
        return;
    // Without a QGuiApplication no cursor is touched, but the code is still recorded for
    // current().
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Qt stacks override cursors, so the previous one is popped before the new one is pushed;
        // code 0 only pops.
        if (g_screenPointer != 0)
            QGuiApplication::restoreOverrideCursor();
        if (pointerCode != 0)
            QGuiApplication::setOverrideCursor(QCursor(shapeFor(pointerCode)));
    }
    g_screenPointer = pointerCode;
}
} // namespace ScreenPointer

// Null widgets are ignored. The code is stored in a dynamic property because the cursor shape
// alone cannot give it back: codes 5 and 15 share a shape, and unlisted codes become the arrow.
void setWidgetPointer(QWidget *widget, int pointerCode) {
    if (!widget)
        return;
    widget->setProperty("grayloomPointer", pointerCode);
    // Code 0 drops the widget's own cursor, so it shows its parent's cursor again.
    if (pointerCode == 0)
        widget->unsetCursor();
    else
        widget->setCursor(shapeFor(pointerCode));
}

int widgetPointer(const QWidget *widget) {
    // A widget never given a code has no such property, and its empty value reads as 0.
    return widget ? widget->property("grayloomPointer").toInt() : 0;
}
