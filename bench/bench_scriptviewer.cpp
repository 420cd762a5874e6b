// The cost of recording one script item while the script viewer is shown, when the script already
// holds 100 or 10 000 items. Target: the 10 000 case within 2x of the 100 case (the viewer takes the
// new items only, once per event-loop turn, instead of the whole script each time).
#include "BenchMain.h"
#include "BenchSession.h"
#include "app/frmScript.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void recordOne(int n) {
    RecordScript(QStringLiteral("ipr.Files(\"img_1\").Execute"), 1,
                 QStringLiteral("\"Threshold\", Array(") + QString::number(n) + QStringLiteral(", 255)"),
                 QString(), true);
}

void BM_RecordWithViewerShown(benchmark::State &state) {
    BenchSession session;
    session.frame->mnuViewItem[3]->trigger();
    int n = 0;
    for (int i = 0; i < state.range(0); ++i)
        recordOne(++n);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        recordOne(++n);
        QCoreApplication::processEvents(); // the viewer's refresh for this turn
    }
    state.counters["items"] = double(state.range(0));
    if (!session.frame->ScriptViewer()->script().contains(QStringLiteral("Array(") + QString::number(n)))
        state.SkipWithError("the viewer does not show the last item");
}
BENCHMARK(BM_RecordWithViewerShown)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
