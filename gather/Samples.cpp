#include "gather/Samples.h"

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/Settings.h"
#include "gather/FolderWalk.h"

namespace tabulon {

namespace {

constexpr QChar kListSeparator = u'|';

void CheckLength(qsizetype length) {
  if (length > kMaxScrambledBytes) {
    throw Failure(QStringLiteral("Overflow: the sample list has %1 characters, more than %2")
                      .arg(length)
                      .arg(kMaxScrambledBytes));
  }
}

void CheckKey(const QByteArray& key) {
  if (key.isEmpty()) throw Failure(QStringLiteral("Invalid procedure call: the key is empty"));
}

}  // namespace

QString ScrambleText(const QString& text, const QString& key, UserInterface* ui) {
  // The list holds paths: their bytes, as the system gave them (a name that
  // is not UTF-8 included), and a U+FEFF at the start kept as any character.
  const QByteArray bytes = FileNameBytes(text);
  const QByteArray keyBytes = key.toUtf8();
  CheckKey(keyBytes);
  CheckLength(bytes.size());
  QString result;
  result.reserve(bytes.size());
  qsizetype k = 0;
  for (const char byte : bytes) {
    int v = static_cast<unsigned char>(byte) + static_cast<unsigned char>(keyBytes[k]);
    k = (k + 1) % keyBytes.size();
    if (v >= 256) v -= 255;
    result.append(QChar(char16_t(v)));
    if (ui) ui->processEvents();
  }
  return result;
}

QString UnscrambleText(const QString& text, const QString& key, UserInterface* ui) {
  const QByteArray keyBytes = key.toUtf8();
  CheckKey(keyBytes);
  CheckLength(text.size());
  QByteArray bytes;
  bytes.reserve(text.size());
  qsizetype k = 0;
  for (const QChar c : text) {
    // A character outside the byte range cannot come from ScrambleText.
    const int d = c.unicode() <= 0xFF ? c.unicode() : '?';
    int v = d - static_cast<unsigned char>(keyBytes[k]);
    k = (k + 1) % keyBytes.size();
    if (v <= 0) v += 255;
    bytes.append(char(v));
    if (ui) ui->processEvents();
  }
  return FileNameFromBytes(bytes);
}

QString SamplesFolder(const QString& programFolder) {
  return programFolder + QStringLiteral("/Samples");
}

QString SampleListText(const QString& programFolder) {
  const QString folder = SamplesFolder(programFolder);
  QStringList paths;
  for (const QString& name : GetFilesInFolder(folder, QStringLiteral("*.*"))) {
    QString path = folder + u'/' + name;
    // A bar within a path is written twice, so that it is not taken for the
    // bar between two paths. Every recorded path begins with "/", so a bar
    // between paths is never followed by another.
    path.replace(kListSeparator, QStringLiteral("||"));
    paths.append(path);
  }
  return paths.join(kListSeparator);
}

void BuildSampleList(const QString& programFolder) {
  SaveSetting(setting::kSnapshot,
              ScrambleText(SampleListText(programFolder), QLatin1String(kScrambleKey)));
}

QStringList RecordedSamples(UserInterface* ui) {
  const QString text =
      UnscrambleText(GetSetting(setting::kSnapshot), QLatin1String(kScrambleKey), ui);
  if (text.isEmpty()) return {};
  QStringList paths(1);
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != kListSeparator) {
      paths.last().append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == kListSeparator) {
      paths.last().append(kListSeparator);
      ++i;
    } else {
      paths.append(QString());
    }
  }
  return paths;
}

}  // namespace tabulon
