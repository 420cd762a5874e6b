// What every test of the property grid starts with: the English string table of the source tree, for
// the windows that localise themselves, and a quiet offscreen platform.
#include "core/modLocale.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform cannot raise a window; a dialog shown again asks it to. That is no fault of
// the code under test, so only that line is kept from the warning handler.
void dropOffscreenRaise(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("This plugin does not support raise()")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class PropgridEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        InitLocale(1033, QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"));
        g_previousHandler = qInstallMessageHandler(dropOffscreenRaise);
    }
    void TearDown() override { qInstallMessageHandler(g_previousHandler); }
};

const ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new PropgridEnvironment);

} // namespace
