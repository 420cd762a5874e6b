// The property grid with 100, 1 000 and 10 000 rows, as large result lists show: filling it (setting
// Items rebuilds every row) and refreshing it (every row drawn again, FormatText raised per row).
// The cost of a row must not grow with the number of rows.
#include "BenchMain.h"
#include "propgrid/clsPropertyGridItems.h"
#include "propgrid/uctlPropertyGrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<clsPropertyGridItems> makeRows(int count) {
    auto items = std::make_shared<clsPropertyGridItems>();
    const Variant choices(VariantArray::fromList(VT_VARIANT, {Variant("A"), Variant("B"), Variant("C")}));
    for (int i = 0; i < count; ++i) {
        const QString caption = QStringLiteral("Result %1").arg(i);
        switch (i % 4) {
        case 0:
            items->Add(caption, pgtReadOnly, Variant(i * 0.5));
            break;
        case 1:
            items->Add(caption, pgtLong, Variant(qint32(i)));
            break;
        case 2:
            items->Add(caption, pgtHex, Variant(qint32(i)));
            break;
        default:
            items->Add(caption, pgtList, Variant(qint32(i % 3)), QString(), choices);
            break;
        }
    }
    return items;
}

struct ShownGrid {
    ShownGrid() {
        grid.resize(320, 400);
        grid.setHelpFrameSize(0);
        // A host that looks at every row, as the result grid's host does.
        QObject::connect(
            &grid, &uctlPropertyGrid::FormatText, &grid,
            [](std::shared_ptr<clsPropertyGridItem> &, QString &Text) { benchmark::DoNotOptimize(Text); });
        grid.show();
    }
    uctlPropertyGrid grid;
};

void BM_GridFill(benchmark::State &state) {
    const int rows = int(state.range(0));
    ShownGrid shown;
    for (auto _ : state) {
        state.PauseTiming();
        auto items = makeRows(rows);
        state.ResumeTiming();
        shown.grid.setItems(items);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GridFill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GridRefresh(benchmark::State &state) {
    const int rows = int(state.range(0));
    ShownGrid shown;
    shown.grid.setItems(makeRows(rows));
    for (auto _ : state) {
        shown.grid.Refresh();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GridRefresh)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
