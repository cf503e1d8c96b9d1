/*
 * Parses the XML of a parameter snapshot into a list of id and value pairs and sets the widgets
 * whose object names match an id. Both ways of loading end in loadLocked, which fills the list
 * only after the whole document has parsed. The getters and applyParameters depend on
 * snapshotLoaded and give empty results or false without it. One mutex covers loading, reading and
 * applying.
 */
#include "qPlaybackParams.h"

#include "RecordingFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {

const char* const folderKey = "playback params dir";

// Calls apply(widget, value) for every pair naming a widget of type W.
template<typename W, typename F>
void applyEach(QObject* parent, const QList<QPair<QString, QString>>& pairs, F apply)
{
    // The search goes through all levels below parent but does not include parent itself. If an id
    // occurs twice in the list, both values are applied in file order and the last one stands.
    for (W* widget : parent->findChildren<W*>()) {
        for (const auto& pair : pairs) {
            if (pair.first == widget->objectName())
                apply(widget, pair.second);
        }
    }
}

// A value that is not a number is skipped, never applied as 0.
template<typename F> void withInt(const QString& text, F use)
{
    bool ok = false;
    // Blanks around a number are accepted, so " 12 " gives 12, while "3.5" and an empty text are
    // skipped.
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        use(value);
}

} // namespace

qPlaybackParams::qPlaybackParams()
    : QWidget(nullptr)
{
}

qPlaybackParams::~qPlaybackParams() = default;

bool qPlaybackParams::slotLoadFile(QString fileName)
{
    QMutexLocker lock(&mutex);
    return loadLocked(fileName);
}

// Expects the mutex held. Any failure leaves snapshotLoaded false, so a snapshot loaded earlier is
// no longer given out, even though its pairs are still in the list.
bool qPlaybackParams::loadLocked(const QString& fileName)
{
    snapshotLoaded = false;
    reader.clear();
    file.close();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    reader.setDevice(&file);

    // Everything is read before anything is kept: a file that breaks off
    // halfway gives no parameters at all.
    QList<QPair<QString, QString>> read;
    QString readDate;
    QString readVersion;
    bool rootSeen = false;
    // atEnd also turns true on a parse error, so malformed XML ends the loop as well; hasError
    // tells the two apart afterwards.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!rootSeen) {
            // Leaving here with rootSeen still false is what makes the load fail for a document
            // with another first element.
            if (reader.name() != QLatin1String("Root"))
                break;
            rootSeen = true;
            readDate = attributes.value(QLatin1String("date")).toString();
            readVersion = attributes.value(QLatin1String("paramsRecordingVersion")).toString();
        } else if (reader.name() == QLatin1String("Parameter")) {
            read.append(qMakePair(attributes.value(QLatin1String("paramID")).toString(),
                                  attributes.value(QLatin1String("paramValue")).toString()));
        }
    }
    const bool good = rootSeen && !reader.hasError();
    if (!good)
        qWarning().noquote() << "Parameter snapshot" << fileName << "is not valid:"
                             << (rootSeen ? reader.errorString() : QStringLiteral("its first element is not Root"));
    reader.clear();
    file.close();
    if (!good)
        return false;
    parameters = read;
    date = readDate;
    version = readVersion;
    snapshotLoaded = true;
    return true;
}

QString qPlaybackParams::chooseParameterFile(QString fileName)
{
    // The dialog runs before the lock.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        fileName = RecordingFiles::askOpenName(QStringLiteral("Choose parameter file"), QStringLiteral("Parameter (*.ipf)"),
                                               QLatin1String(folderKey));
    // When the dialog gives no name, loadLocked fails on the empty one, which also drops the
    // snapshot loaded before.
    QMutexLocker lock(&mutex);
    return loadLocked(fileName) ? fileName : QString();
}

QList<QPair<QString, QString>> qPlaybackParams::getParameters()
{
    QMutexLocker lock(&mutex);
    return snapshotLoaded ? parameters : QList<QPair<QString, QString>>();
}

