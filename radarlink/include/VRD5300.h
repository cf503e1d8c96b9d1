/*
 * radarlink - host interface of the VRD5300 radar module.
 *
 * Every function returns a VRD5300_Result_t (0 = success). Outputs travel
 * through pointer arguments and are written only on success unless a
 * function says otherwise. Per-device calls end with the device address
 * (every program uses 100) and, for calls that exchange a telegram, an
 * inactivity time-out in milliseconds.
 *
 * No function throws. When memory or a thread cannot be had inside the
 * library, VRD5300_initComPort returns VRD5300_ERR_PORT_OPEN_FAILED, the four
 * raw-data measurement and calibration functions return
 * VRD5300_ERR_CALIBRATION_FAILED, and every other function returns
 * VRD5300_ERR_NO_VALID_ANSWER (VRD5300_initSystem: the code of its failed
 * product-code read, VRD5300_ERR_PRODUCT_INFO_FAILED, when it fails there).
 */
#ifndef VRD5300_H
#define VRD5300_H

#include <stdint.h>

/* RADARLINK_BUILTIN: a program that carries the library's built-in copy
 * (nothing to import, nothing to export). Otherwise the library's own code
 * is compiled (RADARLINK_BUILDING, the same for both of its forms) or the
 * shared library is used. */
#if defined(RADARLINK_BUILTIN)
#  define VRD5300_API
#elif defined(_WIN32)
#  if defined(RADARLINK_BUILDING)
/* RADARLINK_BUILDING has to be defined for the library's own sources and left undefined in
   programs that use the DLL, since it decides between exporting and importing the same names. */
#    define VRD5300_API __declspec(dllexport)
#  else
#    define VRD5300_API __declspec(dllimport)
#  endif
#else
/* Keeps the function visible in the shared library even when it is compiled with
   -fvisibility=hidden. */
#  define VRD5300_API __attribute__((visibility("default")))
#endif

/* Functions that the Windows build keeps inside the library. */
#if defined(_WIN32) || defined(RADARLINK_BUILTIN)
#  define VRD5300_API_LINUX
#else
/* Elsewhere these functions are exported like the rest, so a program that links to them builds
   there but finds no such export in the Windows DLL. */
#  define VRD5300_API_LINUX VRD5300_API
#endif

/* A float constant: a version read into a float should be compared with this macro and not with
   2.005, which is a double and differs slightly from 2.005f. */
#define VRD5300_API_VERSION 2.005f
#define VRD5300_HOST_ADDRESS 1
#define VRD5300_DEVICE_ADDRESS 100
/* Sets the size of the target array and with it the record layout: 8 + 20 x 16 = 328 bytes.
   Another value trips the size checks below and no longer matches stored recordings. */
#define VRD5300_MAX_TARGETS 20
/* Sets the size of both sample arrays: 8 + 2 x 256 x 4 = 2056 bytes. decodeRawFrame refuses a
   larger count. */
#define VRD5300_MAX_RAW_SAMPLES 256

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's handle of one open serial port; opaque. */
typedef struct VRD5300Handle VRD5300Handle;

/* The numbers are part of the binary interface, because a compiled program keeps the ones it was
   built with. Give a new code an unused number and leave the others alone. */
