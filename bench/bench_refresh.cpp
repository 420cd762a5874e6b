// What a picture reload costs in an image window. The window of a 2592 x 1944 memory reloads its picture
// on every iteration (the stamp is reset to 0, then one refresh tick) and paints the visible part at
// once; beside it, Qt's own BMP reader on the same bytes with the same paint, and a tick that finds no
// change. Pictures are 8-bit grey and 24-bit colour, rows top-down and bottom-up, handed to the memory
// byte for byte.
//
// Counters: copies = how many copies of the pixels the reload made (0 when the picture is shown
// straight from the provider's bytes, else 1).
//
// Targets (read, not asserted): an 8-bit reload with its paint <= 5 ms; at most one copy of the pixels.
#include "bench/BenchSession.h"
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"
#include "platform/ozar/sim/ImageProvider.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr qint32 kImageId = 150;
constexpr int kWidth = 2592;
constexpr int kHeight = 1944;

// One window for every benchmark: opening one costs far more than what is measured.
BenchSession *g_session = nullptr;
frmImage *g_window = nullptr;

// A BMP file with some structure in it, its pixel rows on a 4-byte boundary as a careful writer lays
// them out: 8-bit with the grey palette, or 24-bit colour.
QByteArray makeBmp(int bits, bool topDown) {
    const qint64 stride = ((qint64(kWidth) * bits + 31) / 32) * 4;
    const qint64 offset = bits == 8 ? 1080 : 56;
    const qint64 size = offset + stride * kHeight;
    QByteArray b(qsizetype(size), '\0');
    char *d = b.data();
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(quint32(size), d + 2);
    qToLittleEndian<quint32>(quint32(offset), d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(kWidth, d + 18);
    qToLittleEndian<qint32>(topDown ? -kHeight : kHeight, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(quint16(bits), d + 28);
    qToLittleEndian<quint32>(quint32(stride * kHeight), d + 34);
    qToLittleEndian<quint32>(bits == 8 ? 256 : 0, d + 46);
    if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            d[54 + i * 4] = d[55 + i * 4] = d[56 + i * 4] = char(i);
    }
    for (qint64 y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<uchar *>(d + offset + y * stride);
        for (qint64 x = 0; x < qint64(kWidth) * bits / 8; ++x)
            row[x] = uchar((x + 3 * y) % 251);
    }
    return b;
}

const QByteArray &bmpBytes(int bits, bool topDown) {
    static std::map<std::pair<int, bool>, QByteArray> cache;
    auto it = cache.find({bits, topDown});
    if (it == cache.end())
        it = cache.emplace(std::make_pair(bits, topDown), makeBmp(bits, topDown)).first;
    return it->second;
}

// Gives the memory the bytes and brings the window up to date with them.
bool prepare(benchmark::State &state, int bits, bool topDown) {
    if (!g_window) {
        state.SkipWithError("the window did not open");
        return false;
    }
    g_session->world()->localVexa().setRawBmp(kImageId, bmpBytes(bits, topDown));
    g_window->m_dateLastModify = 0;
    g_window->timRefresh_Timer();
    QCoreApplication::processEvents();
    if (g_window->picImage->picture().size() != QSize(kWidth, kHeight)) {
        state.SkipWithError("the picture did not load");
        return false;
    }
    // A hidden box would paint nothing and flatter the figures.
    if (!g_window->picImage->isVisible() || g_window->picImage->visibleRegion().isEmpty()) {
        state.SkipWithError("the picture is not on screen");
        return false;
    }
    g_session->world()->clearJournal();
    return true;
}

double copiesOfPixels() {
    const QByteArray &bytes = g_session->world()->localVexa().memory(kImageId).bmp;
    const uchar *bits = g_window->picImage->picture().constBits();
    const auto *first = reinterpret_cast<const uchar *>(bytes.constData());
    return bits >= first && bits < first + bytes.size() ? 0 : 1;
}

void setLabel(benchmark::State &state, int bits, bool topDown) {
    state.SetLabel(
        QStringLiteral("%1-bit %2").arg(bits).arg(topDown ? "top-down" : "bottom-up").toStdString());
}

// The tick with the stamp reset to 0, then a synchronous paint of what is visible.
void BM_ReloadAndPaint(benchmark::State &state, int bits, bool topDown) {
    if (!prepare(state, bits, topDown))
        return;
    qint64 n = 0;
    for (auto _ : state) {
        g_window->m_dateLastModify = 0;
        g_window->timRefresh_Timer();
        g_window->picImage->repaint();
        if (++n % 64 == 0)
            g_session->world()->clearJournal();
    }
    state.counters["copies"] = copiesOfPixels();
    setLabel(state, bits, topDown);
}

// Qt's own reader on the same bytes, shown in the same box with the same paint.
void BM_LoadFromDataAndPaint(benchmark::State &state, int bits, bool topDown) {
    if (!prepare(state, bits, topDown))
        return;
    const QByteArray &bytes = bmpBytes(bits, topDown);
    for (auto _ : state) {
        QImage image;
        image.loadFromData(bytes, "BMP");
        g_window->picImage->setPicture(image);
        g_window->picImage->repaint();
    }
    // The reader always decodes into pixels of its own.
    state.counters["copies"] = 1;
    setLabel(state, bits, topDown);
}

// A tick that finds the stamp unchanged: one stamp read and the mark.
void BM_TickWithoutChange(benchmark::State &state, int bits, bool topDown) {
    if (!prepare(state, bits, topDown))
        return;
    qint64 n = 0;
    for (auto _ : state) {
        g_window->timRefresh_Timer();
        if (++n % 1024 == 0)
            g_session->world()->clearJournal();
    }
    setLabel(state, bits, topDown);
}

#define REFRESH_BENCHMARKS(bits, topDown, name)                                                              \
    BENCHMARK_CAPTURE(BM_ReloadAndPaint, name, bits, topDown)->Unit(benchmark::kMillisecond);                \
    BENCHMARK_CAPTURE(BM_LoadFromDataAndPaint, name, bits, topDown)->Unit(benchmark::kMillisecond);          \
    BENCHMARK_CAPTURE(BM_TickWithoutChange, name, bits, topDown)->Unit(benchmark::kMicrosecond)

REFRESH_BENCHMARKS(8, true, Grey8TopDown);
REFRESH_BENCHMARKS(8, false, Grey8BottomUp);
REFRESH_BENCHMARKS(24, true, Colour24TopDown);
REFRESH_BENCHMARKS(24, false, Colour24BottomUp);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        BenchSession session;
        g_session = &session;
        g_window = session.open(kImageId);
        if (g_window) {
            // Only the benchmarks' calls drive the ticks; SetROI draws no result.
            g_window->timRefresh->stop();
            g_window->chooseCommand(100);
            QCoreApplication::processEvents();
        }
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
        g_session = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
