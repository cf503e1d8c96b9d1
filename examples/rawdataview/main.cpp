#include "MainWindow.h"

#include <QApplication>

#if defined(QT_STATIC) && defined(_WIN32)
#  include <QtPlugin>
// A statically linked framework brings its platform plugin only when asked.
Q_IMPORT_PLUGIN(QWindowsIntegrationPlugin)
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
