// Opening an image window (its command catalogue included) and switching its command. Twenty
// windows opened one after another must not make each opening dearer: the counters give the first
// and the twentieth opening and their ratio, which should stay below 1.5.
#include "BenchMain.h"
#include "bench/BenchSession.h"
#include "imagewin/frmImage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenTwentyImageWindows(benchmark::State &state) {
    BenchSession session;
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
    BenchSession session;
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

GRAYLOOM_BENCHMARK_MAIN()
