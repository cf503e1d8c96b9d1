// A main window connected to the fake library, for the tests of the sensor
// actions: the port chooser is answered, the acquisition worker runs, and the
// calls an action makes can be read from the fake's log without the worker's
// own target-list requests. The fake needs none of the module's waits, so
// the actions keep none.
#pragma once

#include "CallLog.h"
#include "FakeRadarlink.h"
#include "MainWindowAccess.h"
#include "ModalBoxWatcher.h"
#include "mainwindow.h"
#include "serialread.h"
#include "swplot.h"
#include "ui_mainwindow.h"
#include "ModuleWaits.h"
#include "wizard.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

struct SensorActionFixture {
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalBoxWatcher> boxes;
    std::unique_ptr<QSignalSpy> acquisition;
    // Number of signalSetAcquisition emissions when each box came up.
    QVector<int> emitsAtBox;

    FakeRadarlink& fake() { return FakeRadarlink::instance(); }
    Ui::MainWindow* ui() { return MainWindowAccess::ui(*window); }
    swplot* plot() { return MainWindowAccess::plot(*window); }

    // Builds the window and connects it; false if that did not work.
    bool connectWindow()
    {
        fake().reset();
        ModuleWaits::setCurrent(ModuleWaits::none());
        acquisition.reset();
        boxes.reset();
        emitsAtBox.clear();
        window.reset(new MainWindow);
        boxes.reset(new ModalBoxWatcher([this](QMessageBox*) { emitsAtBox << (acquisition ? acquisition->count() : -1); }));
        boxes->setDialogHandler([](QDialog* dialog) { dialog->accept(); });
        window->findChild<QAction*>(QStringLiteral("actionConnect"))->trigger();
        if (!MainWindowAccess::worker(*window) || !boxes->boxes().isEmpty())
            return false;
        acquisition.reset(new QSignalSpy(window.get(), &MainWindow::signalSetAcquisition));
        fake().takeCalls();
        return true;
    }

    void clearRecords()
    {
        boxes->clear();
        emitsAtBox.clear();
        acquisition->clear();
        fake().takeCalls();
    }

    // The calls since the last look, without the worker's polling.
    QStringList actionCalls()
    {
        QStringList calls;
        for (const QString& call : fake().takeCalls())
            if (!call.startsWith(QLatin1String("getTargetList(")) && !call.startsWith(QLatin1String("getRawData(")))
                calls << call;
        return calls;
    }

    QList<bool> acquisitionSwitches() const
    {
        QList<bool> switches;
        for (const QList<QVariant>& args : *acquisition)
            switches << args.at(0).toBool();
        return switches;
    }

    // Runs a slot of the window by name, as its widget would.
    void run(const char* slot) { QVERIFY(QMetaObject::invokeMethod(window.get(), slot)); }
    void run(const char* slot, bool checked)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), slot, Q_ARG(bool, checked)));
    }
};
