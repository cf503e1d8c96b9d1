#include "RecordingFiles.h"

#include "CompanionFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace RecordingFiles {

namespace {

// Plenty for any folder in real use; a bound, so a folder that refuses every
// new file cannot keep the caller looping.
constexpr int maxNameTries = 10000;

} // namespace

QString unsavedFolder()
{
    static const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/unsaved/");
    return folder;
}

bool openNewFile(QFile* file, const QString& folder, const QString& stem, const QString& tail,
                 QIODevice::OpenMode mode)
{
    // An empty folder is what the system gives for a temporary folder that
    // does not exist; it must not become the root folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        file->setFileName(QString());
        return false;
    }
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int n = 1; n <= maxNameTries; ++n) {
        const QString name = n == 1 ? stem + tail : stem + QLatin1Char('_') + QString::number(n) + tail;
        file->setFileName(QDir::toNativeSeparators(base + name));
        if (file->open(mode | QIODevice::NewOnly))
            return true;
        // Only a taken name is worth another try.
        if (!QFileInfo::exists(file->fileName()))
            return false;
    }
    return false;
}

bool claimFreeName(const QString& folder, const QString& stem, QString* claimed)
{
    QFile placeholder;
    if (!openNewFile(&placeholder, folder, stem, QStringLiteral(".bin"), QIODevice::WriteOnly))
        return false;
    placeholder.close();
    *claimed = placeholder.fileName();
    return true;
}

QString fileNameTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd-hh-mm-ss"));
}

QString rememberedFolder(const QString& key)
{
    QSettings settings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix"));
    if (settings.contains(key)) {
        const QString folder = settings.value(key).toString();
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    }
    return QDir::homePath();
}

void rememberFolderOf(const QString& key, const QString& filePath)
{
    QSettings settings(QStringLiteral("Korvalis"), QStringLiteral("Caldrix"));
    settings.setValue(key, QFileInfo(filePath).absolutePath());
}

bool askSaveName(const QString& caption, const QString& suffix, const QString& folderKey, const QString& proposed,
                 QString* chosen)
{
    QFileDialog dialog(nullptr, caption);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.setDirectory(rememberedFolder(folderKey));
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.selectedFiles().value(0);
    return true;
}

bool askStreamFileName(const QString& proposed, uint32_t productCode, QString* target, bool* claimed)
{
    *claimed = false;
    QString chosen;
    if (!askSaveName(QStringLiteral("Choose file name for stream data..."), QStringLiteral("bin"),
                     QLatin1String(recordingFolderKey), proposed, &chosen))
        return false;
    if (chosen.isEmpty()) {
        const QString stem = fileNameTime() + QLatin1Char('_') + QString::number(productCode);
        *claimed = claimFreeName(QDir::homePath(), stem, &chosen);
        if (!*claimed)
            chosen = QDir::homePath() + QLatin1Char('/') + stem + QStringLiteral(".bin");
    }
    *target = streamFileName(chosen);
    return true;
}

QString notSavedText(const QString& what, const QString& target, const QString& why, const QString& keptAs)
{
    return QStringLiteral("%1 could not be saved as %2: %3\n\nIt is kept as %4.")
        .arg(what, QDir::toNativeSeparators(target), why, QDir::toNativeSeparators(keptAs));
}

QString askOpenName(const QString& caption, const QString& filter, const QString& folderKey)
{
    const QString name = QFileDialog::getOpenFileName(nullptr, caption, rememberedFolder(folderKey), filter);
    if (!name.isEmpty())
        rememberFolderOf(folderKey, name);
    return name;
}

} // namespace RecordingFiles
