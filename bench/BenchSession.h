#pragma once

// A loaded frame on a simulated engine with the shipped English texts, for the benchmarks that open
// image windows.

#include "app/frmMDI.h"
#include "bench/ProviderClock.h"
#include "core/Forms.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "core/modSettings.h"
#include "imagewin/frmImage.h"
#include "platform/ozar/sim/SimEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

class BenchSession {
public:
    // With a clock, every provider call the program makes adds its time to it; the clock must outlive
    // the session.
    explicit BenchSession(ProviderClock *providerClock = nullptr) {
        ResetModuleState();
        qputenv("GRAYLOOM_APP_DIR", dir.path().toUtf8());
        const QString texts = dir.filePath(QStringLiteral("LangRes.txt"));
        QFile::copy(QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"), texts);
        InitLocale(1033, texts);
        InitSettings();
        g_oEngine = ozarsim::CreateSimEngine(m_world);
        if (providerClock)
            g_oEngine = timedEngine(g_oEngine, *providerClock);
        g_oScriptGen = std::make_unique<clsScriptGen>();
        g_oLogMsg = std::make_unique<clsLogMsg>();
        g_bLocal = true;
        frame = new frmMDI;
        frame->Initialize();
        frame->Load();
        frame->show();
    }
    ~BenchSession() {
        closeAll();
        g_bScriptModified = false; // no question at the end
        Forms::Unload(frame, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetModuleState();
    }
    BenchSession(const BenchSession &) = delete;
    BenchSession &operator=(const BenchSession &) = delete;

    ozarsim::SimWorld *world() const { return m_world.get(); }
    // Opens the window of an image ID through the ID box and Go; nullptr when none opened.
    frmImage *open(qint32 id) {
        frame->txtID->setText(QString::number(id));
        frame->tbrMain_ButtonClick(3);
        for (Form *form : Forms::Loaded()) {
            if (form->formName() == QLatin1String("frmImage") && static_cast<frmImage *>(form)->m_lID == id)
                return static_cast<frmImage *>(form);
        }
        return nullptr;
    }
    void closeAll() {
        for (Form *form : Forms::Loaded()) {
            if (form->formName() == QLatin1String("frmImage"))
                Forms::Unload(form, vbFormCode);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    frmMDI *frame = nullptr;

private:
    std::shared_ptr<ozarsim::SimWorld> m_world = std::make_shared<ozarsim::SimWorld>();
};
