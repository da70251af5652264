#include "engine/package/XmlScanner.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/package/XmlExpat.h"

namespace tabulon::xml {

namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Past these counts a part goes to expat, which keeps no list of events.
constexpr std::size_t kMaxEvents = 1u << 19;
constexpr std::size_t kMaxAttributes = 1u << 19;
// Attributes of one tag are checked for duplicates pair by pair, and prefixes
// are looked up among the declarations in scope one by one: past these counts
// a part goes to expat, whose tables keep both fast.
constexpr std::size_t kMaxTagAttributes = 32;
constexpr std::size_t kMaxDeclarationsInScope = 128;

enum CharClass : unsigned char {
  kPlain,    // stands for itself in text and attribute values
  kSpace,    // tab, line feed (carriage return has its own class)
  kCr,       // carriage return: line ends are normalised
  kLt,       // <
  kAmp,      // &
  kQuote,    // " or ': plain in text
  kRsqb,     // ]: plain unless it ends "]]>"
  kHigh,     // the first byte of a multi-byte character
  kInvalid,  // not allowed anywhere
};

struct Tables {
  CharClass cls[256];
  bool nameStart[256];
  bool name[256];
  constexpr Tables() : cls(), nameStart(), name() {
    for (int c = 0; c < 256; ++c) {
      CharClass k = kPlain;
      if (c < 0x20) k = kInvalid;
      if (c == '\t' || c == '\n') k = kSpace;
      if (c == '\r') k = kCr;
      if (c == '<') k = kLt;
      if (c == '&') k = kAmp;
      if (c == '"' || c == '\'') k = kQuote;
      if (c == ']') k = kRsqb;
      if (c >= 0x80) k = kHigh;
      if (c == 0x7F) k = kInvalid;  // allowed, but left to expat
      cls[c] = k;
      const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      nameStart[c] = alpha || c == '_';
      name[c] = alpha || c == '_' || c == '-' || c == '.' || (c >= '0' && c <= '9');
    }
  }
};
constexpr Tables kTables;

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the well-formed UTF-8 character at p that XML allows, or 0.
inline int Utf8Length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  const auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
  if (c < 0xC2) return 0;
  // C1 controls (U+0080 to U+009F) are allowed, but left to expat.
  if (c < 0xE0) return end - p >= 2 && cont(p[1]) && (c != 0xC2 || p[1] >= 0xA0) ? 2 : 0;
  if (c < 0xF0) {
    if (end - p < 3 || !cont(p[1]) || !cont(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;                  // overlong
    if (c == 0xED && p[1] > 0x9F) return 0;                  // surrogate
    if (c == 0xEF && p[1] == 0xBF && p[2] > 0xBD) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c < 0xF5) {
    if (end - p < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

inline bool AllowedCharacter(std::uint32_t v) {
  return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
         (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

// Reads the reference at p ('&' ... ';'). Returns its end and what it stands
// for, or nullptr when it is not one the scanner takes on.
const char* ReadReference(const char* p, const char* end, std::uint32_t& value) {
  ++p;
  if (p < end && *p == '#') {
    ++p;
    const bool hex = p < end && *p == 'x';
    if (hex) ++p;
    std::uint32_t v = 0;
    int digits = 0;
    for (; p < end && *p != ';'; ++p, ++digits) {
      const char c = *p;
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return nullptr;
      }
      if (digits >= 8) return nullptr;
      v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (p >= end || digits == 0 || !AllowedCharacter(v)) return nullptr;
    value = v;
    return p + 1;
  }
  const char* semi = p;
  while (semi < end && semi - p < 5 && *semi != ';') ++semi;
  if (semi >= end || *semi != ';') return nullptr;
  const std::string_view name(p, static_cast<std::size_t>(semi - p));
  if (name == "lt") {
    value = '<';
  } else if (name == "gt") {
    value = '>';
  } else if (name == "amp") {
    value = '&';
  } else if (name == "quot") {
    value = '"';
  } else if (name == "apos") {
    value = '\'';
  } else {
    return nullptr;
  }
  return semi + 1;
}

char* PutUtf8(char* out, std::uint32_t v) {
  if (v < 0x80) {
    *out++ = static_cast<char>(v);
  } else if (v < 0x800) {
    *out++ = static_cast<char>(0xC0 | (v >> 6));
    *out++ = static_cast<char>(0x80 | (v & 0x3F));
  } else if (v < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (v >> 12));
    *out++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (v & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (v >> 18));
    *out++ = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (v & 0x3F));
  }
  return out;
}

}  // namespace

// Decodes checked text or an attribute value where it lies and returns its
// new length: references are replaced, line ends normalised, and in an
// attribute value every white-space character becomes a space.
std::size_t Decode(char* s, std::size_t n, bool attribute) {
  const char* in = s;
  const char* end = s + n;
  char* out = s;
  while (in < end) {
    const char c = *in;
    if (c == '&') {
      std::uint32_t v = 0;
      in = ReadReference(in, end, v);
      out = PutUtf8(out, v);
    } else if (c == '\r') {
      ++in;
      if (in < end && *in == '\n') ++in;
      *out++ = attribute ? ' ' : '\n';
    } else if (attribute && (c == '\t' || c == '\n')) {
      ++in;
      *out++ = ' ';
    } else {
      *out++ = c;
      ++in;
    }
  }
  return static_cast<std::size_t>(out - s);
}

namespace {

// What one start tag holds while it is read.
struct TagAttribute {
  std::string_view prefix;
  std::string_view local;
  char* value;
  std::uint32_t length;
  bool decode;
};

struct Open {
  std::string_view qname;
  std::uint32_t bindings;  // scope size before this element
};

}  // namespace

class Scanner::Checker {
 public:
  std::vector<Event> events;
  std::vector<RawAttribute> attributes;
  std::vector<Binding> declarations;  // every declaration, in document order

  bool scan(char* data, std::size_t size) {
    events.clear();
    attributes.clear();
    declarations.clear();
    scope_.clear();
    open_.clear();
    p_ = data;
    end_ = data + size;
    if (size >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    if (end_ - p_ >= 6 && std::memcmp(p_, "<?xml", 5) == 0 && IsSpace(p_[5])) {
      if (!declaration()) return false;
    }
    // Before the root element: white space and comments.
    for (;;) {
      skipSpace();
      if (p_ >= end_ || *p_ != '<') return false;
      if (end_ - p_ >= 4 && std::memcmp(p_, "<!--", 4) == 0) {
        if (!comment()) return false;
        continue;
      }
      break;
    }
    if (!element()) return false;
    // After it: the same.
    for (;;) {
      skipSpace();
      if (p_ >= end_) return true;
      if (end_ - p_ >= 4 && std::memcmp(p_, "<!--", 4) == 0) {
        if (!comment()) return false;
        continue;
      }
      return false;
    }
  }

 private:
  void skipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }

  bool literal(std::string_view s) {
    if (static_cast<std::size_t>(end_ - p_) < s.size() || std::memcmp(p_, s.data(), s.size()) != 0)
      return false;
    p_ += s.size();
    return true;
  }

  // Eq and a quoted value that must be one of `allowed`.
  bool pseudoAttribute(std::string_view name, std::initializer_list<std::string_view> allowed,
                       bool ignoreCase) {
    if (!literal(name)) return false;
    skipSpace();
    if (!literal("=")) return false;
    skipSpace();
    if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
    const char quote = *p_++;
    const char* start = p_;
    while (p_ < end_ && *p_ != quote) ++p_;
    if (p_ >= end_) return false;
    const std::string_view value(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    for (std::string_view a : allowed) {
      if (a.size() != value.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < a.size() && same; ++i) {
        char v = value[i];
        if (ignoreCase && v >= 'a' && v <= 'z') v = static_cast<char>(v - 'a' + 'A');
        same = v == a[i];
      }
      if (same) return true;
    }
    return false;
  }

  // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>
  bool declaration() {
    p_ += 5;
    skipSpace();
    if (!pseudoAttribute("version", {"1.0"}, false)) return false;
    bool space = p_ < end_ && IsSpace(*p_);
    skipSpace();
    if (space && p_ < end_ && *p_ == 'e') {
      if (!pseudoAttribute("encoding", {"UTF-8"}, true)) return false;
      space = p_ < end_ && IsSpace(*p_);
      skipSpace();
    }
    if (space && p_ < end_ && *p_ == 's') {
      if (!pseudoAttribute("standalone", {"yes", "no"}, false)) return false;
      skipSpace();
    }
    return literal("?>");
  }

  // Checks one character that is not plain ASCII; false when XML refuses it.
  bool character() {
    const int n = Utf8Length(reinterpret_cast<const unsigned char*>(p_),
                             reinterpret_cast<const unsigned char*>(end_));
    if (n == 0) return false;
    p_ += n;
    return true;
  }

  // <!-- ... -->, with p_ at "<!--".
  bool comment() {
    p_ += 4;
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '-') {
        if (end_ - p_ >= 2 && p_[1] == '-') {
          if (end_ - p_ >= 3 && p_[2] == '>') {
            p_ += 3;
            return true;
          }
          return false;
        }
        ++p_;
        continue;
      }
      switch (kTables.cls[c]) {
        case kInvalid:
          return false;
        case kHigh:
          if (!character()) return false;
          break;
        default:
          ++p_;
      }
    }
    return false;
  }

  // A name with at most one colon, neither first nor last; ASCII only (other
  // names go to expat, which knows every name character).
  bool qname(std::string_view& prefix, std::string_view& local) {
    const char* start = p_;
    if (p_ >= end_ || !kTables.nameStart[static_cast<unsigned char>(*p_)]) return false;
    ++p_;
    while (p_ < end_ && kTables.name[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ < end_ && *p_ == ':') {
      const char* colon = p_++;
      if (p_ >= end_ || !kTables.nameStart[static_cast<unsigned char>(*p_)]) return false;
      ++p_;
      while (p_ < end_ && kTables.name[static_cast<unsigned char>(*p_)]) ++p_;
      if (p_ < end_ && *p_ == ':') return false;
      prefix = std::string_view(start, static_cast<std::size_t>(colon - start));
      local = std::string_view(colon + 1, static_cast<std::size_t>(p_ - colon - 1));
    } else {
      prefix = {};
      local = std::string_view(start, static_cast<std::size_t>(p_ - start));
    }
    if (p_ < end_ && static_cast<unsigned char>(*p_) >= 0x80) return false;
    return true;
  }

  // A character or entity reference, p_ at '&': stepped over; false when it
  // is not one the scanner takes on.
  bool reference() {
    std::uint32_t v = 0;
    const char* next = ReadReference(p_, end_, v);
    if (next == nullptr) return false;
    p_ = const_cast<char*>(next);
    return true;
  }

  // A quoted attribute value, p_ at the quote.
  bool value(TagAttribute& a) {
    const char quote = *p_++;
    char* start = p_;
    bool decode = false;
    for (;;) {
      if (p_ >= end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      switch (kTables.cls[c]) {
        case kPlain:
        case kRsqb:
          ++p_;
          continue;
        case kQuote:
          if (c == static_cast<unsigned char>(quote)) break;
          ++p_;
          continue;
        case kSpace:
        case kCr:
          decode = true;
          ++p_;
          continue;
        case kAmp:
          if (!reference()) return false;
          decode = true;
          continue;
        case kHigh:
          if (!character()) return false;
          continue;
        case kLt:
        case kInvalid:
          return false;
      }
      break;
    }
    if (p_ - start > std::numeric_limits<std::uint32_t>::max()) return false;
    a.value = start;
    a.length = static_cast<std::uint32_t>(p_ - start);
    a.decode = decode;
    ++p_;
    return true;
  }

  const Binding* lookup(std::string_view prefix) const {
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
      if (it->prefix == prefix) return &*it;
    }
    return nullptr;
  }

  // Resolves a prefix to its namespace; false when it is not bound.
  bool resolve(std::string_view prefix, bool isAttribute, std::string_view& uri, Ns& ns) const {
    if (prefix.empty() && isAttribute) {
      uri = {};
      ns = Ns::None;
      return true;
    }
    if (prefix == "xml") {
      uri = kXmlNamespace;
      ns = Ns::Other;
      return true;
    }
    const Binding* b = lookup(prefix);
    if (b == nullptr || b->uri.empty()) {
      if (!prefix.empty()) return false;
      uri = {};
      ns = Ns::None;
      return true;
    }
    uri = b->uri;
    ns = b->ns;
    return true;
  }

  // The start tag at p_ ('<'), its content and its end tag; iterative, so
  // that nesting uses no stack.
  bool element() {
    for (;;) {
      // p_ is at '<' of a start tag.
      ++p_;
      std::string_view prefix;
      std::string_view local;
      const char* qstart = p_;
      if (!qname(prefix, local)) return false;
      const std::string_view q(qstart, static_cast<std::size_t>(p_ - qstart));
      tag_.clear();
      bool empty = false;
      for (;;) {
        const bool space = p_ < end_ && IsSpace(*p_);
        skipSpace();
        if (p_ >= end_) return false;
        if (*p_ == '>') {
          ++p_;
          break;
        }
        if (*p_ == '/') {
          if (end_ - p_ < 2 || p_[1] != '>') return false;
          p_ += 2;
          empty = true;
          break;
        }
        if (!space || tag_.size() >= kMaxTagAttributes) return false;
        TagAttribute a;
        if (!qname(a.prefix, a.local)) return false;
        skipSpace();
        if (p_ >= end_ || *p_ != '=') return false;
        ++p_;
        skipSpace();
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
        if (!value(a)) return false;
        tag_.push_back(a);
      }
      if (!startTag(q, prefix, local)) return false;
      if (!empty) {
        if (!content()) return false;
        if (open_.empty()) return true;
        continue;
      }
      closeElement();
      if (open_.empty()) return true;
      if (!content()) return false;
      if (open_.empty()) return true;
    }
  }

  // Records a start tag: its declarations, its name and its attributes.
  bool startTag(std::string_view q, std::string_view prefix, std::string_view local) {
    if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
    if (events.size() >= kMaxEvents) return false;
    // Duplicate attributes, by the names as written.
    for (std::size_t i = 0; i < tag_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (tag_[i].prefix == tag_[j].prefix && tag_[i].local == tag_[j].local) return false;
      }
    }
    const auto before = static_cast<std::uint32_t>(scope_.size());
    const auto firstDecl = static_cast<std::uint32_t>(declarations.size());
    for (const TagAttribute& a : tag_) {
      const bool isDefault = a.prefix.empty() && a.local == "xmlns";
      if (!isDefault && a.prefix != "xmlns") continue;
      // Declarations whose URI needs decoding, that bind or unbind the
      // reserved prefixes or URIs, or that unbind a prefix, go to expat.
      if (a.decode) return false;
      const std::string_view uri(a.value, a.length);
      if (uri.find(kNamespaceSeparator) != std::string_view::npos) return false;
      if (uri == kXmlNamespace || uri == kXmlnsNamespace) return false;
      if (!isDefault && (a.local == "xml" || a.local == "xmlns" || uri.empty())) return false;
      if (scope_.size() >= kMaxDeclarationsInScope || declarations.size() >= kMaxAttributes) {
        return false;
      }
      const Binding b{isDefault ? std::string_view() : a.local, uri,
                      uri.empty() ? Ns::None : NamespaceOf(uri)};
      scope_.push_back(b);
      declarations.push_back(b);
    }
    Event e{};
    e.kind = Event::Start;
    std::string_view uri;
    if (prefix == "xml" || !resolve(prefix, false, uri, e.ns)) return false;
    e.data = const_cast<char*>(local.data());
    e.length = static_cast<std::uint32_t>(local.size());
    e.first = static_cast<std::uint32_t>(attributes.size());
    e.firstDecl = firstDecl;
    e.declCount = static_cast<std::uint32_t>(declarations.size()) - firstDecl;
    const std::size_t mine = attributes.size();
    expanded_.clear();
    for (const TagAttribute& a : tag_) {
      if ((a.prefix.empty() && a.local == "xmlns") || a.prefix == "xmlns") continue;
      RawAttribute r{};
      std::string_view auri;
      if (!resolve(a.prefix, true, auri, r.ns)) return false;
      // Duplicates by namespace and local name.
      if (!a.prefix.empty()) {
        // (A prefixed attribute always has a URI, so it never meets an
        // unprefixed one here.)
        for (const auto& [u, l] : expanded_) {
          if (u == auri && l == a.local) return false;
        }
        expanded_.emplace_back(auri, a.local);
      }
      r.local = a.local;
      r.value = a.value;
      r.length = a.length;
      r.decode = a.decode;
      if (attributes.size() >= kMaxAttributes) return false;
      attributes.push_back(r);
    }
    e.count = static_cast<std::uint32_t>(attributes.size() - mine);
    events.push_back(e);
    open_.push_back({q, before});
    return true;
  }

  void closeElement() {
    Event e{};
    e.kind = Event::End;
    e.first = static_cast<std::uint32_t>(scope_.size()) - open_.back().bindings;
    scope_.resize(open_.back().bindings);
    open_.pop_back();
    events.push_back(e);
  }

  // Content up to the next start tag (true, p_ at '<') or until the element
  // that holds it is closed and no element is open (true).
  bool content() {
    for (;;) {
      char* start = p_;
      bool decode = false;
      for (;;) {
        if (p_ >= end_) return false;
        const auto c = static_cast<unsigned char>(*p_);
        switch (kTables.cls[c]) {
          case kPlain:
          case kQuote:
          case kSpace:
            ++p_;
            continue;
          case kCr:
            decode = true;
            ++p_;
            continue;
          case kRsqb:
            if (end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') return false;
            ++p_;
            continue;
          case kAmp:
            if (!reference()) return false;
            decode = true;
            continue;
          case kHigh:
            if (!character()) return false;
            continue;
          case kInvalid:
            return false;
          case kLt:
            break;
        }
        break;
      }
      if (p_ > start) {
        if (events.size() >= kMaxEvents || p_ - start > std::numeric_limits<std::uint32_t>::max())
          return false;
        Event e{};
        e.kind = Event::Text;
        e.decode = decode;
        e.data = start;
        e.length = static_cast<std::uint32_t>(p_ - start);
        events.push_back(e);
      }
      // p_ at '<'.
      if (end_ - p_ < 2) return false;
      const char next = p_[1];
      if (next == '/') {
        p_ += 2;
        const std::string_view q = open_.back().qname;
        if (!literal(q)) return false;
        skipSpace();
        if (!literal(">")) return false;
        closeElement();
        if (open_.empty()) return true;
        continue;
      }
      if (next == '!') {
        if (end_ - p_ >= 4 && p_[2] == '-' && p_[3] == '-') {
          if (!comment()) return false;
          continue;
        }
        return false;  // CDATA and declarations go to expat
      }
      if (next == '?') return false;  // processing instructions go to expat
      return true;                    // a start tag
    }
  }

  char* p_ = nullptr;
  char* end_ = nullptr;
  std::vector<Binding> scope_;
  std::vector<Open> open_;
  std::vector<TagAttribute> tag_;
  std::vector<std::pair<std::string_view, std::string_view>> expanded_;
};

Scanner::Scanner() : checker_(std::make_unique<Checker>()) {}

Scanner::~Scanner() = default;

bool Scanner::scan(char* data, std::size_t size) {
  return checker_->scan(data, size);
}

const std::vector<Event>& Scanner::events() const {
  return checker_->events;
}

const std::vector<RawAttribute>& Scanner::attributes() const {
  return checker_->attributes;
}

const std::vector<Binding>& Scanner::declarations() const {
  return checker_->declarations;
}

void Scanner::releaseLargeLists() {
  if (checker_->events.capacity() > (1u << 16)) std::vector<Event>().swap(checker_->events);
  if (checker_->attributes.capacity() > (1u << 16)) {
    std::vector<RawAttribute>().swap(checker_->attributes);
  }
}

namespace {

// The scanner of this thread, and whether a parse holds it.
struct ScannerSlot {
  Scanner scanner;
  bool busy = false;
};

ScannerSlot& ThisThreadsSlot() {
  thread_local ScannerSlot slot;
  return slot;
}

}  // namespace

ThreadScanner::ThreadScanner() {
  ScannerSlot& slot = ThisThreadsSlot();
  if (slot.busy) {
    scanner_ = &own_.emplace();
  } else {
    slot.busy = true;
    scanner_ = &slot.scanner;
  }
}

ThreadScanner::~ThreadScanner() {
  if (!own_) ThisThreadsSlot().busy = false;
}

void ThreadScanner::ReleaseLargeLists() {
  ScannerSlot& slot = ThisThreadsSlot();
  if (!slot.busy) slot.scanner.releaseLargeLists();
}

}  // namespace tabulon::xml
