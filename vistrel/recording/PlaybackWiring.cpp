#include "PlaybackWiring.h"

#include "playbackControl.h"
#include "playbackThread.h"

void connectPlaybackWindow(playbackControl* window, playbackThread* worker)
{
    using W = playbackControl;
    using P = playbackThread;
    QObject::connect(window, &W::signalChangeCycleTime, worker, &P::slotChangeCycleTime);
    QObject::connect(window, &W::signalSetFrameNr, worker, &P::slotSetFrameNr);
    QObject::connect(window, &W::signalPlaybackStart, worker, &P::slotPlaybackStart);
    QObject::connect(window, &W::signalPlaybackPause, worker, &P::slotPlaybackPause);
    QObject::connect(window, &W::signalNextFrame, worker, &P::slotNextFrame);
    QObject::connect(window, &W::signalPreviousFrame, worker, &P::slotPreviousFrame);
    QObject::connect(window, &W::signalRewind, worker, &P::slotRewind);
    QObject::connect(window, &W::signalResetAllTracks, worker, &P::slotResetAllTracks);
    QObject::connect(window, &W::signalSetAutoRewind, worker, &P::slotSetAutoRewind);
    QObject::connect(window, &W::signalSameFrame, worker, &P::slotSameFrame);
    QObject::connect(window, &W::signalChooseFile, worker, &P::slotChooseFile);
    QObject::connect(window, &W::signalLoadFile, worker, &P::slotLoadFile);
    QObject::connect(window, &W::signalSetReadyForNextFrameFlag, worker, &P::slotSetReadyForNextFrameFlag);

    QObject::connect(worker, &P::signalCurrentFrame, window, &W::slotSetCurrentFrame);
    QObject::connect(worker, &P::signalFileLoaded, window, &W::slotFileValid);
    QObject::connect(worker, &P::signalSetFileInfo, window, &W::slotSetFileInfo);
    QObject::connect(worker, &P::signalSetCycleTime, window, &W::slotSetCycleTime);
    QObject::connect(worker, &P::signalFileNote, window, &W::slotSetFileNote);
}
