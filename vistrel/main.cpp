#include "mainwindow.h"
#include "splashscreen.h"
#include "TerminationSignals.h"
#include "RecordingFiles.h"
#include "UnsavedRecordings.h"
#include "qVideoEncoder.h"
#include "vistrelresources.h"

#include <QApplication>
#include <QTimer>

namespace {

// The pictures are there before main runs and until after it returns.
struct ResourceRegistration
{
    ResourceRegistration() { vistrelInitResources(); }
    ~ResourceRegistration() { vistrelCleanupResources(); }
} resourceRegistration;

} // namespace

int main(int argc, char* argv[])
{
    // On a scaled screen widgets are laid out in device-independent pixels
    // and pictures are drawn at the screen's resolution, so that text and
    // lines stay sharp. Both must be asked for before the application exists.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    // Named now, before the playback window renames the application.
    RecordingFiles::unsavedFolder();

    TerminationSignals terminationSignals;
    bool ended = false;
    QObject::connect(&terminationSignals, &TerminationSignals::signalTerminationRequested, &app, [&ended] { ended = true; });

    SplashScreen splash(QStringLiteral(":/intro/logo.gif"));
    splash.play();
    splash.close();
    if (ended)
        return 0;

    MainWindow window;
    QObject::connect(&terminationSignals, &TerminationSignals::signalTerminationRequested, &window,
                     &MainWindow::slotTerminationRequested);
    window.show();
    QTimer::singleShot(0, &window, [] { UnsavedRecordings::offer(&qVideoEncoder::rewriteWithIndex); });
    // For the tests that end a recording viewer from outside.
    const QString testPort = qEnvironmentVariable("VISTREL_TEST_RECORD_PORT");
    if (!testPort.isEmpty())
        QTimer::singleShot(0, &window, [&window, testPort] { window.connectAndRecord(testPort); });
    return app.exec();
}
