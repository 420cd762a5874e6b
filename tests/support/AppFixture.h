#pragma once

#include "core/Forms.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/ozar/sim/SimEngine.h"
#include "tests/support/FakeServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The member a call counts as when a whole run's calls are compared with the fault sweep's list: the
// member as a fault rule names it (a put with "=": "Value="), after the collection's name for a
// collection's own members ("Files.Item", "Variables.Clear").
inline QString JournalMemberKey(const ozarsim::JournalEntry &call) {
    static const QStringList kCollections{QStringLiteral("Workspaces"), QStringLiteral("Controllers"),
                                          QStringLiteral("Files"),      QStringLiteral("Variables"),
                                          QStringLiteral("Commands"),   QStringLiteral("Extensions"),
                                          QStringLiteral("Robots")};
    const QString member = call.member + (call.put ? QStringLiteral("=") : QString());
    const QString owner = call.object.section(QLatin1Char('.'), -1);
    return kCollections.contains(owner) ? owner + QLatin1Char('.') + member : member;
}

// When GRAYLOOM_JOURNAL_MEMBERS names a folder (CTest sets it), each test adds the members its worlds
// were called with to "<program>.txt" there, one "key<TAB>object" line each, written once per process.
inline void SaveJournalMembers(const QList<const ozarsim::SimWorld *> &worlds) {
    const QString folder = qEnvironmentVariable("GRAYLOOM_JOURNAL_MEMBERS");
    if (folder.isEmpty())
        return;
    static QSet<QString> written;
    QByteArray lines;
    for (const ozarsim::SimWorld *world : worlds) {
        for (const ozarsim::JournalEntry &call : world->distinctCalls()) {
            const QString line = JournalMemberKey(call) + QLatin1Char('\t') + call.object;
            if (!written.contains(line)) {
                written.insert(line);
                lines += line.toUtf8() + '\n';
            }
        }
    }
    if (lines.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile out(QDir(folder).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                    QStringLiteral(".txt")));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(lines) != lines.size())
        ADD_FAILURE() << "The journal members cannot be written to " << out.fileName().toStdString();
}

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
        // The fixture's world, and the one the program's own start-up made, if it made one.
        QList<const ozarsim::SimWorld *> worlds{world.get()};
        if (const ozarsim::SimWorld *own = ozarsim::SimWorldOf(g_oEngine); own && own != world.get())
            worlds.append(own);
        SaveJournalMembers(worlds);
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
