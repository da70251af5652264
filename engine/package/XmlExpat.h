#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/package/Xml.h"

struct XML_ParserStruct;

// The expat front: reads with expat the parts that the checking scanner does
// not take on (a processing instruction, CDATA, a document type, another
// encoding, an error), and reports the same events the scanner's parts give.
namespace tabulon::xml {

// Separates the namespace URI from the local name in the names expat reports.
// Expat refuses URIs that contain it (and so does the scanner), so the first
// one is the separator.
inline constexpr char kNamespaceSeparator = '|';

class ExpatParser {
 public:
  ExpatParser() = default;
  ~ExpatParser();
  ExpatParser(const ExpatParser&) = delete;
  ExpatParser& operator=(const ExpatParser&) = delete;

  // Parses the whole part, refusing document type and entity declarations and
  // nesting deeper than kMaxDepth. Returns false and fills `error` when the
  // part is not acceptable XML or the parse was stopped; what the handler
  // throws is thrown again once expat has let go.
  bool parse(char* data, std::size_t size, Handler& handler, ParseError& error);

  // The same for a document that arrives in pieces (Parser::parseStream).
  bool parseStream(const Source& read, Handler& handler, ParseError& error);

  // The namespace URI bound to `prefix` at the current point of the parse.
  std::string_view uriForPrefix(std::string_view prefix) const;

  // Stops the parse from inside a callback; the first problem given is the
  // one parse() reports.
  void stop(std::string problem);

 private:
  struct Callbacks;

  void reset(Handler& handler);
  bool failed(ParseError& error);

  XML_ParserStruct* parser_ = nullptr;
  Handler* handler_ = nullptr;
  int depth_ = 0;
  bool stopped_ = false;
  std::string problem_;
  std::exception_ptr exception_;
  // In-scope namespace declarations, innermost last: (prefix, uri).
  std::vector<std::pair<std::string, std::string>> bindings_;
  std::vector<Attribute> attributes_;
};

}  // namespace tabulon::xml
