/*
 * Assembles an error report's text from its description, procedure text and step number;
 * ErrorReport::text passes its own fields through.
 */
#include "base/ErrorReport.h"

namespace tabulon {

QString BuildErrorMessage(const QString& description, const QString& procedureText, int step) {
  // No space is added before "at line": each procedure text ends in one.
  return description + QStringLiteral("\r\n") + procedureText + QStringLiteral("at line ") +
         QString::number(step) + QStringLiteral("\r\r") +
         QStringLiteral("Please email screenshot of this message to ") +
         QLatin1String(kSupportAddress);
}

QString ErrorReport::text() const {
  return BuildErrorMessage(description, procedureText, line);
}

}  // namespace tabulon
