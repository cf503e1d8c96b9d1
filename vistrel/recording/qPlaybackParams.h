// Reads a parameter snapshot (".ipf") and applies it to the widgets of a
// window that carry the same object names, with the widgets' own change
// signals, so that the window reacts as if the user had set them. A
// damaged file is refused as a whole.
#pragma once

#include <QFile>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QWidget>
#include <QXmlStreamReader>

class qPlaybackParams : public QWidget
{
    Q_OBJECT

public:
    qPlaybackParams();
    ~qPlaybackParams() override;

    // Loads fileName, or a file the user chooses when it is empty or does
    // not exist. Returns the loaded file, or empty.
    QString chooseParameterFile(QString fileName);
    QList<QPair<QString, QString>> getParameters();
    QString getParameterValue(QString paramID);
    bool applyParameters(QObject* parent);

    QString getDate();
    QString getVersion();

public slots:
    bool slotLoadFile(QString fileName);

private:
    bool loadLocked(const QString& fileName);

    QList<QPair<QString, QString>> parameters;
    QMutex mutex;
    bool snapshotLoaded = false;
    QXmlStreamReader reader;
    QFile file;
    QString date;
    QString version;
};
