// The console run that identifies a module, sets three detection parameters,
// stores them in flash and releases the module again.
#pragma once

#include "VRD5300.h"

#include <QStringList>

#include <cstdio>

#if defined(__GNUC__)
#  define PARAMUPDATE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#  define PARAMUPDATE_PRINTF(fmt, args)
#endif

class ParamUpdate
{
public:
    // Exit code of a usage error (missing, empty or unusable port argument).
    static constexpr int UsageExitCode = 2;
    // Exit code when the port cannot be opened (the library's code is not shown).
    static constexpr int OpenFailedExitCode = 1;

    // The report goes to `out`, the usage line to `err`.
    ParamUpdate(std::FILE* out, std::FILE* err);
    virtual ~ParamUpdate();

    ParamUpdate(const ParamUpdate&) = delete;
    ParamUpdate& operator=(const ParamUpdate&) = delete;

    // `arguments` are the command-line arguments after the program name.
    // Returns the process exit code: 0 only after a complete, successful run.
    int run(const QStringList& arguments);

    // COM port number of a Windows argument: decimal digits only (leading
    // blanks skipped), 1 to 255; -1 for anything else.
    static int comPortNumber(const QString& argument);

protected:
    // Every pause of the run goes through here.
    virtual void pause(unsigned long ms);

private:
    struct Parameter;

    int initialiseModule();
    int updateParameters();
    int updateParameter(const Parameter& parameter);
    int releaseModule(int code);

    void line(const char* text);
    void text(const char* format, ...) PARAMUPDATE_PRINTF(2, 3);

    std::FILE* m_out;
    std::FILE* m_err;
    VRD5300Handle* m_handle = nullptr;
    bool m_deviceInitialised = false;
};
