/*
 * Prints the command's messages on standard error and its data on standard output. Messages pass
 * through OneLine, so a file name holding a line end cannot split one message. Writes to standard
 * output and the final flush share one failure flag: the first failure is told once, and every
 * later call returns false without touching stdout.
 */
#include "cli/Console.h"

#include <cerrno>

#include "base/FileName.h"
#include "base/RegularFile.h"
#include "engine/deck/LeftOut.h"

namespace tabulon::cli {

namespace {

bool g_standardOutputFailed = false;

void StandardOutputFailed(int error) {
  if (g_standardOutputFailed) return;
  g_standardOutputFailed = true;
  PrintLine(QStringLiteral("tabulon-import: standard output: %1").arg(SystemReason(error)));
}

}  // namespace

void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = DisplayName(text).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

QString OneLine(QString text) {
  for (QChar& c : text) {
    // C0 controls (tab, CR and LF among them), then DEL and the C1 range.
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
      c = QChar(QChar::ReplacementCharacter);
    }
  }
  return text;
}

void PrintLine(const QString& line) {
  Print(stderr, OneLine(line) + QLatin1Char('\n'));
}

QString FailureLine(const QString& description, const QString& subject) {
  // The description's first line; a line end in the file's own name does not
  // end it.
  QString text = description;
  QString shownGiven = subject;
  QString shownFull;
  if (!subject.isEmpty()) {
    const QString full = AbsoluteFileName(subject);
    shownGiven = OneLine(subject);
    shownFull = OneLine(full);
    // The one-line forms are put into the text before it is cut at the first line end, so a
    // newline inside the file's name does not end the line early.
    if (shownFull != full) text.replace(full, shownFull);
    if (shownGiven != subject) text.replace(subject, shownGiven);
  }
  QString line = text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
  if (!subject.isEmpty()) {
    for (const QString& prefix : {shownFull, shownGiven}) {
      // The name must be followed by a space or end the line. For subject "a.pptx", "a.pptx is
      // damaged." gives "tabulon-import: a.pptx: is damaged", while "a.pptx.bak is damaged." keeps
      // its form.
      if (line.startsWith(prefix) &&
          (line.size() == prefix.size() || line[prefix.size()] == QLatin1Char(' '))) {
        line = shownGiven + QStringLiteral(": ") + line.mid(prefix.size()).trimmed();
        break;
      }
    }
  }
  if (line.endsWith(QLatin1Char('.'))) line.chop(1);
  return QStringLiteral("tabulon-import: ") + line;
}

void PrintLeftOut(const QString& path, const std::vector<LeftOut>& leftOut) {
  if (leftOut.empty()) return;
  PrintLine(QStringLiteral("tabulon-import: ") + DescribeLeftOut(path, leftOut));
}

void PrintUsageError(const QString& problem) {
  Print(stderr, QStringLiteral("tabulon-import: %1\n"
                               "Try 'tabulon-import --help' for more information.\n")
                    .arg(problem));
}

bool WriteStandardOutput(const QByteArray& bytes) {
  if (g_standardOutputFailed) return false;
  if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
      static_cast<size_t>(bytes.size())) {
    StandardOutputFailed(errno);
    return false;
  }
  return true;
}

bool FinishStandardOutput() {
  if (g_standardOutputFailed) return false;
  // Cleared so that a stale errno is not reported. ferror also catches an earlier buffered write
  // that failed, and EIO is told when no call set errno.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    StandardOutputFailed(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace tabulon::cli
