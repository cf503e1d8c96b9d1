// A program without an application object of its own but with its own
// message handler loads the shared library at run time: while the library
// runs its own application object the handler is the library's silent one,
// and after unloading the program's handler is back.
#include <VRD5300.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {
int seen = 0;
void programHandler(QtMsgType, const QMessageLogContext&, const QString&) { ++seen; }
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    qInstallMessageHandler(programHandler);
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return 1;
    using InitComPort = VRD5300_Result_t (*)(VRD5300Handle**, const char*, int, VRD5300_Baudrate_t);
    auto initComPort = reinterpret_cast<InitComPort>(dlsym(lib, "VRD5300_initComPort"));
    VRD5300Handle* h = nullptr;
    if (!initComPort || initComPort(&h, argv[2], int(std::strlen(argv[2])), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return 1;
    if (!QCoreApplication::instance())
        return 1;  // the library needed one for its port worker
    qWarning("dropped while the library's handler is installed");
    if (seen != 0)
        return 1;
    if (dlclose(lib) != 0)
        return 1;
    qWarning("the program's own diagnostics again");
    if (seen != 1)
        return 1;
    std::printf("handler restored at unload\n");
    return 0;
}
