#include "engine/package/Xml.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/package/XmlExpat.h"
#include "engine/package/XmlScanner.h"

namespace tabulon::xml {

namespace {

struct KnownNamespace {
  std::string_view uri;
  Ns ns;
};

constexpr KnownNamespace kKnown[] = {
    {"http://schemas.openxmlformats.org/presentationml/2006/main", Ns::Pml},
    {"http://purl.oclc.org/ooxml/presentationml/main", Ns::Pml},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::Dml},
    {"http://purl.oclc.org/ooxml/drawingml/main", Ns::Dml},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::OfficeRel},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::OfficeRel},
    {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::PackageRel},
    {"http://schemas.openxmlformats.org/package/2006/content-types", Ns::ContentTypes},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::Mc},
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", Ns::Office},
    {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", Ns::Draw},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", Ns::Text},
    {"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0", Ns::Presentation},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", Ns::Manifest},
    {"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0", Ns::Dr3d},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", Ns::Table},
    {"urn:oasis:names:tc:opendocument:xmlns:chart:1.0", Ns::Chart},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", Ns::Style},
    {"http://www.w3.org/1999/xlink", Ns::Xlink},
};

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A character of a public identifier, as XML allows them (the quote aside).
bool IsPubidChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c == ' ' || c == '\r' || c == '\n' ||
         std::string_view("-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
}

// The document type declaration that older office suites wrote at the head
// of their parts, naming a DTD of theirs and declaring nothing in place:
//   <!DOCTYPE manifest:manifest PUBLIC "-//OpenOffice.org//DTD Manifest 1.0//EN"
//   "Manifest.dtd">
// Such a declaration changes nothing the part says, so it is blanked where it
// lies (white space in its place, line ends kept) and the part is read as if
// it had none; the DTD it names is never loaded. Only this narrow shape is
// blanked: a name and an optional external identifier in plain ASCII, after
// the XML declaration, comments and processing instructions. A declaration
// with an internal subset, which may declare entities, or of any other shape
// is left in place for the parse to refuse.
void BlankExternalDoctype(char* data, std::size_t size) {
  char* p = data;
  char* const end = data + size;
  auto at = [&](std::string_view s) {
    return static_cast<std::size_t>(end - p) >= s.size() && std::string_view(p, s.size()) == s;
  };
  auto skipPast = [&](std::string_view close) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    const std::size_t found = rest.find(close);
    if (found == std::string_view::npos) return false;
    p += found + close.size();
    return true;
  };
  auto skipSpace = [&] {
    const char* start = p;
    while (p < end && IsXmlSpace(*p)) ++p;
    return p > start;
  };
  // A quoted literal whose characters all pass `allowed`.
  auto literal = [&](bool (*allowed)(char)) {
    if (p >= end || (*p != '"' && *p != '\'')) return false;
    const char quote = *p++;
    while (p < end && *p != quote) {
      if (!allowed(*p)) return false;
      ++p;
    }
    if (p >= end) return false;
    ++p;
    return true;
  };
  auto systemChar = [](char c) { return c >= 0x20 && c <= 0x7E; };

  if (at("\xEF\xBB\xBF")) p += 3;
  if (at("<?xml") && !skipPast("?>")) return;
  for (;;) {
    skipSpace();
    if (at("<!--")) {
      if (!skipPast("-->")) return;
    } else if (at("<?")) {
      if (!skipPast("?>")) return;
    } else {
      break;
    }
  }
  if (!at("<!DOCTYPE")) return;
  char* const start = p;
  p += 9;
  if (!skipSpace() || p >= end || !IsNameStart(*p)) return;
  while (p < end && IsNameChar(*p)) ++p;
  if (skipSpace()) {
    if (at("PUBLIC")) {
      p += 6;
      if (!skipSpace() || !literal(&IsPubidChar) || !skipSpace() || !literal(systemChar)) return;
    } else if (at("SYSTEM")) {
      p += 6;
      if (!skipSpace() || !literal(systemChar)) return;
    }
    skipSpace();
  }
  if (!at(">")) return;
  ++p;
  for (char* c = start; c < p; ++c) {
    if (*c != '\n' && *c != '\r') *c = ' ';
  }
}

}  // namespace

Ns NamespaceOf(std::string_view uri) {
  for (const KnownNamespace& known : kKnown) {
    if (known.uri.size() == uri.size() && known.uri == uri) return known.ns;
  }
  return Ns::Other;
}

const char* Attributes::get(Ns ns, std::string_view local) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (items_[i].name.ns == ns && items_[i].name.local == local) return items_[i].value;
  }
  return nullptr;
}

