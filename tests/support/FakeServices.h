#pragma once

#include "platform/Services.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

    QList<Request> requests;
    QStringList answers;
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
