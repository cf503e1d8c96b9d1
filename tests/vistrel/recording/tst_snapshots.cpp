// Parameter snapshots: what a window's widgets become in the file, how a
// file is applied back with the widgets' own signals, and that a damaged
// file or a failed save never half-succeeds.
#include "FileDialogs.h"
#include "ModalBoxWatcher.h"
#include "RecordingTestEnv.h"

#include "qPlaybackParams.h"
#include "qRecordParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// One widget of every kind, each with a name of its own.
struct Window : QWidget {
    // These initialisers run after the QWidget base is built and before the constructor body, so
    // add() may already use this as the parent and the body finds all the widgets in place.
    QSpinBox* range = add<QSpinBox>("range");
    QDoubleSpinBox* beta = add<QDoubleSpinBox>("Beta");
    QComboBox* channel = add<QComboBox>("channel");
    QCheckBox* suppression = add<QCheckBox>("suppression");
    QSlider* level = add<QSlider>("level");
    QLabel* title = add<QLabel>("title");
    QRadioButton* fast = add<QRadioButton>("fast");
    QLineEdit* note = add<QLineEdit>("note");
    QGroupBox* extra = add<QGroupBox>("extra");
    // The empty object name leaves nothing to store this widget under: aWindowBecomesSortedEntries
    // builds ten widgets and expects nine entries.
    QSpinBox* unnamed = add<QSpinBox>("");

    Window()
    {
        // The texts run one ahead of the indexes, which shows which of the two is stored: at index
        // 2 the box displays "3" and the file must say "2".
        channel->addItems({"1", "2", "3", "4"});
        // setChecked() does nothing on a group box that is not checkable. Making it checkable also
        // checks it, so a later setChecked(false) is a real change.
        extra->setCheckable(true);
        beta->setDecimals(3);
        // A spin box ends at 99 by default, and the 250 and 300 set by the tests would be clamped
        // to that.
        range->setMaximum(1000);
        level->setMaximum(99);
    }
    // Builds a child of the window under the object name that becomes its paramID in the file. The
    // window owns it and deletes it.
    template<typename W> W* add(const char* name)
    {
        auto* w = new W(this);
        w->setObjectName(QLatin1String(name));
        return w;
    }
};

// Reads the parameters back with a plain XML reader and not with qPlaybackParams, so the tests of
// the writer do not lean on the reader's code. Pairs come in file order; root, when given,
// receives the attributes of the Root element.
QList<QPair<QString, QString>> pairsIn(const QString& path, QXmlStreamAttributes* root = nullptr)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    QList<QPair<QString, QString>> pairs;
    // readNextStartElement() also returns false at a closing tag, so atEnd() decides whether the
    // document goes on; without it the loop would end when the first Parameter closes.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Root") && root)
            *root = xml.attributes();
        if (xml.isStartElement() && xml.name() == QLatin1String("Parameter"))
            pairs << qMakePair(xml.attributes().value("paramID").toString(), xml.attributes().value("paramValue").toString());
        if (!xml.isStartElement())
            xml.readNext();
    }
    return pairs;
}

} // namespace

// Writer tests fill a Window, let qRecordParams turn it into a file and check that with pairsIn().
// Reader tests take bytes from write(), or a saved snapshot, and let qPlaybackParams load them and
// apply them to a fresh Window. Where a dialog or message box is expected, a ModalBoxWatcher is
// set up before the call that opens it, because that call returns only after the answer. Qt Test
// runs the slots in declaration order, and they share the folder dir and the stored settings.
class TestSnapshots : public QObject
{
    Q_OBJECT

    QString dir = RecordingTestEnv::path("home") + QStringLiteral("/snapshots");

