#include "flashstore.h"

#include <QThread>

FlashStore storeToFlash(VRD5300Handle* handle, unsigned long pauseMs, uint32_t flashTimeoutMs)
{
    constexpr uint32_t stopTimeoutMs = 1000;
    if (VRD5300_StopAcquisition(handle, VRD5300_DEVICE_ADDRESS, stopTimeoutMs) != VRD5300_OK)
        return FlashStore::NotStopped;
    QThread::msleep(pauseMs);
    uint8_t status = 0xFF;
    if (VRD5300_EEPROM_WriteBufferToFlash(handle, &status, VRD5300_DEVICE_ADDRESS, flashTimeoutMs) != VRD5300_OK)
        return FlashStore::NotStored;
    return FlashStore::Stored;
}
