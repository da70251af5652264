#include "engine/SlideText.h"

#include "engine/presentation/PresentationApplication.h"

namespace tabulon {

QString GetPowerPointText(const QString& path) {
  // Start the application, then reach the running instance: the same one.
  // The first reference only makes it visible; the second does the rest.
  const auto ppApp = PresentationApplication::Create();
  const auto pp = PresentationApplication::GetRunning();
  ppApp->setVisible(true);

  pp->open(path);
  QString text;
  const int slideCount = pp->slidesCount();
  for (int s = 1; s <= slideCount; ++s) {
    const int shapeCount = pp->shapesCount(s);
    for (int k = 1; k <= shapeCount; ++k) {
      if (pp->hasTextFrame(s, k)) {
        text += pp->text(s, k);
        text += QStringLiteral("\r\n");
      }
    }
  }
  pp->save();
  pp->quit();
  return text;
}

QString MarkColumns(const QString& text, const SeparatorOptions& options) {
  QString separator;
  if (options.option2) {
    separator = QStringLiteral(" ");
  } else if (options.option3) {
    separator = QStringLiteral(",");
  } else if (options.option4) {
    separator = options.text1;
  } else if (options.option7) {
    separator = QStringLiteral("\t");
  }
  // An empty separator marks nothing (it would otherwise match everywhere).
  if (separator.isEmpty()) return text;
  QString marked = text;
  // QString::replace scans left to right and resumes after each match, so
  // occurrences never overlap.
  marked.replace(separator, QString(kColumnMark), Qt::CaseSensitive);
  return marked;
}

}  // namespace tabulon
