// The start-up animation: played exactly once, frame by frame, before the
// event loop runs, in a frameless label centred on the default screen.
#pragma once

#include <QLabel>
#include <QMovie>
#include <functional>

class SplashScreen
{
public:
    explicit SplashScreen(const QString& animationPath);

    // Shows the label and plays the animation to its last frame, blocking the
    // calling thread; false (and nothing shown) when the animation is invalid.
    bool play();
    void close();

    QLabel& label() { return m_label; }
    QMovie& movie() { return m_movie; }

    // Called after each frame has been shown, before its delay is slept.
    void setFrameShownHook(std::function<void(int frame)> hook) { m_frameShown = std::move(hook); }

private:
    void showFrame();

    QLabel m_label;
    QMovie m_movie;
    std::function<void(int)> m_frameShown;
};
