#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tabulon {

// Opens `path` for reading without ever waiting on it: a named pipe, a socket
// or a device would make a plain open or read wait for a writer that may never
// come, so the path is opened non-blocking and its type checked before a byte
// is read. Returns a descriptor (close-on-exec, blocking again) of a regular
// file, following links. Throws Failure naming the file and saying what it is
// instead ("it is a named pipe, not a file"); when the open itself fails, the
// failure carries the system's error number.
int OpenRegularFile(const QString& path);

// The same check without keeping the file open: true for a regular file that
// can be opened for reading.
bool IsReadableRegularFile(const QString& path);

// Reads a whole regular file of at most `limit` bytes. Throws Failure naming
// the file when it is not a regular file, cannot be read or is larger.
QByteArray ReadRegularFile(const QString& path, std::int64_t limit);

// What kind of thing `mode` (a stat mode) names, in plain words: "a folder",
// "a named pipe", "a socket", "a device", "a file".
QString KindOfFile(unsigned mode);

// The system's own words for an error number ("No space left on device").
QString SystemReason(int error);

// Whether the system refused a descriptor (EMFILE, ENFILE): the call may work
// once other files are closed. OpenRegularFile's failure carries the number.
bool OutOfDescriptors(int error);

}  // namespace tabulon
