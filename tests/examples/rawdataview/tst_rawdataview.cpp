// The raw-data viewer's window under the offscreen platform, against the
// simulated module on a pseudo-terminal.
#include "MainWindow.h"
#include "SimModule.h"
#include "serialread.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTimer>
#include <QValueAxis>
#include <QtTest>

#include <memory>

using namespace QtCharts;

namespace {

// Requests are compared as whole strings with what takeRequests() returns, so one that differs in
// a single digit is not counted.
const QString RawDataRequest = QStringLiteral("680505686401E000024716");
const QString InitRequest = QStringLiteral("680505686401D601044016");

// Looks its widgets up by object name or title on each call and caches none. Each accessor
// dereferences window, so none may be used once window has been reset.
struct Window
{
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    QPushButton* button() const { return window->findChild<QPushButton*>(QStringLiteral("pushButtonConnect")); }
    QComboBox* ports() const { return window->findChild<QComboBox*>(QStringLiteral("comboBoxPorts")); }

    // Picks the chart by its title, so the order in which findChildren returns the views does not
    // matter. Index 0 means Fa and any other index Fb; the result is null when no view carries the
    // title.
    QChart* chart(int index) const
    {
        const QList<QChartView*> views = window->findChildren<QChartView*>();
        for (QChartView* view : views) {
            const QString title = index == 0 ? QStringLiteral("RawData Fa") : QStringLiteral("RawData Fb");
            if (view->chart()->title() == title)
                return view->chart();
        }
        return nullptr;
    }

    // Series 0 and 1 of block Fa (real, imaginary), 2 and 3 of block Fb.
    QLineSeries* series(int index) const
    {
        QChart* c = chart(index / 2);
        return c ? qobject_cast<QLineSeries*>(c->series().value(index % 2)) : nullptr;
    }

    // The window lists the ports QSerialPortInfo reports, which need not include a
    // pseudo-terminal, so the name is appended and the new last entry selected.
    void choosePort(const QString& name) const
    {
        ports()->addItem(name);
        ports()->setCurrentIndex(ports()->count() - 1);
    }
};

// Closes the next modal message box and keeps what it showed.
class MessageBoxCatcher : public QObject
{
public:
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hadParent = false;
    bool seen = false;

    // Call this before the click that opens the box: a modal box holds click() in a nested event
    // loop, and only a timer already running can reach the box from there.
    void arm()
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No message box is up yet, so the repeating timer tries again 20 ms later.
            if (!box)
                return;
            // The values are copied before the click, because the box may be gone once it has
            // closed.
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            hadParent = box->parentWidget() != nullptr;
            seen = true;
            timer->stop();
            box->button(QMessageBox::Ok)->click();
        });
        timer->start(20);
    }
};

// Fills the blocks completely whatever count the record claims, so a reader that overruns
// nrOfSamples draws points that should not be there. The four lines follow different formulas,
// which exposes swapped ones: sample 10 is (-370, -20) in fa and (650, -118) in fb.
VRD5300_RawData_t syntheticRecord(int samples)
{
    VRD5300_RawData_t record {};
    record.nrOfSamples = uint16_t(samples);
    for (int i = 0; i < VRD5300_MAX_RAW_SAMPLES; ++i) {
        record.fa[i] = {int16_t(i * 3 - 400), int16_t(-i * 2)};
        record.fb[i] = {int16_t(700 - i * 5), int16_t(i - 128)};
    }
    return record;
}

// Builds the points a chart line should hold: the sample index as x, the real part as y for even
// series and the imaginary part for odd ones. The count is capped at the block size, so a record
// claiming more never leads to a read past the arrays.
QList<QPointF> expectedPoints(const VRD5300_RawData_t& record, int series)
{
    QList<QPointF> points;
    for (int i = 0; i < qMin(int(record.nrOfSamples), VRD5300_MAX_RAW_SAMPLES); ++i) {
        const VRD5300_RawSample_t& sample = series < 2 ? record.fa[i] : record.fb[i];
        points << QPointF(i, series % 2 == 0 ? sample.real : sample.imag);
    }
    return points;
}

