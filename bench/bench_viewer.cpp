// CPU use of the whole viewer while it polls the simulated module: 20 moving
// targets, a list every 98 ms, plot and table redrawn for each. Run by hand
// (make bench), offscreen and on an X display:
//
//   bench_viewer [seconds] [runs]
//
// prints the share of one core the viewer's process used in each of the
// runs (default three of 20 s), then their minimum, median and maximum.
#include "BenchFigure.h"
#include "mainwindow.h"
#include "serialportlist.h"
#include "vistrelresources.h"

#include "SimModule.h"
#include "ModalBoxWatcher.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace {

// CPU seconds of the whole process, or of the calling thread only.
double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    vistrelInitResources();
    QApplication app(argc, argv);
    const int seconds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20);
    const int runs = std::max(3, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3);

    SimModule sim;
    if (!sim.start() || !sim.ok(QStringLiteral("set targets 20"))) {
        std::fprintf(stderr, "the simulated module did not start\n");
        return 1;
    }
    const QString port = sim.portName();
    SerialPortList::setEnumerator([port] { return QList<SerialPortEntry> {{port, QStringLiteral("Silicon Labs")}}; });

    MainWindow window;
    window.resize(1920, 1080);
    window.show();
    {
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window.findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        if (!watcher.boxes().isEmpty()) {
            std::fprintf(stderr, "connect failed: %s\n", qPrintable(watcher.boxes().first().text));
            return 1;
        }
    }
    run(2000); // settle: first layers made, caches warm
    sim.takeRequests();

    std::printf("viewer connected to the simulated module, 20 targets, window %d x %d on %s, %d runs of %d s:\n",
                window.width(), window.height(), qPrintable(QGuiApplication::platformName()), runs, seconds);
    std::vector<double> whole, gui;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = cpuSeconds();
        const double guiStart = cpuSeconds(RUSAGE_THREAD);
        run(seconds * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        whole.push_back(100.0 * (cpuSeconds() - cpuStart) / elapsed);
        gui.push_back(100.0 * (cpuSeconds(RUSAGE_THREAD) - guiStart) / elapsed);
        const int lists = sim.takeRequests().size();
        std::printf("  run %d: %.1f target lists per s, CPU use %.2f %%, of which GUI thread %.2f %%\n", i + 1,
                    lists / elapsed, whole.back(), gui.back());
    }
    const std::string platform = QGuiApplication::platformName() == QLatin1String("xcb")
                                     ? "on an X display"
                                     : "on Qt's " + QGuiApplication::platformName().toStdString() + " screen";
    BenchFigure{"viewer polling the simulated module, 20 moving targets at about 10 lists/s, window "
                    + std::to_string(window.width()) + " × " + std::to_string(window.height()) + " " + platform
                    + ": CPU use of the whole process (goal: at most 2 %)",
                "% of one core", whole}
        .report();
    BenchFigure{"the same: of which the GUI thread (plot, table, window)", "% of one core", gui}.report();
    window.findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    SerialPortList::setEnumerator({});
    return 0;
}
