#pragma once

#include <QString>
#include <QStringList>

#include "cli/Arguments.h"

namespace tabulon::cli {

// The csv and jsonl outputs: files are read ahead on the reading threads and
// taken in list order. Returns the exit status.
int WriteText(const QStringList& files, const ImportOptions& options);

// --dump-text: writes the text of one presentation, byte for byte as UTF-8.
// Returns the exit status.
int DumpText(const QString& path, const Include& include = {});

}  // namespace tabulon::cli
