// The camera manager's window and every box its dialogs show carry one title.
#pragma once

#include <QMessageBox>
#include <QString>

QString managerTitle();

// A modal box without parent, under the manager's title.
void tellManagerUser(QMessageBox::Icon icon, const QString& text);