    // Needs dir to exist, which initTestCase() sees to. The rows of fileContentRules reuse one
    // name, so the former content has to go first. The file is closed when f goes out of scope,
    // before the caller opens it.
    QString write(const QString& name, const QByteArray& content)
    {
        QFile f(dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return f.fileName();
    }

private slots:
    void initTestCase() { QDir().mkpath(dir); }

    void aWindowBecomesSortedEntries()
    {
        Window w;
        w.range->setValue(250);
        w.beta->setValue(12.5);
        w.channel->setCurrentIndex(2);
        w.suppression->setChecked(true);
        w.level->setValue(42);
        // Holds characters that XML must escape and one outside ASCII; the expected list has the
        // same text, so it must survive writing and reading unchanged.
        w.title->setText(QStringLiteral("Über & <more>"));
        w.note->setText(QStringLiteral("a note"));
        w.extra->setChecked(false);

        qRecordParams snapshot(QStringLiteral("5300"));
        QVERIFY(snapshot.isSnapshotOpen());
        // 0x1FF sets nine bits, and the nine named kinds of widget in Window all come out below.
        // The refused null window on the next line must not disturb what this call has collected.
        QVERIFY(snapshot.addWidgets(&w, 0x1FF));
        QVERIFY(!snapshot.addWidgets(nullptr, 0x1FF));
        const QString saved = snapshot.saveParameterFile(dir + QStringLiteral("/all.ipf"));
        QCOMPARE(saved, dir + QStringLiteral("/all.ipf"));

        QXmlStreamAttributes root;
        const auto pairs = pairsIn(saved, &root);
        QCOMPARE(root.value("id").toString(), QStringLiteral("5300"));
        QCOMPARE(root.value("paramsRecordingVersion").toString(), QStringLiteral("1.000"));
        // The moment of saving is not known here, so the date is checked for its form alone.
        QVERIFY(QDateTime::fromString(root.value("date").toString(), QStringLiteral("yyyy_MM_dd_hh:mm:ss")).isValid());
        // Upper-cased order; the spin boxes' own editors are not entries.
        const QList<QPair<QString, QString>> expected = {
            {"Beta", "12.5000000000"}, {"channel", "2"}, {"extra", "0"}, {"fast", "0"},     {"level", "42"},
            {"note", "a note"},       {"range", "250"}, {"suppression", "1"}, {"title", "Über & <more>"}};
        // Compares the whole list, so a missing, extra or misplaced entry fails. It also fixes the
        // text forms: ten decimals for a double (12.5 becomes 12.5000000000), the index for a
        // combo box, 0 or 1 for a check state.
        QCOMPARE(pairs, expected);
    }

    void onlyTheTypesOfTheMask()
    {
        Window w;
        qRecordParams snapshot(QStringLiteral("mask"));
        snapshot.addWidgets(&w, qRecordParams::CheckBox | qRecordParams::LineEdit);
        const auto pairs = pairsIn(snapshot.saveParameterFile(dir + QStringLiteral("/mask")));
        // Untouched widgets are recorded too, the line edit with an empty value. An empty name, in
        // contrast, is refused, as pairsAndTheirRefusals shows.
        QCOMPARE(pairs, (QList<QPair<QString, QString>> {{"note", ""}, {"suppression", "0"}}));
    }

    void pairsAndTheirRefusals()
    {
        qRecordParams snapshot(QStringLiteral("pairs"));
        QVERIFY(!snapshot.addParameter(QString(), QStringLiteral("1")));
        // The list is taken up to the first refusal: "a" is stored, the empty name stops it, and
        // "c" is not stored either, so the file below holds one pair.
        QVERIFY(!snapshot.addParameters({{"a", "1"}, {"", "2"}, {"c", "3"}}));
        const QString saved = snapshot.saveParameterFile(dir + QStringLiteral("/pairs.ipf"));
        QCOMPARE(pairsIn(saved), (QList<QPair<QString, QString>> {{"a", "1"}}));
        // Saved once: nothing more to save or add.
        QVERIFY(snapshot.saveParameterFile(dir + QStringLiteral("/again.ipf")).isEmpty());
        QVERIFY(!snapshot.addParameter(QStringLiteral("b"), QStringLiteral("2")));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/again.ipf")));
    }

    void theSuffixRule()
    {
        QDir().mkpath(dir + QStringLiteral("/v1.2"));
        qRecordParams a(QStringLiteral("x"));
        // Just the last suffix of the file name is exchanged, so trip.2024.bin keeps its .2024.
        QCOMPARE(a.saveParameterFile(dir + QStringLiteral("/v1.2/trip.2024.bin")), dir + QStringLiteral("/v1.2/trip.2024.ipf"));
        // A second snapshot is needed because the first has been saved and cannot be saved again.
        // Here the one dot is in the folder: cutting the whole path at its last dot would turn
        // /v1.2/trip into /v1.ipf.
        qRecordParams b(QStringLiteral("x"));
        QCOMPARE(b.saveParameterFile(dir + QStringLiteral("/v1.2/trip")), dir + QStringLiteral("/v1.2/trip.ipf"));
    }

    void temporaryNamesNeverCollide()
    {
        qRecordParams a(QStringLiteral("same"));
        qRecordParams b(QStringLiteral("same"));
        QVERIFY(a.isSnapshotOpen() && b.isSnapshotOpen());
        // Both snapshots have the same id and are open at once, so the id alone cannot make the
        // name unique.
        QVERIFY(a.temporaryName() != b.temporaryName());
        QVERIFY(QFile::exists(a.temporaryName()) && QFile::exists(b.temporaryName()));
    }

    // A name that exists (the save dialog has asked the user) is replaced.
    void anExistingSnapshotIsReplaced()
    {
        // The older content is no XML, so a pair can be read back from this name only if that
        // content has been replaced as a whole.
        const QString taken = write(QStringLiteral("taken.ipf"), "older");
        qRecordParams snapshot(QStringLiteral("keep"));
        snapshot.addParameter(QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(snapshot.saveParameterFile(taken), taken);
        QCOMPARE(pairsIn(taken), (QList<QPair<QString, QString>> {{"a", "1"}}));
        QVERIFY(!QFile::exists(snapshot.temporaryName()));

        // Chosen in the dialog, which asks whether to replace it: "Yes".
        ModalBoxWatcher watcher([](QMessageBox* box) {
            if (box->button(QMessageBox::Yes))
                box->setDefaultButton(QMessageBox::Yes);
        });
        // Answered from the event loop, where the question can be answered too.
        watcher.setDialogHandler([&](QDialog* d) { QTimer::singleShot(0, d, [d, taken] { answerFileDialog(d, taken); }); });
        qRecordParams again(QStringLiteral("again"));
        again.addParameter(QStringLiteral("b"), QStringLiteral("2"));
        QCOMPARE(again.saveParameterFile(QString()), taken);
        QCOMPARE(pairsIn(taken), (QList<QPair<QString, QString>> {{"b", "2"}}));
        // The question about replacing is the one message box counted; the file dialog goes to the
        // dialog handler instead.
        QCOMPARE(watcher.count(), 1);
        QVERIFY(watcher.last().text.contains(QStringLiteral("already exists")));
    }

    // A snapshot that cannot reach its name stays where it is, and the user
    // is told where, and why.
    void aFailedMoveKeepsTheTemporaryFile()
    {
        qRecordParams snapshot(QStringLiteral("keep"));
        snapshot.addParameter(QStringLiteral("a"), QStringLiteral("1"));
        // Saving creates no folders, so a path with missing parents makes the move fail.
        const QString nowhere = dir + QStringLiteral("/no/such/folder/x.ipf");
        ModalBoxWatcher watcher;
        // Has to come before the call that warns. Qt Test also fails the test if the announced
        // message does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be saved as")));
        QVERIFY(snapshot.saveParameterFile(nowhere).isEmpty());
        QVERIFY(QFile::exists(snapshot.temporaryName()));
        // The temporary file is a complete document even though the move failed, so nothing the
        // user recorded is lost.
        QCOMPARE(pairsIn(snapshot.temporaryName()), (QList<QPair<QString, QString>> {{"a", "1"}}));
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().icon, QMessageBox::Warning);
        QVERIFY2(watcher.last().text.contains(QDir::toNativeSeparators(snapshot.temporaryName())),
                 qPrintable(watcher.last().text));
    }

    void theSaveDialog()
    {
        // An accepted dialog stores its folder in this setting, and anExistingSnapshotIsReplaced
        // has accepted one. Without the removal the dialog would start there and not in the home
        // folder expected below.
        QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")).remove(QStringLiteral("recording params dir"));
        ModalBoxWatcher watcher;
        QString caption, suffix, proposed, start;
        // Runs while saveParameterFile() waits in its dialog. What the dialog shows is copied out
        // here, because it can no longer be asked once that call has returned.
        watcher.setDialogHandler([&](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            caption = f->windowTitle();
            suffix = f->defaultSuffix();
            start = f->directory().absolutePath();
            proposed = QFileInfo(f->selectedFiles().value(0)).fileName();
            d->reject();
        });
        qRecordParams cancelled(QStringLiteral("dlg"));
        QVERIFY(cancelled.saveParameterFile(QString()).isEmpty());
        QCOMPARE(caption, QStringLiteral("Choose file name for parameter file..."));
        QCOMPARE(suffix, QStringLiteral("ipf"));
        QCOMPARE(start, QDir::homePath());
        QCOMPARE(proposed, QFileInfo(cancelled.temporaryName()).fileName());
        QVERIFY(QFile::exists(cancelled.temporaryName()));

        watcher.setDialogHandler([&](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            QVERIFY(answerFileDialog(f, dir + QStringLiteral("/chosen")));
        });
        qRecordParams accepted(QStringLiteral("dlg"));
        // The dialog is answered without a suffix and .ipf is added. Accepting also stores the
        // folder, which the cancelled dialog above had no reason to do.
        QCOMPARE(accepted.saveParameterFile(QString()), dir + QStringLiteral("/chosen.ipf"));
        QCOMPARE(QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")).value("recording params dir").toString(), dir);
    }

    void applyingSetsValuesWithTheirSignals()
    {
        // These values differ from those a new Window starts with. The spies below depend on it,
        // since a setter given the value a widget already has emits no change signal.
        Window from;
        from.range->setValue(300);
        from.beta->setValue(7.25);
        from.channel->setCurrentIndex(3);
        from.suppression->setChecked(true);
        from.level->setValue(9);
        from.title->setText(QStringLiteral("from"));
        from.fast->setChecked(true);
        from.note->setText(QStringLiteral("text"));
        from.extra->setChecked(false);
        qRecordParams snapshot(QStringLiteral("apply"));
        snapshot.addWidgets(&from, 0x1FF);
        const QString file = snapshot.saveParameterFile(dir + QStringLiteral("/apply.ipf"));

        Window to;
        // The spies must exist before the values are applied. editingFinished() and clicked() are
        // the telling ones: setValue(), setText() and setChecked() do not emit them, so a count of
        // 1 shows that applying does more than call the setter.
        QSignalSpy rangeEdited(to.range, &QSpinBox::editingFinished);
        QSignalSpy rangeValue(to.range, qOverload<int>(&QSpinBox::valueChanged));
        QSignalSpy channelIndex(to.channel, qOverload<int>(&QComboBox::currentIndexChanged));
        QSignalSpy channelText(to.channel, &QComboBox::currentTextChanged);
        QSignalSpy suppressionClicked(to.suppression, &QCheckBox::clicked);
        QSignalSpy suppressionState(to.suppression, &QCheckBox::stateChanged);
        QSignalSpy fastClicked(to.fast, &QRadioButton::clicked);
        QSignalSpy noteEdited(to.note, &QLineEdit::editingFinished);
        QSignalSpy extraClicked(to.extra, &QGroupBox::clicked);

        qPlaybackParams reader;
        // With no file loaded there is nothing to apply, and the result says so.
        QVERIFY(!reader.applyParameters(&to));
        QCOMPARE(reader.chooseParameterFile(file), file);
        QCOMPARE(reader.getVersion(), QStringLiteral("1.000"));
        QCOMPARE(reader.getParameterValue(QStringLiteral("range")), QStringLiteral("300"));
        // Lookup is case-sensitive, although the entries are sorted by their upper-cased names. A
        // name that is not found gives an empty string.
        QVERIFY(reader.getParameterValue(QStringLiteral("RANGE")).isEmpty());
        QVERIFY(reader.applyParameters(&to));

        QCOMPARE(to.range->value(), 300);
        // 7.25 is exact in binary, so it comes back unchanged from its text with ten decimals.
        QCOMPARE(to.beta->value(), 7.25);
        QCOMPARE(to.channel->currentIndex(), 3);
        QVERIFY(to.suppression->isChecked());
        QCOMPARE(to.level->value(), 9);
        QCOMPARE(to.title->text(), QStringLiteral("from"));
        QVERIFY(to.fast->isChecked());
        QCOMPARE(to.note->text(), QStringLiteral("text"));
        QVERIFY(!to.extra->isChecked());

        QCOMPARE(rangeEdited.count(), 1);
        QCOMPARE(rangeValue.last().at(0).toInt(), 300);
        QCOMPARE(channelIndex.last().at(0).toInt(), 3);
        QCOMPARE(channelText.last().at(0).toString(), QStringLiteral("4"));
        QCOMPARE(suppressionClicked.count(), 1);
        QCOMPARE(suppressionState.last().at(0).toInt(), int(Qt::Checked));
        QCOMPARE(fastClicked.count(), 1);
        QCOMPARE(noteEdited.count(), 1);
        QCOMPARE(extraClicked.count(), 1);
        // clicked() carries the state after the click: extra starts checked and ends unchecked.
        QCOMPARE(extraClicked.last().at(0).toBool(), false);
    }

    void fileContentRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QList<int>>("rangeValues"); // values range receives, in order
        QTest::newRow("other version") << QByteArray("<?xml version=\"1.0\"?><Root date=\"d\" id=\"i\" paramsRecordingVersion=\"2.5\">"
                                                     "<Parameter paramID=\"range\" paramValue=\"5\"/></Root>")
                                       << true << QList<int> {5};
        // A name may occur twice. Both pairs are applied in file order, so range goes from 1 to 7
        // and then to 3; the Other element between them is passed over.
        QTest::newRow("two pairs, file order") << QByteArray("<Root><Parameter paramID=\"range\" paramValue=\"7\"/>"
                                                             "<Other/><Parameter paramID=\"range\" paramValue=\"3\"/></Root>")
                                               << true << QList<int> {7, 3};
        QTest::newRow("unknown names ignored") << QByteArray("<Root><Parameter paramID=\"nothing\" paramValue=\"7\"/></Root>")
                                               << true << QList<int> {};
        // A value that is no number costs just its own pair: "abc" and the empty value touch
        // nothing, then 8 is set, so three pairs give one editingFinished().
        QTest::newRow("not a number skipped") << QByteArray("<Root><Parameter paramID=\"range\" paramValue=\"abc\"/>"
                                                            "<Parameter paramID=\"range\" paramValue=\"\"/>"
                                                            "<Parameter paramID=\"range\" paramValue=\"8\"/></Root>")
                                              << true << QList<int> {8};
        QTest::newRow("first element not Root") << QByteArray("<Snapshot><Parameter paramID=\"range\" paramValue=\"5\"/></Snapshot>")
                                                << false << QList<int> {};
        // The pair with 5 is whole, but the file breaks off after it, so loading is refused and
        // range stays at 1. The next row shows the same for a root that is not closed.
        QTest::newRow("cut off halfway") << QByteArray("<Root><Parameter paramID=\"range\" paramValue=\"5\"/><Parameter paramID=\"ra")
                                         << false << QList<int> {};
        QTest::newRow("unclosed root") << QByteArray("<Root><Parameter paramID=\"range\" paramValue=\"5\"/>") << false
                                       << QList<int> {};
        // The explicit length is needed because the first byte is zero: read as a C string this
        // would be empty and repeat the row below.
        QTest::newRow("not XML") << QByteArray("\x00\x01 binary", 9) << false << QList<int> {};
        QTest::newRow("empty") << QByteArray() << false << QList<int> {};
    }
    void fileContentRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        QFETCH(QList<int>, rangeValues);
        const QString file = write(QStringLiteral("case.ipf"), content);
        Window to;
        // 1 is neither the 0 a new spin box starts with nor a value in the table, so an untouched
        // range can be recognised. It is set before the spy exists and does not count.
        to.range->setValue(1);
        QSignalSpy edited(to.range, &QSpinBox::editingFinished);
        qPlaybackParams reader;
        QCOMPARE(reader.slotLoadFile(file), loads);
        // The result follows the loading, not the matches: the row with an unknown name returns
        // true and changes nothing.
        QCOMPARE(reader.applyParameters(&to), loads);
        QCOMPARE(edited.count(), rangeValues.size());
        QCOMPARE(to.range->value(), rangeValues.isEmpty() ? 1 : rangeValues.last());
        if (!loads)
            QVERIFY(reader.getParameters().isEmpty());
    }

