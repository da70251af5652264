/*
 * Collects the files under a folder tree whose names match a wildcard pattern. ExpandFolder seeds
 * a list with the folder, Walk grows it with subfolders level by level through a Procedure that
 * runs each step by number, and FolderEntryFiles lists each folder's matching files. Within one
 * scan, folders are identified by device and inode, so a folder reached through links or a loop is
 * walked only once. Names are UTF-8 bytes with '/' separators and are sorted so that digit runs
 * compare by value and letters by case folding. Folder entries in the list end with '/'.
 */
#include "gather/AddFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QChar>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "engine/Failure.h"
#include "shell/ErrorReport.h"
#include "shell/Procedure.h"

namespace tabulon {

namespace {

constexpr QChar kSeparator = u'/';

// Paths reach the system as UTF-8 bytes, and a name turns back into the same text only when its
// bytes are valid UTF-8. This is why listings drop other names.
QByteArray NativePath(const QString& path) {
  return path.toUtf8();
}

// Strict UTF-8 check: it rejects overlong forms, surrogates, values above 0x10FFFF and truncated
// sequences. E0 80 80 decodes to 0, below the 0x800 minimum, so it is refused; ED A0 80 decodes to
// 0xD800, a surrogate, and is refused too.
bool IsValidUtf8(const char* s, qsizetype length) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  qsizetype i = 0;
  while (i < length) {
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, minimum = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, minimum = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, minimum = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must be below `length`; "C3 A9"
    // passes with i = 0, extra = 1, length = 2.
    if (i + extra >= length) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned next = p[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// C0 controls, DEL and C1 controls.
bool IsControl(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Reads the code point at `i` and moves past it.
char32_t NextCodePoint(QStringView s, qsizetype& i) {
  // An unpaired surrogate comes back as its own code unit value, 0xD800 to 0xDFFF, rather than
  // failing.
  const QChar c = s[i++];
  if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, s[i++]);
  }
  return c.unicode();
}

// ASCII letters are lowered by hand; every other code point uses Qt's case folding.
char32_t Fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  return QChar::toCaseFolded(c);
}

bool IsAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// '*' matches any run, the empty one included, and '?' matches one code point; other characters
// compare case-folded. When a match fails after a star, the star takes one more code point of the
// name and matching resumes. For "a*c" against "abbc", the star grows to "b", then "bb", before
// 'c' matches.
bool MatchesExactly(QStringView pattern, QStringView name) {
  // Iterative wildcard match that backtracks only to the last star.
  qsizetype p = 0;
  qsizetype n = 0;
  qsizetype starPattern = -1;
  qsizetype starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    if (p < pattern.size()) {
      qsizetype nextP = p;
      qsizetype nextN = n;
      const char32_t wanted = NextCodePoint(pattern, nextP);
      const char32_t got = NextCodePoint(name, nextN);
      if (wanted == U'?' || Fold(wanted) == Fold(got)) {
        p = nextP;
        n = nextN;
        continue;
      }
    }
    if (starPattern < 0) return false;
    p = starPattern;
    // Moves starName forward one whole code point, so a surrogate pair is never split.
    NextCodePoint(name, starName);
    n = starName;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// Subfolders of one folder, in listing order. `error` is the errno of a
// listing that failed, before or part-way; the names read before stay.
struct Subfolders {
  QStringList names;
  int error = 0;
};

// Names that are too long or unsafe are kept as empty strings instead of being dropped, and
// sorting puts them first; Walk skips them.
Subfolders ListSubfolders(const QString& folder) {
  Subfolders result;
  DIR* dir = opendir(NativePath(folder).constData());
  if (!dir) {
    result.error = errno;
    return result;
  }
  const int fd = dirfd(dir);
  for (;;) {
    // readdir returns null both at the end and on error, and only a changed errno tells them
    // apart.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (!entry) {
      result.error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool folder = entry->d_type == DT_DIR;
    // Links and entries of unknown type are examined with fstatat, which follows links. A link to
    // a folder therefore counts as a folder, and a dangling link fails the call and is skipped.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      folder = fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (!folder) continue;
    const QByteArray bytes(name);
    // A name the walk cannot hold as text is left out here, as unsafe.
    if (bytes.size() >= kMaxNameBytes || HasUnsafeChars(bytes)) {
      result.names.append(QString());
      continue;
    }
    result.names.append(QString::fromUtf8(bytes));
  }
  closedir(dir);
  SortInListingOrder(result.names);
  return result;
}

// The defaulted comparison orders device, then inode, which std::map needs as its key order.
struct FolderId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FolderId&) const = default;
};

// Throws Failure, naming the path and the system's message, when the folder cannot be examined.
FolderId IdentifyFolder(const QString& path) {
  struct stat st;
  if (stat(NativePath(path).constData(), &st) != 0) {
    const int error = errno;
    throw Failure(QStringLiteral("Cannot examine the folder %1: %2")
                      .arg(path, QString::fromLocal8Bit(strerror(error))));
  }
  return {st.st_dev, st.st_ino};
}

// One scan: which path walked each folder, so that a folder reached again
// through a link (or a link loop) is walked and listed only once.
struct WalkState {
  std::map<FolderId, QString> walkedBy;
};

// Walkable when no other path of this scan has walked the same folder.
bool IsWalkable(const QString& folder, WalkState& state, bool claim) {
  const FolderId id = IdentifyFolder(folder);
  const auto found = state.walkedBy.find(id);
  if (found != state.walkedBy.end()) return found->second == folder;
  if (claim) state.walkedBy.emplace(id, folder);
  return true;
}

// Grows `folders` in place. The expansion pass lists the subfolders of each entry into `found`,
// the recursion extends `found` with every deeper level, and the append pass adds `found` to
// `folders`. The result is ordered by level.
void Walk(QStringList& folders, bool descend, UserInterface& ui, WalkState& state) {
  Procedure procedure(ui, QLatin1String(procedure_text::kFolderWalk));
  QStringList found;
  procedure.Step(100, [&] { found.clear(); });

  // Expansion pass over the entries held on entry.
  const QStringList entries = folders;
  for (const QString& folder : entries) {
    // Entries that are gone, or whose path has at least kMaxFolderPathBytes bytes, are skipped but
    // stay in the list.
    if (!procedure.Test(102, [&] {
          return IsFolder(folder) && NativePath(folder).size() < kMaxFolderPathBytes;
        })) {
      continue;
    }
    procedure.Step(104, [&] { ui.processEvents(); });
    // The claim comes before the listing, so a second path to the same folder later in this pass
    // is not listed.
    if (!procedure.Test(106, [&] { return IsWalkable(folder, state, true); })) continue;
    // Listing failures are not reported: access denied and path not found
    // remove the folder, so its files are not listed; others are ignored.
    Subfolders subfolders = ListSubfolders(folder);
    for (const QString& name : std::as_const(subfolders.names)) {
      procedure.Step(108, [&] { ui.processEvents(); });
      if (name.isEmpty()) continue;
      // `folder` already ends with '/', so "/r/" and "x" give "/r/x/".
      procedure.Step(110, [&] { found.append(folder + name + kSeparator); });
    }
    // Names read before the failure were already added to `found`; only these four errors remove
    // the folder itself.
    if (subfolders.error == EACCES || subfolders.error == EPERM || subfolders.error == ENOENT ||
        subfolders.error == ENOTDIR) {
      procedure.Step(112, [&] { folders.removeOne(folder); });
    }
  }

  // The next level, and every deeper one after it.
  if (descend && !found.isEmpty()) {
    // Passes `found` itself as the list to grow, so each deeper level is appended after the one
    // above it.
    procedure.Step(120, [&] { Walk(found, descend, ui, state); });
  }

  // Append pass.
  for (const QString& folder : std::as_const(found)) {
    // Checked again, because a folder may vanish while deeper levels are walked and events are
    // processed.
    if (!procedure.Test(130, [&] { return IsFolder(folder); })) continue;
    procedure.Step(132, [&] { ui.processEvents(); });
    // Checks without claiming, so it only rejects a folder that another path has already claimed.
    if (!procedure.Test(134, [&] { return IsWalkable(folder, state, false); })) continue;
    procedure.Step(136, [&] { folders.append(folder); });
  }
}

// O_PATH resolves the name, following links, without opening the file for reading. Anything that
// is not a folder counts, a link to a file included.
bool IsOpenableAt(int folderFd, const char* name) {
  const int fd = openat(folderFd, name, O_PATH | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return file;
}

}  // namespace

// `entry` ends with '/', which chopped(1) removes before the name is joined back on. Names
// starting with '~' or '.' are left out.
QStringList FolderEntryFiles(const QString& entry, const QString& pattern) {
  QStringList paths;
  const QString folder = entry.chopped(1);
  const QStringList names = GetFilesInFolder(folder, pattern);
  for (const QString& name : names) {
    if (name.startsWith(u'~')) continue;
    const QString path = folder + kSeparator + name;
    if (!IsOpenableFile(path)) continue;
    if (name.startsWith(u'.')) continue;
    paths.append(NormalizePath(path));
  }
  return paths;
}

// "xlsx" gives "*.xlsx".
QString FolderSearchPattern(const QString& extension) {
  return QStringLiteral("*.") + extension;
}

// stat follows links, so a dangling link reports false.
bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st;
  return stat(NativePath(path).constData(), &st) == 0;
}

