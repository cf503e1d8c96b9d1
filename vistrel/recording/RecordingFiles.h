// File handling shared by the recorder, the reader and the parameter
// snapshots: names that never collide, moving a finished file to its place
// without ever losing it, and the folders remembered between sessions.
#pragma once

#include "MoveFileReplacing.h"

#include <QIODevice>
#include <QString>

#include <cstdint>

class QFile;

namespace RecordingFiles {

// Where the folder of the last saved recording is remembered.
inline constexpr const char* recordingFolderKey = "recording_data_dir";

// Where recordings grow, and where those that were not saved stay until the
// user saves or discards them: the user's application data, which a reboot
// keeps (the temporary folder is emptied at every start of the system).
// Fixed at the first call, so that a later change of the application's
// names cannot move it.
QString unsavedFolder();

// Creates and opens a file that did not exist before: folder/stem + tail,
// or, when that is taken (another viewer, or a second file in the same
// second), folder/stem_2 + tail, stem_3 + tail and so on. `file` is left
// open with `mode` (NewOnly is added). False when none could be created.
bool openNewFile(QFile* file, const QString& folder, const QString& stem, const QString& tail,
                 QIODevice::OpenMode mode);

// Creates an empty file under a free name in `folder` (stem.bin, stem_2.bin,
// ...), to be replaced by a recording; false when none could be created.
bool claimFreeName(const QString& folder, const QString& stem, QString* claimed);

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
// The save dialog of a recording, proposing the file name `proposed`. The
// name chosen gets ".bin" unless that is its suffix already; a dialog that
// gives no name leaves a free name in the home folder, claimed there
// (`claimed` set). False when cancelled.
bool askStreamFileName(const QString& proposed, uint32_t productCode, QString* target, bool* claimed);
// What the user is told when a finished file (`what`: "The recording", ...)
// cannot be moved to its name.
QString notSavedText(const QString& what, const QString& target, const QString& why, const QString& keptAs);

// The open dialog for a file to read, in the folder stored under
// `folderKey`; the folder of the chosen file is stored there. Empty when
// cancelled. Call it holding no lock.
QString askOpenName(const QString& caption, const QString& filter, const QString& folderKey);

} // namespace RecordingFiles
