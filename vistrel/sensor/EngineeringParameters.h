// The module's 15 flash-backed engineering parameters and their editors:
// which parameters there are and how each travels, the checks before a
// write, and the write, store and read sequences.
#pragma once

#include "SensorActionHooks.h"
#include "VRD5300.h"

#include <QMap>
#include <QPair>

#include <cstdint>

class QAbstractSpinBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QWidget;

class EngineeringParameters
{
public:
    // One editor per parameter: a QSpinBox for a UI16 parameter, a
    // QDoubleSpinBox for an F32 one. `write` is the button that writes
    // them, `hint` the label that says why it cannot yet.
    using Editors = QMap<ParameterEnum_u, QAbstractSpinBox*>;
    EngineeringParameters(SensorActionHooks hooks, const Editors& editors, QWidget* write, QLabel* hint);

    // The 16-bit word an integer editor's value travels as, and back.
    static uint16_t parameterWord(int editorValue);
    static int parameterEditorValue(uint16_t word, bool signedWord);

    // A new connection, or none: what the editors show is not this module's
    // until it has been read.
    void connectionChanged(bool connected);

    // Checks the editors' values, then writes them all and stores them in
    // the module's flash. Writes only the values read from the module of
    // this connection, possibly edited since: writing the placeholders
    // would store them in its flash.
    void write(VRD5300Handle* handle);
    // Reads every parameter into its editor, or on a failure none.
    void read(VRD5300Handle* handle);

private:
    struct Value {
        uint16_t word = 0;
        float real = 0;
    };
    using Values = QMap<ParameterEnum_u, Value>;

    QSpinBox* wordEditor(ParameterEnum_u id) const;
    QDoubleSpinBox* realEditor(ParameterEnum_u id) const;
    Values editorValues() const;
    // The text of the first check the values fail, or none.
    static QString invalidValues(const Values& values);
    void showValues(const Values& values);
    void showEditorState(bool connected);

    SensorActionHooks hooks;
    Editors editors;
    QWidget* writeButton;
    QLabel* hint;
    // The editors hold the values read from the module of this connection.
    bool valuesRead = false;
    // Exact values read into the F32 editors, with what each editor showed
    // then: while it still shows that, the exact value is written back.
    QMap<ParameterEnum_u, QPair<double, float>> readReals;
};
