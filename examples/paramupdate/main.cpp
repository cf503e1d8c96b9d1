#include "ParamUpdate.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The library then runs on this program's application object, which ends
    // with main() rather than while the process unloads its libraries.
    QCoreApplication application(argc, argv);
    ParamUpdate update(stdout, stderr);
    return update.run(arguments);
}
