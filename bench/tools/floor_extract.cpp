// The floor of text extraction: inflates only the slide parts of every .pptx
// given (files or folders) and keeps the character data of their text runs
// with one expat pass. Writes the text, one run per line, to standard output.
// No shapes, no order, no fields: the least work any reader must do.
#include <expat.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/tools/InflateSlides.h"

namespace {

struct Scan {
  bool inText = false;
  std::string out;
};

void XMLCALL Start(void* data, const XML_Char* name, const XML_Char**) {
  const size_t n = std::strlen(name);
  if (n >= 2 && std::strcmp(name + n - 2, ":t") == 0) static_cast<Scan*>(data)->inText = true;
}
void XMLCALL End(void* data, const XML_Char* name) {
  auto* scan = static_cast<Scan*>(data);
  const size_t n = std::strlen(name);
  if (n >= 2 && std::strcmp(name + n - 2, ":t") == 0) {
    scan->inText = false;
    scan->out += "\r\n";
  }
}
void XMLCALL Chars(void* data, const XML_Char* s, int len) {
  auto* scan = static_cast<Scan*>(data);
  if (scan->inText) scan->out.append(s, static_cast<size_t>(len));
}

bool IsSlidePart(const char* name) {
  return std::strncmp(name, "ppt/slides/slide", 16) == 0 && std::strstr(name, ".xml") != nullptr &&
         std::strstr(name, "_rels") == nullptr;
}

void Extract(const std::string& path, std::vector<char>& buffer) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if (!IsSlidePart(st.name)) continue;
    buffer.resize(st.size);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) continue;
    const zip_int64_t got = zip_fread(file, buffer.data(), st.size);
    zip_fclose(file);
    if (got < 0) continue;
    Scan scan;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &scan);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Chars);
    XML_Parse(parser, buffer.data(), static_cast<int>(got), 1);
    XML_ParserFree(parser);
    std::fwrite(scan.out.data(), 1, scan.out.size(), stdout);
  }
  zip_close(archive);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char> buffer;
  for (const std::string& deck : tabulon::bench::DecksGiven(argc, argv)) Extract(deck, buffer);
  return 0;
}
