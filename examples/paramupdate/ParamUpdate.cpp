#include "ParamUpdate.h"

#include "ComPortNumber.h"

#include <QThread>

#include <cstdarg>

namespace {

constexpr uint32_t TimeoutMs = 200;

} // namespace

struct ParamUpdate::Parameter
{
    ParameterEnum_u id;
    float newValue;
    const char* currentText;
    const char* newText;
    const char* readFailedText;
    const char* writeFailedText;
};

ParamUpdate::ParamUpdate(std::FILE* out, std::FILE* err)
    : m_out(out)
    , m_err(err)
{
}

ParamUpdate::~ParamUpdate() = default;

void ParamUpdate::pause(unsigned long ms)
{
    QThread::msleep(ms);
}

void ParamUpdate::line(const char* text)
{
    std::fputs(text, m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

void ParamUpdate::text(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(m_out, format, args);
    va_end(args);
    std::fflush(m_out);
}

int ParamUpdate::comPortNumber(const QString& argument)
{
    int i = 0;
    while (i < argument.size() && (argument.at(i) == QLatin1Char(' ') || argument.at(i) == QLatin1Char('\t')))
        ++i;
    return examples::comPortNumber(argument.mid(i));
}

int ParamUpdate::run(const QStringList& arguments)
{
    line("\n\n*****PARAMETER UPDATE STARTED*****\n");
    line("\n-----INITIALIZATION-----");

    float apiVersion = 0.0f;
    VRD5300_Result_t result = VRD5300_getApiVersion(&apiVersion);
    if (result != VRD5300_OK) {
        line("VRD5300_getApiVersion failed");
        text("error: %i\n", int(result));
        return int(result);
    }
    text("API Version: %.3f\n", double(apiVersion));

    pause(50);
    // The port is chosen before anything is opened, so a bad argument leaves
    // nothing behind.
    const QString argument = arguments.size() == 1 ? arguments.first() : QString();
#if defined(_WIN32)
    const int portNumber = comPortNumber(argument);
    if (portNumber < 0) {
        std::fputs("usage: paramupdate <COM port number 1 to 255>\n", m_err);
        std::fflush(m_err);
        return UsageExitCode;
    }
    result = VRD5300_initComPort(&m_handle, uint8_t(portNumber), VRD5300_BAUDRATE_256000);
#else
    if (argument.trimmed().isEmpty()) {
        std::fputs("usage: paramupdate <serial port name, e.g. /dev/ttyUSB0>\n", m_err);
        std::fflush(m_err);
        return UsageExitCode;
    }
    const QByteArray portName = argument.toUtf8();
    result = VRD5300_initComPort(&m_handle, portName.constData(), portName.size(), VRD5300_BAUDRATE_256000);
#endif
    if (result != VRD5300_OK) {
        m_handle = nullptr;
        line("VRD5300_initComPort failed");
        return OpenFailedExitCode;
    }
#if defined(_WIN32)
    text("COM port: %i\n", portNumber);
#else
    text("COM port: %s\n", argument.toLocal8Bit().constData());
#endif

    int code = initialiseModule();
    if (code == 0)
        code = updateParameters();
    return releaseModule(code);
}

int ParamUpdate::initialiseModule()
{
    pause(50);
    VRD5300_Result_t result = VRD5300_initSystem(m_handle, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        line("VRD5300_initSystem failed");
        text("error: %i\n", int(result));
        return int(result);
    }
    m_deviceInitialised = true;

    pause(50);
    uint16_t productCode = 0;
    result = VRD5300_getProductInfo(m_handle, &productCode, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        line("VRD5300_getProductInfo failed");
        text("error: %i\n", int(result));
        return int(result);
    }
    text("Product: VRD-%i\n", int(productCode));

    pause(50);
    uint32_t serialNumber = 0;
    result = VRD5300_getSerialNumber(m_handle, &serialNumber, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        text("VRD5300_getSerialNumber failed; error: %i\n", int(result));
        return int(result);
    }
    // Unsigned, so that serial numbers from 2^31 on do not print negative.
    text("SerialNumber: %u\n", unsigned(serialNumber));

    pause(50);
    uint16_t major = 0;
    uint16_t fixed = 0;
    uint16_t minor = 0;
    result = VRD5300_getFirmwareVersion(m_handle, &major, &fixed, &minor, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        line("VRD5300_getFirmwareVersion failed");
        text("error: %i\n", int(result));
        return int(result);
    }
    text("Firmware Version: %i.0%i\n", int(major), int(minor));

    pause(100);
    line("-----INITIALIZATION SUCCESSFUL-----");
    line("\n-----GET / SET PARAMETERS-----");
    return 0;
}

int ParamUpdate::updateParameters()
{
    static const Parameter parameters[] = {
        {PARAM_DETECTION_THRESHOLD_ALPHA, 12.0f,
         "Detection Threshold ALPHA current: %.1f\n", "Detection Threshold ALPHA new: %.1f\n",
         "VRD5300_getDetectionThresholdAlpha failed; error: %i\n",
         "VRD5300_setDetectionThresholdAlpha failed; error: %i\n"},
        {PARAM_DETECTION_THRESHOLD_MIN, 12.0f,
         "Detection Threshold MIN current: %.1f\n", "Detection Threshold MIN new: %.1f\n",
         "VRD5300_getDetectionThresholdMin failed; error: %i\n",
         "VRD5300_setDetectionThresholdMin failed; error: %i\n"},
        {PARAM_MAX_RANGE, 50.0f,
         "Max range current: %.1f\n", "Max range new: %.1f\n",
         "VRD5300_getmaxRange failed; error: %i\n",
         "VRD5300_setmaxRange failed; error: %i\n"},
    };
    for (const Parameter& parameter : parameters) {
        const int code = updateParameter(parameter);
        if (code != 0)
            return code;
    }

    VRD5300_Result_t result = VRD5300_StopAcquisition(m_handle, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        text("VRD5300_StopAcquisition failed; error: %i\n", int(result));
        return int(result);
    }

    pause(100);
    uint8_t status = 0xFF;
    result = VRD5300_EEPROM_WriteBufferToFlash(m_handle, &status, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        // The module is still released, but the run did not succeed.
        text("VRD5300_EEPROM_WriteBufferToFlash failed; error: %i\n", int(result));
        return int(result);
    }
    text("EEPROM update successful");

    pause(100);
    line("\n-----GET / SET PARAMETERS SUCCESSFUL-----");
    return 0;
}

int ParamUpdate::updateParameter(const Parameter& parameter)
{
    float value = 0.0f;
    VRD5300_Result_t result = VRD5300_getParameterF32(m_handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING,
                                                      parameter.id, &value, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        text(parameter.readFailedText, int(result));
        return int(result);
    }
    text(parameter.currentText, double(value));
    pause(50);

    result = VRD5300_setParameterF32(m_handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, parameter.id,
                                     parameter.newValue, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        text(parameter.writeFailedText, int(result));
        return int(result);
    }

    result = VRD5300_getParameterF32(m_handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING, parameter.id,
                                     &value, VRD5300_DEVICE_ADDRESS, TimeoutMs);
    if (result != VRD5300_OK) {
        text(parameter.readFailedText, int(result));
        return int(result);
    }
    text(parameter.newText, double(value));
    pause(50);
    return 0;
}

int ParamUpdate::releaseModule(int code)
{
    // Released on every path, not left to the library's unload.
    if (m_deviceInitialised) {
        const VRD5300_Result_t result = VRD5300_exitSystem(m_handle, VRD5300_DEVICE_ADDRESS);
        m_deviceInitialised = false;
        if (result != VRD5300_OK) {
            text("VRD5300_exitSystem failed; error: %i\n", int(result));
            if (code == 0)
                code = int(result);
        }
    }
    pause(50);
    const VRD5300_Result_t result = VRD5300_exitComPort(m_handle);
    m_handle = nullptr;
    if (result != VRD5300_OK) {
        text("VRD5300_exitComPort failed; error: %i\n", int(result));
        if (code == 0)
            code = int(result);
    }
    pause(50);
    if (code == 0)
        line("\n\n*****PARAMETER UPDATE SUCCESSFUL*****\n");
    return code;
}
