// The cost of one log line when the log pane already holds 1 000 or 100 000 lines: the pane is
// never trimmed, so a line must not get dearer as the log grows.
#include "BenchMain.h"
#include "core/clsLogMsg.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace {

void BM_LogLineAppend(benchmark::State &state) {
    const int existing = int(state.range(0));
    QPlainTextEdit pane;
    pane.resize(600, 300);
    pane.setReadOnly(true);
    pane.show();
    clsLogMsg log;
    log.OutputTextBox(&pane);
    for (int i = 0; i < existing; ++i)
        log.WriteLogMsg(QStringLiteral("AddFile(\"img_5\", \"ID=5\") filler line %1").arg(i));
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(log.WriteLogMsg(QStringLiteral("Succeeded. %1").arg(n++)));
    }
    state.counters["lines"] = existing;
}
BENCHMARK(BM_LogLineAppend)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
