#include "KSR_api.h"

#include "KSR_commands_Sd2_D6.h"
#include "commandAuxiliaryKSR.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace KSR_telegram;

KSR_api::PortLock::PortLock(KSR_api& api, VRD5300Handle* handle)
    : m_port(api.lookup(handle))
{
    if (m_port && !m_port->gate.enter())
        m_port.reset();
}

KSR_api::PortLock::~PortLock()
{
    if (m_port)
        m_port->gate.leave();
}

KSR_api::KSR_api() = default;

KSR_api::~KSR_api()
{
    closeAll();
    if (m_application) {
        // only when the clean-up could not be registered: the application
        // object stays, only the caller's message handler comes back
        qInstallMessageHandler(m_previousHandler);
        m_application = nullptr;
    }
}

void KSR_api::closeAll()
{
    // Every port stops taking calls at once; then each closes after the call
    // it may still be serving.
    QList<std::shared_ptr<VRDHandleIntern_t>> open;
    {
        const std::lock_guard<std::mutex> lock(m_registryLock);
        open = m_live.values();
        m_live.clear();
        for (const auto& port : open)
            port->gate.close();
    }
    for (const auto& port : open)
        retire(*port);
}

std::shared_ptr<VRDHandleIntern_t> KSR_api::lookup(const VRD5300Handle* handle)
{
    const std::lock_guard<std::mutex> lock(m_registryLock);
    return m_live.value(handle);
}

quint32 KSR_api::interpreteBaudrate(VRD5300_Baudrate_t index)
{
    static const quint32 table[] = {110,   300,   600,    1200,   2400,   4800,   9600,   19200,
                                    38400, 57600, 115200, 256000, 512000, 230400, 1000000};
    const auto i = size_t(index);
    return i < sizeof table / sizeof table[0] ? table[i] : 115200;
}

QString KSR_api::normalisePortName(const QString& name)
{
#if defined(_WIN32)
    return name;
#else
    if (name.isEmpty())
        return name;
    const QString path = QDir::cleanPath(name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name);
    // /dev/serial/by-id/... and the device it points to are one port
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? path : device;
#endif
}

VRD5300_Result_t KSR_api::getApiVersion(float* version)
{
    if (!version)
        return VRD5300_ERR_INVALID_ARGUMENT;
    *version = VRD5300_API_VERSION;
    return VRD5300_OK;
}

VRD5300_Result_t KSR_api::initComPort(VRD5300Handle** handleOut, const QString& portName, VRD5300_Baudrate_t baudrate)
{
    if (!handleOut)
        return VRD5300_ERR_INVALID_ARGUMENT;
    *handleOut = nullptr;
    const QString name = normalisePortName(portName);
    auto port = std::make_shared<VRDHandleIntern_t>();
    port->portName = name;
    {
        // the name is taken while the port opens, so that a second opener gets 14
        const std::lock_guard<std::mutex> lock(m_registryLock);
        if (m_registry.contains(name))
            return VRD5300_ERR_PORT_ALREADY_OPEN;
        m_registry.insert(name, port);
    }
    // whatever fails from here on gives the name back
    auto unregister = qScopeGuard([&] {
        const std::lock_guard<std::mutex> lock(m_registryLock);
        m_registry.remove(name);
    });
    ensureApplication();

    port->serial = std::make_unique<serialclass>();
    const VRD5300_Result_t r = port->serial->InitSerialPort(name, interpreteBaudrate(baudrate));
    if (r != VRD5300_OK)
        return r;  // the proxy and its worker thread go with `port`

    VRD5300Handle* handle = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_registryLock);
        // odd, so never the address of a real object; 64 bits never wrap
        handle = reinterpret_cast<VRD5300Handle*>(quintptr(++m_lastToken << 1 | 1));
        m_live.insert(handle, port);
    }
    unregister.dismiss();
    *handleOut = handle;
    return VRD5300_OK;
}

VRD5300_Result_t KSR_api::exitComPort(VRD5300Handle* handle)
{
    if (!handle)
        return VRD5300_ERR_INVALID_ARGUMENT;
    std::shared_ptr<VRDHandleIntern_t> port;
    {
        // From here on every call on the handle, queued or new, gets 3 at once.
        const std::lock_guard<std::mutex> lock(m_registryLock);
        port = m_live.take(handle);
        if (!port)
            return VRD5300_ERR_HANDLE_NOT_REGISTERED;
        port->gate.close();
    }
    retire(*port);
    return VRD5300_OK;
}

