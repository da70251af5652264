// The inflate-only floor, shared by the inflate_floor tool and the text pass
// benchmark: the slide parts of a .pptx inflated with libzip, each part whole
// into one reused buffer, and nothing done with the bytes.
#pragma once

#include <zip.h>

#include <cstring>
#include <vector>

namespace tabulon::bench {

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
