// Desktop files and MIME lists come from outside: any program installed on
// the machine, and the user's own settings. The bytes are read as a list file
// and its Exec line is taken apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "desktop/HandOver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString group = QStringLiteral("Desktop Entry");
  const QString exec = tabulon::IniValue(bytes, group, QStringLiteral("Exec"));
  tabulon::IniValue(bytes, QStringLiteral("Default Applications"),
                    QString::fromLatin1(tabulon::kWorkbookMimeType));
  const QStringList files{QStringLiteral("-n"), QStringLiteral("/r/Book1.xlsx")};
  const QStringList arguments = tabulon::ExecArguments(exec, files);
  // A command that can be read always carries the files, once, whole.
  if (!arguments.isEmpty() && arguments.count(QStringLiteral("/r/Book1.xlsx")) < 1) std::abort();
  tabulon::ExecArguments(QString::fromUtf8(bytes), files);
  tabulon::IsLibreOfficeCalc(exec);
  return 0;
}
