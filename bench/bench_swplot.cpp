// Drawing time of the target plot and cadence of the acquisition worker.
//
//   bench_swplot [--lists N] [--runs R] [--cycles N]
//
// Draws N lists of 20 moving targets into a plot whose scroll area is
// 1920 x 1080, warm (after a few lists untimed), at two point sizes, then
// once more with the window repainted as the screen would show it; then N
// navigation steps, each a full redraw
// (goal: mean at most 3 ms). Each of these R times (at least 3), reporting
// the least, median and largest of the runs' means and 99th percentiles.
// Then, R times too, runs the worker against the fake library for N cycles
// and reports how far the intervals between two reads stray from 98 ms
// (goal: p99 within 3 ms).
#include "BenchFigure.h"
#include "FakeRadarlink.h"
#include "serialread.h"
#include "swplot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMutex>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void print(const char* what, const BenchSamples& f, const char* unit)
{
    std::printf("%-44s mean %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f %s\n", what, f.mean, f.p50, f.p99, f.max, unit);
}

VRD5300_TargetList_t movingTargets(int step)
{
    VRD5300_TargetList_t list {};
    list.nrOfTargets = VRD5300_MAX_TARGETS;
    for (int i = 0; i < VRD5300_MAX_TARGETS; ++i) {
        const float phase = float(step) * 0.05f + float(i);
        list.targets[i] = {std::fmod(1.0f + 2.3f * i + 0.1f * step, 50.0f), 3.0f * std::sin(phase),
                           10.0f + 3.0f * i + 5.0f * std::cos(phase), 1.0f};
    }
    return list;
}

void benchDrawing(int lists, int runs)
{
    swplot plot;
    plot.resize(1920, 1080);
    plot.show();
    if (!QTest::qWaitForWindowExposed(&plot))
        std::printf("window not exposed\n");
    QApplication::processEvents();
    auto* scroll = plot.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    std::printf("scroll area %d x %d, %d lists of %d targets, %d runs\n", scroll->width(), scroll->height(), lists,
                VRD5300_MAX_TARGETS, runs);

    auto* canvas = plot.findChild<QWidget*>(QStringLiteral("label"));
    // What the window paints of a drawing and sends to the screen.
    const auto paintWindow = [&plot] { QCoreApplication::sendPostedEvents(plot.window(), QEvent::UpdateRequest); };
    // Times each of N lists drawn, and with repaint also shown in the
    // window; without, the window is painted between two lists, as in the
    // viewer, but not timed.
    // Warm: the layers and the marker images are made before the runs, as in
    // a viewer that has been showing lists for a while.
    constexpr int warmUp = 20;
    const auto drawLists = [&](const std::string& what, bool repaint) {
        for (int i = 0; i < warmUp; ++i) {
            plot.slotPlotTargetData(movingTargets(i));
            paintWindow();
        }
        std::vector<BenchSamples> each;
        for (int run = 0; run < runs; ++run) {
            std::vector<double> ms;
            for (int i = 0; i < lists; ++i) {
                const auto list = movingTargets(i);
                QElapsedTimer clock;
                clock.start();
                plot.slotPlotTargetData(list);
                if (repaint)
                    paintWindow();
                ms.push_back(clock.nsecsElapsed() / 1e6);
                if (!repaint)
                    paintWindow();
            }
            each.push_back(BenchSamples::of(ms));
            print(("  run " + std::to_string(run + 1)).c_str(), each.back(), "ms");
        }
        BenchSamples::report(what, "ms", each, repaint);
    };
    const std::string size = std::to_string(scroll->width()) + " × " + std::to_string(scroll->height());
    const std::string lists20 = std::to_string(lists) + " lists of 20 moving targets";
    plot.slotChangePointSize(0.1);
    drawLists("plot at " + size + ", offscreen: draw one list (" + lists20 + ", point size 0.1)", false);
    plot.slotChangePointSize(1.0);
    drawLists("the same at point size 1.0", false);
    drawLists("the same, and the window's paint of it", true);

    // A navigation step redraws every layer.
    const auto wheelNotch = [&](int i) {
        QWheelEvent wheel(QPointF(960, 540), QPointF(960, 540), QPoint(), QPoint(0, i % 2 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(canvas, &wheel);
        const double ms = clock.nsecsElapsed() / 1e6;
        paintWindow();
        return ms;
    };
    for (int i = 0; i < warmUp; ++i)
        wheelNotch(i);
    std::vector<BenchSamples> each;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> ms;
        for (int i = 0; i < lists; ++i)
            ms.push_back(wheelNotch(i));
        each.push_back(BenchSamples::of(ms));
        print(("  run " + std::to_string(run + 1)).c_str(), each.back(), "ms");
    }
    BenchSamples::report(
        "plot at " + size + ": full redraw, every layer (" + std::to_string(lists) + " wheel notches in and out)", "ms",
        each);
}

// One run: the worker's intervals between reads, as their offsets from 98 ms.
BenchSamples cadence(int cycles)
{
    FakeRadarlink::instance().reset();
    serialread worker(FakeRadarlink::instance().handle());
    QMutex lock;
    std::vector<qint64> reads;
    reads.reserve(size_t(cycles) + 1);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&worker, &serialread::signalPlotTargetData, &worker, [&](VRD5300_TargetList_t) {
        QMutexLocker l(&lock);
        reads.push_back(clock.nsecsElapsed());
    }, Qt::DirectConnection);
    QMetaObject::invokeMethod(&worker, "slotStartTimer", Qt::QueuedConnection);
    FakeRadarlink::instance().waitForCalls(QStringLiteral("getTargetList"), cycles + 1, cycles * 200);
    QMetaObject::invokeMethod(&worker, "slotSetAcquisition", Qt::BlockingQueuedConnection, Q_ARG(bool, false));

    QMutexLocker l(&lock);
    std::vector<double> offMs;
    for (size_t i = 1; i < reads.size(); ++i)
        offMs.push_back(std::fabs((reads[i] - reads[i - 1]) / 1e6 - 98.0));
    if (offMs.empty())
        return {};
    char what[64];
    std::snprintf(what, sizeof what, "cycle |interval - 98 ms|, %zu cycles", offMs.size());
    const BenchSamples f = BenchSamples::of(offMs);
    print(what, f, "ms");
    return f;
}

void benchCadence(int cycles, int runs)
{
    std::vector<BenchSamples> each;
    for (int run = 0; run < runs; ++run)
        each.push_back(cadence(cycles));
    BenchSamples::report("acquisition worker against the fake library, " + std::to_string(cycles)
                             + " cycles: |interval between two reads - 98 ms|",
                         "ms", each);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"lists", "Lists to draw.", "n", "500"});
    parser.addOption({"runs", "Runs of each measurement (at least 3).", "n", "3"});
    parser.addOption({"cycles", "Worker cycles to time.", "n", "100"});
    parser.process(app);

    benchDrawing(std::max(1, parser.value("lists").toInt()), std::max(3, parser.value("runs").toInt()));
    benchCadence(std::max(2, parser.value("cycles").toInt()), std::max(3, parser.value("runs").toInt()));
    return 0;
}