    // A damaged file after a good one leaves nothing to apply.
    void aDamagedFileReplacesNothingHalfway()
    {
        qPlaybackParams reader;
        QVERIFY(reader.slotLoadFile(write(QStringLiteral("good.ipf"), "<Root><Parameter paramID=\"range\" paramValue=\"5\"/></Root>")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not valid")));
        // A whole pair with 9 stands before the stray bracket. Neither it nor the 5 loaded earlier
        // may survive, so range ends at its starting 0.
        QVERIFY(!reader.slotLoadFile(write(QStringLiteral("bad.ipf"), "<Root><Parameter paramID=\"range\" paramValue=\"9\"/><")));
        QVERIFY(reader.getParameters().isEmpty());
        Window to;
        QVERIFY(!reader.applyParameters(&to));
        QCOMPARE(to.range->value(), 0);
    }

    void theOpenDialog()
    {
        const QString file = write(QStringLiteral("pick.ipf"), "<Root/>");
        // A folder stored earlier could otherwise satisfy the last check of this test.
        QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")).remove(QStringLiteral("playback params dir"));
        ModalBoxWatcher watcher;
        QString caption;
        QStringList filters;
        watcher.setDialogHandler([&](QDialog* d) {
            auto* f = qobject_cast<QFileDialog*>(d);
            caption = f->windowTitle();
            filters = f->nameFilters();
            QVERIFY(answerFileDialog(d, file));
        });
        qPlaybackParams reader;
        QCOMPARE(reader.chooseParameterFile(QString()), file);
        QCOMPARE(caption, QStringLiteral("Choose parameter file"));
        QCOMPARE(filters, QStringList {"Parameter (*.ipf)"});
        QCOMPARE(QSettings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix")).value("playback params dir").toString(), dir);
    }
};

RECORDING_TEST_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
