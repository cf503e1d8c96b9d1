// CPU use of the whole viewer while it polls the simulated module: 20 moving
// targets, a list every 98 ms, plot and table redrawn for each. Run by hand
// (make bench); prints the share of one core the viewer's process used.
#include "mainwindow.h"
#include "live/serialportlist.h"
#include "resources/vistrelresources.h"

#include "SimModule.h"
#include "ModalBoxWatcher.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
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
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;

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

    QElapsedTimer wall;
    wall.start();
    const double cpuStart = cpuSeconds();
    const double guiStart = cpuSeconds(RUSAGE_THREAD);
    run(seconds * 1000);
    const double cpu = cpuSeconds() - cpuStart;
    const double gui = cpuSeconds(RUSAGE_THREAD) - guiStart;
    const double elapsed = wall.elapsed() / 1000.0;
    const int lists = sim.takeRequests().size();

    std::printf("viewer connected to the simulated module, 20 targets, %.1f s:\n", elapsed);
    std::printf("  target lists read:   %d (%.1f per s)\n", lists, lists / elapsed);
    std::printf("  CPU use:             %.2f %% of one core (goal: at most 2 %%)\n", 100.0 * cpu / elapsed);
    std::printf("  of which GUI thread: %.2f %% (plot, table, window)\n", 100.0 * gui / elapsed);
    window.findChild<QAction*>(QStringLiteral("actionDisconnect"))->trigger();
    SerialPortList::setEnumerator({});
    return 0;
}
