// A Qt program without an application object of its own loads the shared
// library at run time, opens and closes a port and unloads the library: what
// the library leaves behind must not point into it. The program then asks for
// its arguments, makes an application object of its own and uses it.
// With "exit" as the mode it ends instead while a port is still open and the
// library's application object is alive, without unloading.
#include <VRD5300.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const bool unload = std::strcmp(argv[2], "unload") == 0;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return 1;
    using InitComPort = VRD5300_Result_t (*)(VRD5300Handle**, const char*, int, VRD5300_Baudrate_t);
    using ExitComPort = VRD5300_Result_t (*)(VRD5300Handle*);
    auto initComPort = reinterpret_cast<InitComPort>(dlsym(lib, "VRD5300_initComPort"));
    auto exitComPort = reinterpret_cast<ExitComPort>(dlsym(lib, "VRD5300_exitComPort"));
    VRD5300Handle* h = nullptr;
    if (!initComPort || !exitComPort || initComPort(&h, argv[3], int(std::strlen(argv[3])), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return 1;
    if (!QCoreApplication::instance())
        return 1;  // the library made one for its port worker
    if (!unload) {
        std::printf("ending with the port open\n");
        return 0;
    }
    if (exitComPort(h) != VRD5300_OK || dlclose(lib) != 0)
        return 1;
    if (!QCoreApplication::arguments().isEmpty() || QCoreApplication::instance())
        return 1;  // nothing of the library's is left
    QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().size() != argc)
        return 1;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    if (app.exec() != 0)
        return 1;
    std::printf("unloaded; the program's own application object works\n");
    return 0;
}
