// Answers a file dialog the way a user does: types the name into its name
// field and presses the button. (selectFile leaves the field alone while
// it has the focus, so a test cannot rely on it once the dialog is shown.)
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>

inline bool answerFileDialog(QDialog* dialog, const QString& path)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files)
        return false;
    const QFileInfo info(path);
    files->setDirectory(info.absolutePath());
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    name->setText(info.fileName());
    return QMetaObject::invokeMethod(files, "accept");
}
