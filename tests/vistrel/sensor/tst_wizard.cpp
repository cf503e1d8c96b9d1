/*
 * Checks that the wizard dialog and the swplot it is given stay in step in both directions. Each
 * test builds its own plot and dialog, finds the fields by object name, then either edits a field
 * and reads the plot, or changes the plot, calls slotLoadSettingsFromSwPlot() and reads the
 * fields. An edit is clamped against its min or max partner and written to the plot at once. A
 * load shows the block as far as the fields allow, leaves the block itself alone, and lists in
 * settingsNotShown() what could not be shown.
 */
#include "NamedChild.h"
#include "SettingsBlock.h"
#include "wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row.
class tst_wizard : public QObject
{
    Q_OBJECT

    QDoubleSpinBox* spin(wizard& w, const char* name) { return child<QDoubleSpinBox>(&w, QLatin1String(name)); }

private slots:
    void form()
    {
        // Declared before the wizard so that it is destroyed after it: the dialog keeps writing to
        // this plot through the pointer it was given.
        swplot plot;
        wizard w(nullptr, &plot);
        QCOMPARE(w.windowTitle(), QStringLiteral("Vistrel Configuration"));
        QCOMPARE(w.objectName(), QStringLiteral("wizard"));
        auto* tabs = child<QTabWidget>(&w, QStringLiteral("tabWidget"));
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Sensor Settings"));
        // The dialog is never shown in this test, so isVisible() would be false for every widget.
        // isHidden() is true only for one that was hidden explicitly.
        QVERIFY(tabs->tabBar()->isHidden());
        QCOMPARE(child<QLabel>(&w, QStringLiteral("labelThresholdBeta"))->text(), QStringLiteral("Threshold SNR (dB)"));
        QCOMPARE(child<QGroupBox>(&w, QStringLiteral("groupBoxFreqChan"))->title(), QStringLiteral("Frequency Channel"));
        const QString channels = child<QTextBrowser>(&w, QStringLiteral("textBrowser"))->toPlainText();
        QVERIFY2(channels.startsWith(QLatin1String("Avilable frequency channels:")), qPrintable(channels));
        for (const char* f : {"24.166 GHz", "24.189 GHz", "24.212 GHz", "24.232 GHz"})
            QVERIFY(channels.contains(QLatin1String(f)));
        auto* combo = child<QComboBox>(&w, QStringLiteral("comboBoxFreqChan"));
        QCOMPARE(combo->count(), 4);
        // Index and channel differ by one: index 2 shows "3" and carries 3 as its data.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(combo->itemText(i), QString::number(i + 1));
            QCOMPARE(combo->itemData(i).toInt(), i + 1);
        }
        QCOMPARE(combo->toolTip(), QStringLiteral("Choose a frequency channel if operating several sensors to prevent "
                                                  "interference.\nStandard is channel 1."));
        auto* check = child<QCheckBox>(&w, QStringLiteral("cB_falseAlarmSuppression"));
        QCOMPARE(check->text(), QStringLiteral("Enable"));
        QVERIFY(check->toolTip().endsWith(QLatin1String("increases by additional 200 ms.")));
        QVERIFY(check->toolTip().contains(QLatin1String("occuring randomly.\nThis is another")));
    }

    void spinBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("tipEnd");
        // Only the end of each tooltip is compared, so the wording before it can change without
        // touching these rows.
        QTest::newRow("min range") << "doubleSpinBoxMinRange" << 0.0 << 50.0 << 0.0 << "filter.\nStandard is 0.0m.";
        QTest::newRow("max range") << "doubleSpinBoxMaxRange" << 0.0 << 50.0 << 50.0 << "filter.\nStandard is 50.0m.";
        QTest::newRow("min velocity") << "doubleSpinBoxMinVelocity" << -7.8 << 7.8 << -7.8 << "\nStandard is -7.8m/s.";
        QTest::newRow("max velocity") << "doubleSpinBoxMaxVelocity" << -7.8 << 7.8 << 7.8 << "\nStandard is 7.8m/s.";
        QTest::newRow("min signal") << "doubleSpinBoxMinSignal" << 0.0 << 100.0 << 0.0
                                    << "\nStandard is 0.0dB.\nThis value is not corrected by distance.";
        QTest::newRow("max signal") << "doubleSpinBoxMaxSignal" << 0.0 << 100.0 << 100.0
                                    << "\nStandard is 100.0dB.\nThis value is not corrected by distance.";
        QTest::newRow("threshold") << "doubleSpinBoxThresholdBeta" << 0.0 << 100.0 << 0.0
                                   << "decreases.\nThis value sets the parameter threshold beta.";
    }
    void spinBoxes()
    {
        QFETCH(QString, name);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, start);
        QFETCH(QString, tipEnd);
        swplot plot;
        wizard w(nullptr, &plot);
        auto* box = child<QDoubleSpinBox>(&w, name);
        QCOMPARE(box->decimals(), 1);
        QCOMPARE(box->singleStep(), 0.1);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        // QCOMPARE on doubles allows a small relative error, which is nothing at all around zero:
        // a start of 0.0 has to be met exactly, while 7.8 has some room.
        QCOMPARE(box->value(), start);
        QVERIFY2(box->toolTip().endsWith(tipEnd), qPrintable(box->toolTip()));
    }

    // The plot holds 3 before the dialog exists and 1 afterwards, so constructing a wizard
    // overwrites the channel. Code that needs another channel has to set it after construction, as
    // the loading test does.
    void constructionSelectsChannelOne()
    {
        swplot plot;
        plot.freqChannel = 3;
        wizard w(nullptr, &plot);
        // The first item becomes current before the block is loaded.
        QCOMPARE(plot.freqChannel, uint16_t(1));
    }

    // The edited field gives way, never its partner. With a maximum of 20, typing 30 as the
    // minimum ends at 20, while typing 10 stays 10. A value equal to the partner is allowed. The
    // names are the endings of the object names and also the keys of the member table in the test.
    void editsKeepPairsOrdered_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<double>("partnerValue");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("expected");
        QTest::newRow("min range above max") << "MinRange" << "MaxRange" << 20.0 << 30.0 << 20.0;
        QTest::newRow("min range below max") << "MinRange" << "MaxRange" << 20.0 << 10.0 << 10.0;
        QTest::newRow("max range below min") << "MaxRange" << "MinRange" << 20.0 << 5.0 << 20.0;
        QTest::newRow("min velocity above max") << "MinVelocity" << "MaxVelocity" << 1.0 << 3.5 << 1.0;
        QTest::newRow("max velocity below min") << "MaxVelocity" << "MinVelocity" << -1.0 << -4.0 << -1.0;
        QTest::newRow("min signal above max") << "MinSignal" << "MaxSignal" << 40.0 << 60.0 << 40.0;
        QTest::newRow("max signal below min") << "MaxSignal" << "MinSignal" << 40.0 << 12.5 << 40.0;
        QTest::newRow("max signal equal") << "MaxSignal" << "MinSignal" << 40.0 << 40.0 << 40.0;
    }
    void editsKeepPairsOrdered()
    {
        QFETCH(QString, edited);
        QFETCH(QString, partner);
        QFETCH(double, partnerValue);
        QFETCH(double, typed);
        QFETCH(double, expected);
        swplot plot;
        wizard w(nullptr, &plot);
        auto* partnerBox = child<QDoubleSpinBox>(&w, QStringLiteral("doubleSpinBox") + partner);
        auto* editedBox = child<QDoubleSpinBox>(&w, QStringLiteral("doubleSpinBox") + edited);
        // The partner goes first, while the edited field still stands at its far limit and cannot
        // clamp it. The other way round, a minimum of 30 would be accepted under the maximum of
        // 50, and the maximum would then be refused its 20.
        partnerBox->setValue(partnerValue);
        editedBox->setValue(typed);
        QCOMPARE(editedBox->value(), expected);
        QCOMPARE(partnerBox->value(), partnerValue);
        // Copies the values out of the plot, so it has to be built after both edits.
        const QHash<QString, float> members {
            {"MinRange", plot.minRange}, {"MaxRange", plot.maxRange}, {"MinVelocity", plot.minVelocity},
            {"MaxVelocity", plot.maxVelocity}, {"MinSignal", plot.minSignal}, {"MaxSignal", plot.maxSignal}};
        QCOMPARE(members.value(edited), float(expected));
        QCOMPARE(members.value(partner), float(partnerValue));
    }

    // Takes the keyboard path through the line edit, which setValue() bypasses. Without
    // selectAll() the digits would be added to the text already there instead of replacing it.
    void typingIntoTheField()
    {
        swplot plot;
        wizard w(nullptr, &plot);
        w.show();
        spin(w, "doubleSpinBoxMaxRange")->setValue(20.0);
        auto* min = spin(w, "doubleSpinBoxMinRange");
        min->setFocus();
        min->selectAll();
        QTest::keyClicks(min, QStringLiteral("30"));
        QTest::keyClick(min, Qt::Key_Return);
        QCOMPARE(min->value(), 20.0);
        QCOMPARE(plot.minRange, 20.0f);
    }

    // The display range takes the maximum after clamping, not the number entered: with a minimum
    // of 12, entering 5 gives 12 in the field, in maxRange and in displayRange.
    void maxRangeDrivesTheDisplayRange()
    {
        swplot plot;
        wizard w(nullptr, &plot);
        spin(w, "doubleSpinBoxMinRange")->setValue(12.0);
        spin(w, "doubleSpinBoxMaxRange")->setValue(30.0);
        QCOMPARE(plot.displayRange, 30.0f);
        spin(w, "doubleSpinBoxMaxRange")->setValue(5.0);
        QCOMPARE(spin(w, "doubleSpinBoxMaxRange")->value(), 12.0);
        QCOMPARE(plot.maxRange, 12.0f);
        QCOMPARE(plot.displayRange, 12.0f);
    }

    void thresholdChannelAndSuppression()
    {
        swplot plot;
        wizard w(nullptr, &plot);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        spin(w, "doubleSpinBoxThresholdBeta")->setValue(17.5);
        QCOMPARE(plot.thresholdBeta, 17.5f);
        child<QComboBox>(&w, QStringLiteral("comboBoxFreqChan"))->setCurrentIndex(2);
        QCOMPARE(plot.freqChannel, uint16_t(3));
        auto* check = child<QCheckBox>(&w, QStringLiteral("cB_falseAlarmSuppression"));
        // click() toggles the box and emits the signals a user's click would. The expected 1 and
        // then 0 rely on the box starting unticked.
        check->click();
        QCOMPARE(plot.falseAlarmSuppression, uint16_t(1));
        check->click();
        QCOMPARE(plot.falseAlarmSuppression, uint16_t(0));
    }

    void loadingShowsTheBlockWithoutRewritingIt_data()
    {
        // The values streamed into a row must have exactly the column's type, hence the f suffixes
        // and the uint16_t casts below.
        QTest::addColumn<float>("minRange");
        QTest::addColumn<float>("maxRange");
        QTest::addColumn<float>("minVelocity");
        QTest::addColumn<uint16_t>("channel");
        QTest::addColumn<uint16_t>("suppression");
        QTest::addColumn<double>("shownMinRange");
        QTest::addColumn<double>("shownMaxRange");
        QTest::addColumn<double>("shownMinVelocity");
        QTest::addColumn<int>("shownChannelIndex");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("reported");
        // Shown as it is; loading the minimum first must not clamp it to the old maximum.
        QTest::newRow("pair above the old fields") << 30.f << 40.f << -7.8f << uint16_t(2) << uint16_t(1)
                                                   << 30.0 << 40.0 << -7.8 << 1 << true << 0;
        // Two values do not fit: 60 is shown as 50.0 and -9 as -7.8, so two entries are reported.
        // Channel 4 is valid and sits at index 3.
        QTest::newRow("range beyond the field") << 0.f << 60.f << -9.f << uint16_t(4) << uint16_t(0)
                                                << 0.0 << 50.0 << -7.8 << 3 << false << 2;
        // Rounding to the field's one decimal is not reported.
        QTest::newRow("more decimals than shown") << 12.34f << 40.f << -7.8f << uint16_t(1) << uint16_t(0)
                                                  << 12.3 << 40.0 << -7.8 << 0 << false << 0;
        // No item carries 7, so the first one is shown and the channel is reported.
        QTest::newRow("unknown channel") << 0.f << 50.f << -7.8f << uint16_t(7) << uint16_t(0)
                                         << 0.0 << 50.0 << -7.8 << 0 << false << 1;
        // Loading does not clamp a reversed pair as an edit would: both values are shown, and the
        // pair counts as one entry.
        QTest::newRow("pair out of order") << 30.f << 20.f << -7.8f << uint16_t(1) << uint16_t(0)
                                           << 30.0 << 20.0 << -7.8 << 0 << false << 1;
        // As a double, 7.8f is about 7.80000019, a little above the field's 7.8, so the range
        // check must not report that difference.
        QTest::newRow("limits themselves fit") << 50.f << 50.f << 7.8f << uint16_t(1) << uint16_t(0)
                                               << 50.0 << 50.0 << 7.8 << 0 << false << 0;
    }
    void loadingShowsTheBlockWithoutRewritingIt()
    {
        QFETCH(float, minRange);
        QFETCH(float, maxRange);
        QFETCH(float, minVelocity);
        QFETCH(uint16_t, channel);
        QFETCH(uint16_t, suppression);
        QFETCH(double, shownMinRange);
        QFETCH(double, shownMaxRange);
        QFETCH(double, shownMinVelocity);
        QFETCH(int, shownChannelIndex);
        QFETCH(bool, ticked);
        QFETCH(int, reported);
        swplot plot;
        wizard w(nullptr, &plot);
        // Leaves an old maximum of 20 in the field, below the minimum of 30 that the first row
        // loads.
        spin(w, "doubleSpinBoxMaxRange")->setValue(20.0);

        // Filled by position, with suppression before channel, the reverse of the column order.
        // Both are uint16_t, so swapping them would still compile.
        const SettingsBlock read {minRange, maxRange, minVelocity, 7.8f, 0.f, 100.f, 0.f, suppression, channel};
        read.applyTo(plot);
        // applyTo() changes only the plot; the fields follow with this call.
        w.slotLoadSettingsFromSwPlot();

        // The plot must keep what was read even where the field shows something else, such as 60
        // against 50.0 or 12.34 against 12.3.
        QVERIFY(SettingsBlock::of(plot) == read);
        QCOMPARE(spin(w, "doubleSpinBoxMinRange")->value(), shownMinRange);
        QCOMPARE(spin(w, "doubleSpinBoxMaxRange")->value(), shownMaxRange);
        QCOMPARE(spin(w, "doubleSpinBoxMinVelocity")->value(), shownMinVelocity);
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("comboBoxFreqChan"))->currentIndex(), shownChannelIndex);
        QCOMPARE(child<QCheckBox>(&w, QStringLiteral("cB_falseAlarmSuppression"))->isChecked(), ticked);
        // Unlike the block, the display range does follow the field: a maxRange of 60 gives a
        // displayRange of 50.
        QCOMPARE(plot.displayRange, float(shownMaxRange));
        const QStringList notShown = w.settingsNotShown();
        QCOMPARE(notShown.size(), reported);
    }

    void reportNamesTheField()
    {
        swplot plot;
        wizard w(nullptr, &plot);
        plot.maxRange = 60.f;
        w.slotLoadSettingsFromSwPlot();
        // Comparing the whole list also proves that no other setting is reported. The value
        // appears as 60, the limits with one decimal.
        QCOMPARE(w.settingsNotShown(), QStringList {QStringLiteral("Max Range (m) = 60 lies outside 0.0 to 50.0")});
    }

    // After close() the same object must still hold its values and accept selectSettingsTab()
    // while hidden.
    void closingOnlyHides()
    {
        swplot plot;
        wizard w(nullptr, &plot);
        w.show();
        spin(w, "doubleSpinBoxThresholdBeta")->setValue(3.0);
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(spin(w, "doubleSpinBoxThresholdBeta")->value(), 3.0);
        w.selectSettingsTab();
        QCOMPARE(child<QTabWidget>(&w, QStringLiteral("tabWidget"))->currentIndex(), 0);
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included after the
// class it refers to.
QTEST_MAIN(tst_wizard)
#include "tst_wizard.moc"