// A part goes to the checking scanner first (XmlScanner.cpp); what it does not
// take on goes to expat (XmlExpat.cpp).
struct Parser::Impl {
  ExpatParser expat;
  bool scannerEnabled = true;
  bool scanned = false;  // the part is the scanner's: its events are replayed
  // The replay of a scanned part.
  Handler* handler = nullptr;
  bool stopped = false;
  std::string problem;
  // In-scope namespace declarations, innermost last: (prefix, uri).
  std::vector<std::pair<std::string_view, std::string_view>> scannedBindings;
  std::vector<Attribute> attributes;

  // Hands the events of a scanned part to the handler. The part was checked
  // whole, so only the handler can stop it now (by throwing or aborting).
  bool replay(const Scanner& scan, ParseError& error) {
    for (const Event& e : scan.events()) {
      switch (e.kind) {
        case Event::Start: {
          for (std::uint32_t i = 0; i < e.declCount; ++i) {
            const Binding& b = scan.declarations()[e.firstDecl + i];
            scannedBindings.emplace_back(b.prefix, b.uri);
          }
          attributes.clear();
          for (std::uint32_t i = 0; i < e.count; ++i) {
            const RawAttribute& r = scan.attributes()[e.first + i];
            std::size_t length = r.length;
            if (r.decode) length = Decode(r.value, length, true);
            r.value[length] = '\0';  // the closing quote, or past the decoded end
            attributes.push_back(Attribute{Name{r.ns, r.local}, r.value});
          }
          handler->startElement(Name{e.ns, std::string_view(e.data, e.length)},
                                Attributes(attributes.data(), attributes.size()));
          break;
        }
        case Event::End:
          handler->endElement();
          scannedBindings.resize(scannedBindings.size() - e.first);
          break;
        case Event::Text: {
          std::size_t length = e.length;
          if (e.decode) length = Decode(e.data, length, false);
          handler->characters(std::string_view(e.data, length));
          break;
        }
      }
      if (stopped) {
        error.problem = problem;
        return false;
      }
    }
    return true;
  }
};

Parser::Parser() : impl_(new Impl) {}

Parser::~Parser() {
  delete impl_;
  // Lists grown by a large part are let go with the parser, once its deck is
  // read, not after every part: the next part would grow them again.
  ThreadScanner::ReleaseLargeLists();
}

bool Parser::parseWhole(char* data, std::size_t size, Handler& handler, ParseError& error) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error.problem = "the part is too large";
    return false;
  }
  impl_->scanned = false;
  BlankExternalDoctype(data, size);
  if (impl_->scannerEnabled) {
    ThreadScanner scanner;
    if (scanner.get().scan(data, size)) {
      impl_->scanned = true;
      impl_->handler = &handler;
      impl_->stopped = false;
      impl_->problem.clear();
      impl_->scannedBindings.clear();
      return impl_->replay(scanner.get(), error);
    }
  }
  return impl_->expat.parse(data, size, handler, error);
}

bool Parser::parseStream(const Source& read, Handler& handler, ParseError& error) {
  impl_->scanned = false;
  // The document type older suites wrote sits in the prolog: the first piece
  // is filled whole and read past it as parseWhole does.
  bool first = true;
  const Source blanked = [&](char* buffer, std::size_t room) {
    std::size_t got = read(buffer, room);
    if (first) {
      first = false;
      while (got > 0 && got < room) {
        const std::size_t more = read(buffer + got, room - got);
        if (more == 0) break;
        got += more;
      }
      BlankExternalDoctype(buffer, got);
    }
    return got;
  };
  return impl_->expat.parseStream(blanked, handler, error);
}

std::string_view Parser::uriForPrefix(std::string_view prefix) const {
  if (!impl_->scanned) return impl_->expat.uriForPrefix(prefix);
  const auto& b = impl_->scannedBindings;
  for (auto it = b.rbegin(); it != b.rend(); ++it) {
    if (it->first == prefix) return it->second;
  }
  return {};
}

void Parser::abort(std::string problem) {
  if (!impl_->scanned) {
    impl_->expat.stop(std::move(problem));
    return;
  }
  if (impl_->stopped) return;
  impl_->stopped = true;
  impl_->problem = std::move(problem);
}

void Parser::setScannerEnabled(bool enabled) {
  impl_->scannerEnabled = enabled;
}

bool Parser::lastParseScanned() const {
  return impl_->scanned;
}

}  // namespace tabulon::xml
