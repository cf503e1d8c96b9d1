// The about window, created on first use and centred on the screen.
#include "mainwindow.h"

#include "aboutdialog.h"

#include <QGuiApplication>
#include <QScreen>

void MainWindow::on_actionAbout_triggered()
{
    hideConfigDialog();
    // No parent, so Qt's object tree does not delete the dialog.
    if (!aboutDialog)
        aboutDialog = new AboutDialog(nullptr);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        aboutDialog->move((area.width() - aboutDialog->width()) / 2, (area.height() - aboutDialog->height()) / 2);
    }
    // XOR clears the two button hints only as long as this window's own flags contain them.
    // setWindowFlags also hides a visible dialog, so show() has to come after it.
    aboutDialog->setWindowFlags(windowFlags() ^ (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    aboutDialog->setFixedSize(aboutDialog->size());
    aboutDialog->setWindowModality(Qt::ApplicationModal);
    aboutDialog->show();
}
