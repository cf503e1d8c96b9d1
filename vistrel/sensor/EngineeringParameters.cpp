/*
 * Moves a fixed set of engineering parameters between spin boxes and the module's EEPROM. One
 * table drives the editor set-up, the collecting and showing of values, and both transfers, so
 * they agree on order, type and range. A read must succeed on the current connection before a
 * write sends anything; valuesRead carries that permission and connectionChanged() withdraws it.
 * Both transfers pause the acquisition worker before their first command and switch its requests
 * on again on every path after that.
 */
#include "EngineeringParameters.h"

#include "ModuleWaits.h"
#include "flashstore.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QThread>

using namespace sensoractions;

namespace {

// One flash-backed parameter, in the order in which they are written and
// read. Every editor holds the whole range of its parameter, so that reading
// the parameters and writing them back never changes one; a UI16 parameter
// whose range goes below 0 is a signed 16-bit value.
struct Parameter {
    ParameterEnum_u id;
    bool real; // F32, else UI16
    int minimum;
    int maximum;
    int decimals; // of an F32 editor
};

constexpr bool UI16 = false;
constexpr bool F32 = true;

// The bounds also decide how a UI16 word is shown: a minimum below 0 makes isSigned() true, so
// 0xFFFF appears as -1 in the two reference rows and as 65535 in a row starting at 0.
const Parameter table[] = {
    {PARAM_DETECTION_LINEAR_BIN, UI16, 0, 65535, 0},
    {PARAM_DETECTION_LINEAR_THRESHOLD_MIN, F32, -100000, 100000, 3},
    {PARAM_DETECTION_LINEAR_THRESHOLD_MAX, F32, -100000, 100000, 3},
    {PARAM_FILTERING_NBR_CYCLE, UI16, 0, 65535, 0},
    {PARAM_FILTERING_NBR_HOLD_CYCLE, UI16, 0, 65535, 0},
    {PARAM_FILTERING_NOISE_SPEED, F32, -100000, 100000, 3},
    {PARAM_FILTERING_NOISE_RANGE, F32, -100000, 100000, 3},
    {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, F32, -10, 10, 6},
    {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1, F32, -10, 10, 6},
    {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2, F32, -10, 10, 6},
    {PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2, F32, -10, 10, 6},
    {PARAM_BLOCKAGE_STATIC_REF_I, UI16, -32768, 32767, 0},
    {PARAM_BLOCKAGE_STATIC_REF_Q, UI16, -32768, 32767, 0},
    {PARAM_BLOCKAGE_DETECTION_THRESHOLD, UI16, 0, 65535, 0},
    {PARAM_RANGE_OFFSET, F32, -100000, 100000, 3},
};

bool isSigned(const Parameter& p)
{
    return !p.real && p.minimum < 0;
}

} // namespace

EngineeringParameters::EngineeringParameters(SensorActionHooks hooks, const Editors& editors, QWidget* write, QLabel* hint)
    : hooks(std::move(hooks))
    , editors(editors)
    , writeButton(write)
    , hint(hint)
{
    // Each row must find an editor of its own class. qFatal() ends the program otherwise, which is
    // why the later loops use wordEditor() and realEditor() without a null check.
    for (const Parameter& p : table) {
        if (p.real) {
            QDoubleSpinBox* box = realEditor(p.id);
            if (!box)
                qFatal("engineering parameter %d has no decimal editor", int(p.id));
            // value() returns the number rounded to this many places, so the box alone cannot give
            // back an exact float; readReals keeps that.
            box->setDecimals(p.decimals);
            box->setRange(p.minimum, p.maximum);
        } else {
            QSpinBox* box = wordEditor(p.id);
            if (!box)
                qFatal("engineering parameter %d has no integer editor", int(p.id));
            box->setRange(p.minimum, p.maximum);
        }
    }
}

uint16_t EngineeringParameters::parameterWord(int editorValue)
{
    // Keeps the low 16 bits in two's complement: -1 becomes 0xFFFF and -32768 becomes 0x8000.
    return uint16_t(uint32_t(editorValue) & 0xFFFFu);
}

int EngineeringParameters::parameterEditorValue(uint16_t word, bool signedWord)
{
    // The inverse of parameterWord() when the flag matches the row: 0x8000 gives -32768 as a
    // signed word and 32768 as an unsigned one.
    return signedWord ? int(int16_t(word)) : int(word);
}

QSpinBox* EngineeringParameters::wordEditor(ParameterEnum_u id) const
{
    // An id absent from the map and a box of the other class both give null here, so the
    // constructor's single check covers the two cases.
    return qobject_cast<QSpinBox*>(editors.value(id));
}

QDoubleSpinBox* EngineeringParameters::realEditor(ParameterEnum_u id) const
{
    return qobject_cast<QDoubleSpinBox*>(editors.value(id));
}

void EngineeringParameters::connectionChanged(bool connected)
{
    // Cleared on connecting as well as on disconnecting. Entries in readReals may remain, but
    // write() stops at this flag until a complete read has replaced them.
    valuesRead = false;
    showEditorState(connected);
}

void EngineeringParameters::showEditorState(bool connected)
{
    const bool writable = connected && valuesRead;
    for (QAbstractSpinBox* editor : qAsConst(editors))
        editor->setEnabled(writable);
    writeButton->setEnabled(writable);
    hint->setText(connected && !valuesRead ? QStringLiteral("Read from Eeprom first to edit and write the values.")
                                           : QString());
}

