#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace tabulon::bench {

// The folder of generated decks: TABULON_BENCH_DECKS, or bench-corpus in the
// build tree, where bench/run-whole.sh writes them.
inline QString DeckDir() {
  const QString dir = qEnvironmentVariable("TABULON_BENCH_DECKS");
  if (!dir.isEmpty()) return dir;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return QString::fromStdString((exe.parent_path().parent_path() / "bench-corpus").string());
}

// Every .pptx deck of that folder, by name.
inline const std::vector<QString>& Decks() {
  static const std::vector<QString> paths = [] {
    std::vector<QString> out;
    const QDir dir(DeckDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.pptx")}, QDir::Files, QDir::Name)) {
      out.push_back(dir.filePath(name));
    }
    return out;
  }();
  return paths;
}

}  // namespace tabulon::bench