void KSR_api::retire(VRDHandleIntern_t& port)
{
    // the name is free again whatever happens below
    const auto unregister = qScopeGuard([&] {
        const std::lock_guard<std::mutex> lock(m_registryLock);
        m_registry.remove(port.portName);
    });
    port.gate.waitIdle();
    // nobody else can reach the port any more
    if (port.serial) {
        port.serial->CloseSerialPort();
        port.serial.reset();  // joins the worker thread
    }
    // the record goes with the last reference, after any caller still leaving the gate
}

VRD5300_Result_t KSR_api::initSystem(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs)
{
    return withPort(handle, [&](VRDHandleIntern_t& port) {
        if (port.sensorTable.contains(deviceAddress))
            return VRD5300_ERR_DEVICE_ALREADY_INITIALISED;
        uint16_t productCode = 0;
        const VRD5300_Result_t r = exchangeLocked(
            port, KSR_commands_Sd2_D6::cmdGetProductInfo(deviceAddress, VRD5300_HOST_ADDRESS), timeoutMs,
            [&productCode](const KSR_Bytes& a) { return decodeU16(a, &productCode); });
        if (r != VRD5300_OK)
            return VRD5300_ERR_PRODUCT_INFO_FAILED;
        port.sensorTable.insert(deviceAddress, sensorInfo{productCode});
        return VRD5300_OK;
    });
}

VRD5300_Result_t KSR_api::exitSystem(VRD5300Handle* handle, uint8_t deviceAddress)
{
    return withPort(handle, [&](VRDHandleIntern_t& port) {
        return port.sensorTable.remove(deviceAddress) ? VRD5300_OK : VRD5300_ERR_INVALID_ARGUMENT;
    });
}

VRD5300_Result_t KSR_api::sendAndReadCommand(VRDHandleIntern_t& port, const KSR_Bytes& request, uint32_t timeoutMs,
                                             VRD5300_Result_t* workerResult)
{
    const bool valid = !request.empty()
        && ((request[0] == SD2 && request.size() >= 5) || ((request[0] == SD1 || request[0] == SD3) && request.size() > 1));
    if (!valid)
        return VRD5300_ERR_INVALID_TELEGRAM;
    // the worker cuts the answer out while it collects; it is kept as it came
    KSR_Bytes answer;
    const VRD5300_Result_t worker =
        port.serial ? port.serial->SendAndRead(request, &answer, timeoutMs) : VRD5300_ERR_NO_SERIAL_PORT;
    if (workerResult)
        *workerResult = worker;
    if (worker != VRD5300_OK)
        return VRD5300_ERR_NO_VALID_ANSWER;
    port.lastAnswer = std::move(answer);
    return port.lastAnswer.empty() ? VRD5300_ERR_NO_VALID_ANSWER : VRD5300_OK;
}

VRD5300_Result_t KSR_api::checkAnswer(const KSR_Bytes& a)
{
    // An SD1 or SD3 refusal carries its mark where the function code would be.
    if (!a.empty() && a[0] != SD2 && a.size() > NEGATIVE_MARK_SD13 && a[NEGATIVE_MARK_SD13] == NEGATIVE_MARK)
        return VRD5300_ERR_NEGATIVE_ANSWER;
    if (a.size() < MIN_ANSWER)
        return VRD5300_ERR_ANSWER_TOO_SHORT;
    if (a[NEGATIVE_MARK_SD2] == NEGATIVE_MARK)
        return VRD5300_ERR_NEGATIVE_ANSWER;
    return VRD5300_OK;
}

VRD5300_Result_t KSR_api::decodeU16(const KSR_Bytes& a, uint16_t* v)
{
    if (!commandAuxiliaryKSR::fieldInside(a, FIELD, 2))
        return VRD5300_ERR_ANSWER_TOO_SHORT;
    *v = commandAuxiliaryKSR::reverseBitShift8To16(a, FIELD);
    return VRD5300_OK;
}
