// Chooses a network camera as the user does: the camera panel's last entry,
// and in the camera manager that opens, a camera whose address is `url`.
#pragma once

#include "ModalBoxWatcher.h"
#include "myCamera.h"
#include "myNetCamDialog.h"

#include <QComboBox>
#include <QtTest>

inline void chooseInManager(myCamera* panel, ModalBoxWatcher& watcher, const QString& url)
{
    auto* cameras = panel->findChild<QComboBox*>(QStringLiteral("comboBoxCameraSelection"));
    watcher.setDialogHandler([url](QDialog* dialog) {
        auto* manager = qobject_cast<myNetCamDialog*>(dialog);
        QVERIFY(manager);
        manager->streamUrl = url;
        manager->accept();
    });
    cameras->setCurrentIndex(cameras->count() - 1);
    emit cameras->activated(cameras->count() - 1);
}
