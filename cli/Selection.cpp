#include "cli/Selection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/FileName.h"
#include "base/PresentationFiles.h"
#include "base/RegularFile.h"
#include "cli/Console.h"
#include "engine/run/ImportRun.h"
#include "gather/FolderWalk.h"
#include "gather/Names.h"
#include "gather/PathChecks.h"

namespace tabulon::cli {

Selection::Selection(const ImportOptions& options) {
  if (options.allFiles) {
    pattern_ = QStringLiteral("*.*");
  } else if (!options.pattern.isEmpty()) {
    // An extension as the folder import takes it ("ppt*"), or a pattern
    // for the whole name ("*.odp", "deck-?.pptx").
    pattern_ = options.pattern.contains(QLatin1Char('.')) ? options.pattern
                                                          : FolderSearchPattern(options.pattern);
  } else {
    pattern_ = QStringLiteral("*.*");
    presentationsOnly_ = true;
  }
}

void Selection::add(const QString& path, UserInterface& ui) {
  if (!IsFolder(path)) {
    files_ << path;
    return;
  }
  const qsizetype before = files_.size();
  bool unread = false;
  ExpandFolder(
      path, pattern_, ui,
      [&](const QString& file) {
        if (!presentationsOnly_ || HasPresentationExtension(GetFileName(file))) files_ << file;
      },
      // A folder of the tree whose files could not be listed is named: its
      // files are left out, and the command fails.
      [&](const QString& folder, int error) {
        PrintLine(QStringLiteral("tabulon-import: the folder %1 cannot be read: %2")
                      .arg(folder, SystemReason(error)));
        unread = true;
      });
  incomplete_ |= unread;
  // A folder that gives nothing is named, so an empty run says why.
  if (files_.size() == before && !unread) {
    PrintLine(QStringLiteral("tabulon-import: the folder %1 holds no file to import").arg(path));
  }
}

QStringList ReadPathList(const QString& name, bool nulSeparated, QString& problem, bool& refused) {
  const bool standardInput = name == QLatin1String("-");
  const int fd =
      standardInput ? STDIN_FILENO : ::open(FileNameBytes(name).constData(), O_RDONLY | O_CLOEXEC);
  QByteArray bytes;
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    char block[65536];
    for (;;) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      bytes.append(block, got);
    }
    if (!standardInput) ::close(fd);
  }
  if (error != 0) {
    problem =
        QStringLiteral("tabulon-import: %1: %2")
            .arg(standardInput ? QStringLiteral("standard input") : name, SystemReason(error));
    return {};
  }
  QStringList paths;
  const char separator = nulSeparated ? '\0' : '\n';
  qsizetype number = 0;
  for (QByteArray line : bytes.split(separator)) {
    ++number;
    // A list written on Windows ends its lines with CR LF.
    if (!nulSeparated && line.endsWith('\r')) line.chop(1);
    // No file name holds a NUL byte: cut there, the line would name another
    // file than it says.
    if (line.contains('\0')) {
      PrintLine(QStringLiteral("tabulon-import: %1: line %2 holds a NUL byte, which no file name "
                               "can hold; it is left out (use --null for a list of NUL-ended "
                               "paths)")
                    .arg(standardInput ? QStringLiteral("standard input") : name)
                    .arg(number));
      refused = true;
      continue;
    }
    // A path is the bytes the list gives, UTF-8 or not.
    if (!line.isEmpty()) paths << FileNameFromBytes(line);
  }
  return paths;
}

}  // namespace tabulon::cli
