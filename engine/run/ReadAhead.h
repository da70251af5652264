#pragma once

#include <QDate>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/deck/Deck.h"

namespace tabulon {

// The processors this process may run on (at least 1).
int ProcessorsAvailable();

// How many reading threads an import run uses: 0 (the default) means one per
// processor available, 1 reads every file on the run's own thread.
void SetReadThreads(int threads);
int ReadThreads();

// Lets the reading threads share the local time zone without waiting on each
// other: libzip turns every part's date into local time, and with TZ unset
// the C library looks at /etc/localtime again at each call, under a lock all
// threads share. Naming that same file loads the zone once. Call at start,
// before any thread runs; a TZ already set is left as it is.
void LoadTimeZoneOnce();

// Reads presentations ahead of an import run on worker threads, while the run
// takes them one by one in list order on its own thread. The run offers the
// positions it will come to and takes each when it gets there; what it takes
// is exactly what reading the file at that moment would give (the deck, or
// the same failure), whatever the number of threads. At most depth() files
// are read or waiting beyond the one taken last, so memory stays bounded.
//
// An offer is only a guess: when the run takes a position with another path
// than was offered (the list changed meanwhile), or one never offered, the
// file is read on the calling thread.
//
// A file the system refuses a descriptor for (too many open files) while
// other files are being read is read again once those are closed, and from
// then on fewer files are read at once: a low limit of open files makes the
// run slower, never a file unreadable. Only a file that gets no descriptor
// while it is the only one being read fails so.
class ReadAhead {
 public:
  // `threads` as for SetReadThreads; with one thread nothing is read ahead.
  // `today` is the date the date fields of slides show; `include` what each
  // reading takes beyond top-level text frames.
  explicit ReadAhead(int threads, QDate today = QDate::currentDate(), const Include& include = {});
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The reading threads, the run's own included.
  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  // How many positions after the current one may be offered.
  int depth() const;
  const Include& include() const { return include_; }

  // Offers positions from `first` on, up to `last` and at most depth() past
  // `first` - 1; `entry` gives the path at a position (a position whose
  // entry throws is not offered). Positions already offered are left alone.
  void offer(int first, int last, const std::function<QString(int)>& entry);

  // The deck at `position`, whose path is now `path`. Forgets every position
  // up to this one. Throws what reading the file throws (Failure).
  Deck take(int position, const QString& path);

  // Thrown by take() when `interrupted` said so.
  struct Interrupted {};

  // The same, asking `interrupted` (on the calling thread, without the lock)
  // first, before each further file the calling thread would read, and every
  // kInterruptPoll while it waits: once it returns true, the run stops
  // (stop()) and take() throws Interrupted. A file being read is read to its
  // end first.
  Deck take(int position, const QString& path, const std::function<bool()>& interrupted);
  static constexpr std::chrono::milliseconds kInterruptPoll{50};

  // Stops handing out work: each reading thread finishes the file it is on
  // and starts no other. What is taken afterwards is read on the calling
  // thread.
  void stop();

 private:
  struct Job {
    QString path;
    bool started = false;
    bool done = false;
    std::optional<Deck> deck;
    std::exception_ptr failure;
  };

  void work();
  // Reads the job on this thread; the lock is held on entry and on return,
  // and let go while reading. A job refused a descriptor while other files
  // were read is left to be read again (not started, not done).
  void read(std::unique_lock<std::mutex>& lock, Job& job);
  // A job of the list nobody has started, when one more file may be read now.
  std::shared_ptr<Job> nextToRead() const;

  std::mutex mutex_;
  std::condition_variable wake_;  // workers: a job is waiting, or stop
  std::condition_variable done_;  // the run: a job is done
  std::map<int, std::shared_ptr<Job>> jobs_;
  const QDate today_;
  const Include include_;
  int taken_ = 0;    // the last position taken
  int reading_ = 0;  // files being read now, on any thread
  // At most this many files are read at once: lowered each time the system
  // refuses a descriptor while other files are read.
  int allowed_ = std::numeric_limits<int>::max();
  unsigned long ended_ = 0;  // readings that have ended, on any thread
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tabulon
