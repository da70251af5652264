/*
 * Turns the text of the split option into the column separator that the import run splits each
 * line by.
 */
#include "cli/CommandHost.h"

namespace tabulon::cli {

// Any text not matched below, such as "none", returns the separator as default-constructed.
ColumnSplit CliHost::Separator(const QString& split) {
  ColumnSplit separator;
  if (split == QLatin1String("space")) {
    separator.split = Split::Space;
  } else if (split == QLatin1String("comma")) {
    separator.split = Split::Comma;
  } else if (split == QLatin1String("tab")) {
    separator.split = Split::Tab;
  } else if (split.startsWith(QLatin1String("text="))) {
    separator.split = Split::Text;
    // mid(5) drops the five characters of "text=", so "text=;;" gives ";;".
    separator.text = split.mid(5);
  }
  return separator;
}

}  // namespace tabulon::cli
