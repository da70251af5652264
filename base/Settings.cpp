#include "base/Settings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>
#include <vector>

#include "base/Failure.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

// A settings file larger than this is not one this program wrote.
constexpr qint64 kMaxSettingsBytes = 1 << 20;

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// --- The text of a value, as the file holds it --------------------------------
// The file is an INI file in the form Qt's settings classes read and write, so
// that values written by earlier versions read back unchanged.

bool IsHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString EscapedValue(const QString& text) {
  // A leading "@" marks a typed value in this format; a plain one is doubled.
  const QString value = text.startsWith(u'@') ? u'@' + text : text;
  QString out;
  bool needsQuotes = false;
  bool escapeNextIfDigit = false;
  for (const QChar qc : value) {
    const char16_t ch = qc.unicode();
    if (ch == u';' || ch == u',' || ch == u'=') needsQuotes = true;
    if (escapeNextIfDigit && IsHexDigit(qc)) {
      out += QStringLiteral("\\x") + QString::number(ch, 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (ch) {
      case u'\0':
        out += QStringLiteral("\\0");
        escapeNextIfDigit = true;
        break;
      case u'\a':
        out += QStringLiteral("\\a");
        break;
      case u'\b':
        out += QStringLiteral("\\b");
        break;
      case u'\f':
        out += QStringLiteral("\\f");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      case u'\v':
        out += QStringLiteral("\\v");
        break;
      case u'"':
      case u'\\':
        out += u'\\';
        out += qc;
        break;
      default:
        if (ch <= 0x1F) {
          out += QStringLiteral("\\x") + QString::number(ch, 16);
          escapeNextIfDigit = true;
        } else {
          out += qc;
        }
    }
  }
  // Spaces at either end would be trimmed on reading: quotes keep them.
  if (needsQuotes || (!out.isEmpty() && (out.front().isSpace() || out.back().isSpace()))) {
    out = u'"' + out + u'"';
  }
  return out;
}

// The text of a stored value; a list (commas outside quotes) reads joined.
QString UnescapedValue(const QString& raw) {
  QString text = raw.trimmed();
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'"') continue;  // quotes only delimit
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar e = text[++i];
      switch (e.unicode()) {
        case u'a':
          out += u'\a';
          break;
        case u'b':
          out += u'\b';
          break;
        case u'f':
          out += u'\f';
          break;
        case u'n':
          out += u'\n';
          break;
        case u'r':
          out += u'\r';
          break;
        case u't':
          out += u'\t';
          break;
        case u'v':
          out += u'\v';
          break;
        case u'x': {
          char16_t v = 0;
          while (i + 1 < text.size() && IsHexDigit(text[i + 1])) {
            v = static_cast<char16_t>(v * 16 + QString(text[++i]).toUInt(nullptr, 16));
          }
          out += QChar(v);
          break;
        }
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7': {
          char16_t v = static_cast<char16_t>(e.unicode() - u'0');
          while (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'7') {
            v = static_cast<char16_t>(v * 8 + (text[++i].unicode() - u'0'));
          }
          out += QChar(v);
          break;
        }
        default:
          out += e;
      }
      continue;
    }
    out += c;
  }
  if (out.startsWith(QStringLiteral("@@"))) out.remove(0, 1);
  return out;
}

// --- The file as lines --------------------------------------------------------

struct Line {
  QString text;     // as in the file, without its line end
  QString section;  // the section it belongs to
  QString key;      // for key lines: the key; empty otherwise
};

struct Store {
  std::vector<Line> lines;
  bool endsWithLineEnd = true;
};

enum class ReadState { Absent, Unreadable, Damaged, Read };

struct ReadResult {
  ReadState state = ReadState::Absent;
  QString problem;  // why a file is damaged or unreadable, in plain words
  Store store;
};

QString KeyOf(const QString& raw) {
  // Keys are stored with "%XX" for characters outside plain ASCII names.
  return QString::fromUtf8(QByteArray::fromPercentEncoding(raw.trimmed().toUtf8()));
}

