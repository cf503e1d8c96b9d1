#ifndef KSR_API_H
#define KSR_API_H

#include "KSR_telegram.h"
#include "PortGate.h"
#include "VRD5300.h"
#include "serialclass.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <memory>
#include <mutex>

class QCoreApplication;

struct sensorInfo {
    uint16_t productCode = 0;
};

// One open port. Shared, so that a caller still queued at the gate while the
// port closes keeps the gate alive and is then turned away.
//
// What a caller holds as its VRD5300Handle* is not the address of anything:
// it is a token, an odd number that no other port of this library ever gets,
// looked up in the registry and never dereferenced. So a closed handle stays
// dead whatever is opened after it, and a stray pointer is simply unknown.
struct VRDHandleIntern_t {
    QString portName;  // the registry's key
    PortGate gate;     // hands the port to its callers one at a time, in order
    QHash<int, sensorInfo> sensorTable;
    std::unique_ptr<serialclass> serial;  // its worker holds the port's frame processor
    KSR_Bytes lastAnswer;
};

class KSR_api {
public:
    KSR_api();
    ~KSR_api();
    KSR_api(const KSR_api&) = delete;
    KSR_api& operator=(const KSR_api&) = delete;

    static quint32 interpreteBaudrate(VRD5300_Baudrate_t index);
    // "ttyUSB0", "/dev/ttyUSB0" and a symbolic link to it name one port
    static QString normalisePortName(const QString& name);

    VRD5300_Result_t getApiVersion(float* version);
    VRD5300_Result_t initComPort(VRD5300Handle** handleOut, const QString& portName, VRD5300_Baudrate_t baudrate);
    VRD5300_Result_t exitComPort(VRD5300Handle* handle);
    VRD5300_Result_t initSystem(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs);
    VRD5300_Result_t exitSystem(VRD5300Handle* handle, uint8_t deviceAddress);

    // The one road of every exchange: 0, 21 or 27. `workerResult`, when given,
    // receives what the port worker itself reported.
    static VRD5300_Result_t sendAndReadCommand(VRDHandleIntern_t& port, const KSR_Bytes& request, uint32_t timeoutMs,
                                               VRD5300_Result_t* workerResult = nullptr);

