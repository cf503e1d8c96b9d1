// vrd5300sim: a stand-in for the radar module's firmware on a pseudo-terminal.
#include "ControlChannel.h"
#include "PtyLine.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries signals into the event loop: the handler writes to end 1 and a notifier watches end 0.
// It is global because a signal handler gets no context pointer.
int signalPipe[2] = {-1, -1};

// May interrupt any code, so it does no more than write(), which is allowed in a signal handler;
// Qt calls are not.
void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

// A link is only ever replaced when it is a link: a file of the user's stays untouched.
QString makeLink(const QString& path, const QString& target)
{
    const QFileInfo info(path);
    // Tested before exists(), which follows links and is false for a dangling one. A link left
    // behind by a terminal that is gone is thus still replaced.
    if (info.isSymLink())
        QFile::remove(path);
    else if (info.exists())
        return QStringLiteral("%1 exists and is not a symbolic link").arg(path);
    if (!QFile::link(target, path))
        return QStringLiteral("cannot create link %1").arg(path);
    return QString();
}

// Removes the link only while it still points to this run's port, so a link that another run has
// since redirected survives.
void removeLink(const QString& path, const QString& target)
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.symLinkTarget() == target)
        QFile::remove(path);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vrd5300sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated VRD5300 radar module on a pseudo-terminal"));
    parser.addHelpOption();
    const QCommandLineOption linkOpt(QStringLiteral("link"), QStringLiteral("Also create a symlink PATH to the port."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption addressOpt(QStringLiteral("address"), QStringLiteral("Device address (default 100)."),
                                        QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the random generator."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption rateOpt(QStringLiteral("linerate"),
                                     QStringLiteral("Pace answers at N bit/s (0: as fast as possible)."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption standaloneOpt(QStringLiteral("standalone"),
                                           QStringLiteral("No control on stdin; run until SIGINT/SIGTERM."));
    parser.addOptions({linkOpt, addressOpt, seedOpt, rateOpt, standaloneOpt});
    parser.process(app);

    bool ok = false;
    const uint address = parser.value(addressOpt).toUInt(&ok);
    // Addresses are one byte in a telegram, hence the limit of 255.
    if (!ok || address > 255) {
        std::fprintf(stderr, "vrd5300sim: --address must be 0..255\n");
        return 2;
    }
    const uint seed = parser.value(seedOpt).toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "vrd5300sim: --seed must be an unsigned integer\n");
        return 2;
    }
    const uint rate = parser.value(rateOpt).toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "vrd5300sim: --linerate must be an unsigned integer\n");
        return 2;
    }

    // With the signal ignored, writing to a closed pipe returns an error instead of killing the
    // process before it can remove its link.
    std::signal(SIGPIPE, SIG_IGN);
    // Must succeed before the handlers are installed, since they write to this pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("vrd5300sim: socketpair");
        return 1;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    // A signal ends the program through quit(), so exec() returns and the clean-up after it runs.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    Simulator sim(seed);
    sim.state().address = address;
    sim.line()->setLineRate(rate);
    const QString err = sim.open();
    if (!err.isEmpty()) {
        std::fprintf(stderr, "vrd5300sim: %s\n", qPrintable(err));
        return 1;
    }
    const QString link = parser.value(linkOpt);
    if (!link.isEmpty()) {
        const QString linkErr = makeLink(link, sim.portName());
        if (!linkErr.isEmpty()) {
            std::fprintf(stderr, "vrd5300sim: %s\n", qPrintable(linkErr));
            return 1;
        }
    }
    // Printed after the link has been made, so a reader that waits for this line can use either
    // name.
    ControlChannel::writeLine(QStringLiteral("PORT ") + sim.portName());

    ControlChannel* control = nullptr;
    if (!parser.isSet(standaloneOpt)) {
        control = new ControlChannel(STDIN_FILENO, [&sim](const QString& line, bool* quit) {
            return sim.command(line, quit);
        }, &app);
        // Queued so that the quit is carried out by the running event loop; quit() called before
        // exec() has no effect.
        QObject::connect(control, &ControlChannel::signalQuit, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    }

    const int rc = app.exec();
    // The callback refers to sim, which is destroyed before app. Left to its parent app, the
    // channel would outlive the object it calls. In standalone mode this deletes a null pointer,
    // which does nothing.
    delete control;
    if (!link.isEmpty())
        removeLink(link, sim.portName());
    return rc;
}
