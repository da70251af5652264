// The inflate-only floor: inflates the slide parts of every .pptx given
// (files or folders) with libzip, each part whole into one reused buffer, and
// does nothing with the bytes. Any reader of slide text must at least do this.
// Prints the number of bytes inflated.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/tools/InflateSlides.h"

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
      for (const auto& file : files)
        total += tabulon::bench::InflateSlideParts(file.c_str(), buffer);
    } else {
      total += tabulon::bench::InflateSlideParts(arg.c_str(), buffer);
    }
  }
  std::printf("%llu bytes of slide parts inflated\n", total);
  return 0;
}
