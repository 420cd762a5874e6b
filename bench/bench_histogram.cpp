// The histogram of a 2592 x 1944 8-bit memory image. Each iteration of the first benchmark times, side by
// side, the provider's CalcHistEx through OzarFile.Execute followed by DrawGraph of its answer, and a
// plain 256-counter loop over the same bytes, the physical limit. Counters in microseconds: hist_us,
// loop_us and ratio = hist_us / loop_us. The second benchmark times DrawGraph alone.
//
// Targets (read, not asserted): ratio <= 2; DrawGraph <= 1 ms.
#include "BenchMain.h"
#include "BenchSession.h"
#include "core/FrameLink.h"
#include "tools/frmHistogram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr qint32 kImageId = 150;
constexpr int kWidth = 2592;
constexpr int kHeight = 1944;

// A grey picture with every level present, unevenly.
QImage greyImage() {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeight; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x)
            line[x] = uchar((x * x / 7 + 3 * y) & 0xFF);
    }
    return image;
}

frmHistogram *shownHistogram() {
    auto *h = new frmHistogram;
    Frame()->AddChildWindow(h, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    h->Load();
    Frame()->ShowChildWindow(h);
    return h;
}

// The counts as a counting loop gets them, with no conversion of any kind.
std::array<qint64, 256> countLevels(const QImage &image) {
    std::array<qint64, 256> counts{};
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    return counts;
}

void BM_CalcHistExAndDrawGraph(benchmark::State &state) {
    BenchSession session;
    const QImage image = greyImage();
    session.world()->localVexa().setImage(kImageId, image);
    const std::shared_ptr<OzarFile> file =
        g_oIpr->AddFile(QStringLiteral("img_%1").arg(kImageId), QStringLiteral("ID=%1").arg(kImageId));
    frmHistogram *h = shownHistogram();
    const Variant bins(qint16(256));
    const QString command = QStringLiteral("CalcHistEx");
    // The answer must agree with the counting loop, else the comparison means nothing.
    const Variant first = file->Execute(command, bins);
    const std::array<qint64, 256> counts = countLevels(image);
    for (qint32 i = 0; i < 256; ++i) {
        if (first.array().get({i}).toR8() != double(counts[size_t(i)])) {
            state.SkipWithError("CalcHistEx does not count as the loop does");
            return;
        }
    }

    double histNs = 0, loopNs = 0;
    qint64 n = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        h->DrawGraph(file->Execute(command, bins));
        const qint64 hist = timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(countLevels(image));
        const qint64 loop = timer.nsecsElapsed();
        histNs += double(hist);
        loopNs += double(loop);
        ++n;
        state.SetIterationTime(double(hist) / 1e9);
    }
    if (n > 0) {
        state.counters["hist_us"] = histNs / double(n) / 1000.0;
        state.counters["loop_us"] = loopNs / double(n) / 1000.0;
        state.counters["ratio"] = histNs / loopNs;
    }
}
BENCHMARK(BM_CalcHistExAndDrawGraph)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawGraph(benchmark::State &state) {
    BenchSession session;
    session.world()->localVexa().setImage(kImageId, greyImage());
    const std::shared_ptr<OzarFile> file =
        g_oIpr->AddFile(QStringLiteral("img_%1").arg(kImageId), QStringLiteral("ID=%1").arg(kImageId));
    frmHistogram *h = shownHistogram();
    const Variant answer = file->Execute(QStringLiteral("CalcHistEx"), Variant(qint16(256)));
    for (auto _ : state)
        h->DrawGraph(answer);
}
BENCHMARK(BM_DrawGraph)->Unit(benchmark::kMicrosecond);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
