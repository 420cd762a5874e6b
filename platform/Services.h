#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

class QWidget;

// Message-box styles and answers with the classic numbers, so callers say what the box shows.
namespace MsgBox {
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;

constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBox

// The boxes and dialogs a window shows go through these, so a test can answer them without a display.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // style: buttons + icon + default button; returns the answer. An empty title shows the
    // application's name, as a box without a title does.
    virtual int show(const QString &text, int style, const QString &title) = 0;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    struct Request {
        bool save = false;
        QString title;
        // Qt form, each entry's last "(...)" the patterns matched and not shown: "Text (*.txt) (*.txt)".
        QString filter;
        int filterIndex = 0;
        QString directory;
        QString fileName;
        QString defaultSuffix;
        bool confirmOverwrite = false;
        bool fileMustExist = false;
    };
    // The chosen path, or "" when the user cancels.
    virtual QString choose(const Request &request) = 0;
    // A folder chosen over the owner: nothing when the user cancels, else the chosen item's local
    // path, which is "" for an item that is no folder of the file system.
    virtual std::optional<QString> chooseFolder(QWidget *owner) = 0;
};

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void clear() = 0;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

class ColorDialogService {
public:
    virtual ~ColorDialogService() = default;
    // The chosen colour, or none when the user cancels.
    virtual std::optional<QColor> choose(const QColor &initial) = 0;
};

class ProcessService {
public:
    virtual ~ProcessService() = default;
    // Starts a program as a process of its own, without a shell and without a PATH search; the
    // system neither waits for it nor keeps it. False when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// Programs started from a command text and watched until they end, for the training front-ends.
// A started program is never stopped: it runs on after it is forgotten and after the system exits.
class LauncherService {
public:
    virtual ~LauncherService() = default;
    // Splits the text into words as a command line (no shell) and starts the program the first word
    // names: a word holding "/" is a path; any other is looked for in the program's own folder, then
    // in the absolute PATH entries. The answer is the process id. Raises 5 for a text without a
    // word, 53 naming the word when no such program is found, 70 when it cannot be run.
    virtual qint64 start(const QString &commandLine) = 0;
    // Takes the process under watch; false when it cannot be watched.
    virtual bool watch(qint64 pid) = 0;
    // Whether a watched process has ended; a failed read counts as ended.
    virtual bool hasEnded(qint64 pid) = 0;
    // Stops watching, leaving the process running.
    virtual void release(qint64 pid) = 0;
};

// Copies of what the screen shows, for the capture window.
class ScreenCopyService {
public:
    virtual ~ScreenCopyService() = default;
    // "" when the screen's pixels can be copied on this platform, else why not, naming the platform.
    virtual QString unavailableReason() = 0;
    // The pixels of a rectangle in global screen coordinates, exactly its size; parts that lie on no
    // screen are black. A null image when nothing could be copied.
    virtual QImage copy(const QRect &area) = 0;
};

// The serial ports a robot controller can be reached through.
class SerialPortService {
public:
    virtual ~SerialPortService() = default;
    struct Port {
        qint32 number = 0; // 1 to 256, as the port is offered ("COM" + number)
        QString device;    // the system's path of the device
    };
    // The ports that open for reading and writing now, each opened and closed again, in number order.
    virtual QList<Port> probe() = 0;
};

// The services in force. Each starts as the Qt implementation; a test may put its own in place and
// must put the previous one back (or call reset()).
namespace Services {
MessageBoxService &messageBox();
FileDialogService &fileDialog();
ClipboardService &clipboard();
ProcessService &process();
ColorDialogService &colorDialog();
ScreenCopyService &screenCopy();
SerialPortService &serialPorts();
LauncherService &launcher();
void setMessageBox(MessageBoxService *service);
void setFileDialog(FileDialogService *service);
void setClipboard(ClipboardService *service);
void setProcess(ProcessService *service);
void setColorDialog(ColorDialogService *service);
void setScreenCopy(ScreenCopyService *service);
void setSerialPorts(SerialPortService *service);
void setLauncher(LauncherService *service);
void reset();
// For when nobody is left to answer (the automation's bus went away). Turned on, it hides the open
// boxes, dialogs and popup menus, which ends their event loops with no answer (their Cancel), and from
// then on answers every box and dialog so at once without showing, whichever service is in place.
// Turned off (or reset()), boxes and dialogs show again.
void setUnattended(bool unattended);
} // namespace Services

// The screen-wide mouse pointer with the classic pointer codes (0 default, 11 hourglass, ...).
namespace ScreenPointer {
int current();
void set(int pointerCode);
} // namespace ScreenPointer

// A widget's own pointer by the same codes.
void setWidgetPointer(QWidget *widget, int pointerCode);
int widgetPointer(const QWidget *widget);