// Tests the port by opening it and closes it again at once, so a free port stays free. Any failure
// to open counts as not free.
bool portIsFree(const QString& port)
{
    const QByteArray name = port.toUtf8();
    VRD5300Handle* handle = nullptr;
    if (VRD5300_initComPort(&handle, name.constData(), name.size(), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return false;
    VRD5300_exitComPort(handle);
    return true;
}

// One record read through a handle of the test's own, with the window not
// connected; the simulated tone without noise repeats it on every request.
bool readRecord(const QString& port, VRD5300_RawData_t* record)
{
    const QByteArray name = port.toUtf8();
    VRD5300Handle* handle = nullptr;
    if (VRD5300_initComPort(&handle, name.constData(), name.size(), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return false;
    // The result is kept until the port is closed, so the handle is released after a failed read
    // too.
    const VRD5300_Result_t result = VRD5300_getRawData(handle, record, 100, 2000);
    VRD5300_exitComPort(handle);
    return result == VRD5300_OK;
}

int countOf(const QStringList& requests, const QString& request)
{
    return int(requests.count(request));
}

} // namespace

// Tests that need the module start a simulator of their own and declare it before the Window.
// Locals are destroyed in reverse order, so the window goes first, while the module still answers.
class TestRawDataView : public QObject
{
    Q_OBJECT

private:
    // Returns null on failure instead of using QVERIFY, which expands to a plain return and does
    // not compile in a function with a result. The caller checks the pointer.
    std::unique_ptr<SimModule> startSim()
    {
        auto sim = std::make_unique<SimModule>();
        if (!sim->start())
            return nullptr;
        return sim;
    }

    // Connects and waits for the first record to be drawn.
    bool connectTo(Window& w, SimModule& sim)
    {
        w.choosePort(sim.portName());
        w.button()->click();
        // The text is read straight after the click, so connecting has to be finished when click()
        // returns.
        if (w.button()->text() != QLatin1String("Disconnect"))
            return false;
        // Only a record with samples ends this wait early, so the module must not be set to zero
        // samples beforehand.
        return QTest::qWaitFor([&] { return w.series(0)->count() > 0; }, 10000);
    }

private slots:
    // Qt can queue a signal argument only if its type is registered, and QtTest runs this slot
    // before the first test.
    void initTestCase()
    {
        qRegisterMetaType<VRD5300_RawData_t>("VRD5300_RawData_t");
    }

    void windowShowsTwoChartsAndThePortRow()
    {
        Window w;
        QCOMPARE(w.window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("VRD5300 RawData Example"));
        QCOMPARE(w.window->size(), QSize(1047, 780));
        QCOMPARE(w.button()->text(), QStringLiteral("Connect"));
        auto* label = w.window->findChild<QLabel*>(QStringLiteral("labelPorts"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Ports:"));
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSize(), 10);

        // The expected list comes from the machine running the test, so any set of ports will do,
        // even none; the order has to match as well.
        QStringList present;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            present << info.portName();
        QStringList listed;
        for (int i = 0; i < w.ports()->count(); ++i)
            listed << w.ports()->itemText(i);
        QCOMPARE(listed, present);

        for (int c = 0; c < 2; ++c) {
            QChart* chart = w.chart(c);
            QVERIFY(chart);
            QCOMPARE(chart->theme(), QChart::ChartThemeDark);
            QVERIFY(chart->legend()->isVisible());
            QCOMPARE(chart->legend()->alignment(), Qt::AlignBottom);
            auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
            auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
            QVERIFY(x && y);
            QCOMPARE(x->min(), 0.0);
            QCOMPARE(x->max(), 255.0);
            QCOMPARE(y->min(), -800.0);
            QCOMPARE(y->max(), 800.0);
            QCOMPARE(chart->series().size(), 2);
        }
        // Both charts use the same two names and colours, so only the chart title tells block Fa
        // from Fb.
        for (int s = 0; s < 4; ++s) {
            QLineSeries* series = w.series(s);
            QVERIFY(series);
            QCOMPARE(series->name(), s % 2 == 0 ? QStringLiteral("Rx1 Real") : QStringLiteral("Rx1 Imag"));
            QCOMPARE(series->color(), s % 2 == 0 ? QColor(0, 255, 0) : QColor(255, 100, 0));
            QCOMPARE(series->count(), 0);
        }
    }

    void recordFillsTheFourSeries_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("none") << 0;
        QTest::newRow("100") << 100;
        QTest::newRow("full axis") << 256;
        QTest::newRow("count above the blocks") << 300;
    }

    void recordFillsTheFourSeries()
    {
        QFETCH(int, samples);
        Window w;
        // A full record is drawn first, so the second has to replace its points. With 100 samples,
        // appending would leave 356 points, and the empty row passes only if the old points are
        // cleared.
        w.window->slotPlotRawData(syntheticRecord(256));
        const VRD5300_RawData_t record = syntheticRecord(samples);
        w.window->slotPlotRawData(record);
        for (int s = 0; s < 4; ++s)
            QCOMPARE(w.series(s)->points(), expectedPoints(record, s));
    }

    void portNumbersOfComNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("COM3") << "COM3" << 3;
        QTest::newRow("COM12") << "COM12" << 12;
        // 300 modulo 256 is 44, so a number squeezed into eight bits would name another port; it
        // has to give -1, like a name without a number.
        QTest::newRow("COM300 is refused, not cut to 44") << "COM300" << -1;
        QTest::newRow("no number") << "COM" << -1;
        QTest::newRow("a port name") << "ttyUSB0" << -1;
    }

    void portNumbersOfComNames()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(serialread::comPortNumber(name), number);
    }

    void connectedWindowPollsAndDrawsTheRecords()
    {
        auto sim = startSim();
        QVERIFY(sim);
        QVERIFY(sim->ok(QStringLiteral("set rawamp 600")));
        QVERIFY(sim->ok(QStringLiteral("set raw.fb.bin 3")));
        QVERIFY(sim->ok(QStringLiteral("set rawsamples 256")));
        // The reference records are read before the window connects, one for each sample count,
        // while the port is still unused.
        VRD5300_RawData_t full;
        QVERIFY(readRecord(sim->portName(), &full));
        QCOMPARE(int(full.nrOfSamples), 256);
        QVERIFY(sim->ok(QStringLiteral("set rawsamples 100")));
        VRD5300_RawData_t part;
        QVERIFY(readRecord(sim->portName(), &part));
        QCOMPARE(int(part.nrOfSamples), 100);
        QVERIFY(sim->ok(QStringLiteral("set rawsamples 256")));
        // Drops the requests made by the reference reads, so the first one found below is the
        // window's own.
        sim->takeRequests();

        Window w;
        QVERIFY(connectTo(w, *sim));
        QCOMPARE(sim->takeRequests().value(0), InitRequest);

        // Requests keep coming, never faster than one per 100 ms.
        QElapsedTimer clock;
        clock.start();
        int polled = 0;
        QVERIFY(QTest::qWaitFor([&] {
            polled += countOf(sim->takeRequests(), RawDataRequest);
            return polled >= 5;
        }, 10000));
        // Counts what arrived since the last check, so that the total and the clock cover the same
        // span.
        polled += countOf(sim->takeRequests(), RawDataRequest);
        // The 2 allows for a request at either edge of the span and for the rounded division: 450
        // ms permits 4 + 2 = 6 requests.
        QVERIFY2(polled <= clock.elapsed() / 100 + 2, qPrintable(QString::number(polled)));

        for (int s = 0; s < 4; ++s)
            QCOMPARE(w.series(s)->points(), expectedPoints(full, s));
        QCOMPARE(w.series(0)->at(255).x(), 255.0);

        QVERIFY(sim->ok(QStringLiteral("set rawsamples 100")));
        // One slotPlotRawData call fills all four series, so when this one has 100 points the
        // others show the same record.
        QTRY_COMPARE_WITH_TIMEOUT(w.series(3)->count(), 100, 5000);
        for (int s = 0; s < 4; ++s)
            QCOMPARE(w.series(s)->points(), expectedPoints(part, s));

        w.button()->click();
        QCOMPARE(w.button()->text(), QStringLiteral("Connect"));
        // Nothing is waited for after the click, so disconnecting must have released the port by
        // the time click() returns.
        QVERIFY(portIsFree(sim->portName()));
    }

    void failedConnectShowsTheConnectionBox_data()
    {
        QTest::addColumn<bool>("silentModule");
        QTest::newRow("silent module") << true;
        QTest::newRow("no port") << false;
    }

    void failedConnectShowsTheConnectionBox()
    {
        QFETCH(bool, silentModule);
        auto sim = startSim();
        QVERIFY(sim);
        Window w;
        if (silentModule) {
            QVERIFY(sim->ok(QStringLiteral("fault silent")));
            w.choosePort(sim->portName());
        } else {
            // With an empty list there is no current port to connect to. The simulator runs in
            // this case as well, so the port check at the end holds for both rows.
            w.ports()->clear();
        }
        MessageBoxCatcher catcher;
        catcher.arm();
        w.button()->click();
        // Checked first, because without a box the fields below would still hold their defaults.
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.title, QStringLiteral("Connection"));
        QCOMPARE(catcher.text, QStringLiteral("Can\u00b4t connect to VRD-5300 sensor!"));
        QCOMPARE(catcher.icon, QMessageBox::Information);
        QVERIFY(!catcher.hadParent);
        QCOMPARE(w.button()->text(), QStringLiteral("Connect"));
        QVERIFY(w.button()->isEnabled());
        QVERIFY(sim->ok(QStringLiteral("fault clear")));
        QVERIFY(portIsFree(sim->portName()));
    }

    void failedRequestKeepsTheChartsAndPollingGoesOn()
    {
        auto sim = startSim();
        QVERIFY(sim);
        Window w;
        QVERIFY(connectTo(w, *sim));
        QList<QList<QPointF>> drawn;
        for (int s = 0; s < 4; ++s)
            drawn << w.series(s)->points();

        // Each call expects exactly one message, hence three for three refusals. They are set up
        // before the fault, and QtTest fails the test if one never arrives.
        for (int refused = 0; refused < 3; ++refused)
            QTest::ignoreMessage(QtDebugMsg, "ERROR: VRD5300_getRawData");
        QVERIFY(sim->ok(QStringLiteral("set rawsamples 0")));
        QVERIFY(sim->ok(QStringLiteral("fault refuse 3")));
        sim->takeRequests();
        int polled = 0;
        QVERIFY(QTest::qWaitFor([&] {
            polled += countOf(sim->takeRequests(), RawDataRequest);
            return polled >= 2;
        }, 10000));
        // Refused (and the next one will be too): the charts keep the last record.
        for (int s = 0; s < 4; ++s)
            QCOMPARE(w.series(s)->points(), drawn.at(s));
        // The next answer is accepted again, and it is empty.
        QTRY_COMPARE_WITH_TIMEOUT(w.series(0)->count(), 0, 5000);
        w.button()->click();
    }

    void slowModuleBuildsNoBacklog()
    {
        auto sim = startSim();
        QVERIFY(sim);
        Window w;
        QVERIFY(connectTo(w, *sim));
        QVERIFY(sim->ok(QStringLiteral("fault delay 400")));
        sim->takeRequests();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(2000);
        const int slow = countOf(sim->takeRequests(), RawDataRequest);
        // At 400 ms per answer, 2000 ms permits 5 + 2 = 7 requests. Polling every 100 ms
        // regardless of answers would make about 20.
        QVERIFY2(slow <= clock.elapsed() / 400 + 2, qPrintable(QString::number(slow)));

        // Once the module is fast again, no queued requests rush out.
        QVERIFY(sim->ok(QStringLiteral("fault clear")));
        sim->takeRequests();
        clock.restart();
        QTest::qWait(500);
        const int fast = countOf(sim->takeRequests(), RawDataRequest);
        // 500 ms permits 5 + 2 = 7 requests, while a backlog of some 15 left from the slow phase
        // would go well past that.
        QVERIFY2(fast <= clock.elapsed() / 100 + 2, qPrintable(QString::number(fast)));
    }

    void disconnectDuringSlowAnswerWaitsAndThenSendsNothing()
    {
        auto sim = startSim();
        QVERIFY(sim);
        Window w;
        QVERIFY(connectTo(w, *sim));
        QVERIFY(sim->ok(QStringLiteral("fault delay 800")));
        sim->takeRequests();
        // A request is now on its way and its answer is 800 ms off.
        QVERIFY(QTest::qWaitFor([&] { return countOf(sim->takeRequests(), RawDataRequest) > 0; }, 5000));
        // The port is tested right after this click, so disconnecting has to see the pending
        // request through and close the port before it returns.
        w.button()->click();
        QCOMPARE(w.button()->text(), QStringLiteral("Connect"));
        QVERIFY(portIsFree(sim->portName()));
        QVERIFY(sim->ok(QStringLiteral("fault clear")));
        // Spans four polling periods of 100 ms, long enough for a poll timer left running to show
        // up.
        QTest::qWait(400);
        QCOMPARE(sim->takeRequests(), QStringList());

        // And the window connects again as before.
        QVERIFY(connectTo(w, *sim));
        w.button()->click();
        QCOMPARE(w.button()->text(), QStringLiteral("Connect"));
    }

    void closingTheWindowReleasesTheModule()
    {
        auto sim = startSim();
        QVERIFY(sim);
        Window w;
        QVERIFY(connectTo(w, *sim));
        // Destroys the window while it is connected, without a click on Disconnect, so its
        // destructor alone has to end the polling and close the port.
        w.window.reset();
        QVERIFY(portIsFree(sim->portName()));
        sim->takeRequests();
        QTest::qWait(300);
        QCOMPARE(sim->takeRequests(), QStringList());
    }
};

QTEST_MAIN(TestRawDataView)
#include "tst_rawdataview.moc"
