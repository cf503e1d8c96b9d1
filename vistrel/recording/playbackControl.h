// The transport window of playback: file choice and recent files, start and
// pause, rewind, single steps, position slider, go-to-frame, auto rewind and
// the playback pace. It keeps no playback state beyond what it shows: every
// action goes to the playback worker as a signal, and the worker's reports
// come back through the slots.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QCloseEvent;

namespace Ui {
class playbackControl;
}

class playbackControl : public QWidget
{
    Q_OBJECT

public:
    explicit playbackControl(QWidget* parent = nullptr);
    ~playbackControl() override;

    // A time of `ms` milliseconds, whole seconds, as hh:mm:ss (the hours go
    // past 24 for long recordings).
    static QString durationText(double ms);
    // The recently played files, most recent first, as stored.
    static QStringList recentFiles();

signals:
    void signalChangeCycleTime(int ms);
    void signalSetFrameNr(int);
    void signalPlaybackStart();
    void signalPlaybackPause();
    void signalNextFrame();
    void signalPreviousFrame();
    void signalRewind();
    void signalResetAllTracks();
    void signalSameFrame();
    void signalSetAutoRewind(bool);
    void signalSetReadyForNextFrameFlag(bool state);
    void signalPlaybackClose();
    void signalChooseFile();
    void signalLoadFile(QString);

public slots:
    void slotSetFileInfo(int frames, int cycleTime);
    void slotSetCurrentFrame(int);
    void slotFileValid(QString, bool);
    void slotSetCycleTime(int);
    // What the worker says about the file it is loading; shown in the
    // window, and as a warning box when `warning` is set.
    void slotSetFileNote(QString note, bool warning);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_bStart_clicked();
    void on_sPosition_sliderMoved(int position);
    void on_bStepBack_clicked();
    void on_bStepForward_clicked();
    void on_bRewind_clicked();
    void on_cycleTime_editingFinished();
    void on_bFile_clicked();
    void on_pushButton_clicked();
    void on_cbFile_currentIndexChanged(QString fileName);
    void on_pbGoToFrame_clicked();
    void on_cbAutoRewind_clicked(bool checked);

private:
    friend class TestPlaybackControl;

    // The recent-file list lives under the application-wide names.
    static void useApplicationNames();
    static void rememberRecentFile(const QString& fileName);
    void fillRecentFiles();

    Ui::playbackControl* ui;
    bool playing = false;
    double msPerFrame = double(0.1f);
    QString note;
    bool noteIsWarning = false;
    // The file the worker has loaded, which a refused choice leaves loaded,
    // and what was said of it.
    QString loadedFile;
    QString loadedNote;
    bool loadedNoteIsWarning = false;
};
