// The look-up-table editor. The first benchmark times, side by side in each iteration, one accepted edit
// through the grid's model (before-edit, the typed text, after-edit moving the chart point) followed by
// the chart repainted into a picture, and the limit: a plain loop painting the same three 256-point
// curves with their markers into that picture. Counters in microseconds: edit_us, loop_us and
// ratio = edit_us / loop_us. The second times choosing a table: the read, the 768 cells and one repaint.
//
// Targets (read, not asserted): ratio <= 1.5.
#include "BenchMain.h"
#include "BenchSession.h"
#include "tools/LutChart.h"
#include "tools/LutTableModel.h"
#include "tools/frmLUTEditor.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Tables whose curves cross the whole square, so every segment is painted at full length.
void fillTables(ozarsim::SimWorld *world) {
    for (int n = 1; n <= 10; ++n) {
        auto &lut = world->localVexa().lut(n);
        for (int i = 0; i < 256; ++i) {
            lut[0][size_t(i)] = quint8(i);
            lut[1][size_t(i)] = quint8(255 - i);
            lut[2][size_t(i)] = quint8((i * n * 7) & 0xFF);
        }
    }
}

frmLUTEditor *shownEditor(BenchSession &session) {
    auto *editor = new frmLUTEditor(session.frame);
    editor->Load();
    editor->show();
    return editor;
}

// The three curves with a dot at each point, painted the plainest way that looks the same: no model,
// no widget, no axes; the dots stamped, as painting 768 circles costs ten times as much.
void paintCurves(QImage &image, const std::array<std::array<QPointF, 256>, 3> &points,
                 const std::array<QImage, 3> &dots) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    // Clipped to the plot, as the chart is: the clip alone makes painting faster.
    p.setClipRect(QRect(0, 0, image.width() - LutChart::kPlotMargin, image.height() - LutChart::kPlotMargin));
    for (int s = 0; s < 3; ++s) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(LutChart::seriesColor(s), 1));
        p.drawPolyline(points[size_t(s)].data(), 256);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const QPointF &at : points[size_t(s)])
            p.drawImage(LutChart::markerPixel(at) - QPoint(2, 2), dots[size_t(s)]);
    }
}

void BM_EditAndRepaint(benchmark::State &state) {
    BenchSession session;
    fillTables(session.world());
    frmLUTEditor *editor = shownEditor(session);
    LutTableModel *model = editor->lutModel();
    QImage image(editor->chtLUT->size(), QImage::Format_ARGB32_Premultiplied);

    const std::array<QImage, 3> dots{LutChart::marker(0), LutChart::marker(1), LutChart::marker(2)};
    const QModelIndex cell = model->index(128, 1);
    const QString texts[] = {QStringLiteral("100"), QStringLiteral("101")};
    double editNs = 0, loopNs = 0;
    qint64 n = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        editor->itgLUT_BeforeEdit(cell.row(), cell.column());
        model->setData(cell, texts[n % 2]);
        editor->itgLUT_AfterEdit(cell.row(), cell.column());
        editor->chtLUT->paintInto(image);
        const qint64 edit = timer.nsecsElapsed();

        // The same points, already in pixels, as the limit gets them.
        std::array<std::array<QPointF, 256>, 3> points;
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < 256; ++r)
                points[size_t(s)][size_t(r)] = editor->chtLUT->pixelOf(editor->chtLUT->point(s, r));
        timer.start();
        paintCurves(image, points, dots);
        const qint64 loop = timer.nsecsElapsed();

        benchmark::DoNotOptimize(image.constBits());
        editNs += double(edit);
        loopNs += double(loop);
        ++n;
        state.SetIterationTime(double(edit) / 1e9);
    }
    if (editor->chtLUT->point(0, 128).y() != 100 && editor->chtLUT->point(0, 128).y() != 101)
        state.SkipWithError("the edit did not move the point");
    if (n > 0) {
        state.counters["edit_us"] = editNs / double(n) / 1000.0;
        state.counters["loop_us"] = loopNs / double(n) / 1000.0;
        state.counters["ratio"] = editNs / loopNs;
    }
}
BENCHMARK(BM_EditAndRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ChooseTable(benchmark::State &state) {
    BenchSession session;
    fillTables(session.world());
    frmLUTEditor *editor = shownEditor(session);
    QImage image(editor->chtLUT->size(), QImage::Format_ARGB32_Premultiplied);
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % 10;
        editor->cmbLUTID->setCurrentIndex(index);
        editor->chtLUT->paintInto(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (editor->cmbLUTID->currentIndex() != index)
        state.SkipWithError("a table was not read");
}
BENCHMARK(BM_ChooseTable)->Unit(benchmark::kMicrosecond);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
