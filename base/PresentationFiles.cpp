/*
 * Tests names against the shared list of presentation extensions, and joins that list, in its own
 * order, into a space-separated "*.ppt *.pptx ..." filter.
 */
#include "base/PresentationFiles.h"

#include <QStringList>

namespace tabulon {

bool HasPresentationExtension(QStringView name) {
  for (const QStringView extension : kPresentationExtensions) {
    if (name.endsWith(extension, Qt::CaseInsensitive)) return true;
  }
  return false;
}

QString PresentationFilePatterns() {
  QStringList patterns;
  for (const QStringView extension : kPresentationExtensions) {
    patterns.append(QLatin1Char('*') + extension.toString());
  }
  return patterns.join(QLatin1Char(' '));
}

}  // namespace tabulon
