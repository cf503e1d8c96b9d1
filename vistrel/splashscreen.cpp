#include "splashscreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

SplashScreen::SplashScreen(const QString& animationPath)
    : m_movie(animationPath)
{
}

void SplashScreen::showFrame()
{
    QCoreApplication::processEvents();
    if (m_frameShown)
        m_frameShown(m_movie.currentFrameNumber());
}

bool SplashScreen::play()
{
    if (!m_movie.isValid())
        return false;

    m_label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_label.setMovie(&m_movie);
    m_label.setScaledContents(true);

    // Frames are advanced by hand: the event loop is not running yet, and the
    // movie's own timer would never fire.
    m_movie.jumpToNextFrame();
    QCoreApplication::processEvents();
    m_label.show();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        m_label.move((area.width() - 1) / 2 - (m_label.width() - 1) / 2,
                     (area.height() - 1) / 2 - (m_label.height() - 1) / 2);
    }
    if (m_frameShown)
        m_frameShown(m_movie.currentFrameNumber());

    while (m_movie.currentFrameNumber() < m_movie.frameCount() - 1) {
        m_movie.jumpToNextFrame();
        showFrame();
        QThread::msleep(qMax(0, m_movie.nextFrameDelay()));
    }
    return true;
}

void SplashScreen::close()
{
    m_label.close();
}
