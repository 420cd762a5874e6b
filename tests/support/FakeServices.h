#pragma once

#include "platform/AutomationError.h"
#include "platform/Services.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Message boxes a test answers: each shown box is kept, and the answers are taken in turn (OK, or the
// first button of the box, when none is left).
class FakeMessageBox : public MessageBoxService {
public:
    struct Shown {
        QString text;
        int style;
        QString title;
    };
    FakeMessageBox();
    ~FakeMessageBox() override;
    int show(const QString &text, int style, const QString &title) override;

    QList<Shown> shown;
    QList<int> answers;
    // Runs while a box is open, as events that arrive during a modal box do.
    std::function<void()> whileShown;
};

// File dialogs a test answers with the given paths ("" is Cancel).
class FakeFileDialog : public FileDialogService {
public:
    FakeFileDialog();
    ~FakeFileDialog() override;
    QString choose(const Request &request) override;
    std::optional<QString> chooseFolder(QWidget *owner) override;

    QList<Request> requests;
    QStringList answers;
    // Answers of the folder chooser in turn; none left is Cancel.
    QList<std::optional<QString>> folderAnswers;
    int folderRequests = 0;
};

class FakeClipboard : public ClipboardService {
public:
    FakeClipboard();
    ~FakeClipboard() override;
    void clear() override { content.clear(); }
    void setText(const QString &text) override { content = text; }
    QString text() const override { return content; }

    QString content;
};

// Programs a test starts: each request is kept; the answer says whether it started.
class FakeProcess : public ProcessService {
public:
    FakeProcess();
    ~FakeProcess() override;
    bool startDetached(const QString &program, const QStringList &arguments) override;

    struct Started {
        QString program;
        QStringList arguments;
    };
    QList<Started> started;
    bool succeed = true;
};

// Programs the training front-ends start: each command text is kept and answered with the next pid
// (from 1001 up), or refused with the given error. A test says which pids cannot be watched and which
// have ended, and reads the releases.
class FakeLauncher : public LauncherService {
public:
    FakeLauncher();
    ~FakeLauncher() override;
    qint64 start(const QString &commandLine) override;
    bool watch(qint64 pid) override;
    bool hasEnded(qint64 pid) override;
    void release(qint64 pid) override;

    QStringList started;
    // When set, the next start raises it (once) instead of starting.
    std::optional<AutomationError> refuse;
    // When set, watch answers false.
    bool unwatchable = false;
    QList<qint64> watched;
    QSet<qint64> ended;
    QList<qint64> released;
    qint64 nextPid = 1001;
};

// Colour dialogs a test answers: each answer in turn, none meaning Cancel.
class FakeColorDialog : public ColorDialogService {
public:
    FakeColorDialog();
    ~FakeColorDialog() override;
    std::optional<QColor> choose(const QColor &initial) override;

    QList<QColor> initials;
    QList<std::optional<QColor>> answers;
};

// Screen copies a test makes up: each asked area is kept; the copy is the pattern's picture of the
// area (by default each pixel's colour tells its place), or null when it is told to fail.
class FakeScreenCopy : public ScreenCopyService {
public:
    FakeScreenCopy();
    ~FakeScreenCopy() override;
    QString unavailableReason() override { return reason; }
    QImage copy(const QRect &area) override;

    // Red = x, green = y, blue = x + y, each modulo 256.
    static QRgb pattern(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF); }

    QList<QRect> areas;
    QString reason;
    bool fail = false;
};

// Serial ports a test lays out; each probe is counted.
class FakeSerialPorts : public SerialPortService {
public:
    FakeSerialPorts();
    ~FakeSerialPorts() override;
    QList<Port> probe() override {
        ++probes;
        return ports;
    }
    QList<Port> ports;
    int probes = 0;
};
