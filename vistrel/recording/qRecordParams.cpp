/*
 * Collects name and value pairs in memory and writes them out as sorted XML in one go when saved.
 * The constructor opens the temporary file and its root element; the adding methods all end in
 * addLocked(), which takes entries only while the snapshot is open. saveParameterFile() writes the
 * entries, closes the file under the mutex, then picks a target and moves the file there with the
 * lock released. Closing ends the snapshot, so later additions are refused and a second save
 * returns an empty path.
 */
#include "qRecordParams.h"

#include "CompanionFile.h"
#include "RecordingFiles.h"
#include "qRecordData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutexLocker>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace {

const char* const folderKey = "recording params dir";

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// findChildren() searches the whole tree below parent, so widgets in nested containers are found
// too. Each entry takes the mutex anew in addParameter(), so the caller must not hold it. Widgets
// without an object name are dropped there without notice.
template<typename W, typename F> void addEach(QObject* parent, F value, qRecordParams* to)
{
    for (W* widget : parent->findChildren<W*>())
        to->addParameter(widget->objectName(), value(widget));
}

} // namespace

// If no file can be created, snapshotOpen stays false: the object remains usable, but every
// addition returns false and saving returns an empty path.
qRecordParams::qRecordParams(QString id)
    : QWidget(nullptr)
    , snapshotId(id)
{
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_') + id;
    if (!RecordingFiles::openNewFile(&file, QDir::tempPath(), stem, QStringLiteral("_Parameter.ipf"),
                                     QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning().noquote() << "Parameter snapshot: cannot create a file in" << QDir::tempPath() << ":"
                             << file.errorString();
        return;
    }
    tempSnapshotName = file.fileName();
    writer.setDevice(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Root"));
    writer.writeAttribute(QStringLiteral("date"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh:mm:ss")));
    writer.writeAttribute(QStringLiteral("id"), id);
    writer.writeAttribute(QStringLiteral("paramsRecordingVersion"), QStringLiteral("1.000"));
    snapshotOpen = true;
}

// An unsaved snapshot is not removed: its file stays in the temporary folder, without the
// collected entries, which are written only on saving.
qRecordParams::~qRecordParams() = default;

// The mask combines bits: 0x9 takes spin boxes (0x1) and check boxes (0x8). False means only a
// null parent; true does not promise that anything was stored.
bool qRecordParams::addWidgets(QObject* parent, int typeMask)
{
    if (!parent)
        return false;
    if (typeMask & SpinBox)
        addEach<QSpinBox>(parent, [](QSpinBox* w) { return QString::number(w->value()); }, this);
    // Fixed notation with ten decimals, so 0.5 becomes 0.5000000000; the default format would keep
    // only six significant digits.
    if (typeMask & DoubleSpinBox)
        addEach<QDoubleSpinBox>(parent, [](QDoubleSpinBox* w) { return QString::number(w->value(), 'f', 10); }, this);
    // Stores the position, not the text: -1 when nothing is selected.
    if (typeMask & ComboBox)
        addEach<QComboBox>(parent, [](QComboBox* w) { return QString::number(w->currentIndex()); }, this);
    if (typeMask & CheckBox)
        addEach<QCheckBox>(parent, [](QCheckBox* w) { return flag(w->isChecked()); }, this);
    if (typeMask & Slider)
        addEach<QSlider>(parent, [](QSlider* w) { return QString::number(w->value()); }, this);
    if (typeMask & Label)
        addEach<QLabel>(parent, [](QLabel* w) { return w->text(); }, this);
    if (typeMask & RadioButton)
        addEach<QRadioButton>(parent, [](QRadioButton* w) { return flag(w->isChecked()); }, this);
    if (typeMask & LineEdit) {
        // The editors inside spin boxes are the spin boxes' business.
        for (QLineEdit* edit : parent->findChildren<QLineEdit*>()) {
            if (edit->objectName() != QLatin1String("qt_spinbox_lineedit"))
                addParameter(edit->objectName(), edit->text());
        }
    }
    if (typeMask & GroupBox)
        addEach<QGroupBox>(parent, [](QGroupBox* w) { return flag(w->isChecked()); }, this);
    return true;
}

// The caller must hold the mutex. Duplicate names are accepted and each gets its own entry.
bool qRecordParams::addLocked(const QString& paramID, const QString& paramValue)
{
    if (!snapshotOpen || paramID.isEmpty())
        return false;
    parameters.append(qMakePair(paramID, paramValue));
    return true;
}

bool qRecordParams::addParameter(QString paramID, QString paramValue)
{
    QMutexLocker lock(&mutex);
    return addLocked(paramID, paramValue);
}

// Stops at the first refused pair but keeps those before it: with names a, empty, b, only a is
// stored and the result is false. It calls addLocked() because addParameter() would lock the
// non-recursive mutex again and hang.
bool qRecordParams::addParameters(const QList<QPair<QString, QString>>& list)
{
    QMutexLocker lock(&mutex);
    for (const auto& pair : list) {
        if (!addLocked(pair.first, pair.second))
            return false;
    }
    return true;
}

QString qRecordParams::saveParameterFile(QString fileName)
{
    {
        QMutexLocker lock(&mutex);
        if (!snapshotOpen || !file.isOpen())
            return QString();
        // Ignores case, and being stable keeps equal names in the order they were added: b, A, a
        // becomes A, a, b.
        std::stable_sort(parameters.begin(), parameters.end(),
                         [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
                             return a.first.toUpper() < b.first.toUpper();
                         });
        for (const auto& pair : parameters) {
            writer.writeEmptyElement(QStringLiteral("Parameter"));
            writer.writeAttribute(QStringLiteral("paramID"), pair.first);
            writer.writeAttribute(QStringLiteral("paramValue"), pair.second);
        }
        writer.writeEndElement();
        writer.writeEndDocument();
        // Taken before close(), which can reset the file's error; the check after it also catches
        // a failure of the closing itself.
        const bool written = !writer.hasError() && file.flush();
        file.close();
        snapshotOpen = false;
        if (!written || file.error() != QFileDevice::NoError) {
            qWarning().noquote() << "Parameter snapshot: writing" << tempSnapshotName << "failed:" << file.errorString();
            return QString();
        }
    }

    QString target;
    if (!fileName.isEmpty()) {
        // Given trip.2024.bin, the snapshot becomes trip.2024.ipf in the same folder; a relative
        // name is resolved against the current directory.
        target = companionFile(QFileInfo(fileName).absoluteFilePath(), QStringLiteral("ipf"));
    } else {
        // The dialog runs outside the lock.
        if (!RecordingFiles::askSaveName(QStringLiteral("Choose file name for parameter file..."), QStringLiteral("ipf"),
                                         QLatin1String(folderKey), QFileInfo(tempSnapshotName).fileName(), &target))
            return QString();
        // The dialog was accepted without yielding a name, so one is built in the home folder from
        // the time and the id.
        if (target.isEmpty())
            target = QDir::homePath() + QLatin1Char('/') + RecordingFiles::fileNameTime() + QLatin1Char('_') + snapshotId
                     + QStringLiteral("Parameter.ipf");
    }

    // A name the user confirmed in the dialog, or gave, is replaced, as a
    // stream file is.
    QString why;
    if (!RecordingFiles::moveFileReplacing(tempSnapshotName, target, &why)) {
        const QString text =
            RecordingFiles::notSavedText(QStringLiteral("The parameter snapshot"), target, why, tempSnapshotName);
        qWarning().noquote() << "Parameter snapshot:" << text;
        QMessageBox box(QMessageBox::Warning, qRecordData::messageTitle, text, QMessageBox::Ok);
        box.exec();
        return QString();
    }
    // Reached only after a successful move, so a folder that failed is not remembered; a name
    // passed in by the caller counts as well as one from the dialog.
    RecordingFiles::rememberFolderOf(QLatin1String(folderKey), target);
    return target;
}
