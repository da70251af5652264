// Writes one sample presentation (.pptx or .odp) from a small text
// description, so that the sample decks are built from sources kept here.
//
//   make_deck SOURCE.deck OUTPUT.pptx|OUTPUT.odp
//
// The description, one item a line ("#" starts a comment line):
//   slide          a new slide
//   title TEXT     the slide's title
//   body           a new bulleted placeholder; "- " lines are level 1,
//                  "-- " lines level 2
//   box            a new plain text box; "| " lines are its paragraphs
// In TEXT, "\t" is a tab, "\n" a line break inside the paragraph and "\\" a
// backslash. The text shapes of a slide stand side by side below the title.
// The output is the same for the same description: every entry of the
// package carries one fixed date.
//
//   make_deck --bench COUNT FOLDER SEED
//   make_deck --bench-rich COUNT FOLDER SEED
//
// writes COUNT realistic decks for the benchmarks instead (BenchDecks.cpp);
// --bench-rich the same decks with charts and SmartArt diagrams on some of
// their slides.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchDecks.h"
#include "DeckWriter.h"

namespace deck {
namespace {

std::string Unescape(const std::string& text, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) Fail(where + ": a backslash ends the line");
    switch (text[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\v';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        Fail(where + ": unknown escape \\" + text[i]);
    }
  }
  return out;
}

std::vector<Slide> ReadDeck(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<Slide> slides;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    if (line.empty() || line[0] == '#') continue;
    if (line == "slide") {
      slides.emplace_back();
      continue;
    }
    if (slides.empty()) Fail(where + ": text before the first slide");
    auto& shapes = slides.back().shapes;
    if (line.rfind("title ", 0) == 0) {
      shapes.push_back(
          MakeShape(Shape::Title, {MakeParagraph(0, Unescape(line.substr(6), where))}));
    } else if (line == "body") {
      shapes.push_back(MakeShape(Shape::Body));
    } else if (line == "box") {
      shapes.push_back(MakeShape(Shape::Box));
    } else if (line.rfind("-- ", 0) == 0 || line.rfind("- ", 0) == 0 || line.rfind("| ", 0) == 0) {
      if (shapes.empty() || shapes.back().kind == Shape::Title) Fail(where + ": no body or box");
      const int level = line[1] == '-' ? 1 : 0;
      shapes.back().paragraphs.push_back(
          MakeParagraph(level, Unescape(line.substr(level + 2), where)));
    } else {
      Fail(where + ": cannot read \"" + line + "\"");
    }
  }
  if (slides.empty()) Fail(path + ": no slide");
  return slides;
}

}  // namespace
}  // namespace deck

int main(int argc, char** argv) {
  using namespace deck;
  const bool rich = argc == 5 && std::strcmp(argv[1], "--bench-rich") == 0;
  if (argc == 5 && (rich || std::strcmp(argv[1], "--bench") == 0)) {
    WriteBenchDecks(std::atoi(argv[2]), argv[3], std::strtoul(argv[4], nullptr, 10), rich);
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: make_deck SOURCE.deck OUTPUT.pptx|OUTPUT.odp\n"
                 "       make_deck --bench COUNT FOLDER SEED\n"
                 "       make_deck --bench-rich COUNT FOLDER SEED\n";
    return 2;
  }
  const std::vector<Slide> slides = ReadDeck(argv[1]);
  const std::string output = argv[2];
  auto endsWith = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    return output.size() >= n && output.compare(output.size() - n, n, suffix) == 0;
  };
  if (endsWith(".pptx")) {
    WritePptx(slides, output);
  } else if (endsWith(".odp")) {
    WriteOdp(slides, output);
  } else {
    std::cerr << "make_deck: the output must end in .pptx or .odp\n";
    return 2;
  }
  return 0;
}
