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
    QApplication app(argc, argv);

    SplashScreen splash(QStringLiteral(":/intro/logo.gif"));
    splash.play();
    splash.close();

    MainWindow window;
    window.show();
    return app.exec();
}