typedef enum VRD5300_Result_t {
    VRD5300_OK = 0,
    VRD5300_ERR_HANDLE_NOT_REGISTERED = 3,
    VRD5300_ERR_PORT_OPEN_FAILED = 5,
    VRD5300_ERR_PORT_NOT_OPEN_AFTER_OPEN = 8,
    VRD5300_ERR_PORT_ALREADY_OPEN = 14,
    VRD5300_ERR_NO_SERIAL_PORT = 15,
    VRD5300_ERR_PORT_NOT_OPEN = 16,
    VRD5300_ERR_INVALID_TELEGRAM = 21,
    /* decodeTargetFrame returns this for a frame that begins with the SD2 start byte. */
    VRD5300_ERR_WRONG_FRAME_TYPE = 24,
    /* Does not always mean a refusal by the module: decodeTargetFrame also returns it when the
       frame announces more than 20 targets. */
    VRD5300_ERR_NEGATIVE_ANSWER = 26,
    VRD5300_ERR_NO_VALID_ANSWER = 27,
    VRD5300_ERR_ANSWER_TOO_SHORT = 28,
    VRD5300_ERR_PRODUCT_INFO_FAILED = 29,
    VRD5300_ERR_DEVICE_ALREADY_INITIALISED = 30,
    /* Returned by decodeRawFrame when the frame announces more than 256 samples or its header word
       is above the accepted limit; the record is left unwritten. */
    VRD5300_ERR_RAW_DATA_FORMAT = 32,
    VRD5300_ERR_INVALID_ARGUMENT = 35,
    /* Besides an exception, this reports a parameter that did not read back as written. The module
       may by then hold new values. */
    VRD5300_ERR_CALIBRATION_FAILED = 36
} VRD5300_Result_t;

/* Index into the table of serial speeds; an index above 14 means 115200. */
typedef enum VRD5300_Baudrate_t {
    /* The enumerator is an index and not the speed itself: 9600 baud is index 6, while the number
       9600 cast to this type is above 14 and selects 115200. */
    VRD5300_BAUDRATE_110 = 0,
    VRD5300_BAUDRATE_300 = 1,
    VRD5300_BAUDRATE_600 = 2,
    VRD5300_BAUDRATE_1200 = 3,
    VRD5300_BAUDRATE_2400 = 4,
    VRD5300_BAUDRATE_4800 = 5,
    VRD5300_BAUDRATE_9600 = 6,
    VRD5300_BAUDRATE_19200 = 7,
    VRD5300_BAUDRATE_38400 = 8,
    VRD5300_BAUDRATE_57600 = 9,
    VRD5300_BAUDRATE_115200 = 10,
    VRD5300_BAUDRATE_256000 = 11,
    VRD5300_BAUDRATE_512000 = 12,
    /* The indices do not rise with the speed: 13 is 230400, slower than 11 and 12. Compare speeds
       by their baud value and not by their index. */
    VRD5300_BAUDRATE_230400 = 13,
    VRD5300_BAUDRATE_1000000 = 14
} VRD5300_Baudrate_t;

typedef enum VRD5300_SaveLocation_t {
    VRD5300_SAVE_LOCATION_RUNTIME = 0,
    /* The calibrations use this location for every parameter they write or read back. */
    VRD5300_SAVE_LOCATION_EEPROM = 1
} VRD5300_SaveLocation_t;

typedef enum ModuleEnum_u {
    MODULE_ENGINEERING = 22
} ModuleEnum_u;

/* The list does not tell which value type a parameter has. The calibrations access 13 to 16
   through the F32 calls and 4, 5 and 19 through the UI16 calls. */
typedef enum ParameterEnum_u {
    PARAM_DAC_VALUE = 0,
    PARAM_FILTERING_NBR_CYCLE = 1,
    PARAM_FILTERING_NBR_HOLD_CYCLE = 2,
    PARAM_DETECTION_LINEAR_BIN = 3,
    /* The blockage references are signed, but they travel through the UI16 calls; cast what is
       read back to int16_t. */
    PARAM_BLOCKAGE_STATIC_REF_I = 4,
    PARAM_BLOCKAGE_STATIC_REF_Q = 5,
    PARAM_BLOCKAGE_DETECTION_THRESHOLD = 6,
    PARAM_RANGE_OFFSET = 7,
    PARAM_DETECTION_THRESHOLD_ALPHA = 8,
    PARAM_DETECTION_LINEAR_THRESHOLD_MIN = 9,
    PARAM_DETECTION_LINEAR_THRESHOLD_MAX = 10,
    PARAM_FILTERING_NOISE_SPEED = 11,
    PARAM_FILTERING_NOISE_RANGE = 12,
    /* The four corrections are written by calibrateIQImbalance, which accepts a read-back that
       differs by up to 0.0001. */
    PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1 = 13,
    PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1 = 14,
    PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2 = 15,
    PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2 = 16,
    PARAM_DETECTION_THRESHOLD_MIN = 17,
    PARAM_MAX_RANGE = 18,
    /* calibrateIQImbalance sets this to 1 as its last step, after all four corrections have been
       read back within tolerance. */
    PARAM_IQ_IMBALANCE_CALIBRATED = 19
} ParameterEnum_u;

