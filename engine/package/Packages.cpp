#include "engine/package/Packages.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <string>

#include "base/FileName.h"
#include "base/RegularFile.h"
#include "engine/deck/ReadError.h"
#include "engine/package/ReadZipPackage.h"

namespace tabulon::package {

namespace {

constexpr std::string_view kOdpMimeTypes[] = {
    "application/vnd.oasis.opendocument.presentation",
    "application/vnd.oasis.opendocument.presentation-template",
};

}  // namespace

bool IsOdpMimeType(std::string_view mime) {
  return std::find(std::begin(kOdpMimeTypes), std::end(kOdpMimeTypes), mime) !=
         std::end(kOdpMimeTypes);
}

QString TextSink::take() {
  // A U+FEFF that begins the text is the shape's own character.
  QString out = TextFromUtf8(text_);
  text_.clear();
  return out;
}

void TextSink::overflow() const {
  ThrowReadError(ReadProblem::TooLarge,
                 QStringLiteral("it holds more than %1 MB of text").arg(kMaxTextBytes >> 20));
}

void TextSink::countShapes(std::size_t shapes, std::size_t textBytes) {
  if (textBytes > kMaxTextBytes || (total_ += textBytes) > kMaxTextBytes) overflow();
  if (shapes > kMaxShapes || (shapes_ += shapes) > kMaxShapes) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("it has more than %1 shapes").arg(kMaxShapes));
  }
}

void TextSink::countShape() {
  if (++shapes_ > kMaxShapes) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("it has more than %1 shapes").arg(kMaxShapes));
  }
}

Shape& TextSink::addShape(Slide& slide, bool hasTextFrame) {
  countShape();
  if (slide.shapes.size() >= kMaxShapesPerSlide) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("a slide has more than %1 shapes").arg(kMaxShapesPerSlide));
  }
  Shape& shape = slide.shapes.emplace_back();
  shape.hasTextFrame = hasTextFrame;
  return shape;
}

Shape& TextSink::addMember(Shape& group, bool hasTextFrame) {
  countShape();
  Shape& shape = group.members.emplace_back();
  shape.hasTextFrame = hasTextFrame;
  return shape;
}

TableCell& TextSink::addCell(Shape& table, int row, int column) {
  countShape();
  TableCell& cell = table.cells.emplace_back();
  cell.row = row;
  cell.column = column;
  return cell;
}

// How much of a part is inflated at a time.
constexpr std::size_t kInflateChunk = 64 << 10;
// A part buffer larger than this is let go once its deck is read, so that
// one large part does not hold its memory for the rest of the run. Within a
// deck it is kept: grown afresh for every part, it would cost new pages for
// every part of a deck of many large parts.
constexpr std::size_t kKeptBuffer = 4 << 20;

namespace {

// The buffer parts are inflated into, one per reading thread and kept from
// part to part: a fresh buffer for every part costs more in new pages from
// the system (zeroed, then copied on growth) than inflating the part.
std::string& PartBuffer() {
  thread_local std::string buffer;
  return buffer;
}

// The elements read so far of the deck being read on this thread.
std::uint64_t& ElementsRead() {
  thread_local std::uint64_t count = 0;
  return count;
}

// Passes the events of a part on, counting its elements against the deck's
// limit.
class CountingHandler : public xml::Handler {
 public:
  explicit CountingHandler(xml::Handler& inner) : inner_(inner), count_(ElementsRead()) {}
  void startElement(const xml::Name& name, const xml::Attributes& attributes) override {
    if (++count_ > kMaxElements) {
      ThrowReadError(ReadProblem::TooLarge,
                     QStringLiteral("it holds more than %1 million XML elements")
                         .arg(kMaxElements / 1'000'000));
    }
    inner_.startElement(name, attributes);
  }
  void endElement() override { inner_.endElement(); }
  void characters(std::string_view text) override { inner_.characters(text); }

 private:
  xml::Handler& inner_;
  std::uint64_t& count_;
};

}  // namespace

bool ParseDocument(xml::Parser& parser, char* data, std::size_t size, xml::Handler& handler,
                   xml::ParseError& error) {
  CountingHandler counting(handler);
  return parser.parseWhole(data, size, counting, error);
}

bool ParseDocument(xml::Parser& parser, const xml::Source& read, xml::Handler& handler,
                   xml::ParseError& error) {
  CountingHandler counting(handler);
  return parser.parseStream(read, counting, error);
}

