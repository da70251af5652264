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
  Chart,         // ODF chart:
  Style,         // ODF style:
  Xlink,         // XLink (xlink:href)
};

Ns NamespaceOf(std::string_view uri);

// An element or attribute name as the parser reports it.
struct Name {
  Ns ns = Ns::None;
  std::string_view local;

  bool is(Ns n, std::string_view l) const { return ns == n && local == l; }
};

// One attribute of a start tag; namespace declarations are not attributes.
struct Attribute {
  Name name;
  const char* value;  // decoded and normalised, ends with a NUL
};

// The attributes of one start tag, in document order.
class Attributes {
 public:
  Attributes(const Attribute* items, std::size_t count) : items_(items), count_(count) {}
  // The value of the attribute, or nullptr when absent.
  const char* get(Ns ns, std::string_view local) const;
  std::size_t size() const { return count_; }
  const Attribute& operator[](std::size_t i) const { return items_[i]; }

 private:
  const Attribute* items_;
  std::size_t count_;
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

// A document parsed as it arrives holds no single token (a start tag with
// its attributes, a comment, a processing instruction) longer than this:
// the parser keeps a token whole until it ends.
inline constexpr std::size_t kMaxStreamedToken = 32u << 20;

// A parse that failed: the problem in plain words ("line 3: mismatched tag").
struct ParseError {
  std::string problem;
  // The document went past a limit of size (kMaxStreamedToken) rather than
  // being wrong.
  bool tooLarge = false;
};

// Where a document parsed as it arrives comes from: fills at most `room`
// bytes at `buffer` and returns how many, 0 at the document's end. It may
// throw; the parse then stops and the exception goes on to the caller.
using Source = std::function<std::size_t(char* buffer, std::size_t room)>;

// Parses one XML part held in memory. Document type declarations are refused
// (which also removes entity expansion), save the plain one older office
// suites wrote, which names an outside DTD and declares nothing in place: it
// is read as white space, and the DTD is never loaded. Nesting deeper than
// kMaxDepth is refused too. Returns false and fills `error` when the part is not acceptable
// XML. The handler may call uriForPrefix during its callbacks.
//
// A part is first read by a scanner of the plain XML that packages hold; it
// checks the whole part before the handler sees the first event, and hands
// anything it does not take on in full (a processing instruction, CDATA, a
// document type, another encoding, an error) to expat, which then reads the
// part from the start (XmlScanner.h, XmlExpat.h). Either way the handler sees
// the same events.
class Parser {
 public:
  Parser();
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Parses `size` bytes at `data` in one piece, so that time grows with the
  // size of the document only, however long a single token (a comment, a
  // text run) is. The bytes are rewritten: text and attribute values are
  // decoded where they lie.
  bool parseWhole(char* data, std::size_t size, Handler& handler, ParseError& error);

  // Parses a document as `read` gives it, piece by piece, so that it never
  // lies whole in memory: expat reads it (the scanner needs a whole part).
  // Time still grows with the size alone: a token that spans pieces is read
  // on with pieces as large as what the parser holds of it. A token longer
  // than kMaxStreamedToken fails the parse with `error.tooLarge` set.
  bool parseStream(const Source& read, Handler& handler, ParseError& error);

  // The namespace URI bound to `prefix` at the current point of the parse
  // (empty when unbound). Only valid inside a handler callback.
  std::string_view uriForPrefix(std::string_view prefix) const;

  // Stops the parse from inside a callback; parseWhole() then returns false
  // with this problem.
  void abort(std::string problem);

  // For tests and fuzzing: whether parses may use the scanner (they do by
  // default), and whether the last parse was read by it.
  void setScannerEnabled(bool enabled);
  bool lastParseScanned() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace tabulon::xml
