// What choosing a result row and the next refresh tick cost with the result drawing on, for a long
// result list against a short one. Two windows on 640 x 480 colour memory images hold a
// GoodFeaturesToTrackEx result of 10 and of 5,000 entries; each iteration chooses another row in each
// (which forces the reload) and ticks it: the picture is drawn anew with the chosen point as a circle
// in memory -2, read back and shown. Beside them the same provider calls are made directly.
//
// Counters, in microseconds per choice and tick: short_us and long_us, direct_us for the provider
// calls alone, and ratio = long_us / short_us. The drawing is one shape whatever the list's length.
//
// Target (read, not asserted): ratio <= 1.2.
#include "BenchMain.h"
#include "bench/BenchSession.h"
#include "imagewin/frmImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr qint32 kShortId = 150;
constexpr qint32 kLongId = 151;
constexpr qint32 kGoodFeatures = 1200;

QImage colourImage() {
    QImage image(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            line[3 * x] = uchar(x % 256);
            line[3 * x + 1] = uchar(y % 256);
            line[3 * x + 2] = uchar((x + y) % 256);
        }
    }
    return image;
}

// Entries (x, y) spread over the picture.
Variant pointList(int entries) {
    QList<Variant> list;
    list.reserve(entries);
    for (int i = 0; i < entries; ++i)
        list.append(Variant(VariantArray::fromList(
            VT_VARIANT, {Variant(qint32((i * 37) % 620 + 10)), Variant(qint32((i * 53) % 460 + 10))})));
    return Variant(VariantArray::fromList(VT_VARIANT, list));
}

// A window on its own memory showing a result list of `entries` points, chosen row 1.
frmImage *openWithList(BenchSession &session, qint32 id, int entries) {
    session.world()->localVexa().setImage(id, colourImage());
    frmImage *w = session.open(id);
    if (!w)
        return nullptr;
    w->timRefresh->stop();
    w->chooseCommand(kGoodFeatures);
    if (w->m_lCmdCode != kGoodFeatures || !w->chkDrawResult->isChecked())
        return nullptr;
    session.world()->localVexa().setCannedResult(QStringLiteral("GoodFeaturesToTrackEx"), pointList(entries));
    w->cmdExec->click();
    if (w->upgResult->Items()->Count() != entries + 1)
        return nullptr;
    w->timRefresh_Timer();
    QCoreApplication::processEvents();
    return w;
}

// One choice of another row and the tick that follows it.
double chooseAndTick(frmImage *w, qint32 row, QElapsedTimer &timer) {
    timer.start();
    w->upgResult->setRow(row);
    w->timRefresh_Timer();
    return double(timer.nsecsElapsed());
}

void BM_ChooseRowAndTick(benchmark::State &state) {
    BenchSession session;
    // As the settings file's default gives it.
    g_Settings.Thick = 1;
    frmImage *shortList = openWithList(session, kShortId, 10);
    frmImage *longList = openWithList(session, kLongId, 5000);
    if (!shortList || !longList) {
        state.SkipWithError("the windows could not show their results");
        return;
    }
    OzarFile &file = *longList->m_ImageFile;
    const Variant circle(
        VariantArray::fromList(VT_VARIANT, {Variant(qint16(-2)), Variant(qint32(100)), Variant(qint32(100)),
                                            Variant(qint16(1)), Variant(qint16(255)), Variant(qint16(0)),
                                            Variant(qint16(0)), Variant(qint32(1)), Variant(qint16(0))}));
    session.world()->clearJournal();

    double shortNs = 0, longNs = 0, directNs = 0;
    QElapsedTimer timer;
    qint64 n = 0;
    for (auto _ : state) {
        const qint32 row = 1 + qint32(n % 2);
        // Each figure follows the painting of the one before, outside the figures, so none of them
        // finds the caches warmer than the others.
        shortNs += chooseAndTick(shortList, row, timer);
        QCoreApplication::processEvents();
        longNs += chooseAndTick(longList, row, timer);
        QCoreApplication::processEvents();

        timer.start();
        benchmark::DoNotOptimize(file.LastModified());
        benchmark::DoNotOptimize(file.Execute(QStringLiteral("IsEmpty")));
        const qint32 id = file.ID();
        benchmark::DoNotOptimize(file.Execute(QStringLiteral("GetROI")));
        benchmark::DoNotOptimize(file.Execute(QStringLiteral("IsColor")));
        file.Execute(QStringLiteral("Circle"), circle);
        file.SetID(Variant(qint16(-2)));
        benchmark::DoNotOptimize(file.Value());
        file.SetID(Variant(id));
        benchmark::DoNotOptimize(file.Execute(QStringLiteral("GetLastResult")));
        directNs += double(timer.nsecsElapsed());
        QCoreApplication::processEvents();

        // The stand-in's journal keeps every call; emptied now and then so it does not grow through the run.
        if (++n % 64 == 0)
            session.world()->clearJournal();
    }
    // A tick that drew nothing would flatter the figures.
    for (frmImage *w : {shortList, longList}) {
        session.world()->clearJournal();
        chooseAndTick(w, 1, timer);
        chooseAndTick(w, 2, timer);
        const QString draw = QStringLiteral("ipr/img_%1.Execute(\"Circle\"").arg(w->m_lID);
        if (session.world()->journalTexts().filter(draw).size() != 2) {
            state.SkipWithError("a tick did not draw the chosen result");
            return;
        }
    }
    const double iterations = double(state.iterations());
    const double shortUs = shortNs / iterations / 1e3;
    const double longUs = longNs / iterations / 1e3;
    state.counters["short_us"] = shortUs;
    state.counters["long_us"] = longUs;
    state.counters["direct_us"] = directNs / iterations / 1e3;
    state.counters["ratio"] = shortUs > 0 ? longUs / shortUs : 0;
}
BENCHMARK(BM_ChooseRowAndTick)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
