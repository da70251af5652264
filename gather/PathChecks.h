#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tabulon {

// True when the path's modification time can be read. Never fails.
bool FileExists(const QString& path);
// True when the path is a folder (links followed). Never fails.
bool IsFolder(const QString& path);
// True when the path names an existing file that is not a folder (links
// followed) and can be opened without read or write access. Never fails.
bool IsOpenableFile(const QString& path);

// Cleans a path: a leading run of separators becomes exactly one; elsewhere
// every pair of consecutive separators becomes one, scanning left to right
// without overlap (three in a row become two).
QString NormalizePath(const QString& path);

// True when a name holds a control character (U+0000 to U+001F, U+007F to
// U+009F) or, for raw bytes, is not valid UTF-8. The folder walk takes such
// names all the same.
bool HasUnsafeChars(const QByteArray& name);
bool HasUnsafeChars(QStringView name);

}  // namespace tabulon
