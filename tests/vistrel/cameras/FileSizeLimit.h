// A disk that fills up, for one scope: files this process writes cannot grow
// beyond the limit, and a write past it fails (instead of ending the test by
// a signal). The limit before is restored at the end of the scope.
#pragma once

#include <QImage>

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before);
        handlerBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handlerBefore);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return active; }

    // A picture the codec cannot make small, so that a video soon reaches
    // the limit; i varies it from picture to picture.
    static QImage incompressiblePicture(int i)
    {
        QImage noise(640, 480, QImage::Format_RGB888);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.bytesPerLine(); ++x)
                noise.scanLine(y)[x] = uchar((x * 7919 + y * 104729 + i * 31) >> 3);
        return noise;
    }

private:
    rlimit before {};
    void (*handlerBefore)(int) = SIG_DFL;
    bool active = false;
};
