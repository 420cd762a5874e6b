// What one live-preview tick of the calibration wizard costs on top of the provider's own work. The
// wizard is shown on its capture page on camera 1, whose 14 x 11 inner corners are found; each iteration
// times one tick together with the event processing after it (where the preview is painted), then the
// same calls made directly on a file of the stand-in: the two ID reads, the corner search, the drawing
// into -2, the reduction on -2 and the ID back. The counters give tick_ms and direct_ms per tick, their
// ratio, and events_ms, the part of tick_ms spent in the event processing.
//
// Targets (read, not asserted):
//   ratio <= 1.10;
//   tick_ms under the timer's 50 ms period.
#include "BenchMain.h"
#include "bench/BenchSession.h"
#include "robot/frmCalWiz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

Variant list(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

void BM_PreviewTick(benchmark::State &state) {
    BenchSession session;
    frmCalWiz *w = nullptr;
    try {
        w = &frmCalWiz::Instance(session.frame);
    } catch (...) {
        state.SkipWithError("the wizard did not open");
        return;
    }
    // The wizard goes as at the session's end, unasked, before the frame asks about its windows.
    struct Unasked {
        frmCalWiz *wizard;
        ~Unasked() { Forms::Unload(wizard, vbAppWindows); }
    } unasked{w};
    // Each tick is the benchmark's own.
    w->timRefresh->stop();
    w->show();
    w->cmdNext_Click();
    w->cmdNext_Click();
    if (w->currentPage() != 2) {
        state.SkipWithError("the capture page was not reached");
        return;
    }
    w->timRefresh_Timer();
    QCoreApplication::processEvents();
    if (w->picCamera->pixmap().isNull()) {
        state.SkipWithError("the preview showed no picture");
        return;
    }
    const std::shared_ptr<OzarFile> direct =
        g_oIpr->AddFile(QStringLiteral("Direct"), QStringLiteral("ID=1"));
    session.world()->clearJournal();

    double tickNs = 0, eventsNs = 0, directNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        w->timRefresh_Timer();
        const qint64 ticked = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 total = timer.nsecsElapsed();
        tickNs += double(total);
        eventsNs += double(total - ticked);
        session.world()->clearJournal();

        timer.start();
        (void)direct->ID();
        const qint32 id = direct->ID();
        const Variant r =
            direct->Execute(QStringLiteral("FindChessBoardCorners"),
                            list({Variant(qint32(14)), Variant(qint32(11)), Variant(qint32(1))}));
        direct->Execute(QStringLiteral("DrawChessBoardCorners"),
                        list({Variant(qint16(-2)), Variant(qint32(14)), Variant(qint32(11)), r.array().at(0),
                              r.array().at(1)}));
        direct->SetID(Variant(qint32(-2)));
        const Variant preview = direct->Execute(
            QStringLiteral("Resize"), list({Variant(qint16(0)), Variant(qint16(320)), Variant(qint16(240))}));
        direct->SetID(Variant(id));
        benchmark::DoNotOptimize(preview);
        directNs += double(timer.nsecsElapsed());
        session.world()->clearJournal();
    }
    if (w->picCamera->pixmap().isNull()) {
        state.SkipWithError("the preview lost its picture");
        return;
    }
    const double iterations = double(state.iterations());
    const double tick = tickNs / iterations / 1e6;
    const double directMs = directNs / iterations / 1e6;
    state.counters["tick_ms"] = tick;
    state.counters["direct_ms"] = directMs;
    state.counters["ratio"] = directMs > 0 ? tick / directMs : 0;
    state.counters["events_ms"] = eventsNs / iterations / 1e6;
    g_oIpr->Files()->Remove(Variant(direct->Index()));
}

// A tick takes tens of milliseconds, so a short run has too few of them for a steady ratio.
BENCHMARK(BM_PreviewTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
