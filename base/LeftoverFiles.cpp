#include "base/LeftoverFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <array>
#include <atomic>
#include <cstring>

namespace tabulon {

namespace {

// A fixed table, so that a signal handler can walk it without locks or
// allocation: a slot is free (0), being filled (1) or holds a path (2).
constexpr int kSlots = 32;
constexpr std::size_t kLongestPath = 4096;
struct Slot {
  std::atomic<int> state{0};
  char path[kLongestPath];
};
std::array<Slot, kSlots> g_partialFiles;

// A signal may be delivered to any thread of the program, not only to the one
// that is between creating a file and recording it; so the hold is counted
// for the whole program. A signal that arrives during a hold is noted in
// g_ending and carried out by the hold's end. Both sides write before they
// read (sequentially consistent atomics), so at least one of them sees the
// other: either the handler finds no hold and ends the program while no file
// is half recorded, or the hold sees the signal and ends it itself.
std::atomic<int> g_holds{0};
std::atomic<int> g_ending{0};
static_assert(std::atomic<int>::is_always_lock_free);

[[noreturn]] void RemoveRecordedAndEnd(int signalNumber) {
  for (Slot& slot : g_partialFiles) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
  ::_exit(128 + signalNumber);
}

extern "C" void RemoveAndEnd(int signalNumber) {
  int expected = 0;
  g_ending.compare_exchange_strong(expected, signalNumber);
  if (g_holds.load() > 0) return;  // the hold's end removes the files
  RemoveRecordedAndEnd(g_ending.load());
}

// The process id in a name PREFIX + PID + "-...", or 0.
pid_t ProcessIdIn(const char* name, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0) return 0;
  const char* p = name + length;
  long long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < (1LL << 31)) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '-' || pid <= 0 || pid >= (1LL << 31)) return 0;
  return static_cast<pid_t>(pid);
}

bool Running(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int RememberPartialFile(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= kLongestPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (g_partialFiles[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(g_partialFiles[i].path, bytes.constData(),
                  static_cast<std::size_t>(bytes.size()) + 1);
      g_partialFiles[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void ForgetPartialFile(int ticket) {
  if (ticket >= 0 && ticket < kSlots) g_partialFiles[ticket].state.store(0);
}

SignalsHeld::SignalsHeld() {
  g_holds.fetch_add(1);
  if (const int signalNumber = g_ending.load()) {
    // A signal came before this hold began; nothing of the hold exists yet.
    g_holds.fetch_sub(1);
    RemoveRecordedAndEnd(signalNumber);
  }
}

SignalsHeld::~SignalsHeld() {
  if (g_holds.fetch_sub(1) == 1) {
    if (const int signalNumber = g_ending.load()) RemoveRecordedAndEnd(signalNumber);
  }
}

void RemovePartialFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &action, nullptr);
}

int RemoveStalePartialFiles(const QStringList& folders) {
  int removed = 0;
  const uid_t me = ::geteuid();
  const pid_t self = ::getpid();
  for (const QString& folder : folders) {
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) continue;
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
      ::close(dirFd);
      continue;
    }
    while (const dirent* entry = ::readdir(dir)) {
      pid_t pid = ProcessIdIn(entry->d_name, kExchangeFilePrefix);
      if (pid == 0) pid = ProcessIdIn(entry->d_name, kPartialWorkbookPrefix);
      if (pid == 0 || pid == self || Running(pid)) continue;
      struct stat st {};
      if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
      if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
  }
  return removed;
}

QStringList PartialFileFolders() {
  QStringList folders{QDir::tempPath()};
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.cache";
  folders << QDir::cleanPath(base + QStringLiteral("/Tabulon/results"));
  return folders;
}

}  // namespace tabulon
