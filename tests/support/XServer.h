// An X server of the test's own (Xvfb on a free display) and xdotool, which
// moves the pointer and presses its buttons through that server as a person
// does: the program gets the events an X desktop sends.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace tabulon::test {

class XServer {
 public:
  // Starts Xvfb on the first free display and points DISPLAY at it; Qt is
  // to use X (QT_QPA_PLATFORM=xcb). Call before the application object is
  // made. running() is false when Xvfb could not be started.
  XServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      char fd[16];
      std::snprintf(fd, sizeof fd, "%d", fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    // Xvfb writes the number of the display it took once it takes clients.
    QByteArray number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.isEmpty()) return;
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No desktop session: nothing else answers for the display.
    ::unsetenv("WAYLAND_DISPLAY");
  }
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return !display_.isEmpty(); }
  QByteArray display() const { return display_; }

 private:
  pid_t pid_ = -1;
  QByteArray display_;
};

// Runs xdotool with `arguments` on the display in DISPLAY and waits for its
// end, without letting the program's events run. True when it succeeded.
inline bool XDoTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit &&
         tool.exitCode() == 0;
}

// Moves the pointer to `screen` (in pixels from the top left of the screen)
// and presses and releases button 1 `clicks` times, as a person does.
inline bool XClick(QPoint screen, int clicks = 1) {
  return XDoTool({QStringLiteral("mousemove"), QString::number(screen.x()),
                  QString::number(screen.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                  QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("80"),
                  QStringLiteral("1")});
}

}  // namespace tabulon::test