// Reads and checks the whole file: UTF-8 text whose every line is blank, a
// comment, a [section] or a key=value line.
ReadResult ReadStore(const QString& path) {
  ReadResult result;
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) {
    if (errno == ENOENT) return result;
    result.state = ReadState::Unreadable;
    result.problem = SystemReason(errno);
    return result;
  }
  QByteArray bytes;
  try {
    bytes = ReadRegularFile(path, kMaxSettingsBytes);
  } catch (const Failure& failure) {
    struct stat target {};
    const bool loop = ::stat(name.constData(), &target) != 0 && errno == ELOOP;
    const bool tooLarge = ::stat(name.constData(), &target) == 0 && S_ISREG(target.st_mode) &&
                          target.st_size > kMaxSettingsBytes;
    if (loop || tooLarge) {
      result.state = ReadState::Damaged;
      result.problem = loop ? QStringLiteral("it is a link that leads round in a loop")
                            : QStringLiteral("it is larger than %1 bytes").arg(kMaxSettingsBytes);
    } else {
      result.state = ReadState::Unreadable;
      result.problem = failure.description();
    }
    return result;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  result.state = ReadState::Damaged;
  if (decoder.hasError() || text.contains(QChar(0))) {
    result.problem = QStringLiteral("it is not UTF-8 text");
    return result;
  }
  result.store.endsWithLineEnd = text.isEmpty() || text.endsWith(u'\n');
  QStringList lines = text.split(u'\n');
  if (result.store.endsWithLineEnd) lines.removeLast();
  QString section;
  int number = 0;
  for (QString& raw : lines) {
    ++number;
    if (raw.endsWith(u'\r')) raw.chop(1);
    const QString trimmed = raw.trimmed();
    Line line{raw, section, {}};
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
      // blank or comment
    } else if (trimmed.startsWith(u'[')) {
      if (!trimmed.endsWith(u']') || trimmed.size() < 3) {
        result.problem = QStringLiteral("line %1 is not a [section] line").arg(number);
        return result;
      }
      section = KeyOf(trimmed.mid(1, trimmed.size() - 2));
      line.section = section;
    } else {
      const qsizetype eq = raw.indexOf(u'=');
      if (eq <= 0 || raw.left(eq).trimmed().isEmpty() || raw.contains(u'\r')) {
        result.problem = QStringLiteral("line %1 is not a key=value line").arg(number);
        return result;
      }
      line.key = KeyOf(raw.left(eq));
    }
    result.store.lines.push_back(std::move(line));
  }
  result.state = ReadState::Read;
  return result;
}

std::optional<QString> Lookup(const Store& store, const QString& section, const QString& key) {
  std::optional<QString> found;
  for (const Line& line : store.lines) {
    if (line.section == section && line.key == key) {
      found = UnescapedValue(line.text.mid(line.text.indexOf(u'=') + 1));
    }
  }
  return found;
}

// A name beside the damaged file that says what it is and keeps it.
QString DamagedName(const QString& path) {
  const QString base =
      path + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
    candidate = base + QStringLiteral("-%1").arg(n);
  }
  return candidate;
}

// Moves a damaged file aside, once, and says so naming both files.
[[noreturn]] void MoveAside(const QString& path, const QString& problem) {
  const QString aside = DamagedName(path);
  if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
    const int error = errno;
    throw Failure(QStringLiteral("The settings file %1 cannot be used (%2), and it could not be "
                                 "moved aside: %3. Settings are not stored until it is removed.")
                      .arg(Native(path), problem, SystemReason(error)));
  }
  throw Failure(QStringLiteral("The settings file %1 could not be read as it is (%2). It was "
                               "moved aside as %3, and a fresh settings file is started.")
                    .arg(Native(path), problem, Native(aside)));
}

