#pragma once

#include "core/Forms.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/ozar/sim/SimEngine.h"
#include "tests/support/FakeServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh module state on a simulated engine of the test's own, the shipped English texts, and a
// folder of its own for the files beside the executable.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModuleState();
        qputenv("GRAYLOOM_APP_DIR", dir.path().toUtf8());
        QFile::copy(QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"),
                    dir.filePath(QStringLiteral("LangRes.txt")));
        InitLocale(1033, dir.filePath(QStringLiteral("LangRes.txt")));
        g_Settings = SettingsRec();
        InitSettings();
    }
    void TearDown() override {
        // Every window goes, as at the end of a run, without the exit question.
        g_bScriptModified = false;
        for (Form *form : Forms::Loaded())
            Forms::Unload(form, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetModuleState();
        qunsetenv("GRAYLOOM_APP_DIR");
        qunsetenv("GRAYLOOM_SIM");
    }
    // The engine, recorder and log as start-up makes them.
    void startServices() {
        g_oEngine = ozarsim::CreateSimEngine(world);
        g_oScriptGen = std::make_unique<clsScriptGen>();
        g_oLogMsg = std::make_unique<clsLogMsg>();
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    QString readFile(const QString &name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    std::shared_ptr<ozarsim::SimWorld> world = std::make_shared<ozarsim::SimWorld>();
    FakeMessageBox boxes;
    FakeFileDialog dialogs;
    FakeClipboard clipboard;
    FakeProcess processes;
    FakeLauncher launcher;
    FakeSerialPorts serialPorts;
};
