#include "cli/CommandHost.h"

namespace tabulon::cli {

SeparatorOptions CliHost::Separator(const QString& split) {
  SeparatorOptions separator;
  if (split == QLatin1String("space")) {
    separator.option2 = true;
  } else if (split == QLatin1String("comma")) {
    separator.option3 = true;
  } else if (split == QLatin1String("tab")) {
    separator.option7 = true;
  } else if (split.startsWith(QLatin1String("text="))) {
    separator.option4 = true;
    separator.text1 = split.mid(5);
  }
  return separator;
}

}  // namespace tabulon::cli
