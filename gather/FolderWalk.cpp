#include "gather/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QHash>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/FileName.h"
#include "base/Procedure.h"
#include "gather/Names.h"
#include "gather/PathChecks.h"

namespace tabulon {

namespace {

constexpr QChar kSeparator = u'/';

// One reading of a folder. `subfolders` are the names of its subfolders
// (an empty name stands for one that cannot be walked: too long); `files` the
// names of the files that match the pattern and can be opened. Both in
// listing order, and both as the bytes the system gave (see FileName.h), so
// that a name that is not UTF-8 or holds a line end is walked and listed like
// any other. `error` is the errno of a listing that failed, before or
// part-way; the names read before stay. A folder that can be listed but not
// entered fails as refused access: none of its files could be opened.
struct Listing {
  QStringList subfolders;
  QStringList files;
  int error = 0;
};

// Reads `folder` once. Subfolders are gathered when `wantSubfolders`, files
// when `pattern` is given.
Listing ListFolder(const QString& folder, bool wantSubfolders, const QString* pattern) {
  Listing result;
  const int fd = open(FileNameBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  // A regular file that the listing shows can be opened exactly when the
  // folder can be searched: one check per folder in place of one per file.
  if (faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
    result.error = errno == ENOENT ? ENOENT : EACCES;
    close(fd);
    return result;
  }
  // The entries are read in large blocks straight from the system.
  alignas(dirent64) char block[32768];
  ssize_t filled = 0;
  ssize_t offset = 0;
  for (;;) {
    if (offset >= filled) {
      filled = getdents64(fd, block, sizeof block);
      offset = 0;
      if (filled <= 0) {
        if (filled < 0) result.error = errno;
        break;
      }
    }
    const auto* entry = reinterpret_cast<const dirent64*>(block + offset);
    offset += entry->d_reclen;
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool isFolder = entry->d_type == DT_DIR;
    bool openable = false;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // Opening a path without read or write access succeeds exactly when
      // the path resolves, which is what stat tells. Only a regular file is
      // taken: a named pipe, a socket or a device would never give a deck.
      struct stat st;
      const bool found = fstatat(fd, name, &st, 0) == 0;
      isFolder = found && S_ISDIR(st.st_mode);
      openable = found && S_ISREG(st.st_mode);
    } else if (entry->d_type == DT_REG) {
      openable = true;
    }
    const qsizetype length = qsizetype(strlen(name));
    if (isFolder) {
      if (!wantSubfolders) continue;
      if (length > kMaxNameBytes) {
        result.subfolders.append(QString());
      } else {
        result.subfolders.append(FileNameFromBytes(QByteArrayView(name, length)));
      }
      continue;
    }
    if (!pattern || !openable) continue;
    QString text = FileNameFromBytes(QByteArrayView(name, length));
    if (MatchesPattern(*pattern, text)) result.files.append(std::move(text));
  }
  close(fd);
  SortInListingOrder(result.subfolders);
  SortInListingOrder(result.files);
  return result;
}

struct FolderId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FolderId&) const = default;
};

FolderId IdentifyFolder(const QString& path) {
  struct stat st;
  if (stat(FileNameBytes(path).constData(), &st) != 0) {
    const int error = errno;
    throw Failure(QStringLiteral("Cannot examine the folder %1: %2")
                      .arg(path, QString::fromLocal8Bit(strerror(error))),
                  path);
  }
  return {st.st_dev, st.st_ino};
}

// One scan: which path walked each folder, so that a folder reached again
// through a link (or a link loop) is walked and listed only once. With a
// pattern, the files of each walked folder are taken from the same reading
// as its subfolders, so that every folder is read once.
struct WalkState {
  std::map<FolderId, QString> walkedBy;
  const QString* pattern = nullptr;
  QHash<QString, QStringList> files;
  // Each folder whose listing failed, with the system's error number.
  std::vector<std::pair<QString, int>> unread;
};

// Walkable when no other path of this scan has walked the same folder.
bool IsWalkable(const QString& folder, const FolderId& id, WalkState& state, bool claim) {
  const auto found = state.walkedBy.find(id);
  if (found != state.walkedBy.end()) return found->second == folder;
  if (claim) state.walkedBy.emplace(id, folder);
  return true;
}

