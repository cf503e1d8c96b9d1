#include "ParamUpdate.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ParamUpdate update(stdout, stderr);
    return update.run(arguments);
}
