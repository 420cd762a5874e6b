#include "app/Startup.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/ozar/sim/SimEngine.h"
#include "tests/support/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kTables = QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt");

TEST(StartupErrorBox, ShowsTheNumberInHexAndAHintForThreeKnownNumbers) {
    InitLocale(1033, kTables);
    EXPECT_EQ(StartupErrorText(AutomationError(5, QStringLiteral("D"))), QStringLiteral("ERROR 0x5\r\nD"));
    EXPECT_EQ(StartupErrorText(AutomationError(-2147467259, QStringLiteral("D"))),
              QStringLiteral("ERROR 0x80004005\r\nD\r\n\r\n") + ResStr(Variant(qint32(21000))));
    EXPECT_EQ(StartupErrorText(AutomationError(-2147217911, QStringLiteral("D"))),
              QStringLiteral("ERROR 0x80040E09\r\nD\r\n\r\n") + ResStr(Variant(qint32(21001))));
    EXPECT_EQ(StartupErrorText(AutomationError(432, QStringLiteral("D"))),
              QStringLiteral("ERROR 0x1B0\r\nD\r\n\r\n") + ResStr(Variant(qint32(21002))));
    EXPECT_FALSE(ResStr(Variant(qint32(21002))).isEmpty());
}

class Startup : public ::testing::Test {
protected:
    void TearDown() override {
        qunsetenv("GRAYLOOM_SIM");
        ResetModuleState();
    }
};

TEST_F(Startup, MakesTheEngineRecorderAndLogAfterTheSettings) {
    FakeMessageBox boxes;
    ResetModuleState();
    ASSERT_TRUE(StartServices());
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_NE(g_oEngine, nullptr);
    ASSERT_NE(g_oScriptGen, nullptr);
    ASSERT_NE(g_oLogMsg, nullptr);
    EXPECT_EQ(g_oScriptGen->RecMode(), 0);
    EXPECT_TRUE(g_oLogMsg->m_bEnable);
    EXPECT_EQ(g_Settings.Thick, 1); // no settings file beside the test: the defaults
    EXPECT_FALSE(g_bLocal);
}

TEST_F(Startup, ABadScenarioStopsStartUpWithTheErrorBox) {
    FakeMessageBox boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"nonsense\": true}");
    f.close();
    qputenv("GRAYLOOM_SIM", path.toUtf8());
    ResetModuleState();
    EXPECT_FALSE(StartServices());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("ERROR 0x80070057\r\n")));
    EXPECT_TRUE(boxes.shown[0].text.contains(path));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("nonsense")));
    EXPECT_EQ(boxes.shown[0].style, MsgBox::OKOnly | MsgBox::Exclamation);
    EXPECT_EQ(boxes.shown[0].title, QString()); // no title before the frame has loaded
    EXPECT_EQ(g_oEngine, nullptr);
}

} // namespace
