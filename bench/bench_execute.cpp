// What a repeated Execute costs on top of the provider's own work. The window of a 640 x 480 grey
// memory image repeats one command while the log pane already holds 10 000 lines; each iteration times
// one refresh tick (a whole repeated execution, and for Trim the drawing of its result on the picture).
// Every provider call the tick makes is timed too and counts as the provider's: the command itself and
// the rest, such as Trim's drawing into memory -2 and the BMP read back from it. The counters give, in
// microseconds per execution, tick_us, provider_us (the time inside those calls) and
// own_us = tick_us - provider_us, with ratio = own_us / provider_us; events_us is the event processing
// that follows a tick (painting the grids and the log), which the tick itself does not include.
//
// Targets (read, not asserted):
//   ThresholdEx and Trim: ratio <= 0.5;
//   CalcHistEx (256 bins, 257 result rows rebuilt): ratio <= 2;
//   GetColor: own_us < 1000.
#include "BenchMain.h"
#include "bench/BenchSession.h"
#include "imagewin/frmImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr qint32 kImageId = 150;
constexpr int kLogLines = 10000;

// A grey picture with some structure, so thresholds, trims and histograms have something to find.
QImage greyImage() {
    QImage image(640, 480, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = uchar((x + 2 * y) % 256);
    }
    return image;
}

void BM_RepeatedExecute(benchmark::State &state, qint32 code) {
    ProviderClock providerClock;
    BenchSession session(&providerClock);
    session.world()->localVexa().setImage(kImageId, greyImage());
    frmImage *w = session.open(kImageId);
    if (!w) {
        state.SkipWithError("the window did not open");
        return;
    }
    // Only the loop's calls drive the ticks.
    w->timRefresh->stop();
    w->chooseCommand(code);
    if (w->m_lCmdCode != code) {
        state.SkipWithError("the command could not be chosen");
        return;
    }
    for (int i = 0; i < kLogLines; ++i)
        g_oLogMsg->WriteLogMsg(
            QStringLiteral("AddFile(\"img_%1\", \"ID=%1\") filler line %2").arg(kImageId).arg(i));
    w->chkRepeat->setChecked(true);
    w->cmdExec->click();
    if (!w->m_bRepeat) {
        state.SkipWithError("the window did not enter repeat mode");
        return;
    }
    const QString name = w->cmbExeCmd[size_t(w->selectedTab())]->currentText();
    // A few untimed rounds first, so the first timed one finds the caches and the pane's layout warm.
    for (int i = 0; i < 3; ++i) {
        w->timRefresh_Timer();
        QCoreApplication::processEvents();
    }
    session.world()->clearJournal();

    double tickNs = 0, providerNs = 0, eventsNs = 0;
    QElapsedTimer timer;
    qint64 n = 0;
    for (auto _ : state) {
        providerClock.reset();
        timer.start();
        w->timRefresh_Timer();
        tickNs += double(timer.nsecsElapsed());
        providerNs += double(providerClock.nsecs());

        timer.start();
        QCoreApplication::processEvents();
        eventsNs += double(timer.nsecsElapsed());

        // The stand-in's journal keeps every call; emptied now and then so it does not grow through the run.
        if (++n % 64 == 0)
            session.world()->clearJournal();
    }
    if (!w->m_bRepeat) {
        state.SkipWithError("the repetition ended during the run");
        return;
    }
    // A failing execution is cheap and would flatter the figures.
    if (w->lblResult->text() == ResStr(Variant(qint32(2128)))) {
        state.SkipWithError("the repeated execution failed");
        return;
    }
    const double iterations = double(state.iterations());
    const double tick = tickNs / iterations / 1e3;
    const double provider = providerNs / iterations / 1e3;
    state.counters["tick_us"] = tick;
    state.counters["provider_us"] = provider;
    state.counters["own_us"] = tick - provider;
    state.counters["ratio"] = provider > 0 ? (tick - provider) / provider : 0;
    state.counters["events_us"] = eventsNs / iterations / 1e3;
    state.SetLabel(name.toStdString());
}
// Few iterations: the setup (10 000 log lines, the window) dominates the run anyway, and CI runs on two
// cores.
BENCHMARK_CAPTURE(BM_RepeatedExecute, ThresholdEx, 301)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK_CAPTURE(BM_RepeatedExecute, Trim, 107)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK_CAPTURE(BM_RepeatedExecute, CalcHistEx, 800)->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_RepeatedExecute, GetColor, 104)->Unit(benchmark::kMicrosecond)->Iterations(120);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
