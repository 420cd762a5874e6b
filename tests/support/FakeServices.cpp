/*
 * Each fake registers itself with Services when constructed and clears that slot to null when
 * destroyed, so it stands in for the real service only while in scope and must be made before the
 * code under test asks for the service. Destroying a fake leaves the slot null rather than
 * restoring an earlier one. Every call is recorded in a public list, and answers come from queues
 * in order.
 */
#include "tests/support/FakeServices.h"

FakeMessageBox::FakeMessageBox() {
    Services::setMessageBox(this);
}
FakeMessageBox::~FakeMessageBox() {
    Services::setMessageBox(nullptr);
}

int FakeMessageBox::show(const QString &text, int style, const QString &title) {
    shown.append({text, style, title});
    // Runs after the box is recorded but before an answer is taken, so it can see the box in shown
    // and can still queue an answer for it.
    if (whileShown)
        whileShown();
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Only the low three bits of style pick the default answer; any higher bits are ignored.
    switch (style & 0x7) {
    case MsgBox::YesNoCancel:
    case MsgBox::YesNo:
        return MsgBox::Yes;
    case MsgBox::AbortRetryIgnore:
        return MsgBox::Abort;
    case MsgBox::RetryCancel:
        return MsgBox::Retry;
    default:
        return MsgBox::OK;
    }
}

FakeFileDialog::FakeFileDialog() {
    Services::setFileDialog(this);
}
FakeFileDialog::~FakeFileDialog() {
    Services::setFileDialog(nullptr);
}

QString FakeFileDialog::choose(const Request &request) {
    requests.append(request);
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

std::optional<QString> FakeFileDialog::chooseFolder(QWidget *) {
    ++folderRequests;
    return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
}

FakeClipboard::FakeClipboard() {
    Services::setClipboard(this);
}
FakeClipboard::~FakeClipboard() {
    Services::setClipboard(nullptr);
}

FakeProcess::FakeProcess() {
    Services::setProcess(this);
}
FakeProcess::~FakeProcess() {
    Services::setProcess(nullptr);
}

bool FakeProcess::startDetached(const QString &program, const QStringList &arguments) {
    started.append({program, arguments});
    return succeed;
}

FakeLauncher::FakeLauncher() {
    Services::setLauncher(this);
}
FakeLauncher::~FakeLauncher() {
    Services::setLauncher(nullptr);
}

// The error is copied and cleared before throwing, so only this start fails. It is not recorded
// and does not use a pid, so the next start still gets 1001.
qint64 FakeLauncher::start(const QString &commandLine) {
    if (refuse) {
        const AutomationError error = *refuse;
        refuse.reset();
        throw error;
    }
    started.append(commandLine);
    return nextPid++;
}

bool FakeLauncher::watch(qint64 pid) {
    // A refused pid is not added to watched.
    if (unwatchable)
        return false;
    watched.append(pid);
    return true;
}

bool FakeLauncher::hasEnded(qint64 pid) {
    return ended.contains(pid);
}

void FakeLauncher::release(qint64 pid) {
    released.append(pid);
}

FakeColorDialog::FakeColorDialog() {
    Services::setColorDialog(this);
}
FakeColorDialog::~FakeColorDialog() {
    Services::setColorDialog(nullptr);
}

std::optional<QColor> FakeColorDialog::choose(const QColor &initial) {
    initials.append(initial);
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

FakeSerialPorts::FakeSerialPorts() {
    Services::setSerialPorts(this);
}
FakeSerialPorts::~FakeSerialPorts() {
    Services::setSerialPorts(nullptr);
}

FakeScreenCopy::FakeScreenCopy() {
    Services::setScreenCopy(this);
}
FakeScreenCopy::~FakeScreenCopy() {
    Services::setScreenCopy(nullptr);
}

QImage FakeScreenCopy::copy(const QRect &area) {
    areas.append(area);
    // An empty area is still recorded in areas, but its copy is a null image.
    if (fail || area.isEmpty())
        return QImage();
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Each pixel comes from pattern; for example, (300, 2) gives red 44, green 2 and blue 46.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = pattern(x, y);
    }
    return image;
}
