// Writes a parameter snapshot (".ipf"): the values of a window's input
// widgets as XML, one entry per widget keyed by its object name. The file
// grows under a temporary name and is moved to the chosen one when saved.
#pragma once

#include <QFile>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QWidget>
#include <QXmlStreamWriter>

class qRecordParams : public QWidget
{
    Q_OBJECT

public:
    // Widget types, by the bits of a type mask.
    enum TypeBit : int {
        SpinBox = 0x1,
        DoubleSpinBox = 0x2,
        ComboBox = 0x4,
        CheckBox = 0x8,
        Slider = 0x10,
        Label = 0x20,
        RadioButton = 0x40,
        LineEdit = 0x80,
        GroupBox = 0x100,
    };

    explicit qRecordParams(QString id);
    ~qRecordParams() override;

    bool addWidgets(QObject* parent, int typeMask);
    bool addParameter(QString paramID, QString paramValue);
    bool addParameters(const QList<QPair<QString, QString>>& parameters);
    // Writes and closes the snapshot and moves it to fileName (its suffix
    // replaced by ".ipf"), or to a name the user chooses when it is empty.
    // A file of that name is replaced. Returns the final path; empty when
    // cancelled or when the snapshot could not be moved there (it then
    // stays under its temporary name, and the user is told).
    QString saveParameterFile(QString fileName);
    bool isSnapshotOpen() const { return snapshotOpen; }
    void setSnapshotOpen(bool open) { snapshotOpen = open; }

    QString temporaryName() const { return tempSnapshotName; }

private:
    bool addLocked(const QString& paramID, const QString& paramValue);

    QMutex mutex;
    QFile file;
    QXmlStreamWriter writer;
    QList<QPair<QString, QString>> parameters;
    QString snapshotId;
    QString tempSnapshotName;
    bool snapshotOpen = false;
};
