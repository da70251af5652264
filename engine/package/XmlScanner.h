#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/package/Xml.h"

// The checking scanner. It reads the XML that packages hold (UTF-8, elements,
// attributes, the five predefined entities, character references, comments,
// an XML declaration) and checks all of it as expat would: names, nesting,
// namespaces, duplicate attributes, references and every character. It takes
// nothing on that it cannot check in full; for those parts it gives up, and
// expat reads the part instead (see Parser).
namespace tabulon::xml {

struct Binding {
  std::string_view prefix;  // "" for the default namespace
  std::string_view uri;     // "" when the default namespace is undeclared
  Ns ns;
};

struct Event {
  enum Kind : unsigned char { Start, End, Text };
  Kind kind;
  bool decode;  // Text: holds references or carriage returns
  Ns ns;        // Start
  std::uint32_t length;
  char* data;               // Start: local name; Text: the raw text
  std::uint32_t first;      // Start: first attribute; End: declarations to drop
  std::uint32_t count;      // Start: attributes
  std::uint32_t firstDecl;  // Start: first namespace declaration
  std::uint32_t declCount;  // Start: namespace declarations
};

struct RawAttribute {
  Ns ns;
  std::string_view local;
  char* value;
  std::uint32_t length;
  bool decode;
};

// Decodes checked text or an attribute value where it lies and returns its
// new length: references are replaced, line ends normalised, and in an
// attribute value every white-space character becomes a space.
std::size_t Decode(char* s, std::size_t n, bool attribute);

class Scanner {
 public:
  Scanner();
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Reads and checks the whole part. Returns false when the scanner does not
  // take the part on; otherwise its events are in the lists below, text and
  // attribute values still raw where they lie (see Decode).
  bool scan(char* data, std::size_t size);

  const std::vector<Event>& events() const;
  const std::vector<RawAttribute>& attributes() const;
  const std::vector<Binding>& declarations() const;  // in document order

  // Lets go of lists that a large part grew.
  void releaseLargeLists();

 private:
  class Checker;
  std::unique_ptr<Checker> checker_;
};

// This thread's scanner while a part is scanned and replayed. The scanner's
// lists are kept from part to part: fresh lists for every part would cost new
// pages from the system each time, which for a deck of many parts full of
// elements costs more than reading them. A part parsed while another on the
// same thread is (from inside a handler) gets a scanner of its own.
class ThreadScanner {
 public:
  ThreadScanner();
  ~ThreadScanner();
  ThreadScanner(const ThreadScanner&) = delete;
  ThreadScanner& operator=(const ThreadScanner&) = delete;

  Scanner& get() { return *scanner_; }

  // Lets go of the lists this thread's scanner grew for a large part, unless
  // a parse is using them. Called once a deck is read, not after every part:
  // the next part would grow them again.
  static void ReleaseLargeLists();

 private:
  std::optional<Scanner> own_;
  Scanner* scanner_;
};

}  // namespace tabulon::xml
