/* A plain C program linked against the shared library: no application
 * object of its own. Talks to the module on the port given as argument. */
#include <VRD5300.h>

#include <stdio.h>
#include <string.h>

/* Leaves main at the first call that does not return VRD5300_OK, so it fits only calls that must
   succeed. The do/while makes it one statement, and r_ keeps expr from being evaluated twice. */
#define CHECK(expr)                                                     \
    do {                                                                \
        VRD5300_Result_t r_ = (expr);                                   \
        if (r_ != VRD5300_OK) {                                         \
            fprintf(stderr, "%s failed with %d\n", #expr, (int)r_);     \
            return 1;                                                   \
        }                                                               \
    } while (0)

/* Returns 2 without a port argument and 1 at the first step that goes wrong. */
int main(int argc, char** argv)
{
    VRD5300Handle* h = NULL;
    float version = 0.0f;
    uint32_t serial = 0;
    uint16_t major = 0, fixed = 0, minor = 0;
    VRD5300_TargetList_t list;

    if (argc < 2)
        return 2;
    CHECK(VRD5300_getApiVersion(&version));
    if (version != VRD5300_API_VERSION)
        return 1;
    /* This fills in h, which the calls below need; the name goes in with its length. */
    CHECK(VRD5300_initComPort(&h, argv[1], (int)strlen(argv[1]), VRD5300_BAUDRATE_256000));
    CHECK(VRD5300_initSystem(h, 100, 300));
    CHECK(VRD5300_getSerialNumber(h, &serial, 100, 300));
    CHECK(VRD5300_getFirmwareVersion(h, &major, &fixed, &minor, 100, 300));
    CHECK(VRD5300_getTargetList(h, &list, 100, 300));
    CHECK(VRD5300_exitSystem(h, 100));
    CHECK(VRD5300_exitComPort(h));
    /* The first exit took the handle out of the register, so a second one must be refused with
       just this code. */
    if (VRD5300_exitComPort(h) != VRD5300_ERR_HANDLE_NOT_REGISTERED)
        return 1;
    printf("serial %u firmware %u.%u.%u targets %u\n", serial, major, fixed, minor, list.nrOfTargets);
    return 0;
}
