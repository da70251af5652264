#include "engine/package/XmlExpat.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace tabulon::xml {

namespace {

// How much of a streamed document is handed to expat at a time.
constexpr std::size_t kStreamPiece = 1 << 20;

Name SplitName(const char* raw) {
  const char* bar = std::strchr(raw, kNamespaceSeparator);
  if (bar == nullptr) return Name{Ns::None, std::string_view(raw)};
  return Name{NamespaceOf(std::string_view(raw, static_cast<std::size_t>(bar - raw))),
              std::string_view(bar + 1)};
}

}  // namespace

// Expat's callbacks, with the parser as their user data.
struct ExpatParser::Callbacks {
  // Runs a step of the handler; what it throws stops the parse and is kept
  // to be thrown again once expat has returned.
  template <typename F>
  static void Guarded(ExpatParser* self, F&& f) {
    if (self->stopped_) return;
    try {
      f();
    } catch (...) {
      self->exception_ = std::current_exception();
      self->stop("stopped");
    }
  }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** raw) {
    auto* self = static_cast<ExpatParser*>(data);
    if (self->stopped_) return;
    if (++self->depth_ > kMaxDepth) {
      self->stop("elements are nested too deeply");
      return;
    }
    Guarded(self, [&] {
      self->attributes_.clear();
      for (const char** a = raw; *a != nullptr; a += 2) {
        self->attributes_.push_back(Attribute{SplitName(a[0]), a[1]});
      }
      self->handler_->startElement(SplitName(name),
                                   Attributes(self->attributes_.data(), self->attributes_.size()));
    });
  }

  static void OnEnd(void* data, const XML_Char*) {
    auto* self = static_cast<ExpatParser*>(data);
    if (self->stopped_) return;
    --self->depth_;
    Guarded(self, [&] { self->handler_->endElement(); });
  }

  static void OnCharacters(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<ExpatParser*>(data);
    if (self->stopped_) return;
    Guarded(self, [&] {
      self->handler_->characters(std::string_view(text, static_cast<std::size_t>(length)));
    });
  }

  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<ExpatParser*>(data)->stop(
        "it declares a document type (DTD), which is not allowed here");
  }

  static void OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<ExpatParser*>(data)->stop("it declares an entity, which is not allowed here");
  }

  static void OnNamespaceStart(void* data, const XML_Char* prefix, const XML_Char* uri) {
    auto* self = static_cast<ExpatParser*>(data);
    self->bindings_.emplace_back(prefix ? prefix : "", uri ? uri : "");
  }

  static void OnNamespaceEnd(void* data, const XML_Char*) {
    auto* self = static_cast<ExpatParser*>(data);
    if (!self->bindings_.empty()) self->bindings_.pop_back();
  }
};

ExpatParser::~ExpatParser() {
  if (parser_ != nullptr) XML_ParserFree(parser_);
}

void ExpatParser::reset(Handler& handler) {
  handler_ = &handler;
  depth_ = 0;
  stopped_ = false;
  problem_.clear();
  exception_ = nullptr;
  bindings_.clear();
  if (parser_ == nullptr) {
    parser_ = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
  } else {
    XML_ParserReset(parser_, nullptr);
  }
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &Callbacks::OnStart, &Callbacks::OnEnd);
  XML_SetCharacterDataHandler(parser_, &Callbacks::OnCharacters);
  XML_SetStartDoctypeDeclHandler(parser_, &Callbacks::OnDoctype);
  XML_SetEntityDeclHandler(parser_, &Callbacks::OnEntity);
  XML_SetNamespaceDeclHandler(parser_, &Callbacks::OnNamespaceStart, &Callbacks::OnNamespaceEnd);
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

bool ExpatParser::parse(char* data, std::size_t size, Handler& handler, ParseError& error) {
  reset(handler);
  if (XML_Parse(parser_, data, static_cast<int>(size), XML_TRUE) != XML_STATUS_OK) {
    return failed(error);
  }
  return true;
}

bool ExpatParser::parseStream(const Source& read, Handler& handler, ParseError& error) {
  reset(handler);
  std::uint64_t given = 0;
  for (;;) {
    // What expat holds unread is the start of a token that the pieces so far
    // have not finished. It reads such a token from its start again with
    // every piece, so the next piece is at least as large: a long token then
    // costs a few readings of it, not one for every piece it spans.
    std::size_t held = 0;
    const XML_Index parsed = XML_GetCurrentByteIndex(parser_);
    if (parsed >= 0 && given > static_cast<std::uint64_t>(parsed)) {
      held = static_cast<std::size_t>(given - static_cast<std::uint64_t>(parsed));
    }
    if (held > kMaxStreamedToken) {
      error.problem = "it holds a tag or comment of more than " +
                      std::to_string(kMaxStreamedToken >> 20) + " MB";
      error.tooLarge = true;
      return false;
    }
    // The piece ends at most one byte past the limit, so that a token longer
    // than the limit is caught whatever its length.
    const std::size_t room = std::min(std::max(kStreamPiece, held), kMaxStreamedToken + 1 - held);
    void* buffer = XML_GetBuffer(parser_, static_cast<int>(room));
    if (buffer == nullptr) {
      if (XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
      return failed(error);
    }
    const std::size_t got = read(static_cast<char*>(buffer), room);
    given += got;
    const XML_Bool last = got == 0 ? XML_TRUE : XML_FALSE;
    if (XML_ParseBuffer(parser_, static_cast<int>(got), last) != XML_STATUS_OK) {
      return failed(error);
    }
    if (last) return true;
  }
}

// Fills `error` from the parse that just failed (or rethrows the handler's
// own failure) and returns false.
bool ExpatParser::failed(ParseError& error) {
  if (exception_) std::rethrow_exception(exception_);
  if (stopped_) {
    error.problem = problem_;
  } else {
    error.problem = "line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                    XML_ErrorString(XML_GetErrorCode(parser_));
  }
  return false;
}

std::string_view ExpatParser::uriForPrefix(std::string_view prefix) const {
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
    if (it->first == prefix) return it->second;
  }
  return {};
}

void ExpatParser::stop(std::string problem) {
  if (stopped_) return;
  stopped_ = true;
  problem_ = std::move(problem);
  XML_StopParser(parser_, XML_FALSE);
}

}  // namespace tabulon::xml
