#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <string_view>

namespace tabulon {

// A file's name, as the system gives it, is a run of bytes that need not be
// UTF-8 (a name copied from an older system often holds Latin-1 bytes). The
// program holds a name in a QString all the same: the UTF-8 in it as its
// characters, and each byte that is not part of well-formed UTF-8 as the lone
// low surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no UTF-8 text can
// give. FileNameBytes(FileNameFromBytes(b)) == b for every name b, so a name
// reaches the system again exactly as it came.

// The name for bytes the system gave (a folder listing, an argument, a list).
QString FileNameFromBytes(QByteArrayView bytes);
// The bytes to hand the system for a name. A lone surrogate that stands for
// no byte becomes U+FFFD.
QByteArray FileNameBytes(QStringView name);
// True when the name holds a byte that is not part of well-formed UTF-8.
bool HoldsRawBytes(QStringView name);
// The name as a file manager shows it: each such byte (and any other lone
// surrogate) as U+FFFD. For every place where a name is shown or written as
// text; any text that may hold a name can go through it.
QString DisplayName(QStringView name);

// The absolute form of a path, without asking the file system anything but
// the current folder for a relative path; "." and ".." parts and doubled
// separators are cleaned away as QDir::cleanPath does.
QString AbsoluteFileName(const QString& path);
// The absolute folder that holds `path` ("/" for a name in the root).
QString FolderOfFile(const QString& path);

// UTF-8 text as a QString, every character kept: a byte order mark at the
// start is a U+FEFF of the text (QString::fromUtf8 would drop it). Bytes that
// are not UTF-8 become U+FFFD.
QString TextFromUtf8(std::string_view utf8);

}  // namespace tabulon
