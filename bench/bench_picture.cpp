// Picture from BMP bytes, the image window's refresh path, against Qt's own reader of the same bytes.
#include "BenchMain.h"
#include "core/modMain.h"
#include "platform/ozar/sim/ImageCommands.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// A whole BMP file: as Qt's writer makes it (rows bottom-up), or as the image provider hands it over
// (rows top-down behind an aligned pixel offset).
QByteArray makeBmp(int width, int height, int bits, bool asProvider) {
    QImage image(width, height, bits == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.bytesPerLine(); ++x)
            line[x] = uchar((x * 7 + y * 3) & 0xFF);
    }
    if (asProvider)
        return ozarsim::encodeBmp(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void args(benchmark::internal::Benchmark *b) {
    for (int bits : {8, 24}) {
        for (int provider : {0, 1}) {
            b->Args({640, 480, bits, provider});
            b->Args({2592, 1944, bits, provider});
        }
    }
    b->ArgNames({"w", "h", "bits", "provider"});
    b->Unit(benchmark::kMicrosecond);
}

void BM_PictureFromBytes(benchmark::State &state) {
    const QByteArray bytes =
        makeBmp(int(state.range(0)), int(state.range(1)), int(state.range(2)), state.range(3) != 0);
    const Variant value = Variant::fromBytes(bytes);
    for (auto _ : state) {
        QImage image = PictureFromBytes(value);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}
BENCHMARK(BM_PictureFromBytes)->Apply(args);

void BM_QImageLoadFromData(benchmark::State &state) {
    const QByteArray bytes =
        makeBmp(int(state.range(0)), int(state.range(1)), int(state.range(2)), state.range(3) != 0);
    for (auto _ : state) {
        QImage image;
        image.loadFromData(bytes, "BMP");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}
BENCHMARK(BM_QImageLoadFromData)->Apply(args);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
