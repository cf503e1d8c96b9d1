#include "mainwindow.h"
#include "splashscreen.h"
#include "resources/vistrelresources.h"

#include <QApplication>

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

    SplashScreen splash(QStringLiteral(":/intro/logo.gif"));
    splash.play();
    splash.close();

    MainWindow window;
    window.show();
    return app.exec();
}
