#include "wizard.h"
#include "ui_wizard.h"

#include "swplot.h"

#include <QDoubleSpinBox>
#include <QIcon>
#include <QTabBar>

#include <cmath>

namespace {

QString fieldName(const QWidget* label)
{
    return label->property("text").toString();
}

bool fits(const QDoubleSpinBox* box, float value)
{
    // A field holds values rounded to its decimals; compare at that precision.
    const double v = double(value);
    const double half = 0.5 * std::pow(10.0, -box->decimals());
    return std::isfinite(v) && v >= box->minimum() - half && v <= box->maximum() + half;
}

} // namespace

wizard::wizard(QWidget* parent, swplot* plotWidget)
    : QWidget(parent)
    , ui(new Ui::wizard)
    , plot(plotWidget)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/Config.ico")));
    ui->tabWidget->setCurrentIndex(0);
    ui->tabWidget->tabBar()->hide();
    for (int channel = 1; channel <= 4; ++channel)
        ui->comboBoxFreqChan->addItem(QString::number(channel), channel);
    slotLoadSettingsFromSwPlot();
}

wizard::~wizard()
{
    delete ui;
}

void wizard::selectSettingsTab()
{
    ui->tabWidget->setCurrentIndex(0);
}

bool wizard::editPairField(QDoubleSpinBox* edited, const QDoubleSpinBox* partner, bool isMinimum, double value,
                           float& member)
{
    if (loading)
        return false;
    // The edited field is clamped to its partner; the partner never moves.
    // Setting the field runs this again with the clamped value.
    if (isMinimum ? partner->value() < value : partner->value() > value)
        edited->setValue(partner->value());
    member = float(edited->value());
    return true;
}

void wizard::on_doubleSpinBoxMinRange_valueChanged(double value)
{
    editPairField(ui->doubleSpinBoxMinRange, ui->doubleSpinBoxMaxRange, true, value, plot->minRange);
}

void wizard::on_doubleSpinBoxMaxRange_valueChanged(double value)
{
    if (editPairField(ui->doubleSpinBoxMaxRange, ui->doubleSpinBoxMinRange, false, value, plot->maxRange))
        applyDisplayRange();
}

void wizard::on_doubleSpinBoxMinVelocity_valueChanged(double value)
{
    editPairField(ui->doubleSpinBoxMinVelocity, ui->doubleSpinBoxMaxVelocity, true, value, plot->minVelocity);
}

void wizard::on_doubleSpinBoxMaxVelocity_valueChanged(double value)
{
    editPairField(ui->doubleSpinBoxMaxVelocity, ui->doubleSpinBoxMinVelocity, false, value, plot->maxVelocity);
}

void wizard::on_doubleSpinBoxMinSignal_valueChanged(double value)
{
    editPairField(ui->doubleSpinBoxMinSignal, ui->doubleSpinBoxMaxSignal, true, value, plot->minSignal);
}

void wizard::on_doubleSpinBoxMaxSignal_valueChanged(double value)
{
    editPairField(ui->doubleSpinBoxMaxSignal, ui->doubleSpinBoxMinSignal, false, value, plot->maxSignal);
}

void wizard::on_doubleSpinBoxThresholdBeta_valueChanged(double value)
{
    if (loading)
        return;
    plot->thresholdBeta = float(value);
}

void wizard::on_comboBoxFreqChan_currentIndexChanged(int index)
{
    if (loading)
        return;
    if (index >= 0 && index <= 3)
        plot->freqChannel = uint16_t(index + 1);
}

void wizard::on_cB_falseAlarmSuppression_clicked(bool checked)
{
    plot->falseAlarmSuppression = checked ? 1 : 0;
}

void wizard::applyDisplayRange()
{
    const float range = float(ui->doubleSpinBoxMaxRange->value());
    if (plot->displayRange == range)
        return;
    plot->displayRange = range;
    plot->drawAxesLayer();
    plot->composeCanvas();
}

void wizard::slotLoadSettingsFromSwPlot()
{
    // The fields only show the block here; their clamps and ranges must not
    // rewrite what was read from the module.
    loading = true;
    ui->doubleSpinBoxMinRange->setValue(double(plot->minRange));
    ui->doubleSpinBoxMaxRange->setValue(double(plot->maxRange));
    ui->doubleSpinBoxMinVelocity->setValue(double(plot->minVelocity));
    ui->doubleSpinBoxMaxVelocity->setValue(double(plot->maxVelocity));
    ui->doubleSpinBoxMinSignal->setValue(double(plot->minSignal));
    ui->doubleSpinBoxMaxSignal->setValue(double(plot->maxSignal));
    ui->doubleSpinBoxThresholdBeta->setValue(double(plot->thresholdBeta));
    const int item = ui->comboBoxFreqChan->findData(int(plot->freqChannel));
    if (item >= 0)
        ui->comboBoxFreqChan->setCurrentIndex(item);
    ui->cB_falseAlarmSuppression->setChecked(plot->falseAlarmSuppression != 0);
    loading = false;
    // The range axis follows the Max Range field, as after an edit.
    applyDisplayRange();
}

QStringList wizard::settingsNotShown() const
{
    struct Field {
        const QDoubleSpinBox* box;
        const QWidget* label;
        float value;
    };
    const Field fields[] = {
        {ui->doubleSpinBoxMinRange, ui->labelMinRange, plot->minRange},
        {ui->doubleSpinBoxMaxRange, ui->labelMaxRange, plot->maxRange},
        {ui->doubleSpinBoxMinVelocity, ui->labelMinVelocity, plot->minVelocity},
        {ui->doubleSpinBoxMaxVelocity, ui->label, plot->maxVelocity},
        {ui->doubleSpinBoxMinSignal, ui->labelMinSignal, plot->minSignal},
        {ui->doubleSpinBoxMaxSignal, ui->labelMaxSignal, plot->maxSignal},
        {ui->doubleSpinBoxThresholdBeta, ui->labelThresholdBeta, plot->thresholdBeta},
    };
    QStringList lines;
    for (const Field& f : fields) {
        if (!fits(f.box, f.value))
            lines << QStringLiteral("%1 = %2 lies outside %3 to %4")
                         .arg(fieldName(f.label))
                         .arg(double(f.value))
                         .arg(f.box->minimum(), 0, 'f', f.box->decimals())
                         .arg(f.box->maximum(), 0, 'f', f.box->decimals());
    }
    for (int pair = 0; pair < 3; ++pair) {
        const Field& lo = fields[2 * pair];
        const Field& hi = fields[2 * pair + 1];
        if (lo.value > hi.value)
            lines << QStringLiteral("%1 = %2 is greater than %3 = %4")
                         .arg(fieldName(lo.label))
                         .arg(double(lo.value))
                         .arg(fieldName(hi.label))
                         .arg(double(hi.value));
    }
    if (ui->comboBoxFreqChan->findData(int(plot->freqChannel)) < 0)
        lines << QStringLiteral("%1 = %2 is not one of 1 to 4").arg(ui->groupBoxFreqChan->title()).arg(plot->freqChannel);
    if (plot->falseAlarmSuppression > 1)
        lines << QStringLiteral("%1 = %2 is neither 0 nor 1").arg(ui->label_3->text()).arg(plot->falseAlarmSuppression);
    return lines;
}
