/*
 * Parses XML with expat and forwards element, attribute and text events to a Handler, with names
 * split into a known namespace and a local name. One expat parser is created on first use and
 * reset for each later document. A document can be fed whole or pulled in 64 KiB chunks from a
 * Source. Document type and entity declarations stop the parse, and so does nesting deeper than
 * kMaxDepth. An exception thrown by the handler is caught inside the callback, stops expat, and is
 * rethrown from failed() once expat returns.
 */
#include "engine/presentation/Xml.h"

#include <limits>

#include <expat.h>

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace tabulon::xml {

namespace {

// Separates the namespace URI from the local name in the names expat reports.
// Expat refuses URIs that contain it, so the first one is the separator.
constexpr char kSeparator = '|';
// 65536 bytes, the size of each expat buffer that the Source fills; small enough for expat's int
// lengths.
constexpr std::size_t kChunk = 64 * 1024;

struct KnownNamespace {
  std::string_view uri;
  Ns ns;
};

// Several URIs map to the same Ns, so handlers compare Ns values, not URIs; any unlisted URI
// yields Ns::Other.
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
};

Name SplitName(const char* raw) {
  const char* bar = std::strchr(raw, kSeparator);
  if (bar == nullptr) return Name{Ns::None, std::string_view(raw)};
  return Name{NamespaceOf(std::string_view(raw, static_cast<std::size_t>(bar - raw))),
              std::string_view(bar + 1)};
}

}  // namespace

Ns NamespaceOf(std::string_view uri) {
  for (const KnownNamespace& known : kKnown) {
    if (known.uri.size() == uri.size() && known.uri == uri) return known.ns;
  }
  return Ns::Other;
}

// raw_ is expat's null-terminated array of name, value pairs; the first match wins, and nullptr
// means the attribute is absent.
const char* Attributes::get(Ns ns, std::string_view local) const {
  for (const char** a = raw_; *a != nullptr; a += 2) {
    const Name name = SplitName(a[0]);
    if (name.local == local && name.ns == ns) return a[1];
  }
  return nullptr;
}

struct Parser::Impl {
  XML_Parser parser = nullptr;
  Handler* handler = nullptr;
  int depth = 0;
  bool stopped = false;
  std::string problem;
  std::exception_ptr exception;
  // In-scope namespace declarations, innermost last: (prefix, uri).
  std::vector<std::pair<std::string, std::string>> bindings;

  // The first reason wins and later calls do nothing; the stop makes XML_Parse or XML_ParseBuffer
  // return an error, which failed() turns into this reason.
  void stop(std::string why) {
    if (stopped) return;
    stopped = true;
    problem = std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }

