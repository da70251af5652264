// The inflate-only floor: inflates the slide parts of every .pptx given
// (files or folders) with libzip, each part whole into one reused buffer, and
// does nothing with the bytes. Any reader of slide text must at least do this.
// Prints the number of bytes inflated.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool IsSlidePart(const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(name, "ppt/slides/slide", 16) == 0 && n > 4 &&
         std::strcmp(name + n - 4, ".xml") == 0;
}

unsigned long long Inflate(const std::string& path, std::vector<char>& buffer) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return 0;
  unsigned long long total = 0;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if (!IsSlidePart(st.name)) continue;
    if (buffer.size() < st.size) buffer.resize(st.size);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) continue;
    const zip_int64_t got = zip_fread(file, buffer.data(), st.size);
    zip_fclose(file);
    if (got > 0) total += static_cast<unsigned long long>(got);
  }
  zip_discard(archive);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char> buffer;
  unsigned long long total = 0;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path arg(argv[a]);
    if (std::filesystem::is_directory(arg)) {
      std::vector<std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.path().extension() == ".pptx") files.push_back(entry.path().string());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) total += Inflate(file, buffer);
    } else {
      total += Inflate(arg.string(), buffer);
    }
  }
  std::printf("%llu bytes of slide parts inflated\n", total);
  return 0;
}
