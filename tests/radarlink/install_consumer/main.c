/*
 * Fails unless the library reports exactly the version its header states.
 */
#include <VRD5300.h>

#include <stdio.h>

int main(void)
{
    float version = 0.0f;
    if (VRD5300_getApiVersion(&version) != VRD5300_OK || version != VRD5300_API_VERSION)
        return 1;
    printf("radarlink %.3f\n", version);
    return 0;
}
