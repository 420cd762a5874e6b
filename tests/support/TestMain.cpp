// Every test program runs with an application object on the offscreen platform, and a Qt warning
// fails the test that caused it instead of scrolling past.
#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {
void failOnWarning(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // Font configuration chatter and the offscreen platform's missing features are no fault of ours.
    if (message.contains(QLatin1String("QFont")) || message.contains(QLatin1String("fontconfig")) ||
        message.contains(QLatin1String("propagateSizeHints")) ||
        message.contains(QLatin1String("This plugin does not support")))
        return;
    ADD_FAILURE() << "Qt warning: " << message.toStdString();
}
} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(failOnWarning);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
