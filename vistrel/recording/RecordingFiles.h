// File handling shared by the recorder, the reader and the parameter
// snapshots: names that never collide, moving a finished file to its place
// without ever losing it, and the folders remembered between sessions.
#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace RecordingFiles {

// Creates and opens a file that did not exist before: folder/stem + tail,
// or, when that is taken (another viewer, or a second file in the same
// second), folder/stem_2 + tail, stem_3 + tail and so on. `file` is left
// open with `mode` (NewOnly is added). False when none could be created.
bool openNewFile(QFile* file, const QString& folder, const QString& stem, const QString& tail,
                 QIODevice::OpenMode mode);

// Moves `from` to `to`, replacing a file of that name only once the new
// one is complete there: a rename within one file system, else a copy that
// is committed under the name at its end. On failure `from` is left as it
// was, `to` is untouched and `why` tells what went wrong.
bool moveFileReplacing(const QString& from, const QString& to, QString* why);

// A date and time for file names, safe on every file system (no ':').
QString fileNameTime();

// The folder stored under `key` (organisation "Korvalis", application
// "Caldrix") when it still exists, else the home folder.
QString rememberedFolder(const QString& key);
// Stores the absolute folder of `filePath` under `key`.
void rememberFolderOf(const QString& key, const QString& filePath);

// The save dialog of a recording or snapshot: no parent, any file name,
// `suffix` added to a name typed without one, opening in the folder stored
// under `folderKey` with `proposed` as the name. False when cancelled;
// `chosen` is then untouched, else the first selected file (which may be
// empty). Call it holding no lock.
bool askSaveName(const QString& caption, const QString& suffix, const QString& folderKey, const QString& proposed,
                 QString* chosen);
// The open dialog for a file to read, in the folder stored under
// `folderKey`; the folder of the chosen file is stored there. Empty when
// cancelled. Call it holding no lock.
QString askOpenName(const QString& caption, const QString& filter, const QString& folderKey);

} // namespace RecordingFiles
