// The engineering parameters against the fake library, with editors of
// their own: what each sequence sends, in which order beside its pause, its
// message and its switch back on, and what the editors then show.
#include "ActionTrace.h"
#include "CallLog.h"
#include "EngineeringParameterRows.h"
#include "EngineeringParameters.h"
#include "ModuleWaits.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// Whole trace entries, with the kind of message in front, so a text shown in the wrong kind of box
// fails too.
const QString sent = QStringLiteral("info: Configuration successfully sent!");
const QString notSent = QStringLiteral("critical: Error: Can\u00B4t set configuration!");
const QString read = QStringLiteral("info: Configuration successfully read!");
const QString notRead = QStringLiteral("critical: Error: Can\u00B4t read configuration!");

// The name under which the fake keeps a parameter's value, built from the number of the enum. It
// also serves as a row name in the range test.
QString key(ParameterEnum_u id)
{
    return QStringLiteral("Parameter.%1").arg(int(id));
}

} // namespace

// Most tests follow the same path: connectionChanged(true), a read that fills the editors, a
// change to them, then a write. The rows table gives each parameter's id, its kind and a test
// value, and the expected calls are compared with what those values make the write send.
class TestEngineeringParameters : public QObject
{
    Q_OBJECT

    ActionTrace trace;
    std::unique_ptr<QWidget> dock;
    // Does not own the editors, dock does. QMap iterates by id, which need not be the order of
    // rows.
    QMap<ParameterEnum_u, QAbstractSpinBox*> editors;
    QPushButton* writeButton = nullptr;
    QLabel* hint = nullptr;
    std::unique_ptr<EngineeringParameters> params;

    FakeRadarlink& fake() { return FakeRadarlink::instance(); }

    // Picks the box type by cast. A word editor drops the decimals of value, and either kind
    // clamps to its range. The id must have an editor, since the second cast is used without a
    // null check.
    void setEditor(ParameterEnum_u id, double value)
    {
        if (auto* box = qobject_cast<QSpinBox*>(editors.value(id)))
            box->setValue(int(value));
        else
            qobject_cast<QDoubleSpinBox*>(editors.value(id))->setValue(value);
    }
    // A double holds every int exactly, so both kinds of editor can be compared through one type.
    double editor(ParameterEnum_u id) const
    {
        if (auto* box = qobject_cast<QSpinBox*>(editors.value(id)))
            return box->value();
        return qobject_cast<QDoubleSpinBox*>(editors.value(id))->value();
    }
    // Puts in the values that writeCalls() expects to see sent.
    void setAllEditors()
    {
        for (const Row& r : rows)
            setEditor(ParameterEnum_u(r.id), r.value);
    }
    // The button and all editors, which are enabled and disabled together.
    QList<QWidget*> writeWidgets() const
    {
        QList<QWidget*> widgets {writeButton};
        for (QAbstractSpinBox* box : editors)
            widgets << box;
        return widgets;
    }
    // Writing needs the values of the connection in the editors first.
    void readIn()
    {
        // The read must come after the connection change, which forgets earlier reads. take() also
        // empties the trace, so the caller's next take() holds only its own events.
        params->connectionChanged(true);
        params->read(fake().handle());
        QCOMPARE(trace.take().last(), read);
    }

private slots:
    void init()
    {
        fake().reset();
        ModuleWaits::setCurrent(ModuleWaits::none());
        trace.take();
        dock.reset(new QWidget);
        // The pointers in the map died with the previous dock.
        editors.clear();
        // Both branches are cast to the base class because the conditional operator needs one
        // common type.
        for (const Row& r : rows)
            editors.insert(ParameterEnum_u(r.id), r.real ? static_cast<QAbstractSpinBox*>(new QDoubleSpinBox(dock.get()))
                                        : static_cast<QAbstractSpinBox*>(new QSpinBox(dock.get())));
        writeButton = new QPushButton(dock.get());
        hint = new QLabel(dock.get());
        // No range is set in this fixture, so the limits that editorsHoldTheWholeRange finds come
        // from this constructor.
        params.reset(new EngineeringParameters(trace.hooks(), editors, writeButton, hint));
    }
    void cleanup()
    {
        // The parameters object goes before the widgets it was given.
        params.reset();
        dock.reset();
    }

