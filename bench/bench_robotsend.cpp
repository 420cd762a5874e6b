// What "R" of an image window costs on top of the controller's own puts. A result of N points, each
// Array(x, y), goes to "T[*]" from 1 (range 1 to 1000) with recording on, once with the script viewer
// hidden and once shown. Each iteration times one click together with the event processing after it
// (where a shown viewer takes the new script), then the same puts made directly on the variable objects:
// each point's ten-slot array made, then ID and Value put, with no recording. The counters give, in
// microseconds, send_us and direct_us per click, their ratio, and send_per_point_us; events_us is the part of
// send_us spent in the event processing.
//
// Targets (read, not asserted):
//   ratio <= 1.5, viewer shown included;
//   send_per_point_us at 1,000 points within 1.5x of that at 100.
#include "BenchMain.h"
#include "bench/BenchSession.h"
#include "imagewin/RobotSend.h"
#include "imagewin/frmImage.h"
#include "robot/frmRobotConn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

constexpr qint32 kImageId = 150;
const QString kConnection = QStringLiteral("eth:192.0.2.7");

Variant pointsResult(qint32 count) {
    VariantArray points(VT_VARIANT, count);
    for (qint32 i = 0; i < count; ++i) {
        VariantArray xy(VT_VARIANT, 2);
        xy.set(0, Variant(10.0 + i));
        xy.set(1, Variant(20.5 + 2 * i));
        points.set(i, Variant(std::move(xy)));
    }
    return Variant(std::move(points));
}

void connectRobot() {
    const auto workspace = g_oEngine->Workspaces()->Item(Variant(qint32(0)));
    g_oRobotCtrl = workspace->AddController(QStringLiteral("rc"), QStringLiteral("ozarProv.Torvane.Linkade"),
                                            QString(), QStringLiteral("conn=") + kConnection);
    const char *names[] = {"I[*]", "F[*]", "D[*]", "S[*]", "T[*]"};
    for (size_t i = 0; i < 5; ++i)
        g_oRobotVars[i] = g_oRobotCtrl->AddVariable(QString::fromLatin1(names[i]), QString());
}

void BM_SendPoints(benchmark::State &state, bool viewerShown) {
    const auto points = qint32(state.range(0));
    BenchSession session;
    QImage image(64, 48, QImage::Format_Grayscale8);
    image.fill(128);
    session.world()->localVexa().setImage(kImageId, image);
    frmImage *w = session.open(kImageId);
    if (!w) {
        state.SkipWithError("the window did not open");
        return;
    }
    w->timRefresh->stop();
    connectRobot();
    session.frame->UpdateRobotValueButtons();
    if (!w->cmdPutRCValue->isEnabled()) {
        state.SkipWithError("the send button stayed disabled");
        return;
    }
    if (g_oScriptGen->RecMode() != 1)
        g_oScriptGen->RecStart();
    if (viewerShown)
        session.frame->mnuViewItem_Click(3);
    frmRobotConn::Instance().txtIDMin->setText(QStringLiteral("1"));
    frmRobotConn::Instance().txtIDMax->setText(QStringLiteral("1000"));

    const Variant result = pointsResult(points);
    w->commands().Item(w->m_lCmdCode)->Result = result;
    const std::shared_ptr<OzarVariable> variable = g_oRobotVars[RobotSend::SlotT];
    ozarsim::RobotState &robot = session.world()->linkade(kConnection);

    // Each round starts from the same script, journal and write list, so none grows through the run.
    const auto reset = [&] {
        ClearScript();
        QCoreApplication::processEvents();
        session.world()->clearJournal();
        robot.writes.clear();
    };
    for (int i = 0; i < 2; ++i) {
        w->cmdPutRCValue->click();
        reset();
    }
    const qsizetype logLines = g_oLogMsg->outputTextBox() ? g_oLogMsg->outputTextBox()->blockCount() : 0;

    double sendNs = 0, eventsNs = 0, directNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        w->cmdPutRCValue->click();
        const qint64 clicked = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 total = timer.nsecsElapsed();
        sendNs += double(total);
        eventsNs += double(total - clicked);
        if (robot.writes.size() != points) {
            state.SkipWithError("the click did not send every point");
            return;
        }
        reset();

        timer.start();
        // What a caller writing the points itself would do: each point's ten slots, its number, its value.
        for (qint32 i = 0; i < points; ++i) {
            const Variant point = result.array().at(i);
            const VariantArray &xy = point.array();
            VariantArray slots10(VT_VARIANT, 10);
            slots10.set(0, xy.at(0));
            slots10.set(1, xy.at(1));
            variable->SetID(Variant(i + 1));
            variable->SetValue(Variant(std::move(slots10)));
        }
        directNs += double(timer.nsecsElapsed());
        reset();
    }
    if (g_oLogMsg->outputTextBox() && g_oLogMsg->outputTextBox()->blockCount() != logLines) {
        state.SkipWithError("the send wrote to the log");
        return;
    }
    const double iterations = double(state.iterations());
    const double send = sendNs / iterations / 1e3;
    const double direct = directNs / iterations / 1e3;
    state.counters["send_us"] = send;
    state.counters["direct_us"] = direct;
    state.counters["ratio"] = direct > 0 ? send / direct : 0;
    state.counters["send_per_point_us"] = send / points;
    state.counters["events_us"] = eventsNs / iterations / 1e3;
    state.SetLabel(viewerShown ? "viewer shown" : "viewer hidden");
}

BENCHMARK_CAPTURE(BM_SendPoints, ViewerHidden, false)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SendPoints, ViewerShown, true)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

GRAYLOOM_BENCHMARK_MAIN()