// The first pair with the id wins. An unknown id gives an empty string, just like a parameter
// whose value is empty.
QString qPlaybackParams::getParameterValue(QString paramID)
{
    QMutexLocker lock(&mutex);
    if (snapshotLoaded) {
        for (const auto& pair : parameters) {
            if (pair.first == paramID)
                return pair.second;
        }
    }
    return QString();
}

QString qPlaybackParams::getDate()
{
    QMutexLocker lock(&mutex);
    return snapshotLoaded ? date : QString();
}

QString qPlaybackParams::getVersion()
{
    QMutexLocker lock(&mutex);
    return snapshotLoaded ? version : QString();
}

// The mutex stays held while the widgets' signals run. A slot connected directly to one of them
// must not call a locking method of this object, or it waits for itself. The result is true once a
// snapshot was there to apply, even if no widget matched.
bool qPlaybackParams::applyParameters(QObject* parent)
{
    QMutexLocker lock(&mutex);
    if (!snapshotLoaded || !parent)
        return false;
    const auto& p = parameters;
    applyEach<QSpinBox>(parent, p, [](QSpinBox* w, const QString& v) {
        withInt(v, [w](int value) {
            // setValue holds the value within the widget's range and signals only a change. The
            // signals by hand make slots run for an unchanged value too, and carry the value that
            // was really set: 250 in a range up to 100 sends 100.
            w->setValue(value);
            emit w->editingFinished();
            emit w->valueChanged(w->value());
        });
    });
    applyEach<QDoubleSpinBox>(parent, p, [](QDoubleSpinBox* w, const QString& v) {
        bool ok = false;
        const double value = v.trimmed().toDouble(&ok);
        if (!ok)
            return;
        w->setValue(value);
        emit w->editingFinished();
        emit w->valueChanged(w->value());
    });
    applyEach<QComboBox>(parent, p, [](QComboBox* w, const QString& v) {
        withInt(v, [w](int value) {
            // The snapshot gives the entry's position in the list, not its text.
            w->setCurrentIndex(value);
            emit w->currentTextChanged(w->currentText());
            emit w->currentIndexChanged(w->currentIndex());
            // The text form of the signal is only reachable by name.
            QMetaObject::invokeMethod(w, "currentIndexChanged", Qt::DirectConnection, Q_ARG(QString, w->currentText()));
        });
    });
    applyEach<QRadioButton>(parent, p, [](QRadioButton* w, const QString& v) {
        withInt(v, [w](int value) {
            // The checked button of an exclusive group ignores setChecked(false) and goes off only
            // when another is checked. The signal therefore carries isChecked, not the value asked
            // for.
            w->setChecked(value != 0);
            emit w->clicked(w->isChecked());
        });
    });
    applyEach<QSlider>(parent, p, [](QSlider* w, const QString& v) {
        withInt(v, [w](int value) {
            w->setValue(value);
            emit w->valueChanged(w->value());
            w->releaseMouse();
        });
    });
    applyEach<QLabel>(parent, p, [](QLabel* w, const QString& v) { w->setText(v); });
    applyEach<QCheckBox>(parent, p, [](QCheckBox* w, const QString& v) {
        withInt(v, [w](int value) {
            w->setChecked(value != 0);
            // setChecked never emits clicked, so slots that listen for the user's click need it
            // sent here.
            emit w->clicked(w->isChecked());
            emit w->stateChanged(w->checkState());
        });
    });
    applyEach<QLineEdit>(parent, p, [](QLineEdit* w, const QString& v) {
        // setText does not emit editingFinished, so it follows by hand.
        w->setText(v);
        emit w->editingFinished();
    });
    applyEach<QGroupBox>(parent, p, [](QGroupBox* w, const QString& v) {
        withInt(v, [w](int value) {
            w->setChecked(value != 0);
            emit w->clicked(w->isChecked());
        });
    });
    return true;
}
