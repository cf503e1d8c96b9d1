// The shared library's own part of the API object: an application object of
// its own when the host program has none, and silence on the framework's
// message stream. The built-in copy has KSR_api_builtin.cpp instead.
#include "KSR_api.h"

#include <QCoreApplication>

#include <cstdlib>
#include <mutex>
#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

// The shared library never prints from the application object it created.
void myMessageOutput(QtMsgType, const QMessageLogContext&, const QString&) {}

// A port worker's thread takes its last steps in the framework's code after
// the wait for it has returned (the framework does not join its threads).
// A host that loaded the library, and with it the framework, and unloads it
// right after a close would pull that code away under the ending thread: the
// framework stays loaded for the rest of the process once a port was opened.
void keepFrameworkLoaded()
{
#ifndef _WIN32
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info framework {};
        if (dladdr(reinterpret_cast<void*>(&qVersion), &framework) && framework.dli_fname)
            dlopen(framework.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    });
#endif
}

}  // namespace

KSR_api* KSR_api::s_applicationOwner = nullptr;

void KSR_api::ensureApplication()
{
    keepFrameworkLoaded();
    // Only when the host program has none: a Qt program keeps its own
    // application object and its own diagnostics.
    if (!m_application && !QCoreApplication::instance()) {
        m_application = new QCoreApplication(m_argc, m_argv);
        m_previousHandler = qInstallMessageHandler(myMessageOutput);
        // Registered now, the clean-up runs when the library is unloaded or
        // the program ends, before the framework's globals that the new
        // application object set up are gone (clean-ups run in reverse).
        s_applicationOwner = this;
        if (std::atexit(&KSR_api::releaseApplicationAtUnload) != 0)
            s_applicationOwner = nullptr;
    }
}

void KSR_api::releaseApplication()
{
    closeAll();  // the port workers go before the application object
    qInstallMessageHandler(m_previousHandler);
    delete m_application;
    m_application = nullptr;
}

void KSR_api::releaseApplicationAtUnload()
{
    if (s_applicationOwner)
        s_applicationOwner->releaseApplication();
    s_applicationOwner = nullptr;
}
