/*
 * Turns three Unix signals into a Qt signal by passing the signal number as one byte through a
 * socket pair. The constructor makes the pair, then the notifier, and installs the handlers last,
 * so that a handler finds the pair ready; the destructor goes the other way round. Without
 * Q_OS_UNIX nothing is installed.
 */
#include "TerminationSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The two ends of the socket pair: the handler writes, the GUI thread reads.
int ends[2] = {-1, -1};
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction before[3];

extern "C" void onSignal(int signalNumber)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A byte that cannot be written finds others waiting: nothing to do.
    [[maybe_unused]] const ssize_t written = ::write(ends[0], &byte, 1);
    errno = savedErrno;
}
#endif

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qWarning() << "Signals: no socket pair, SIGTERM, SIGINT and SIGHUP end the viewer at once:"
                   << strerror(errno);
        return;
    }
    notifier = new QSocketNotifier(ends[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::slotSignalArrived);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(handled[i], &action, &before[i]);
    installed = true;
#endif
}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    if (!installed)
        return;
    // Handlers go back first, so that no later signal makes onSignal write to a closed descriptor.
    for (int i = 0; i < 3; ++i)
        sigaction(handled[i], &before[i], nullptr);
    delete notifier;
    ::close(ends[0]);
    ::close(ends[1]);
    ends[0] = ends[1] = -1;
#endif
}

void TerminationSignals::slotSignalArrived()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    const ssize_t n = ::read(ends[1], bytes, sizeof bytes);
    // A failed read gives -1, and the loop then emits nothing. More than 16 waiting bytes keep the
    // socket readable, and the notifier fires again.
    for (ssize_t i = 0; i < n; ++i)
        emit signalTerminationRequested(int(bytes[i]));
#endif
}
