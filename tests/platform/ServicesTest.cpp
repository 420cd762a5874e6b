// What the boxes and dialogs answer once nobody is left to answer them.
#include "platform/Services.h"
#include "tests/support/FakeServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A dialog open in its own event loop closes as cancelled when nobody is left; every later box and
// dialog answers as closed at once, without showing, also past a test's own service; turned off, boxes
// show again.
TEST(Unattended, ClosesTheOpenDialogAndAnswersLaterOnesAsClosedUnshown) {
    bool opened = false;
    QPointer<QWidget> first;
    QElapsedTimer sinceUnattended;
    bool openWhileUnattended = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!opened) {
            opened = true;
            first = modal;
            Services::setUnattended(true);
            sinceUnattended.start();
        } else if (modal != first || sinceUnattended.elapsed() > 10000) {
            // Closed here so that the test ends.
            openWhileUnattended = true;
            modal->hide();
        }
    });
    watch.start(20);
    FileDialogService::Request request;
    request.title = QStringLiteral("Open");
    EXPECT_EQ(Services::fileDialog().choose(request), QString());
    EXPECT_TRUE(opened) << "no file dialog was shown";

    FakeMessageBox boxes;
    EXPECT_EQ(Services::messageBox().show(QStringLiteral("Replace it?"), MsgBox::YesNo, QString()),
              MsgBox::Cancel);
    EXPECT_EQ(Services::messageBox().show(QStringLiteral("Retry?"), MsgBox::AbortRetryIgnore, QString()),
              MsgBox::Cancel);
    EXPECT_EQ(
        Services::messageBox().show(QStringLiteral("Failed"), MsgBox::OKOnly | MsgBox::Critical, QString()),
        MsgBox::OK);
    EXPECT_TRUE(boxes.shown.isEmpty());
    Services::setFileDialog(nullptr);
    EXPECT_EQ(Services::fileDialog().choose(request), QString());
    EXPECT_EQ(Services::fileDialog().chooseFolder(nullptr), std::nullopt);
    EXPECT_EQ(Services::colorDialog().choose(Qt::red), std::nullopt);
    EXPECT_FALSE(openWhileUnattended);

    Services::setUnattended(false);
    EXPECT_EQ(Services::messageBox().show(QStringLiteral("Replace it?"), MsgBox::YesNo, QString()),
              MsgBox::Yes);
    EXPECT_EQ(boxes.shown.size(), 1);
}

} // namespace
