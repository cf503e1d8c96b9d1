/* Loads the shared library at run time, uses it, and unloads it with the
 * port still open: unloading must close the port cleanly. */
#include <VRD5300.h>

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef VRD5300_Result_t (*InitComPort)(VRD5300Handle**, const char*, int, VRD5300_Baudrate_t);
typedef VRD5300_Result_t (*GetSerial)(VRD5300Handle*, uint32_t*, uint8_t, uint32_t);

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    InitComPort initComPort = (InitComPort)dlsym(lib, "VRD5300_initComPort");
    GetSerial getSerial = (GetSerial)dlsym(lib, "VRD5300_getSerialNumber");
    if (!initComPort || !getSerial || dlsym(lib, "_ZN7KSR_api11initComPortEPP13VRD5300HandleRK7QString18VRD5300_Baudrate_t"))
        return 1;
    VRD5300Handle* h = NULL;
    uint32_t serial = 0;
    if (initComPort(&h, argv[2], (int)strlen(argv[2]), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return 1;
    if (getSerial(h, &serial, 100, 300) != VRD5300_OK)
        return 1;
    if (dlclose(lib) != 0)
        return 1;
    /* The port worker's thread may still be taking its last steps in the
     * framework's code: the framework must still be there. */
    if (!dlopen("libQt5Core.so.5", RTLD_NOW | RTLD_NOLOAD)) {
        fprintf(stderr, "the framework was unloaded with the library\n");
        return 1;
    }
    printf("serial %u, unloaded with the port open\n", serial);
    return 0;
}