/* Records in the host's native byte order; layouts are fixed because
 * recordings store them byte for byte. */
typedef struct VRD5300_Target_t {
    float range;         /* m */
    float velocity;      /* m/s */
    float signal;        /* dB */
    float timeOfArrival; /* s */
} VRD5300_Target_t;

typedef struct VRD5300_TargetList_t {
    /* Number of valid entries in targets, 0 to 20 after a successful decode. The decoder does not
       clear the entries behind them, so they can still hold targets from an earlier call. */
    uint16_t nrOfTargets;
    uint16_t headerWord1;
    uint16_t blockageFlag;
    uint16_t headerWord3;
    /* The array has its full length even for a short list: with 3 targets the record still takes
       328 bytes. */
    VRD5300_Target_t targets[VRD5300_MAX_TARGETS];
} VRD5300_TargetList_t;

typedef struct VRD5300_RawSample_t {
    int16_t real;
    int16_t imag;
} VRD5300_RawSample_t;

typedef struct VRD5300_RawData_t {
    /* Number of valid samples in each of fa and fb, not in both together: 256 means 512 samples in
       the record. */
    uint16_t nrOfSamples;
    uint16_t headerWord;
    /* decodeRawFrame sets both reserved words to 0. They belong to the 8 bytes in front of the
       samples and cannot be dropped without moving fa and fb. */
    uint16_t reserved1;
    uint16_t reserved2;
    VRD5300_RawSample_t fa[VRD5300_MAX_RAW_SAMPLES];
    /* Starts at byte 8 + 256 x 4 = 1032 whatever nrOfSamples says. In the telegram the second
       block follows directly on the first, so the two layouts agree only for 256 samples. */
    VRD5300_RawSample_t fb[VRD5300_MAX_RAW_SAMPLES];
} VRD5300_RawData_t;

typedef struct VRD5300_FskAmpNoisePhase {
    /* Two padding bytes follow on the usual platforms, because amplitude has to start at a
       multiple of 4. The size of this structure is not asserted below. */
    uint16_t peakBin;
    float amplitude; /* dB */
    float noise;     /* dB */
    float phase;     /* rad */
} VRD5300_FskAmpNoisePhase;

/* Each group: Fa uncorrected, Fa corrected, Fb uncorrected, Fb corrected. */
typedef struct VRD5300_IQImbalanceEvaluation_t {
    float amplitudeRatio[4];
    float phaseError[4];
    /* Indices 0 and 1 show Fa before and after correction, 2 and 3 show Fb. To see what a
       correction achieved, compare [1] with [0] and [3] with [2], not [2] with [1]. */
    float imageLevel[4];
    float signalToNoise[4];
    float peakLevel[4];
    float noiseLevel[4];
    /* One bin for all four columns. It has 32 bits where VRD5300_FskAmpNoisePhase uses 16; with
       the 24 floats before it, this makes the asserted 100 bytes. */
    uint32_t peakBin;
} VRD5300_IQImbalanceEvaluation_t;

#ifdef __cplusplus
/* These checks stop the build when a changed member or an unusual alignment setting would alter a
   stored layout. */
static_assert(sizeof(VRD5300_Target_t) == 16, "VRD5300_Target_t layout");
static_assert(sizeof(VRD5300_TargetList_t) == 328, "VRD5300_TargetList_t layout");
static_assert(sizeof(VRD5300_RawData_t) == 2056, "VRD5300_RawData_t layout");
static_assert(sizeof(VRD5300_IQImbalanceEvaluation_t) == 100, "VRD5300_IQImbalanceEvaluation_t layout");
#else
/* _Static_assert needs a C11 compiler. The target entry has no check of its own here, but its size
   is contained in the 328 bytes of the list. */
