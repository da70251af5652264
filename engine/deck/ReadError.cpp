/*
 * Turns a ReadError into the user's message naming the file. Each problem has a fixed wording,
 * most with the detail put in, each ending in a full stop. DamagedOrCutShort, and any value
 * outside the listed cases, leave the switch and take the closing "damaged or cut short" wording,
 * with the detail in parentheses. DescribeOutOfMemory reuses the ReadFailed wording.
 */
#include "engine/deck/ReadError.h"

namespace tabulon {

QString DescribeReadError(const QString& file, const ReadError& error) {
  const QString& detail = error.detail;
  switch (error.problem) {
    case ReadProblem::Damaged:
      return QStringLiteral("%1 is damaged: %2.").arg(file, detail);
    case ReadProblem::DamagedOrCutShort:
      break;
    case ReadProblem::PasswordProtected:
      return QStringLiteral("%1 is password-protected and cannot be read.").arg(file);
    case ReadProblem::RightsManaged:
      return QStringLiteral("%1 is rights-managed and cannot be read.").arg(file);
    case ReadProblem::PowerPoint95:
      return QStringLiteral("%1 was saved by PowerPoint 95 or older, which is not supported.")
          .arg(file);
    case ReadProblem::NotAPresentation:
      return QStringLiteral("%1 is not a presentation: %2.").arg(file, detail);
    case ReadProblem::Unsupported:
      return QStringLiteral("%1 uses %2 that cannot be read.").arg(file, detail);
    case ReadProblem::TooLarge:
      // With no detail the colon goes too: "FILE is too large to read."
      if (detail.isEmpty()) return QStringLiteral("%1 is too large to read.").arg(file);
      return QStringLiteral("%1 is too large to read: %2.").arg(file, detail);
    case ReadProblem::OpenFailed:
      return QStringLiteral("%1 cannot be opened: %2.").arg(file, detail);
    case ReadProblem::ReadFailed:
      return QStringLiteral("%1 cannot be read: %2.").arg(file, detail);
  }
  // Reached by DamagedOrCutShort, so Damaged("where") gives "FILE is damaged or cut short
  // (where)."
  return QStringLiteral("%1 is damaged or cut short (%2).").arg(file, detail);
}

QString DescribeOutOfMemory(const QString& file) {
  return DescribeReadError(file, {ReadProblem::ReadFailed, QStringLiteral("Out of memory")});
}

}  // namespace tabulon
