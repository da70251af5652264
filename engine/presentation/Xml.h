#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tabulon::xml {

// The namespaces the readers look at. Strict OOXML namespaces map onto their
// transitional twins, so the readers compare one value for both.
enum class Ns : unsigned char {
  None,          // no namespace (unprefixed attributes)
  Other,         // any namespace not listed here
  Pml,           // PresentationML main
  Dml,           // DrawingML main
  OfficeRel,     // relationship ids (r:id)
  PackageRel,    // package relationships (.rels parts)
  ContentTypes,  // [Content_Types].xml
  Mc,            // markup compatibility
  Office,        // ODF office:
  Draw,          // ODF draw:
  Text,          // ODF text:
  Presentation,  // ODF presentation:
  Manifest,      // ODF manifest:
  Dr3d,          // ODF dr3d:
  Table,         // ODF table:
};

Ns NamespaceOf(std::string_view uri);

// An element or attribute name as the parser reports it.
struct Name {
  Ns ns = Ns::None;
  std::string_view local;

  bool is(Ns n, std::string_view l) const { return ns == n && local == l; }
};

// The attributes of one start tag.
class Attributes {
 public:
  explicit Attributes(const char** raw) : raw_(raw) {}
  // The value of the attribute, or nullptr when absent.
  const char* get(Ns ns, std::string_view local) const;

 private:
  const char** raw_;
};

// Receives the events of one part. Elements are reported with resolved
// namespaces; text arrives in pieces that the handler must join.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual void startElement(const Name& name, const Attributes& attributes) = 0;
  virtual void endElement() = 0;
  virtual void characters(std::string_view text) = 0;
};

// Limits that keep a hostile part from using unbounded time or memory.
inline constexpr int kMaxDepth = 256;

// Fills `buffer` with up to `capacity` bytes of the part, returns how many
// (0 at the end). Throws on failure.
using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// A parse that failed: the problem in plain words ("line 3: mismatched tag").
struct ParseError {
  std::string problem;
};

// Parses one XML part. Document type declarations are refused (which also
// removes entity expansion), and so is nesting deeper than kMaxDepth. Returns
// false and fills `error` when the part is not acceptable XML. `resolvePrefix`
// support: the handler may call Parser::uriForPrefix during its callbacks.
class Parser {
 public:
  Parser();
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  bool parse(const Source& source, Handler& handler, ParseError& error);
  // Parses a whole document held in memory in one piece. The parser then never
  // scans a token twice, so time grows with the size of the document only,
  // however long a single token (a comment, a text run) is.
  bool parseWhole(std::string_view document, Handler& handler, ParseError& error);

  // The namespace URI bound to `prefix` at the current point of the parse
  // (empty when unbound). Only valid inside a handler callback.
  std::string_view uriForPrefix(std::string_view prefix) const;

  // Stops the parse from inside a callback; parse() then returns false with
  // this problem.
  void abort(std::string problem);

 private:
  // Fills `error` from the parse that just failed (or rethrows the handler's
  // own failure) and returns false.
  bool failed(ParseError& error);
  struct Impl;
  Impl* impl_;
};

}  // namespace tabulon::xml
