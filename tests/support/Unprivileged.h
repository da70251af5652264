// Runs a piece of a test as an ordinary user. Root reads and writes every
// folder whatever its mode, so checks of refused access need another user:
// when the test runs as root, the work runs as "nobody" in a child process.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <functional>
#include <optional>

namespace tabulon::test {

// Returns what `work` wrote, or nothing when it could not run unprivileged.
inline std::optional<QByteArray> RunUnprivileged(const std::function<QByteArray()>& work) {
  if (geteuid() != 0) return work();
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return std::nullopt;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0 ||
        setuid(0) == 0) {
      _exit(3);
    }
    const QByteArray out = work();
    if (write(pipeFds[1], out.constData(), size_t(out.size())) != out.size()) _exit(4);
    _exit(0);
  }
  close(pipeFds[1]);
  QByteArray out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace tabulon::test