  // Exceptions must not unwind through expat's C frames, so they are stored and the parse is
  // stopped instead.
  template <typename F>
  void guarded(F&& f) {
    if (stopped) return;
    try {
      f();
    } catch (...) {
      exception = std::current_exception();
      stop("stopped");
    }
  }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<Impl*>(data);
    if (self->stopped) return;
    // Depth is counted before the handler runs, so an element beyond kMaxDepth never reaches it.
    if (++self->depth > kMaxDepth) {
      self->stop("elements are nested too deeply");
      return;
    }
    self->guarded([&] { self->handler->startElement(SplitName(name), Attributes(attributes)); });
  }

  static void OnEnd(void* data, const XML_Char*) {
    auto* self = static_cast<Impl*>(data);
    if (self->stopped) return;
    --self->depth;
    self->guarded([&] { self->handler->endElement(); });
  }

  static void OnCharacters(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<Impl*>(data);
    if (self->stopped) return;
    self->guarded([&] {
      self->handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
    });
  }

  // Any document type declaration stops the parse, so no DTD or entity it defines is ever used.
  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Impl*>(data)->stop("it declares a document type (DTD), which is not allowed here");
  }

  static void OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Impl*>(data)->stop("it declares an entity, which is not allowed here");
  }

  // Expat passes null for the default namespace's prefix and for an undeclared URI; both are
  // stored as empty strings.
  static void OnNamespaceStart(void* data, const XML_Char* prefix, const XML_Char* uri) {
    auto* self = static_cast<Impl*>(data);
    self->bindings.emplace_back(prefix ? prefix : "", uri ? uri : "");
  }

  // Declarations end in reverse order of their start, so popping the last one removes the
  // innermost binding.
  static void OnNamespaceEnd(void* data, const XML_Char*) {
    auto* self = static_cast<Impl*>(data);
    if (!self->bindings.empty()) self->bindings.pop_back();
  }

  // Both branches end with the same full setup, so a reused parser carries no state from the
  // previous document.
  void reset(Handler& h) {
    if (parser == nullptr) {
      parser = XML_ParserCreateNS(nullptr, kSeparator);
    } else {
      XML_ParserReset(parser, nullptr);
    }
    if (parser == nullptr) throw std::bad_alloc();
    handler = &h;
    depth = 0;
    stopped = false;
    problem.clear();
    exception = nullptr;
    bindings.clear();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnCharacters);
    XML_SetStartDoctypeDeclHandler(parser, &OnDoctype);
    XML_SetEntityDeclHandler(parser, &OnEntity);
    XML_SetNamespaceDeclHandler(parser, &OnNamespaceStart, &OnNamespaceEnd);
    // Parameter entities are never parsed, so no external DTD subset is loaded.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }
};

Parser::Parser() : impl_(new Impl) {}

Parser::~Parser() {
  if (impl_->parser != nullptr) XML_ParserFree(impl_->parser);
  delete impl_;
}

bool Parser::parseWhole(std::string_view document, Handler& handler, ParseError& error) {
  // Expat takes an int length, so a larger part is refused before any parsing.
  if (document.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error.problem = "the part is too large";
    return false;
  }
  impl_->reset(handler);
  XML_Parser p = impl_->parser;
  if (XML_Parse(p, document.data(), static_cast<int>(document.size()), XML_TRUE) != XML_STATUS_OK) {
    return failed(error);
  }
  return true;
}

bool Parser::failed(ParseError& error) {
  // A handler's exception comes before any reason: the caller gets that exception rather than a
  // ParseError.
  if (impl_->exception) std::rethrow_exception(impl_->exception);
  if (impl_->stopped) {
    error.problem = impl_->problem;
  } else {
    XML_Parser p = impl_->parser;
    error.problem = "line " + std::to_string(XML_GetCurrentLineNumber(p)) + ": " +
                    XML_ErrorString(XML_GetErrorCode(p));
  }
  return false;
}

bool Parser::parse(const Source& source, Handler& handler, ParseError& error) {
  impl_->reset(handler);
  XML_Parser p = impl_->parser;
  for (;;) {
    void* buffer = XML_GetBuffer(p, static_cast<int>(kChunk));
    if (buffer == nullptr) throw std::bad_alloc();
    // The Source fills expat's buffer with up to kChunk bytes and returns how many; a return of 0
    // marks the end and is passed as the final call.
    const std::size_t n = source(static_cast<char*>(buffer), kChunk);
    const bool last = n == 0;
    if (XML_ParseBuffer(p, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      return failed(error);
    }
    if (last) return true;
  }
}

std::string_view Parser::uriForPrefix(std::string_view prefix) const {
  // Searches innermost first, so a nested redeclaration of a prefix hides the outer one. An empty
  // view means the prefix is unbound, and the empty prefix asks for the default namespace.
  for (auto it = impl_->bindings.rbegin(); it != impl_->bindings.rend(); ++it) {
    if (it->first == prefix) return it->second;
  }
  return {};
}

// Lets the handler end the parse with its own reason, which parse then returns as the ParseError
// problem unless an earlier stop already set one.
void Parser::abort(std::string problem) {
  impl_->stop(std::move(problem));
}

}  // namespace tabulon::xml
