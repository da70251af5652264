#include "engine/package/Xml.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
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
  return impl_->expat.parseStream(read, handler, error);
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
