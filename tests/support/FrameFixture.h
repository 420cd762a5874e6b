#pragma once

#include "app/frmMDI.h"
#include "tests/support/AppFixture.h"

#include <QPlainTextEdit>

// A loaded main frame on the fixture's simulated engine, as start-up makes it.
class FrameFixture : public AppFixture {
protected:
    // Loads the frame in a mode; the journal starts after the services were made.
    frmMDI *load(bool local, const QString &server = QString(), bool database = false) {
        startServices();
        g_bLocal = local;
        g_strServer = server;
        g_bFlagMDBFile = database;
        g_strDatabase = database ? QStringLiteral("/data/vexa.mdb") : QString();
        world->clearJournal();
        auto *frame = new frmMDI;
        frame->Initialize();
        frame->Load();
        g_strAppTitle = frame->windowTitle();
        if (frame->m_bInitialized)
            frame->show();
        return frame;
    }
    static QStringList logLines(frmMDI *f) {
        return f->txtLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A log line without its number and time.
    static QString body(const QString &line) { return line.section(QLatin1Char(' '), 2); }
    // The journal's calls that start with a prefix.
    QStringList journal(const QString &prefix) const {
        QStringList out;
        for (const QString &line : world->journalTexts()) {
            if (line.startsWith(prefix))
                out.append(line);
        }
        return out;
    }
};
