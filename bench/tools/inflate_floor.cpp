// The inflate-only floor: inflates the slide parts of every .pptx given
// (files or folders) with libzip, each part whole into one reused buffer, and
// does nothing with the bytes. Any reader of slide text must at least do this.
// Prints the number of bytes inflated.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/tools/InflateSlides.h"

int main(int argc, char** argv) {
  std::vector<char> buffer;
  unsigned long long total = 0;
  for (const std::string& deck : tabulon::bench::DecksGiven(argc, argv)) {
    total += tabulon::bench::InflateSlideParts(deck.c_str(), buffer);
  }
  std::printf("%llu bytes of slide parts inflated\n", total);
  return 0;
}
