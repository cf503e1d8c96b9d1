#pragma once

#include <QStringList>
#include <QWidget>

namespace Ui {
class wizard;
}
class QDoubleSpinBox;
class swplot;

// The configuration dialog: edits the sensor settings block held by the plot.
class wizard : public QWidget
{
    Q_OBJECT

public:
    wizard(QWidget* parent, swplot* plot);
    ~wizard() override;

    void selectSettingsTab();

    // Settings of the plot that the fields cannot show as they are (outside a
    // field's range, a min/max pair out of order, an unknown channel), one
    // readable line each; empty when the fields show the block faithfully.
    QStringList settingsNotShown() const;

public slots:
    // Shows the plot's settings in the fields. Loading never writes the
    // settings back: a value the fields cannot hold stays in the block as it is.
    void slotLoadSettingsFromSwPlot();

private slots:
    void on_doubleSpinBoxMinRange_valueChanged(double value);
    void on_doubleSpinBoxMaxRange_valueChanged(double value);
    void on_doubleSpinBoxMinVelocity_valueChanged(double value);
    void on_doubleSpinBoxMaxVelocity_valueChanged(double value);
    void on_doubleSpinBoxMinSignal_valueChanged(double value);
    void on_doubleSpinBoxMaxSignal_valueChanged(double value);
    void on_doubleSpinBoxThresholdBeta_valueChanged(double value);
    void on_comboBoxFreqChan_currentIndexChanged(int index);
    void on_cB_falseAlarmSuppression_clicked(bool checked);

private:
    // Keeps a min/max pair ordered while the user edits one of its fields and
    // writes the field's final value to `member`; false while loading.
    bool editPairField(QDoubleSpinBox* edited, const QDoubleSpinBox* partner, bool isMinimum, double value,
                       float& member);
    void applyDisplayRange();

    Ui::wizard* ui;
    swplot* plot;
    bool loading = false;
};
