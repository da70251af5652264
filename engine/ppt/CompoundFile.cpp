#include <QFile>

#include "base/Failure.h"
#include "base/RegularFile.h"
#include "engine/deck/Deck.h"
#include "engine/deck/ReadError.h"
#include "engine/ppt/Cfb.h"
#include "engine/ppt/PowerPoint.h"
#include "engine/ppt/ReadCompoundFile.h"

namespace tabulon::ppt {

namespace {

// Larger streams are refused rather than read into memory.
constexpr uint64_t kMaxStreamSize = uint64_t{512} << 20;

// A file on disk, read where the reader needs it.
class FileSource : public ByteSource {
 public:
  explicit FileSource(QFile& file) : file_(file), size_(file.size()) {}
  qint64 size() const override { return size_; }
  void read(qint64 offset, qint64 count, char* out) const override {
    if (!file_.seek(offset) || file_.read(out, count) != count) {
      throw ReadError{ReadProblem::ReadFailed, file_.errorString()};
    }
  }

 private:
  QFile& file_;
  qint64 size_;
};

QByteArray ReadStream(const CompoundFile& file, int stream) {
  if (file.entry(stream).size > kMaxStreamSize) {
    throw ReadError{ReadProblem::TooLarge, QStringLiteral("its stream \"%1\" holds more than %2 MB")
                                               .arg(file.entry(stream).name)
                                               .arg(kMaxStreamSize >> 20)};
  }
  return file.read(stream);
}

Deck ReadContainer(const ByteSource& source, QDate today, const Include& include) {
  const CompoundFile file(source);
  const int root = CompoundFile::kRoot;
  // An encrypted Office Open XML package is a compound file too.
  const bool encryptedPackage = file.isStream(file.find(root, u"EncryptedPackage"));
  if (encryptedPackage && file.isStream(file.find(root, u"EncryptionInfo"))) {
    ThrowReadError(ReadProblem::PasswordProtected);
  }
  // A rights-managed file keeps its content encrypted in the protected
  // content stream, next to the "\x06DataSpaces" storage that names the rights
  // policy: "\x09DRMContent" for a PowerPoint 97-2003 deck (whose own streams
  // then hold only a placeholder slide saying the deck is protected), and
  // "EncryptedPackage" without "EncryptionInfo" for an Office Open XML package.
  if (file.isStorage(file.find(root,
                               u"\x06"
                               u"DataSpaces")) &&
      (encryptedPackage || file.isStream(file.find(root,
                                                   u"\x09"
                                                   u"DRMContent")))) {
    ThrowReadError(ReadProblem::RightsManaged);
  }
  // Files saved for both PowerPoint 95 and 97 keep the 97 streams in a
  // storage of their own.
  int storage = root;
  const int dual = file.find(root, u"PP97_DUALSTORAGE");
  if (file.isStorage(dual) && file.isStream(file.find(dual, u"PowerPoint Document"))) {
    storage = dual;
  }
  const int document = file.find(storage, u"PowerPoint Document");
  if (!file.isStream(document)) {
    if (file.find(root, u"PP40") >= 0) ThrowReadError(ReadProblem::PowerPoint95);
    ThrowReadError(ReadProblem::NotAPresentation,
                   QStringLiteral("it is a compound file that holds no PowerPoint document"));
  }
  int currentUser = file.find(storage, u"Current User");
  if (!file.isStream(currentUser)) currentUser = file.find(root, u"Current User");
  if (!file.isStream(currentUser)) Damaged(QStringLiteral("it has no Current User stream"));
  const QByteArray user = ReadStream(file, currentUser);
  const QByteArray records = ReadStream(file, document);
  return ReadPowerPointStreams(user, records, today, include);
}

}  // namespace

Deck ReadCompoundBytes(QByteArrayView bytes, const QString& name, QDate today,
                       const Include& include) {
  try {
    return ReadContainer(MemorySource(bytes), today, include);
  } catch (const ReadError& error) {
    throw Failure(DescribeReadError(name, error));
  }
}

Deck ReadCompoundFile(const char* data, std::size_t size, QDate today, const Include& include) {
  return ReadContainer(MemorySource(QByteArrayView(data, static_cast<qsizetype>(size))), today,
                       include);
}

Deck ReadCompoundFile(const QString& path, QDate today, const Include& include) {
  QFile file;
  if (!file.open(OpenRegularFile(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ThrowReadError(ReadProblem::OpenFailed, file.errorString());
  }
  return ReadContainer(FileSource(file), today, include);
}

}  // namespace tabulon::ppt
