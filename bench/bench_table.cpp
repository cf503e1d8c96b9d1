// The closing step of `make bench`: the figures every benchmark wrote, in
// the order the benchmarks are listed, as one markdown table ready for the
// README, with the machine they were measured on.
//
//   bench_table <build type> <source folder> <table file> <figures file>...
//
// Each figures file is named after the target that ran the benchmark, and
// the table names the target above its figures. The table goes to stdout and
// to the table file. Exits 1 when a benchmark left
// no figures, so that a run that went wrong does not pass for a table.
#include "BenchFigure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

QString cell(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('|'), QLatin1String("\\|"));
}

QString git(const QString& folder, const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), folder} + arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// "a virtual machine with 15 cores (AMD EPYC)"
QString machine()
{
    QString model;
    bool virtualMachine = false;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : cpuinfo.readAll().split('\n')) {
            if (model.isEmpty() && line.startsWith("model name"))
                model = QString::fromLatin1(line.mid(line.indexOf(':') + 1)).simplified();
            if (line.startsWith("flags") && line.contains(" hypervisor"))
                virtualMachine = true;
        }
    }
    return QStringLiteral("%1 with %2 cores (%3)")
        .arg(virtualMachine ? QStringLiteral("a virtual machine") : QStringLiteral("a machine"))
        .arg(QThread::idealThreadCount())
        .arg(model.isEmpty() ? QStringLiteral("CPU not named") : model);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: bench_table <build type> <source folder> <table file> <figures file>...\n");
        return 2;
    }
    const QString buildType = arguments[1];
    const QString source = arguments[2];

    QStringList rows;
    QStringList missing;
    double loadMin = 1e9, loadMax = -1;
    for (const QString& path : arguments.mid(4)) {
        const QString target = QFileInfo(path).completeBaseName();
        QFile file(path);
        int figures = 0;
        rows << QStringLiteral("| **`%1`** | | | |").arg(target);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                BenchFigure f;
                double load = 0;
                if (!BenchFigure::fromLine(line.toStdString(), &f, &load))
                    continue;
                ++figures;
                if (load >= 0) {
                    loadMin = std::min(loadMin, load);
                    loadMax = std::max(loadMax, load);
                }
                rows << QStringLiteral("| %1 | %2 | %3 | %4 |")
                            .arg(cell(f.what), cell(f.figureText()))
                            .arg(f.runs.size())
                            .arg(cell(f.ratioText()));
            }
        }
        if (figures == 0) {
            missing << target;
            rows << QStringLiteral("| (no figures: the benchmark did not finish) | | | |");
        }
    }

    const QString commit = git(source, {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    const bool changed =
        !git(source, {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")})
             .isEmpty();
    QString text;
    QTextStream out(&text);
    out << "Measured by `make bench` on " << machine();
    if (loadMax >= 0)
        out << QStringLiteral(", load average %1 to %2 while measured").arg(loadMin, 0, 'f', 1).arg(loadMax, 0, 'f', 1);
    out << "; " << (buildType.isEmpty() ? QStringLiteral("no build type") : buildType) << " build";
    if (!commit.isEmpty())
        out << " of commit " << commit << (changed ? " with uncommitted changes" : "");
    out << ".\n\n"
        << "| What | Figure (min / median / max) | Runs | Ratio to what ran beside it (min / median / max) |\n"
        << "|---|---|---|---|\n";
    for (const QString& row : rows)
        out << row << '\n';
    out.flush();

    std::printf("\n%s", qPrintable(text));
    QFile table(arguments[3]);
    if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate) || table.write(text.toUtf8()) != text.toUtf8().size())
        std::fprintf(stderr, "the table cannot be written to %s\n", qPrintable(arguments[3]));
    else
        std::printf("\n(also in %s)\n", qPrintable(arguments[3]));
    if (buildType != QLatin1String("RelWithDebInfo") && buildType != QLatin1String("Release"))
        std::printf("These are not the figures of an optimised build: configure with -DCMAKE_BUILD_TYPE=RelWithDebInfo.\n");
    for (const QString& target : missing)
        std::fprintf(stderr, "%s wrote no figures\n", qPrintable(target));
    return missing.isEmpty() ? 0 : 1;
}