void ParsePart(zip::Archive& archive, xml::Parser& parser, std::string_view part,
               xml::Handler& handler) {
  // The whole part is inflated first, its limits checked as it grows, and
  // then parsed in one piece: fed in chunks, the parser would scan a token
  // that spans many chunks again with every chunk, in time that grows with
  // the square of the token's length.
  zip::Archive::Reader reader = archive.open(part);
  std::string& document = PartBuffer();
  std::size_t have = 0;
  for (;;) {
    // Room doubles, so the part is copied a few times only; each read is one
    // chunk, so the limits are checked as the part grows. The buffer's size
    // is its room: only new room is ever cleared.
    if (document.size() - have < kInflateChunk) {
      document.resize(std::max(document.size() * 2, have + kInflateChunk));
    }
    const std::size_t got = reader.read(document.data() + have, kInflateChunk);
    if (got == 0) break;
    have += got;
  }
  xml::ParseError error;
  if (!ParseDocument(parser, document.data(), have, handler, error)) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("the part %1 is not readable XML (%2)")
                       .arg(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())),
                            QString::fromStdString(error.problem)));
  }
}

namespace {

// What one deck has used is let go when it is read.
struct DeckUse {
  DeckUse() { ElementsRead() = 0; }
  ~DeckUse() {
    ElementsRead() = 0;
    std::string& buffer = PartBuffer();
    if (buffer.size() > kKeptBuffer) std::string().swap(buffer);
  }
  DeckUse(const DeckUse&) = delete;
  DeckUse& operator=(const DeckUse&) = delete;
};

// A flat document holds what a package holds in its parts, pictures
// included, so it may be as large as all the parts of a package together.
constexpr std::uint64_t kMaxFlatSize = zip::Limits{}.maxTotalSize;

[[noreturn]] void FlatTooLarge() {
  ThrowReadError(ReadProblem::TooLarge,
                 QStringLiteral("it is an XML file of more than %1 MB").arg(kMaxFlatSize >> 20));
}

// Reads a zip package: OpenDocument when its mimetype says so, PresentationML
// when it has package relationships; anything else is not a presentation.
Deck ReadPackage(zip::Archive& archive, const Include& include) {
  const DeckUse use;
  if (archive.contains("mimetype")) {
    std::string mime = archive.readAll("mimetype");
    while (!mime.empty() && (mime.back() == '\n' || mime.back() == '\r' || mime.back() == ' ')) {
      mime.pop_back();
    }
    if (IsOdpMimeType(mime)) return ReadOdpPackage(archive, include);
    if (mime.rfind("application/vnd.oasis.opendocument.", 0) == 0) {
      ThrowReadError(ReadProblem::NotAPresentation,
                     QStringLiteral("it is an OpenDocument file of the type %1")
                         .arg(QString::fromStdString(mime.substr(0, 200))));
    }
  }
  if (archive.contains("_rels/.rels")) return ReadOoxmlPackage(archive, include);
  ThrowReadError(ReadProblem::NotAPresentation,
                 QStringLiteral("it is a zip file without presentation parts"));
}

}  // namespace

Deck ReadZipPackage(const QString& path, const Include& include) {
  zip::Archive archive = zip::Archive::openFile(path);
  return ReadPackage(archive, include);
}

Deck ReadZipPackage(const char* data, std::size_t size, const QString& displayName,
                    const Include& include) {
  zip::Archive archive = zip::Archive::openMemory(data, size, displayName);
  return ReadPackage(archive, include);
}

// A flat document is parsed as it is read, in pieces: held whole, a file of
// hundreds of megabytes would take as much memory again.
Deck ReadFlatPackage(const QString& path, const Include& include) {
  const DeckUse use;
  QFile file;
  if (!file.open(OpenRegularFile(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ThrowReadError(ReadProblem::OpenFailed, file.errorString());
  }
  const qint64 size = file.size();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFlatSize) FlatTooLarge();
  std::uint64_t have = 0;
  return ReadFlatOdp(
      [&](char* buffer, std::size_t room) {
        std::size_t got = 0;
        while (got < room) {
          const qint64 n = file.read(buffer + got, static_cast<qint64>(room - got));
          if (n < 0) ThrowReadError(ReadProblem::ReadFailed, file.errorString());
          if (n == 0) break;
          got += static_cast<std::size_t>(n);
        }
        // A file that grew meanwhile is held to the same limit.
        if ((have += got) > kMaxFlatSize) FlatTooLarge();
        return got;
      },
      include);
}

Deck ReadFlatPackage(const char* data, std::size_t size, const Include& include) {
  const DeckUse use;
  if (size > kMaxFlatSize) FlatTooLarge();
  // The parser copies each piece as it takes it, so the bytes are read where
  // they lie.
  std::size_t at = 0;
  return ReadFlatOdp(
      [&](char* buffer, std::size_t room) {
        const std::size_t got = std::min(room, size - at);
        if (got > 0) std::memcpy(buffer, data + at, got);
        at += got;
        return got;
      },
      include);
}

}  // namespace tabulon::package