// The identity of a path that is a folder (links followed); none otherwise.
std::optional<FolderId> FolderIdentity(const QString& path) {
  struct stat st;
  if (stat(FileNameBytes(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderId{st.st_dev, st.st_ino};
}

// One level of the walk; returns how many folders it appended to `folders`.
qsizetype Walk(QStringList& folders, bool descend, UserInterface& ui, WalkState& state) {
  Procedure procedure(ui, QLatin1String(procedure_text::kFolderWalk));
  QStringList found;
  procedure.Step(100, [&] { found.clear(); });

  // Expansion pass over the entries held on entry.
  const QStringList entries = folders;
  for (const QString& folder : entries) {
    if (!procedure.Test(102, [&] {
          return IsFolder(folder) && FileNameBytes(folder).size() < kMaxFolderPathBytes;
        })) {
      continue;
    }
    procedure.Step(104, [&] { ui.processEvents(); });
    if (!procedure.Test(106,
                        [&] { return IsWalkable(folder, IdentifyFolder(folder), state, true); })) {
      continue;
    }
    // Listing failures get no error report: access denied and path not found
    // remove the folder, so its files are not listed; others are ignored.
    // Each is kept, so that a front end can name the folders left out.
    Listing listing = ListFolder(folder, true, state.pattern);
    if (listing.error != 0) state.unread.emplace_back(folder, listing.error);
    if (state.pattern) state.files.insert(folder, std::move(listing.files));
    for (const QString& name : std::as_const(listing.subfolders)) {
      procedure.Step(108, [&] { ui.processEvents(); });
      if (name.isEmpty()) continue;
      procedure.Step(110, [&] { found.append(folder + name + kSeparator); });
    }
    if (listing.error == EACCES || listing.error == EPERM || listing.error == ENOENT ||
        listing.error == ENOTDIR) {
      procedure.Step(112, [&] { folders.removeOne(folder); });
    }
  }

  // The next level, and every deeper one after it.
  qsizetype deeper = 0;
  if (descend && !found.isEmpty()) {
    procedure.Step(120, [&] { deeper = Walk(found, descend, ui, state); });
  }

  // Append pass. The deeper levels were checked as they were appended to
  // `found`, one level down, so only this level's folders are checked here.
  const qsizetype level = found.size() - deeper;
  const qsizetype before = folders.size();
  for (qsizetype i = 0; i < found.size(); ++i) {
    const QString& folder = found[i];
    if (i < level) {
      std::optional<FolderId> id;
      if (!procedure.Test(130, [&] { return bool(id = FolderIdentity(folder)); })) {
        // A path past the system's limit cannot be read: its files are
        // left out, and said to be.
        if (FileNameBytes(folder).size() >= kMaxFolderPathBytes) {
          state.unread.emplace_back(folder, ENAMETOOLONG);
        }
        continue;
      }
      procedure.Step(132, [&] { ui.processEvents(); });
      if (!procedure.Test(134, [&] { return id && IsWalkable(folder, *id, state, false); })) {
        continue;
      }
    }
    procedure.Step(136, [&] { folders.append(folder); });
  }
  return folders.size() - before;
}

// The paths of one entry's files, given the names its folder listing gave.
QStringList EntryPaths(const QString& entry, const QStringList& names) {
  QStringList paths;
  const QString folder = entry.chopped(1);
  // The listing has just made sure that every name can be opened.
  for (const QString& name : names) {
    if (name.startsWith(u'~') || name.startsWith(u'.')) continue;
    paths.append(NormalizePath(folder + kSeparator + name));
  }
  return paths;
}

}  // namespace

QStringList FolderEntryFiles(const QString& entry, const QString& pattern) {
  return EntryPaths(entry, GetFilesInFolder(entry.chopped(1), pattern));
}

QStringList GetFilesInFolder(const QString& folder, const QString& pattern) {
  QString path = folder;
  if (!path.endsWith(kSeparator)) path += kSeparator;
  return ListFolder(path, false, &pattern).files;
}

void ExtendWithSubfolders(QStringList& folders, bool descend, UserInterface& ui) {
  WalkState state;
  Walk(folders, descend, ui, state);
}

void ExpandFolder(const QString& folder, const QString& pattern, UserInterface& ui,
                  const std::function<void(const QString&)>& add,
                  const std::function<void(const QString&, int)>& unread) {
  QStringList folders{folder + kSeparator};
  WalkState state;
  state.pattern = &pattern;
  Walk(folders, true, ui, state);
  const auto tell = [&](const QString& entry, int error) {
    if (unread) unread(NormalizePath(entry.chopped(1)), error);
  };
  for (const auto& [entry, error] : state.unread) tell(entry, error);
  for (const QString& entry : std::as_const(folders)) {
    // A folder the walk did not read (too long a path, or gone) is read now.
    const auto read = state.files.constFind(entry);
    if (read != state.files.cend()) {
      for (const QString& path : EntryPaths(entry, *read)) add(path);
      continue;
    }
    Listing listing = ListFolder(entry, false, &pattern);
    if (listing.error != 0) tell(entry, listing.error);
    for (const QString& path : EntryPaths(entry, listing.files)) add(path);
  }
}

QStringList ExpandFolder(const QString& folder, const QString& pattern, UserInterface& ui) {
  QStringList paths;
  ExpandFolder(folder, pattern, ui, [&](const QString& path) { paths.append(path); });
  return paths;
}

}  // namespace tabulon
