/*
 * Checks a proposed sheet name against the workbook rules in a fixed order (empty, length,
 * forbidden characters, an apostrophe at either end, the reserved name, then a clash with another
 * sheet regardless of letter case) and returns the first problem as a message, or an empty string
 * when there is none. SheetNameForFile repairs a file's base name to the same rules instead of
 * refusing it, but does not check it against other sheets.
 */
#include "engine/spreadsheet/SheetNames.h"

#include <QFileInfo>

namespace tabulon {

namespace {

bool IsForbidden(QChar c) {
  return QStringLiteral(":\\/?*[]").contains(c);
}

bool IsReserved(const QString& name) {
  return name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString SheetNameProblem(const QString& name, const std::vector<QString>& others) {
  if (name.isEmpty()) return QStringLiteral("A sheet name cannot be empty.");
  if (name.size() > kLongestSheetName) {
    // The length is counted in QString units (UTF-16 code units), so a character outside the Basic
    // Multilingual Plane counts as two.
    return QStringLiteral("The sheet name \"%1\" is longer than 31 characters.").arg(name);
  }
  for (QChar c : name) {
    if (IsForbidden(c)) {
      return QStringLiteral(
                 "The sheet name \"%1\" contains \"%2\"; a sheet name cannot contain "
                 ": \\ / ? * [ or ].")
          .arg(name, c);
    }
  }
  if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
    return QStringLiteral("The sheet name \"%1\" begins or ends with an apostrophe.").arg(name);
  }
  if (IsReserved(name)) {
    return QStringLiteral("The sheet name \"%1\" is reserved.").arg(name);
  }
  for (const QString& other : others) {
    if (other.compare(name, Qt::CaseInsensitive) == 0) {
      return QStringLiteral("The sheet name \"%1\" is already taken by the sheet \"%2\".")
          .arg(name, other);
    }
  }
  return {};
}

QString SheetNameForFile(const QString& path) {
  QString name = QFileInfo(path).completeBaseName();
  for (QChar& c : name) {
    if (IsForbidden(c)) c = u'_';
  }
  while (name.startsWith(u'\'')) name.remove(0, 1);
  // Leading apostrophes go before the cut so that up to 31 useful characters stay, and trailing
  // ones after it, because the cut can leave one at the end: a 40-character name with an
  // apostrophe at position 31 ends up 30 long.
  name.truncate(kLongestSheetName);
  while (name.endsWith(u'\'')) name.chop(1);
  if (name.isEmpty() || IsReserved(name)) {
    return QStringLiteral("Sheet1");
  }
  return name;
}

}  // namespace tabulon