bool IsFolder(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st;
  return stat(NativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsOpenableFile(const QString& path) {
  if (path.isEmpty()) return false;
  return IsOpenableAt(AT_FDCWD, NativePath(path).constData());
}

// A leading run of separators becomes one; after that, each "//" pair becomes "/". "///x//y" gives
// "/x/y", but "a///b" only becomes "a//b". The result is never longer than `path`.
QString NormalizePath(const QString& path) {
  QString out;
  out.reserve(path.size());
  qsizetype i = 0;
  const qsizetype n = path.size();
  if (n > 0 && path[0] == kSeparator) {
    while (i < n && path[i] == kSeparator) ++i;
    out += kSeparator;
  }
  while (i < n) {
    if (path[i] == kSeparator && i + 1 < n && path[i + 1] == kSeparator) {
      out += kSeparator;
      i += 2;
    } else {
      out += path[i++];
    }
  }
  return out;
}

// Invalid UTF-8 counts as unsafe without being decoded.
bool HasUnsafeChars(const QByteArray& name) {
  if (!IsValidUtf8(name.constData(), name.size())) return true;
  return HasUnsafeChars(QString::fromUtf8(name));
}

bool HasUnsafeChars(QStringView name) {
  for (qsizetype i = 0; i < name.size();) {
    if (IsControl(NextCodePoint(name, i))) return true;
  }
  return false;
}

// With "*.*", the name "README" fails the first match (it has no dot) but matches the remaining
// "*".
bool MatchesPattern(QStringView pattern, QStringView name) {
  if (MatchesExactly(pattern, name)) return true;
  // A final ".*" also stands for "no extension at all".
  return pattern.endsWith(u".*") && MatchesExactly(pattern.chopped(2), name);
}

// Digit runs compare by value, ignoring leading zeros but keeping at least one digit, so "file9"
// sorts before "file10" because its run is shorter. Other characters compare as case-folded code
// points, and a name that is a prefix of the other sorts first.
int CompareListingOrder(QStringView a, QStringView b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
      qsizetype endA = i;
      while (endA < a.size() && IsAsciiDigit(a[endA])) ++endA;
      qsizetype endB = j;
      while (endB < b.size() && IsAsciiDigit(b[endB])) ++endB;
      qsizetype startA = i;
      while (startA + 1 < endA && a[startA] == u'0') ++startA;
      qsizetype startB = j;
      while (startB + 1 < endB && b[startB] == u'0') ++startB;
      const qsizetype lengthA = endA - startA;
      const qsizetype lengthB = endB - startB;
      if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
      for (qsizetype k = 0; k < lengthA; ++k) {
        if (a[startA + k] != b[startB + k]) return a[startA + k] < b[startB + k] ? -1 : 1;
      }
      i = endA;
      j = endB;
      continue;
    }
    const char32_t ca = Fold(NextCodePoint(a, i));
    const char32_t cb = Fold(NextCodePoint(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Names equal but for case or leading zeros: a fixed order all the same.
  const int exact = a.compare(b);
  return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

void SortInListingOrder(QStringList& names) {
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return CompareListingOrder(a, b) < 0; });
}

// A missing or unreadable folder gives an empty list and no error; a read error ends the listing
// with the names found so far. Folder entries are skipped here, and entries that are links or of
// unknown type are rejected by IsOpenableAt when they lead to a folder.
QStringList GetFilesInFolder(const QString& folder, const QString& pattern) {
  QString path = folder;
  if (!path.endsWith(kSeparator)) path += kSeparator;
  QStringList names;
  DIR* dir = opendir(NativePath(path).constData());
  if (!dir) return names;
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (entry->d_type == DT_DIR) continue;
    const qsizetype length = qsizetype(strlen(name));
    // A name that is not UTF-8 cannot be written as a path of the list.
    if (!IsValidUtf8(name, length)) continue;
    const QString text = QString::fromUtf8(name, length);
    if (!MatchesPattern(pattern, text)) continue;
    if (!IsOpenableAt(fd, name)) continue;
    names.append(text);
  }
  closedir(dir);
  SortInListingOrder(names);
  return names;
}

void GetSubDirectories2016(QStringList& folders, bool descend, UserInterface& ui) {
  // A fresh state for each call, so folders are recognised as already walked only within one scan.
  WalkState state;
  Walk(folders, descend, ui, state);
}

// `folder` is given without a trailing separator. `add` is called for the root folder's files
// first, then for each deeper level's, in listing order.
void ExpandFolder(const QString& folder, const QString& pattern, UserInterface& ui,
                  const std::function<void(const QString&)>& add) {
  QStringList folders{folder + kSeparator};
  GetSubDirectories2016(folders, true, ui);
  for (const QString& entry : std::as_const(folders)) {
    for (const QString& path : FolderEntryFiles(entry, pattern)) add(path);
  }
}

QStringList ExpandFolder(const QString& folder, const QString& pattern, UserInterface& ui) {
  QStringList paths;
  ExpandFolder(folder, pattern, ui, [&](const QString& path) { paths.append(path); });
  return paths;
}

}  // namespace tabulon