_Static_assert(sizeof(VRD5300_TargetList_t) == 328, "VRD5300_TargetList_t layout");
_Static_assert(sizeof(VRD5300_RawData_t) == 2056, "VRD5300_RawData_t layout");
_Static_assert(sizeof(VRD5300_IQImbalanceEvaluation_t) == 100, "VRD5300_IQImbalanceEvaluation_t layout");
#endif

/* Ports and devices */
#if defined(_WIN32)
VRD5300_API VRD5300_Result_t VRD5300_initComPort(VRD5300Handle** handleOut, uint8_t comPortNumber, VRD5300_Baudrate_t baudrate);
#else
/* The name is portNameLength bytes of UTF-8 ("ttyUSB0" or "/dev/ttyUSB0"); no terminating zero needed. */
VRD5300_API VRD5300_Result_t VRD5300_initComPort(VRD5300Handle** handleOut, const char* portName, int portNameLength, VRD5300_Baudrate_t baudrate);
#endif
VRD5300_API VRD5300_Result_t VRD5300_exitComPort(VRD5300Handle* handle);
/* The handle stands for the open port and deviceAddress for one module on it, so the port has to
   be opened first. */
VRD5300_API VRD5300_Result_t VRD5300_initSystem(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_exitSystem(VRD5300Handle* handle, uint8_t deviceAddress);
VRD5300_API VRD5300_Result_t VRD5300_getApiVersion(float* versionOut);

/* Acquisition and RF control */
VRD5300_API VRD5300_Result_t VRD5300_resetSensor(VRD5300Handle* handle, uint8_t deviceAddress);
VRD5300_API VRD5300_Result_t VRD5300_StartAcquisition(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_StopAcquisition(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setTxAntenna(VRD5300Handle* handle, uint8_t enable, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getTxAntenna(VRD5300Handle* handle, uint8_t* antennaOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_FrequencyRegulationEnable(VRD5300Handle* handle, uint8_t enable, uint8_t deviceAddress, uint32_t timeoutMs);
/* frequency in GHz; sent in kHz, truncated */
VRD5300_API VRD5300_Result_t VRD5300_setCwFrequency(VRD5300Handle* handle, float frequency, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_readDSPTemperature(VRD5300Handle* handle, int16_t* temperatureOut, uint16_t* secondOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getBlockageLevel(VRD5300Handle* handle, int32_t* levelOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_measureAmplitudeNoisePhase(VRD5300Handle* handle, uint16_t* binInOut, VRD5300_FskAmpNoisePhase* resultOut, uint8_t deviceAddress, uint32_t timeoutMs);

/* Detection settings */
VRD5300_API VRD5300_Result_t VRD5300_setVelocityLowerBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setVelocityUpperBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setRangeLowerBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setRangeUpperBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setSignalMagnitudeLowerBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setSignalMagnitudeUpperBound(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setDetectionThresholdBeta(VRD5300Handle* handle, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setFalseAlarmSuppression(VRD5300Handle* handle, uint16_t value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setFrequencyChannel(VRD5300Handle* handle, uint16_t value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getVelocityLowerBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getVelocityUpperBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getRangeLowerBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getRangeUpperBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getSignalMagnitudeLowerBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getSignalMagnitudeUpperBound(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getDetectionThresholdBeta(VRD5300Handle* handle, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getFalseAlarmSuppression(VRD5300Handle* handle, uint16_t* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getFrequencyChannel(VRD5300Handle* handle, uint16_t* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);

/* Engineering parameters and flash storage */
VRD5300_API VRD5300_Result_t VRD5300_getParameterUI16(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint16_t* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getParameterF32(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, float* valueOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setParameterUI16(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint16_t value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setParameterF32(VRD5300Handle* handle, VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, float value, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_EEPROM_WriteBufferToFlash(VRD5300Handle* handle, uint8_t* statusOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setDefaultAppSetting(VRD5300Handle* handle, uint16_t productCode, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setDefaultEolSetting(VRD5300Handle* handle, uint16_t productCode, uint8_t deviceAddress, uint32_t timeoutMs);

/* Identity, version and maintenance */
VRD5300_API VRD5300_Result_t VRD5300_getSerialNumber(VRD5300Handle* handle, uint32_t* serialOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_setSerialNumber(VRD5300Handle* handle, uint32_t serialNumber, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getProductInfo(VRD5300Handle* handle, uint16_t* productCodeOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getFirmwareVersion(VRD5300Handle* handle, uint16_t* majorOut, uint16_t* fixedOut, uint16_t* minorOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_goToBootMode(VRD5300Handle* handle, uint8_t deviceAddress, uint32_t timeoutMs);

/* Target list and raw data */
VRD5300_API VRD5300_Result_t VRD5300_getTargetList(VRD5300Handle* handle, VRD5300_TargetList_t* listOut, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_getRawData(VRD5300Handle* handle, VRD5300_RawData_t* dataOut, uint8_t deviceAddress, uint32_t timeoutMs);
/* Takes no length, so the caller must make sure that the whole frame is in memory: the header
   fields and as many target slots as the frame announces. Only the pointers, the start byte and
   the count are checked. */
VRD5300_API_LINUX VRD5300_Result_t VRD5300_decodeTargetFrame(const uint8_t* answerFrame, VRD5300_TargetList_t* listOut);
/* Also without a length: for a count of 256 the decoder reads 512 sample pairs behind the header.
   The data must be complete before the call. */
VRD5300_API_LINUX VRD5300_Result_t VRD5300_decodeRawFrame(const uint8_t* answerFrame, VRD5300_RawData_t* dataOut);

/* Raw-data measurement and calibration */
VRD5300_API VRD5300_Result_t VRD5300_measureFskAmplitudeNoisePhaseOffline(VRD5300Handle* handle, uint16_t bin, VRD5300_FskAmpNoisePhase* iOnlyOut, VRD5300_FskAmpNoisePhase* qOnlyOut, VRD5300_FskAmpNoisePhase* complexOut, uint8_t deviceAddress, uint32_t timeoutMs);
/* Changes the module's stored parameters. The corrections come back in the order E F1, P F1, E F2,
   P F2, which is the order in which evaluateIQImbalance takes them. */
VRD5300_API VRD5300_Result_t VRD5300_calibrateIQImbalance(VRD5300Handle* handle, uint16_t bin, float* corrE_F1Out, float* corrP_F1Out, float* corrE_F2Out, float* corrP_F2Out, uint8_t deviceAddress, uint32_t timeoutMs);
VRD5300_API VRD5300_Result_t VRD5300_evaluateIQImbalance(VRD5300Handle* handle, uint16_t bin, float corrE_F1, float corrP_F1, float corrE_F2, float corrP_F2, VRD5300_IQImbalanceEvaluation_t* resultOut, uint8_t deviceAddress, uint32_t timeoutMs);
/* Also writes to the module. The references are returned as signed values, and a failed raw-data
   read is not repeated. */
VRD5300_API VRD5300_Result_t VRD5300_calibrateBlockageStaticReferences(VRD5300Handle* handle, int16_t* refIOut, int16_t* refQOut, uint8_t deviceAddress, uint32_t timeoutMs);

#ifdef __cplusplus
} /* extern "C" */

/* These two have C++ linkage (mangled names) and stay inside the library
 * in the Windows build. */
VRD5300_API_LINUX VRD5300_Result_t VRD5300_setDeviceAddress(VRD5300Handle* handle, uint8_t newAddress, uint8_t deviceAddress, uint32_t timeoutMs);
/* Declared for C++ only, so a C program that includes this header does not see these two
   functions. */
VRD5300_API_LINUX VRD5300_Result_t VRD5300_getHardwareVersion(VRD5300Handle* handle, uint16_t* firstOut, uint16_t* secondOut, uint16_t* thirdOut, uint8_t deviceAddress, uint32_t timeoutMs);
#endif

#endif /* VRD5300_H */
