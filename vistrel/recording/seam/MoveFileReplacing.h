// The one way a finished file (a recording, its video, a snapshot) reaches
// its name: whole, or not at all, with the system's reason when not. Used
// by the recording side and the camera side alike, so it stands beside the
// interfaces between them and needs nothing but Qt Core.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <filesystem>
#include <system_error>

namespace RecordingFiles {

// Writes all `size` bytes. A write that stopped short (a disk that ran
// full) is tried once more for the rest, which then fails with the system's
// reason, so that the device's error string tells why; false then.
inline bool writeAll(QFileDevice* file, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file->write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

namespace detail {

inline std::filesystem::path nativePath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// `from` copied under a partial name beside `to`, which takes the name only
// once every byte of it was written.
inline bool copyCommitted(const QString& from, const QString& to, QString* why)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    // Unbuffered: Qt 5's save file forgets a write that failed inside its
    // buffer (the last kilobytes of a file, on a disk that ran full there)
    // and commits the file cut short.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = out.errorString();
        return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            *why = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (!writeAll(&out, block.constData(), n)) {
            *why = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}

} // namespace detail

// Moves `from` to `to`, replacing a file of that name only once the new
// one is complete there: a rename within one file system, else a copy that
// is committed under the name at its end. On failure `from` is left as it
// was, `to` is untouched and `why` tells what went wrong.
inline bool moveFileReplacing(const QString& from, const QString& to, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!QFileInfo(from).isFile()) {
        *why = QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(from));
        return false;
    }
    if (QFileInfo(to).isDir()) {
        *why = QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(to));
        return false;
    }
    // A rename replaces the target in one step.
    std::error_code ec;
    std::filesystem::rename(detail::nativePath(from), detail::nativePath(to), ec);
    if (!ec)
        return true;
    // Another file system (the temporary folder often is one), or a target
    // that cannot be replaced by a rename: copy, and let the copy take the
    // name only once it is whole.
    if (!detail::copyCommitted(from, to, why))
        return false;
    QFile::remove(from);
    return true;
}

} // namespace RecordingFiles
