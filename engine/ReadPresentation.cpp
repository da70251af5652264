#include "engine/ReadPresentation.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/RegularFile.h"
#include "engine/deck/ReadError.h"
#include "engine/package/ReadZipPackage.h"
#include "engine/ppt/ReadCompoundFile.h"

namespace tabulon {

namespace {

constexpr unsigned char kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                     0xA1, 0xB1, 0x1A, 0xE1};

enum class Kind { Zip, CompoundFile, Xml, Empty, Other };

// How much of a file's start the sniffing looks at: enough for the white
// space an XML file may begin with.
constexpr std::size_t kHeadSize = 1024;

// Whether the bytes begin like an XML document: '<' after an optional byte
// order mark and white space. The document may be UTF-8 or UTF-16 in either
// byte order; UTF-16 is told by its byte order mark or, without one, by the
// zero byte beside the first character, as the XML parser tells it.
bool LooksLikeXml(const char* head, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(head);
  const bool bom16 = size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                   (bytes[0] == 0xFE && bytes[1] == 0xFF));
  // The byte of a UTF-16 unit that holds an ASCII character: the first in
  // little-endian order, the second in big-endian.
  const bool bigEndian = bom16 ? bytes[0] == 0xFE : size >= 2 && bytes[0] == 0 && bytes[1] != 0;
  const bool utf16 = bom16 || bigEndian || (size >= 2 && bytes[0] != 0 && bytes[1] == 0);
  const std::size_t unit = utf16 ? 2 : 1;
  const std::size_t low = bigEndian ? 1 : 0;
  std::size_t i = 0;
  if (bom16) {
    i = 2;
  } else if (size >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) {
    i = 3;
  }
  for (; i + unit <= size; i += unit) {
    // In UTF-16 the other byte of an ASCII character is zero.
    if (unit == 2 && bytes[i + 1 - low] != 0) return false;
    const unsigned char c = bytes[i + low];
    if (c == '<') return true;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return false;
}

// The format, from the first bytes of the file (never from its name).
Kind Sniff(const char* head, std::size_t size) {
  if (size == 0) return Kind::Empty;
  if (size >= 4 && head[0] == 'P' && head[1] == 'K' &&
      ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6))) {
    return Kind::Zip;
  }
  if (size >= 8 && std::memcmp(head, kCompoundFileSignature, 8) == 0) return Kind::CompoundFile;
  if (LooksLikeXml(head, std::min(size, kHeadSize))) return Kind::Xml;
  return Kind::Other;
}

[[noreturn]] void NotAPresentation(Kind kind) {
  ThrowReadError(ReadProblem::NotAPresentation,
                 kind == Kind::Empty ? QStringLiteral("it is empty")
                                     : QStringLiteral("its contents are in no format a "
                                                      "presentation is saved in"));
}

// Runs a reader; what it could not read becomes the user's message, naming
// the file as `name`, and a failure about `subject`.
template <typename Read>
Deck Reading(const QString& name, const QString& subject, Read&& read) {
  try {
    return std::forward<Read>(read)();
  } catch (const ReadError& error) {
    throw Failure(DescribeReadError(name, error), subject);
  } catch (const Failure& failure) {
    // Opening a file that is not a regular one fails in words of its own.
    // The system's error number goes along: a descriptor refused now may be
    // had once other files are closed.
    throw Failure(failure.description(), subject, failure.systemError());
  } catch (const std::bad_alloc&) {
    // What the deck needed is let go by now, so the message can be made.
    throw Failure(DescribeOutOfMemory(name), subject);
  }
}

}  // namespace

Deck ReadPresentation(const QString& fileName, QDate today, const Include& include) {
  // Failures name the file by its full path.
  const QString path = AbsoluteFileName(fileName);
  return Reading(path, fileName, [&] {
    // Only a regular file is read: a named pipe or a device fails here at
    // once instead of waiting for bytes that may never come.
    QFile file;
    if (!file.open(OpenRegularFile(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ThrowReadError(ReadProblem::OpenFailed, file.errorString());
    }
    char head[kHeadSize] = {};
    const qint64 got = file.read(head, sizeof head);
    if (got < 0) ThrowReadError(ReadProblem::ReadFailed, file.errorString());
    file.close();
    const Kind kind = Sniff(head, static_cast<std::size_t>(got));
    switch (kind) {
      case Kind::Zip:
        return package::ReadZipPackage(path, include);
      case Kind::CompoundFile:
        return ppt::ReadCompoundFile(path, today, include);
      case Kind::Xml:
        return package::ReadFlatPackage(path, include);
      case Kind::Empty:
      case Kind::Other:
        break;
    }
    NotAPresentation(kind);
  });
}

Deck ReadPresentationBytes(const char* data, std::size_t size, const QString& displayName,
                           const Include& include, QDate today) {
  const Kind kind = Sniff(data, size);
  return Reading(displayName, displayName, [&]() -> Deck {
    switch (kind) {
      case Kind::Zip:
        return package::ReadZipPackage(data, size, displayName, include);
      case Kind::CompoundFile:
        return ppt::ReadCompoundFile(data, size, today, include);
      case Kind::Xml:
        return package::ReadFlatPackage(data, size, include);
      case Kind::Empty:
      case Kind::Other:
        break;
    }
    NotAPresentation(kind);
  });
}

}  // namespace tabulon