EngineeringParameters::Values EngineeringParameters::editorValues() const
{
    Values values;
    for (const Parameter& p : table) {
        Value& v = values[p.id];
        if (!p.real) {
            v.word = parameterWord(wordEditor(p.id)->value());
            continue;
        }
        const double shown = realEditor(p.id)->value();
        const auto read = readReals.constFind(p.id);
        // Both sides of the comparison came from value() of the same box, so exact equality is
        // reliable. With three decimals, a read 0.12345 shows as 0.123 and goes back as 0.12345
        // while untouched; edited to 0.124, it goes back as float(0.124).
        v.real = read != readReals.constEnd() && read->first == shown ? read->second : float(shown);
    }
    return values;
}

// The first failing check wins. Equal values pass the two comparisons: 4 cycles with 4 hold cycles
// are accepted, 4 with 5 are refused.
QString EngineeringParameters::invalidValues(const Values& values)
{
    if (values[PARAM_DETECTION_LINEAR_BIN].word == 0)
        return QStringLiteral("Error: detection linear bin value is not valid!");
    if (values[PARAM_DETECTION_LINEAR_THRESHOLD_MIN].real > values[PARAM_DETECTION_LINEAR_THRESHOLD_MAX].real)
        return QStringLiteral("Error: detection linear threshold values are not valid!");
    if (values[PARAM_FILTERING_NBR_CYCLE].word < values[PARAM_FILTERING_NBR_HOLD_CYCLE].word)
        return QStringLiteral("Error: detection filtering nbrCycle is not valid!");
    return QString();
}

void EngineeringParameters::showValues(const Values& values)
{
    for (const Parameter& p : table) {
        const Value v = values[p.id];
        if (!p.real) {
            wordEditor(p.id)->setValue(parameterEditorValue(v.word, isSigned(p)));
            continue;
        }
        QDoubleSpinBox* box = realEditor(p.id);
        box->setValue(double(v.real));
        // The box is read back after setValue(), so the pair holds the number as rounded by the
        // box, which is what editorValues() will later compare with.
        readReals.insert(p.id, qMakePair(box->value(), v.real));
    }
}

void EngineeringParameters::write(VRD5300Handle* handle)
{
    const Values values = editorValues();
    // Checked before the pause, so a refused set sends nothing and leaves the worker running.
    const QString invalid = invalidValues(values);
    if (!invalid.isEmpty()) {
        hooks.report(QMessageBox::Critical, invalid);
        return;
    }
    if (!handle || !valuesRead)
        return;

    hooks.pause();
    qDebug() << "Sending Settings to Sensor...";

    bool written = true;
    for (const Parameter& p : table) {
        const Value v = values[p.id];
        const VRD5300_Result_t rc = p.real
            ? VRD5300_setParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, p.id, v.real,
                                      VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
            : VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, p.id, v.word,
                                       VRD5300_DEVICE_ADDRESS, commandTimeoutMs);
        if (rc != VRD5300_OK) {
            written = false;
            // Parameters already sent are not taken back, but the cleared flag keeps
            // storeToFlash() from being called.
            break;
        }
    }

    // Only a complete set goes to flash: a partial one would break the very
    // pairings the checks above protect.
    const ModuleWaits& waits = ModuleWaits::current();
    const bool stored = written && storeToFlash(handle, waits.flashPauseMs, commandTimeoutMs) == FlashStore::Stored;
    if (stored) {
        VRD5300_resetSensor(handle, VRD5300_DEVICE_ADDRESS);
        // The start command below is the next one the module gets after its reset, so the wait has
        // to come first.
        QThread::msleep(waits.engineeringResetMs);
    }
    // The module measures again afterwards in every case, also after a refused write.
    const bool started = VRD5300_StartAcquisition(handle, VRD5300_DEVICE_ADDRESS, commandTimeoutMs) == VRD5300_OK;

    if (stored && started)
        hooks.report(QMessageBox::Information, textConfigurationSent);
    else
        hooks.report(QMessageBox::Critical, textCantSetConfiguration);
    // The report returns only when the user has closed the message, so the worker's requests stay
    // off until then; read() switches them on before it reports.
    hooks.setAcquisition(true);
}

void EngineeringParameters::read(VRD5300Handle* handle)
{
    hooks.pause();

    // Collected here first, so that a failure halfway leaves the editors and readReals as they
    // were.
    Values values;
    bool complete = true;
    for (const Parameter& p : table) {
        Value& v = values[p.id];
        const VRD5300_Result_t rc = p.real
            ? VRD5300_getParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, p.id, &v.real,
                                      VRD5300_DEVICE_ADDRESS, commandTimeoutMs)
            : VRD5300_getParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, p.id, &v.word,
                                       VRD5300_DEVICE_ADDRESS, commandTimeoutMs);
        if (rc != VRD5300_OK) {
            complete = false;
            break;
        }
    }

    hooks.setAcquisition(true);
    if (!complete) {
        // A failed read also withdraws an earlier good one: the old numbers stay visible, but the
        // editors and the write button are locked until a read succeeds.
        valuesRead = false;
        showEditorState(true);
        hooks.report(QMessageBox::Critical, textCantReadConfiguration);
        return;
    }
    showValues(values);
    valuesRead = true;
    showEditorState(true);
    hooks.report(QMessageBox::Information, textConfigurationRead);
}
