/*
 * Gives the shared title and shows message boxes that hold the caller until closed.
 */
#include "ManagerMessage.h"

QString managerTitle()
{
    return QStringLiteral("Network Camera Manager");
}

void tellManagerUser(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, managerTitle(), text);
    box.exec();
}
