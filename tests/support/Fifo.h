// Named pipes planted where the program reads files, and a watch that tells
// whether the program waited on one.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tabulon::test {

// Makes a named pipe at `path`, and its folders. False when it cannot.
inline bool MakeFifo(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs `work` with a named pipe at `fifo` and tells whether the work went
// through without waiting on the pipe. A reader that waits for a writer is
// let go after a few seconds (a writer opens the pipe and closes it, so that
// the reader sees its end): the work always ends, and false says it waited.
template <typename Work>
bool DoesNotWaitOn(const QString& fifo, Work&& work) {
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  bool released = false;
  std::thread watch([&] {
    std::unique_lock lock(mutex);
    while (!done) {
      if (doneChanged.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) break;
      // Opening for writing without waiting works only while a reader has
      // the pipe open: the work is waiting on it.
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        released = true;
        ::close(fd);
      }
    }
  });
  work();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  doneChanged.notify_all();
  watch.join();
  return !released;
}

}  // namespace tabulon::test
