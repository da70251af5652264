// What the floors of the benchmarks share: the decks named on a command line,
// and the inflate-only floor (the slide parts of a .pptx inflated with
// libzip, each part whole into one reused buffer, nothing done with the
// bytes), used by the inflate_floor tool and the text pass benchmark.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::bench {

// The decks the arguments name, in order: a file as given, a folder as its
// .pptx files sorted by name.
inline std::vector<std::string> DecksGiven(int argc, char** argv) {
  std::vector<std::string> decks;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path arg(argv[a]);
    if (!std::filesystem::is_directory(arg)) {
      decks.push_back(arg.string());
      continue;
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(arg)) {
      if (entry.path().extension() == ".pptx") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    decks.insert(decks.end(), files.begin(), files.end());
  }
  return decks;
}

inline bool IsSlidePart(const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(name, "ppt/slides/slide", 16) == 0 && n > 4 &&
         std::strcmp(name + n - 4, ".xml") == 0;
}

// Inflates every slide part of the deck at `path` into `buffer`; returns the
// bytes inflated (0 for a file that is no zip package).
inline unsigned long long InflateSlideParts(const char* path, std::vector<char>& buffer) {
  int error = 0;
  zip_t* archive = zip_open(path, ZIP_RDONLY, &error);
  if (archive == nullptr) return 0;
  unsigned long long total = 0;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if (!IsSlidePart(st.name)) continue;
    if (buffer.size() < st.size) buffer.resize(st.size);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) continue;
    const zip_int64_t got = zip_fread(file, buffer.data(), st.size);
    zip_fclose(file);
    if (got > 0) total += static_cast<unsigned long long>(got);
  }
  zip_discard(archive);
  return total;
}

}  // namespace tabulon::bench
