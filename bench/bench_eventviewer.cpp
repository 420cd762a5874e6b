// The cost of one controller message in the event viewer when its list already holds 1 000 or
// 100 000 rows: a long session must not make each message dearer.
#include "BenchMain.h"
#include "app/frmMsgEvent.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

struct Message final : OzarMessage {
    explicit Message(qint32 s) : serial(s) {}
    QString typeName() const override { return QStringLiteral("OzarMessage"); }
    qint32 Serial() const override { return serial; }
    Variant DateTime() const override { return Variant::fromDate(46000.5); }
    qint32 Number() const override { return 7; }
    Variant Value() const override { return Variant(QStringLiteral("value")); }
    qint32 serial;
};

void BM_EventViewerMessage(benchmark::State &state) {
    frmMsgEvent viewer;
    viewer.resize(600, 400);
    viewer.show();
    double now = 0;
    viewer.setClock([&] { return now; });
    qint32 serial = 0;
    for (int i = 0; i < state.range(0); ++i)
        viewer.ozarCtrl_OnMessage(std::make_shared<Message>(++serial));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        now += 0.001;
        viewer.ozarCtrl_OnMessage(std::make_shared<Message>(++serial));
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_EventViewerMessage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
