// Drawing time of the target plot and cadence of the acquisition worker.
//
//   bench_swplot [--lists N] [--runs R] [--cycles N]
//
// Draws N lists of 20 moving targets into a plot whose scroll area is
// 1920 x 1080, at two point sizes, then once more with the window repainted
// as the screen would show it; then N navigation steps, each a full redraw
// (goal: mean at most 3 ms). Each of these R times (at least 3), printing
// the least, median and largest of the runs' means and 99th percentiles. Then runs the worker against the
// fake library for N cycles and reports how far the intervals between two
// reads stray from 98 ms (goal: p99 within 3 ms).
#include "FakeRadarlink.h"
#include "live/serialread.h"
#include "live/swplot.h"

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

struct Figures {
    double mean, p50, p99, max;
};

Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples)
        sum += s;
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * samples.size()))]; };
    return {sum / samples.size(), at(0.5), at(0.99), samples.back()};
}

void print(const char* what, const Figures& f, const char* unit)
{
    std::printf("%-44s mean %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f %s\n", what, f.mean, f.p50, f.p99, f.max, unit);
}

// Least, median and largest of one figure over the runs.
void printRuns(const char* what, const std::vector<Figures>& runs, const char* unit)
{
    const auto range = [&](double Figures::*figure) {
        std::vector<double> v;
        for (const Figures& f : runs)
            v.push_back(f.*figure);
        std::sort(v.begin(), v.end());
        char text[64];
        std::snprintf(text, sizeof text, "%.3f / %.3f / %.3f", v.front(), v[v.size() / 2], v.back());
        return std::string(text);
    };
    std::printf("%-38s mean %s  p99 %s %s (min / median / max of %zu runs)\n", what, range(&Figures::mean).c_str(),
                range(&Figures::p99).c_str(), unit, runs.size());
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
    const auto drawLists = [&](const char* what, bool repaint) {
        std::vector<Figures> each;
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
            each.push_back(figures(ms));
        }
        printRuns(what, each, "ms");
    };
    plot.slotChangePointSize(0.1);
    drawLists("draw one list (point size 0.1)", false);
    plot.slotChangePointSize(1.0);
    drawLists("draw one list (point size 1.0)", false);
    drawLists("draw one list and repaint the window", true);

    // A navigation step redraws every layer.
    std::vector<Figures> each;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> ms;
        for (int i = 0; i < lists; ++i) {
            QWheelEvent wheel(QPointF(960, 540), QPointF(960, 540), QPoint(), QPoint(0, i % 2 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QElapsedTimer clock;
            clock.start();
            QApplication::sendEvent(canvas, &wheel);
            ms.push_back(clock.nsecsElapsed() / 1e6);
            paintWindow();
        }
        each.push_back(figures(ms));
    }
    printRuns("full redraw (wheel zoom)", each, "ms");
}

void benchCadence(int cycles)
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
    if (offMs.empty()) {
        std::printf("cadence: no cycles\n");
        return;
    }
    char what[64];
    std::snprintf(what, sizeof what, "cycle |interval - 98 ms|, %zu cycles", offMs.size());
    print(what, figures(offMs), "ms");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"lists", "Lists to draw.", "n", "500"});
    parser.addOption({"runs", "Runs of each drawing measurement (at least 3).", "n", "3"});
    parser.addOption({"cycles", "Worker cycles to time.", "n", "100"});
    parser.process(app);

    benchDrawing(std::max(1, parser.value("lists").toInt()), std::max(3, parser.value("runs").toInt()));
    benchCadence(std::max(2, parser.value("cycles").toInt()));
    return 0;
}