    // acquisition and RF control
    VRD5300_Result_t cmdResetSensor(VRD5300Handle* h, uint8_t da);
    VRD5300_Result_t cmdStartAcquisition(VRD5300Handle* h, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdStopAcquisition(VRD5300Handle* h, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetTxAntenna(VRD5300Handle* h, uint8_t enable, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetTxAntenna(VRD5300Handle* h, uint8_t* antenna, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdFrequencyRegulationEnable(VRD5300Handle* h, uint8_t enable, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetCwFrequency(VRD5300Handle* h, float frequency, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdReadDSPTemperature(VRD5300Handle* h, int16_t* temperature, uint16_t* second, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdReadMMICTemperature(VRD5300Handle* h, int16_t* temperature, uint16_t* second, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetBlockageLevel(VRD5300Handle* h, int32_t* level, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdMeasureAmplitudeNoisePhase(VRD5300Handle* h, uint16_t* bin, VRD5300_FskAmpNoisePhase* result,
                                                   uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetFrequency(VRD5300Handle* h, float* f1, float* f2, float* f3, uint16_t* w1, uint16_t* w2,
                                     uint8_t* b, uint8_t da, uint32_t t);

    // detection settings
    VRD5300_Result_t cmdSetVelocityLowerBound(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetVelocityUpperBound(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetRangeLowerBound(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetRangeUpperBound(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetSignalMagnitudeLowerBound(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetSignalMagnitudeUpperBound(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetDetectionThresholdBeta(VRD5300Handle* h, float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetFalseAlarmSuppression(VRD5300Handle* h, uint16_t v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetFrequencyChannel(VRD5300Handle* h, uint16_t v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetVelocityLowerBound(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetVelocityUpperBound(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetRangeLowerBound(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetRangeUpperBound(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetSignalMagnitudeLowerBound(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetSignalMagnitudeUpperBound(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetDetectionThresholdBeta(VRD5300Handle* h, float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetFalseAlarmSuppression(VRD5300Handle* h, uint16_t* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetFrequencyChannel(VRD5300Handle* h, uint16_t* v, uint8_t da, uint32_t t);

    // engineering parameters and flash
    VRD5300_Result_t cmdGetParameterUI16(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m, ParameterEnum_u p,
                                         uint16_t* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetParameterF32(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m, ParameterEnum_u p,
                                        float* v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetParameterUI16(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m, ParameterEnum_u p,
                                         uint16_t v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetParameterF32(VRD5300Handle* h, VRD5300_SaveLocation_t l, ModuleEnum_u m, ParameterEnum_u p,
                                        float v, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdEEPROM_WriteBufferToFlash(VRD5300Handle* h, uint8_t* status, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetDefaultAppSetting(VRD5300Handle* h, uint16_t productCode, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetDefaultEolSetting(VRD5300Handle* h, uint16_t productCode, uint8_t da, uint32_t t);

    // identity, versions, maintenance
    VRD5300_Result_t cmdGetSerialNumber(VRD5300Handle* h, uint32_t* serial, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetSerialNumber(VRD5300Handle* h, uint32_t serial, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetSerialNumberHardware(VRD5300Handle* h, uint32_t serial, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetDeviceAddress(VRD5300Handle* h, uint8_t newAddress, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetProductInfo(VRD5300Handle* h, uint16_t* productCode, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetFirmwareVersion(VRD5300Handle* h, uint16_t* a, uint16_t* b, uint16_t* c, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetHardwareVersion(VRD5300Handle* h, uint16_t* a, uint16_t* b, uint16_t* c, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdSetHardwareVersion(VRD5300Handle* h, uint16_t a, uint16_t b, uint16_t c, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGoToBootMode(VRD5300Handle* h, uint8_t da, uint32_t t);

    // data reads
    VRD5300_Result_t cmdGetTargetList(VRD5300Handle* h, VRD5300_TargetList_t* list, uint8_t da, uint32_t t);
    VRD5300_Result_t cmdGetRawData(VRD5300Handle* h, VRD5300_RawData_t* data, uint8_t da, uint32_t t);

private:
    // Looks the handle up by its value only and waits for the port's turn;
    // false when the handle is unknown or its port is closing.
    class PortLock {
    public:
        PortLock(KSR_api& api, VRD5300Handle* handle);
        ~PortLock();
        PortLock(const PortLock&) = delete;
        PortLock& operator=(const PortLock&) = delete;
        explicit operator bool() const { return bool(m_port); }
        VRDHandleIntern_t& operator*() const { return *m_port; }
        VRDHandleIntern_t* operator->() const { return m_port.get(); }

    private:
        std::shared_ptr<VRDHandleIntern_t> m_port;
    };

    std::shared_ptr<VRDHandleIntern_t> lookup(const VRD5300Handle* handle);
    // Closes a port already taken out of the live handles and marked closing:
    // waits for the call inside, stops the worker, frees the name.
    void retire(VRDHandleIntern_t& port);
    void closeAll();
    // The one thing in which the two forms differ, each in a file of its own:
    // the shared library makes an application object when the host has none
    // (KSR_api_shared.cpp), the built-in copy never does (KSR_api_builtin.cpp).
    void ensureApplication();
    // Nothing of the library may outlive it: its ports close, the caller's
    // message handler comes back and the application object it made goes
    // (it refers to the library's own argument list).
    void releaseApplication();
    static void releaseApplicationAtUnload();
    static KSR_api* s_applicationOwner;

    // Null handle 35; otherwise `call` runs on the locked port record, or 3
    // when the handle is not (or no longer) registered.
    template <class Call>
    VRD5300_Result_t withPort(VRD5300Handle* h, Call call);

    // The common road of a command: argument checks, lock, exchange, answer
    // checks, then `decode` writes the outputs.
    template <class Decode>
    VRD5300_Result_t runCommand(VRD5300Handle* h, std::initializer_list<const void*> outputs, const KSR_Bytes& request,
                                uint32_t t, Decode decode);
    template <class Decode>
    static VRD5300_Result_t exchangeLocked(VRDHandleIntern_t& port, const KSR_Bytes& request, uint32_t t, Decode decode);
    static VRD5300_Result_t checkAnswer(const KSR_Bytes& answer);
    // The 16-bit field of a short answer; 28 when it is cut short.
    static VRD5300_Result_t decodeU16(const KSR_Bytes& answer, uint16_t* v);
    static bool allGiven(std::initializer_list<const void*> outputs)
    {
        for (const void* p : outputs)
            if (!p)
                return false;
        return true;
    }
    template <class Decide>
    VRD5300_Result_t readData(VRD5300Handle* h, std::initializer_list<const void*> outputs, const KSR_Bytes& request,
                              uint32_t t, Decide decide);
    VRD5300_Result_t acknowledged(VRD5300Handle* h, const KSR_Bytes& request, uint32_t t);
    VRD5300_Result_t readFloat(VRD5300Handle* h, float* v, const KSR_Bytes& request, uint32_t t);
    VRD5300_Result_t readU16(VRD5300Handle* h, uint16_t* v, const KSR_Bytes& request, uint32_t t);
    VRD5300_Result_t readU32(VRD5300Handle* h, uint32_t* v, const KSR_Bytes& request, uint32_t t);
    VRD5300_Result_t readTemperature(VRD5300Handle* h, int16_t* temperature, uint16_t* second, const KSR_Bytes& request,
                                     uint32_t t);
    VRD5300_Result_t readVersion(VRD5300Handle* h, uint16_t* a, uint16_t* b, uint16_t* c, const KSR_Bytes& request,
                                 uint32_t t);
    VRD5300_Result_t storeDefaultSetting(VRD5300Handle* h, uint16_t productCode, uint8_t da, const KSR_Bytes& request,
                                         uint32_t t);

    std::mutex m_registryLock;  // guards the two maps and the tokens; never held across an exchange
    QHash<QString, std::shared_ptr<VRDHandleIntern_t>> m_registry;  // every name in use, also while it opens or closes
    QHash<const VRD5300Handle*, std::shared_ptr<VRDHandleIntern_t>> m_live;  // handles that take calls
    quint64 m_lastToken = 0;

    // shared-library form only: the application object it had to create
    QCoreApplication* m_application = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
    int m_argc = 0;
    char* m_argv[1] = {nullptr};
};

template <class Decode>
VRD5300_Result_t KSR_api::exchangeLocked(VRDHandleIntern_t& port, const KSR_Bytes& request, uint32_t t, Decode decode)
{
    VRD5300_Result_t r = sendAndReadCommand(port, request, t);
    if (r == VRD5300_OK)
        r = checkAnswer(port.lastAnswer);
    return r == VRD5300_OK ? decode(port.lastAnswer) : r;
}

template <class Decode>
VRD5300_Result_t KSR_api::runCommand(VRD5300Handle* h, std::initializer_list<const void*> outputs,
                                     const KSR_Bytes& request, uint32_t t, Decode decode)
{
    // outputs are tested under the lock, so a closed handle reads as 3 first
    return withPort(h, [&](VRDHandleIntern_t& port) {
        if (!allGiven(outputs))
            return VRD5300_ERR_INVALID_ARGUMENT;
        return exchangeLocked(port, request, t, decode);
    });
}

template <class Call>
VRD5300_Result_t KSR_api::withPort(VRD5300Handle* h, Call call)
{
    if (!h)
        return VRD5300_ERR_INVALID_ARGUMENT;
    PortLock port(*this, h);
    if (!port)
        return VRD5300_ERR_HANDLE_NOT_REGISTERED;
    return call(*port);
}

#endif
