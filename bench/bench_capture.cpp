// One tick of the capture window over a 1024 × 768 area, with a made-up screen copy: the BMP it builds
// and the provider's store of it. The tick has 100 ms; it should take at most a tenth of that.
#include "BenchMain.h"
#include "BenchSession.h"
#include "platform/Services.h"
#include "tools/CaptureBmp.h"
#include "tools/frmCapture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A screen whose every copy is the same picture, so only the window's own work is measured.
class PatternScreen : public ScreenCopyService {
public:
    PatternScreen() : m_picture(kWidth, kHeight, QImage::Format_RGB32) {
        for (int y = 0; y < kHeight; ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_picture.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
    }
    QString unavailableReason() override { return QString(); }
    QImage copy(const QRect &area) override { return area.size() == m_picture.size() ? m_picture : QImage(); }

private:
    QImage m_picture;
};

void BM_CaptureTick(benchmark::State &state) {
    PatternScreen screen;
    Services::setScreenCopy(&screen);
    {
        BenchSession session;
        frmCapture &window = frmCapture::Instance();
        window.setImageID(120);
        window.show();
        window.resize(kWidth, kHeight + window.stbInfo->height());
        if (window.captureArea().size() != QSize(kWidth, kHeight))
            state.SkipWithError("the area is not 1024 x 768");
        for (auto _ : state)
            window.timRefresh_Timer();
        if (session.world()->localVexa().memory(120).image.size() != QSize(kWidth, kHeight))
            state.SkipWithError("nothing was stored");
    }
    Services::setScreenCopy(nullptr);
}
BENCHMARK(BM_CaptureTick)->Unit(benchmark::kMillisecond);

// The BMP alone, for comparison.
void BM_CaptureBmpOnly(benchmark::State &state) {
    PatternScreen screen;
    const QImage picture = screen.copy(QRect(0, 0, kWidth, kHeight));
    CaptureBmp bmp;
    for (auto _ : state)
        benchmark::DoNotOptimize(bmp.encode(picture));
}
BENCHMARK(BM_CaptureBmpOnly)->Unit(benchmark::kMillisecond);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