    // Covers 15 parameters in four groups: unsigned words, signed words, reals with three decimals
    // and corrections with six. An editor with a smaller range would clamp what a read puts into
    // it.
    void editorsHoldTheWholeRange_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("decimals");
        for (ParameterEnum_u id : {PARAM_DETECTION_LINEAR_BIN, PARAM_FILTERING_NBR_CYCLE, PARAM_FILTERING_NBR_HOLD_CYCLE,
                                   PARAM_BLOCKAGE_DETECTION_THRESHOLD})
            QTest::newRow(qPrintable(key(id))) << int(id) << 0.0 << 65535.0 << 0;
        for (ParameterEnum_u id : {PARAM_BLOCKAGE_STATIC_REF_I, PARAM_BLOCKAGE_STATIC_REF_Q})
            QTest::newRow(qPrintable(key(id))) << int(id) << -32768.0 << 32767.0 << 0;
        for (ParameterEnum_u id : {PARAM_DETECTION_LINEAR_THRESHOLD_MIN, PARAM_DETECTION_LINEAR_THRESHOLD_MAX,
                                   PARAM_FILTERING_NOISE_SPEED, PARAM_FILTERING_NOISE_RANGE, PARAM_RANGE_OFFSET})
            QTest::newRow(qPrintable(key(id))) << int(id) << -100000.0 << 100000.0 << 3;
        for (ParameterEnum_u id : {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1,
                                   PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2, PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2})
            QTest::newRow(qPrintable(key(id))) << int(id) << -10.0 << 10.0 << 6;
    }
    void editorsHoldTheWholeRange()
    {
        QFETCH(int, id);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, decimals);
        QAbstractSpinBox* box = editors.value(ParameterEnum_u(id));
        // Word editors have no decimals, so the test ends here for them.
        if (auto* words = qobject_cast<QSpinBox*>(box)) {
            QCOMPARE(words->minimum(), int(minimum));
            QCOMPARE(words->maximum(), int(maximum));
            return;
        }
        auto* reals = qobject_cast<QDoubleSpinBox*>(box);
        QCOMPARE(reals->minimum(), minimum);
        QCOMPARE(reals->maximum(), maximum);
        QCOMPARE(reals->decimals(), decimals);
    }

    // k is the one-based place of the failing call in writeCalls() followed by storeCalls, and 0
    // lets all succeed. With n writes, n + 1 is the stop, n + 2 the flash write, n + 3 the reset
    // and n + 4 the start. Polling is switched on last in every row, after the message.
    void writeFailsAtCall_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QStringList>("expected");
        const QStringList writes = writeCalls();
        const QStringList pause {"pause"};
        const QStringList on {"acquisition on"};
        QTest::newRow("none fails") << 0 << pause + writes + storeCalls + QStringList {sent} + on;
        // A refused write stores nothing and resets nothing; the module is started again.
        for (int k = 1; k <= writes.size(); ++k)
            QTest::newRow(qPrintable(writes.at(k - 1)))
                << k << pause + writes.mid(0, k) + QStringList {"StartAcquisition(100)", notSent} + on;
        // The start is sent even though the stop was refused, so the module is not left standing
        // if it did stop.
        QTest::newRow("stop") << writes.size() + 1
                              << pause + writes + QStringList {"StopAcquisition(100)", "StartAcquisition(100)", notSent} + on;
        // Without a stored configuration there is no reset, only the start.
        QTest::newRow("flash") << writes.size() + 2
                               << pause + writes
                                      + QStringList {"StopAcquisition(100)", "EEPROM_WriteBufferToFlash(100)",
                                                     "StartAcquisition(100)", notSent}
                                      + on;
        // The same list as when nothing fails, success message included.
        QTest::newRow("reset (not looked at)") << writes.size() + 3 << pause + writes + storeCalls + QStringList {sent} + on;
        // By now every call has been made, so only the message differs from a success.
        QTest::newRow("start") << writes.size() + 4 << pause + writes + storeCalls + QStringList {notSent} + on;
    }
    void writeFailsAtCall()
    {
        QFETCH(int, k);
        QFETCH(QStringList, expected);
        // Without a read on this connection, write would do nothing and the trace would be empty.
        readIn();
        setAllEditors();
        if (k > 0) {
            // Many parameters go through the same library function, so a name alone does not say
            // which call fails. nthCall turns the place k into the name and its how-manieth use,
            // as failCall expects them.
            const auto call = nthCall(writeCalls() + storeCalls, k);
            fake().failCall(call.first, VRD5300_ERR_NO_VALID_ANSWER, call.second);
        }
        params->write(fake().handle());
        QCOMPARE(trace.take(), expected);
    }

    void readFailsAtCall_data() { addReadFailureRows(); }
    // Gives the editors and the module different values, so that it shows afterwards whether a
    // read touched the editors.
    void readFailsAtCall()
    {
        QFETCH(int, k);
        params->connectionChanged(true);
        setAllEditors();
        // Reals are one above the row's value and words are 7, while the editors hold the row's
        // own values.
        for (const Row& r : rows)
            fake().setValue(key(ParameterEnum_u(r.id)), r.real ? r.value + 1 : 7);
        if (k > 0) {
            const auto call = nthCall(readCalls(), k);
            fake().failCall(call.first, VRD5300_ERR_NO_VALID_ANSWER, call.second);
        }
        params->read(fake().handle());
        // Polling resumes before the message.
        const QStringList reads = readCalls();
        // With k = 3 the list is the pause, the first three reads, the switch back on and the
        // error message: the read ends at the first failure.
        const QStringList expected = QStringList {"pause"} + (k == 0 ? reads : QStringList(reads.mid(0, k)))
            + QStringList {"acquisition on", k == 0 ? read : notRead};
        QCOMPARE(trace.take(), expected);
        // All or nothing.
        for (const Row& r : rows)
            QCOMPARE(editor(ParameterEnum_u(r.id)), k == 0 ? (r.real ? r.value + 1 : 7) : r.value);
        // Writing is unlocked by a complete read only. After a failure the hint stays as well.
        for (QWidget* w : writeWidgets())
            QCOMPARE(w->isEnabled(), k == 0);
        QCOMPARE(hint->text().isEmpty(), k == 0);
    }

    void validation_data()
    {
        // Comes first because it also sets up the columns that the two rows below fill: bin, both
        // thresholds, both cycles and the expected error text.
        addValidationRows();
        // Where the values meet the bounds of the checks, they are written.
        QTest::newRow("equal thresholds and cycles") << 1 << 10.5 << 10.5 << 3 << 3 << QString();
        // The thresholds stand at both ends of their editors' range, and the bin and cycle at the
        // largest unsigned word.
        QTest::newRow("largest values") << 65535 << -100000.0 << 100000.0 << 65535 << 0 << QString();
    }
    void validation()
    {
        QFETCH(int, bin);
        QFETCH(double, thresholdMin);
        QFETCH(double, thresholdMax);
        QFETCH(int, cycle);
        QFETCH(int, holdCycle);
        QFETCH(QString, text);
        // Unlocks writing; otherwise an ignored write could not be told from one that passed the
        // checks.
        readIn();
        // Gives the parameters that are not under test their usual values before the five below
        // are replaced.
        setAllEditors();
        setEditor(PARAM_DETECTION_LINEAR_BIN, bin);
        setEditor(PARAM_DETECTION_LINEAR_THRESHOLD_MIN, thresholdMin);
        setEditor(PARAM_DETECTION_LINEAR_THRESHOLD_MAX, thresholdMax);
        setEditor(PARAM_FILTERING_NBR_CYCLE, cycle);
        setEditor(PARAM_FILTERING_NBR_HOLD_CYCLE, holdCycle);
        params->write(fake().handle());
        const QStringList events = trace.take();
        // An empty text stands for values that must be accepted.
        if (text.isEmpty()) {
            QCOMPARE(events.last(), QStringLiteral("acquisition on"));
            // The success message is last but one because the switch back to polling follows it.
            QCOMPARE(events.at(events.size() - 2), sent);
            QCOMPARE(fake().value(key(PARAM_DETECTION_LINEAR_BIN)), double(bin));
        } else {
            // Nothing sent, and polling never paused.
            QCOMPARE(events, QStringList {QStringLiteral("critical: ") + text});
        }
    }

    // The placeholders in the editors are not the module's values: writing
    // them would store zero IQ corrections in its flash.
    void writesOnlyTheValuesOfThisConnection()
    {
        setAllEditors();
        params->connectionChanged(true);
        params->write(fake().handle());
        // An ignored write leaves no event at all: no pause, no call and no message.
        QCOMPARE(trace.take(), QStringList());

        // A failed read leaves writing off.
        fake().failNext(QStringLiteral("getParameterF32"), VRD5300_ERR_NO_VALID_ANSWER);
        params->read(fake().handle());
        QCOMPARE(trace.take().last(), notRead);
        // The connection is there, but its only read failed, so this write is ignored too.
        params->write(fake().handle());
        QCOMPARE(trace.take(), QStringList());

        readIn();
        setAllEditors();
        params->write(fake().handle());
        // Skips the pause and takes one call per parameter; the store's calls and the message come
        // after these.
        QCOMPARE(trace.take().mid(1, rows.size()), writeCalls());

        // Without a module, or on the next connection, not again before a read.
        params->write(nullptr);
        QCOMPARE(trace.take(), QStringList());
        // The editors still show the old connection's values, which may belong to another module,
        // so a new connection locks writing again.
        params->connectionChanged(false);
        params->connectionChanged(true);
        params->write(fake().handle());
        QCOMPARE(trace.take(), QStringList());
    }

    // Goes through three states: without a connection everything is disabled and there is no hint,
    // connected but unread the hint explains the disabled editors, and after a read they are
    // enabled and the hint is gone.
    void editorState()
    {
        const QString readFirst = QStringLiteral("Read from Eeprom first to edit and write the values.");
        params->connectionChanged(false);
        for (QWidget* w : writeWidgets())
            QVERIFY(!w->isEnabled());
        QCOMPARE(hint->text(), QString());
        params->connectionChanged(true);
        for (QWidget* w : writeWidgets())
            QVERIFY(!w->isEnabled());
        QCOMPARE(hint->text(), readFirst);
        readIn();
        for (QWidget* w : writeWidgets())
            QVERIFY(w->isEnabled());
        QCOMPARE(hint->text(), QString());
        // Losing the connection locks the editors even after a good read, and without bringing the
        // hint back.
        params->connectionChanged(false);
        for (QWidget* w : writeWidgets())
            QVERIFY(!w->isEnabled());
        QCOMPARE(hint->text(), QString());
    }

    // The same 16 bits mean different numbers by kind: -100 is sent as 65536 - 100 = 65436, or
    // 0xFF9C, while 40000 would come back as -25536 if it were taken as signed.
    void wordConversions_data()
    {
        QTest::addColumn<int>("editorValue");
        QTest::addColumn<bool>("signedWord");
        QTest::addColumn<int>("word");
        QTest::newRow("-100 as two's complement") << -100 << true << 0xFF9C;
        QTest::newRow("-32768") << -32768 << true << 0x8000;
        QTest::newRow("32767") << 32767 << true << 0x7FFF;
        QTest::newRow("40000 unsigned") << 40000 << false << 40000;
        QTest::newRow("65535 unsigned") << 65535 << false << 0xFFFF;
        QTest::newRow("0") << 0 << false << 0;
    }
    void wordConversions()
    {
        QFETCH(int, editorValue);
        QFETCH(bool, signedWord);
        QFETCH(int, word);
        QCOMPARE(int(EngineeringParameters::parameterWord(editorValue)), word);
        // The way back needs signedWord, because the word alone does not tell which kind it is.
        QCOMPARE(EngineeringParameters::parameterEditorValue(uint16_t(word), signedWord), editorValue);
    }

    void readingAndWritingBackChangesNothing()
    {
        // Values as a module may hold them: more digits than an editor
        // shows, and words that are signed for some parameters only.
        const QMap<ParameterEnum_u, double> held {
            {PARAM_DETECTION_LINEAR_BIN, 17},
            {PARAM_DETECTION_LINEAR_THRESHOLD_MIN, double(12.3456789f)},
            {PARAM_DETECTION_LINEAR_THRESHOLD_MAX, double(31.9999f)},
            {PARAM_FILTERING_NBR_CYCLE, 65535},
            {PARAM_FILTERING_NBR_HOLD_CYCLE, 40000},
            {PARAM_FILTERING_NOISE_SPEED, double(0.1f)},
            {PARAM_FILTERING_NOISE_RANGE, double(14.987654f)},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, double(0.0123456789f)},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1, double(-0.000123456f)},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2, double(0.987654321f)},
            {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2, double(-0.3333333f)},
            {PARAM_BLOCKAGE_STATIC_REF_I, 0xFF9C},
            {PARAM_BLOCKAGE_STATIC_REF_Q, 0x8000},
            {PARAM_BLOCKAGE_DETECTION_THRESHOLD, 40000},
            {PARAM_RANGE_OFFSET, double(-0.047f)},
        };
        for (auto it = held.begin(); it != held.end(); ++it)
            fake().setValue(key(it.key()), it.value());
        readIn();
        // 0xFF9C and 0x8000 are shown as signed here, but the threshold's 40000 below stays
        // unsigned.
        QCOMPARE(editor(PARAM_BLOCKAGE_STATIC_REF_I), -100.0);
        QCOMPARE(editor(PARAM_BLOCKAGE_STATIC_REF_Q), -32768.0);
        QCOMPARE(editor(PARAM_BLOCKAGE_DETECTION_THRESHOLD), 40000.0);
        QCOMPARE(editor(PARAM_FILTERING_NBR_CYCLE), 65535.0);
        // Wipes the fake's values, so that the right ones can only come back through the write.
        for (auto it = held.begin(); it != held.end(); ++it)
            fake().setValue(key(it.key()), -1);

        params->write(fake().handle());
        // This entry ends failed writes too; the success shows in the values compared next.
        QCOMPARE(trace.take().last(), QStringLiteral("acquisition on"));
        for (auto it = held.begin(); it != held.end(); ++it)
            QCOMPARE(fake().value(key(it.key())), it.value());

        // An edited field sends what it shows; the others still their exact values.
        setEditor(PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, 0.5);
        params->write(fake().handle());
        // 0.5 is exact as a float, so it needs no tolerance.
        QCOMPARE(fake().value(key(PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1)), 0.5);
        // Its editor shows only -0.000123, yet the full value is sent, because editing one field
        // must not round its neighbours.
        QCOMPARE(fake().value(key(PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1)), double(-0.000123456f));
    }
};

QTEST_MAIN(TestEngineeringParameters)
#include "tst_engineeringparameters.moc"
