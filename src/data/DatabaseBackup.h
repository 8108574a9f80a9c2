#pragma once
#include "common/AppError.h"

#include <QString>
#include <functional>

// Backup copies of the live database and the restore of one, with the checks that keep a restore from
// ever losing the live database or bringing foreign code into the program.
namespace DatabaseBackup {

// A restore refused before anything changed; the text says why.
class Refused : public AppError {
public:
    using AppError::AppError;
};

// The restore source is not a backup this program can restore: unreadable, not an SQLite file, damaged
// (SQLite's integrity check finds a problem; the text names the first), of a newer version, not our
// schema (a table, column, type or constraint of its own, or an index, trigger, view or virtual table
// our schema does not make), or without the administrator's row. An older version of ours passes. The
// text names the cause as the start-up would, and the path.
class NotABackup : public Refused {
public:
    using Refused::Refused;
};

// Another program holds the live database (it is reading or writing it at this moment).
class LiveInUse : public Refused {
public:
    using Refused::Refused;
};

// The restore failed after the checks; the live database is as it was and open again. The text names
// the cause and the path.
class RestoreFailed : public AppError {
public:
    using AppError::AppError;
};

// Whether two paths name the same file or folder: symbolic links, "..", a trailing slash, hard links
// and letter case where the file system ignores it. Paths that do not exist compare as cleaned text.
bool samePath(const QString& a, const QString& b);

// Copies the database at `source` into `target`, an empty file the caller made (its mode is kept), under
// the source's shared lock, so that no writer changes it meanwhile, and syncs it to the disk. Returns the
// error's text, empty when the copy is complete.
QString copyInto(const QString& source, const QString& target);

// Writes `target` whole or not at all: `copy` fills a temporary file beside it, named by this process and
// a random part ("<target>.<pid>.<random>.tmp"), made empty and owner-only for it, and returns the cause
// of a failure (empty when the copy is complete); the temporary file then replaces `target` in one
// rename. Every program writes its own temporary file and renames only that one; a copy killed half-way
// leaves only its temporary file, never a cut copy under the target's name. Throws AppError naming the
// cause and the path.
void writeWhole(const QString& target, const std::function<QString(const QString& temp)>& copy);

// Removes from `folder` what a copy, link or restore of ours left there when its program ended before
// it was done: the temporary files beside a database's name ("…vederuv.db.<pid>.<random>.tmp", ".link",
// ".restore", and those of earlier versions without the middle part) with their journals, and the empty
// file that reserved a kept copy's name. Every one of them is held by its program with a file lock
// until it is renamed or removed, so another counter's copy or restore in progress stays.
void removeLeftovers(const QString& folder);

// Writes a consistent copy of the open live database into `folder` under the database file's own name,
// replacing an older copy there; the connection stays open. Returns the copy's path. Throws AppError.
QString backupTo(const QString& folder);

// Keeps a copy of the open live database in `folder` (made owner-only when missing) under a name no
// other copy has: the time, `before` (what it is kept before) and the file's name. Read through the
// program's own connection, inside its transaction when one is open, so that it is the database as that
// transaction found it. Returns the copy's path. Throws AppError naming the cause and the path.
QString keepCopy(const QString& folder, const QString& before);

// Replaces the live database (the file dbhouse has open) with the backup at `source`: the source is
// checked, then copied beside the live file, set to the rollback journal and brought up to our version;
// the live file is kept in `preRestoreFolder` under a name no other copy has, then the copy takes the
// live file's place and the connection is opened on it, all under the live file's exclusive lock.
// Returns the kept file's path. Throws Refused (nothing changed) or RestoreFailed (the live database was
// put back and opened).
QString restore(const QString& source, const QString& preRestoreFolder);

}
