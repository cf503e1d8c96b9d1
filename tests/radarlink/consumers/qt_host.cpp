// A Qt program with its own application object and message handler links
// the shared library: both must stay its own.
#include <VRD5300.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>

namespace {
int hostMessages = 0;
void hostHandler(QtMsgType, const QMessageLogContext&, const QString&) { ++hostMessages; }
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(hostHandler);
    if (argc < 2)
        return 2;
    const QByteArray name(argv[1]);
    VRD5300Handle* h = nullptr;
    if (VRD5300_initComPort(&h, name.constData(), name.size(), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return 1;
    uint32_t serial = 0;
    if (VRD5300_getSerialNumber(h, &serial, 100, 300) != VRD5300_OK)
        return 1;
    if (QCoreApplication::instance() != &app)
        return 1;
    qWarning("the host's own diagnostics");
    if (hostMessages != 1)
        return 1;
    if (qInstallMessageHandler(hostHandler) != hostHandler)
        return 1;
    std::printf("serial %u, host application and handler kept\n", serial);
    return 0;  // the port stays open: the library closes it when it goes
}