// Holds an advisory lock on the settings folder while a write reads, changes
// and replaces the file, so that two programs saving at once lose nothing. The
// lock goes with the descriptor: nothing is left on disk.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder) {
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Writes the lines to a new file beside `target` and puts it in its place.
void Replace(const QString& target, const Store& store, const QString& key) {
  QByteArray bytes;
  for (std::size_t i = 0; i < store.lines.size(); ++i) {
    bytes += store.lines[i].text.toUtf8();
    if (i + 1 < store.lines.size() || store.endsWithLineEnd) bytes += '\n';
  }
  const QString folder = QFileInfo(target).absolutePath();
  QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(target).fileName() +
                                      QStringLiteral(".XXXXXX"));
  auto fail = [&](int error) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be written: "
                                 "%3.")
                      .arg(key, Native(target), SystemReason(error)));
  };
  std::optional<SignalsHeld> held(std::in_place);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail(errno);
  struct Partial {
    int ticket;
    ~Partial() { ForgetPartialFile(ticket); }
  } partial{RememberPartialFile(QFile::decodeName(temp))};
  held.reset();
  struct stat old {};
  mode_t mode = 0600;
  if (::stat(QFile::encodeName(target).constData(), &old) == 0) mode = old.st_mode & 07777;
  ::fchmod(fd, mode);
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  int error = 0;
  while (left > 0 && error == 0) {
    const ssize_t wrote = ::write(fd, p, static_cast<size_t>(left));
    if (wrote < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    p += wrote;
    left -= wrote;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp.constData());
    fail(error);
  }
}

}  // namespace

QString SettingsFilePath(const QString& application) {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return base + '/' + application + '/' + application + ".ini";
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
  // Read from the file at every call: nothing is kept between calls, so a
  // value that could not be stored is never read back.
  const QString path = SettingsFilePath(application);
  ReadResult read = ReadStore(path);
  if (read.state == ReadState::Damaged) MoveAside(path, read.problem);
  if (read.state != ReadState::Read) return defaultValue;
  return Lookup(read.store, section, key).value_or(defaultValue);
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
  const QString path = SettingsFilePath(application);
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: the folder %2 cannot "
                                 "be created.")
                      .arg(key, Native(info.absolutePath())));
  }
  FolderLock lock(info.absolutePath());
  ReadResult read = ReadStore(path);
  if (read.state == ReadState::Damaged) MoveAside(path, read.problem);
  // A store that exists but cannot be read would be replaced by a file that
  // holds only this key; refuse instead, so no stored value is lost.
  if (read.state == ReadState::Unreadable) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be read (%3).")
                      .arg(key, Native(path), read.problem));
  }
  Store& store = read.store;
  const QString keyLine = key + u'=' + EscapedValue(value);
  // The last line of the key wins on reading; it is the one replaced.
  std::optional<std::size_t> at;
  std::optional<std::size_t> lastInSection;
  for (std::size_t i = 0; i < store.lines.size(); ++i) {
    const Line& line = store.lines[i];
    if (line.section != section) continue;
    if (line.key == key) at = i;
    if (!line.key.isEmpty() || line.text.trimmed().startsWith(u'[')) lastInSection = i;
  }
  if (at) {
    store.lines[*at].text = keyLine;
  } else if (lastInSection) {
    store.lines.insert(store.lines.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1),
                       Line{keyLine, section, key});
  } else {
    if (!store.lines.empty() && !store.lines.back().text.trimmed().isEmpty()) {
      store.lines.push_back(Line{QString(), store.lines.back().section, {}});
    }
    store.lines.push_back(Line{u'[' + section + u']', section, {}});
    store.lines.push_back(Line{keyLine, section, key});
  }
  store.endsWithLineEnd = true;
  // A link to the settings file stays a link: its target is replaced.
  const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
  Replace(target.isEmpty() ? path : target, store, key);
}

QString GetSetting(const SettingKey& key) {
  return GetSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
                    QLatin1String(key.name), QLatin1String(key.defaultValue));
}

void SaveSetting(const SettingKey& key, const QString& value) {
  SaveSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
              QLatin1String(key.name), value);
}

}  // namespace tabulon
