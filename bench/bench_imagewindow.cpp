// Opening an image window (its command catalogue included) and switching its command. Twenty
// windows opened one after another must not make each opening dearer: the counters give the first
// and the twentieth opening and their ratio, which should stay below 1.5.
#include "app/frmMDI.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "core/modSettings.h"
#include "imagewin/frmImage.h"
#include "platform/ozar/sim/SimEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A loaded frame on a simulated engine, with the shipped English texts.
class Session {
public:
    Session() {
        ResetModuleState();
        qputenv("GRAYLOOM_APP_DIR", dir.path().toUtf8());
        const QString texts = dir.filePath(QStringLiteral("LangRes.txt"));
        QFile::copy(QStringLiteral(GRAYLOOM_SOURCE_DIR "/resources/LangRes.txt"), texts);
        InitLocale(1033, texts);
        InitSettings();
        g_oEngine = ozarsim::CreateSimEngine(std::make_shared<ozarsim::SimWorld>());
        g_oScriptGen = std::make_unique<clsScriptGen>();
        g_oLogMsg = std::make_unique<clsLogMsg>();
        g_bLocal = true;
        frame = new frmMDI;
        frame->Initialize();
        frame->Load();
        frame->show();
    }
    ~Session() {
        closeAll();
        g_bScriptModified = false; // no question at the end
        Forms::Unload(frame, vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetModuleState();
    }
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
};

void BM_OpenTwentyImageWindows(benchmark::State &state) {
    Session session;
    double first = 0, twentieth = 0;
    for (auto _ : state) {
        for (qint32 id = 1; id <= 20; ++id) {
            QElapsedTimer timer;
            timer.start();
            frmImage *w = session.open(id + 10);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!w) {
                state.SkipWithError("the window did not open");
                return;
            }
            if (id == 1)
                first += ms;
            if (id == 20)
                twentieth += ms;
        }
        state.PauseTiming();
        session.closeAll();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["first_ms"] = first / n;
    state.counters["twentieth_ms"] = twentieth / n;
    state.counters["ratio"] = twentieth / first;
    state.counters["per_open"] =
        benchmark::Counter(20 * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenTwentyImageWindows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SwitchCommand(benchmark::State &state) {
    Session session;
    frmImage *w = session.open(5);
    if (!w) {
        state.SkipWithError("the window did not open");
        return;
    }
    const qint32 codes[] = {100, 103, 106, 502, 1213, 1112, 904, 114};
    size_t i = 0;
    for (auto _ : state) {
        w->chooseCommand(codes[i % std::size(codes)]);
        ++i;
    }
}
BENCHMARK(BM_SwitchCommand)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
