#include "engine/run/ReadAhead.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "base/Failure.h"
#include "base/RegularFile.h"
#include "engine/ReadPresentation.h"

namespace tabulon {

namespace {

// Files read or waiting per reading thread beyond the one being taken: enough
// to keep every thread busy while the run is slow on one file, few enough that
// the texts waiting stay small.
constexpr int kWaitingPerThread = 2;
// More threads than this only add waiting texts: reading is bound by memory
// and the disk long before.
constexpr int kMostThreads = 64;

std::atomic<int> g_readThreads{0};

int Clamp(int threads) {
  if (threads <= 0) threads = ProcessorsAvailable();
  return std::clamp(threads, 1, kMostThreads);
}

// A run allocates and frees blocks of the same sizes deck after deck and sheet
// after sheet (part buffers, inflate and deflate state, sheet writers). By
// default the C library gives freed memory at the top of the heap back to the
// system at once and serves blocks over 128 KB from fresh mappings, so every
// deck and every sheet faults in new pages and makes the system flush the
// processors' address caches again, which costs more than the reading. Freed
// memory is kept for reuse instead, up to a bound.
void KeepFreedMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
  });
}

}  // namespace

int ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void SetReadThreads(int threads) {
  g_readThreads = std::max(0, threads);
}

int ReadThreads() {
  return g_readThreads;
}

void LoadTimeZoneOnce() {
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}

ReadAhead::ReadAhead(int threads, QDate today, const Include& include)
    : today_(today), include_(include) {
  KeepFreedMemory();
  // The run's own thread reads too, whenever it would otherwise wait.
  // A thread the system cannot start (for want of memory or of threads) is
  // one reader fewer, not a failure of the run.
  const int workers = Clamp(threads) - 1;
  try {
    workers_.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::exception&) {
  }
}

ReadAhead::~ReadAhead() {
  stop();
  for (std::thread& worker : workers_) worker.join();
}

void ReadAhead::stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    // Nobody reads what was offered and not started: take() reads it on the
    // calling thread when it comes to it.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      it = it->second->started ? std::next(it) : jobs_.erase(it);
    }
  }
  wake_.notify_all();
}

int ReadAhead::depth() const {
  return workers_.empty() ? 0 : threads() * kWaitingPerThread;
}

void ReadAhead::offer(int first, int last, const std::function<QString(int)>& entry) {
  const int end = std::min(last, first + depth() - 1);
  bool added = false;
  for (int position = first; position <= end; ++position) {
    {
      const std::lock_guard lock(mutex_);
      if (position <= taken_ || jobs_.count(position) != 0) continue;
    }
    QString path;
    try {
      path = entry(position);
    } catch (...) {
      continue;
    }
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    const std::lock_guard lock(mutex_);
    jobs_.emplace(position, std::move(job));
    added = true;
  }
  if (added) wake_.notify_all();
}

namespace {

// Whether a reading failed only because the system refused a descriptor.
bool RefusedDescriptor(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Failure& refused) {
    return OutOfDescriptors(refused.systemError());
  } catch (...) {
    return false;
  }
}

}  // namespace

void ReadAhead::read(std::unique_lock<std::mutex>& lock, Job& job) {
  job.started = true;
  ++reading_;
  const unsigned long endedBefore = ended_;
  const QString path = job.path;
  lock.unlock();
  std::optional<Deck> deck;
  std::exception_ptr failure;
  try {
    deck.emplace(ReadPresentation(path, today_, include_));
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  --reading_;
  ++ended_;
  // Files read meanwhile, still going or ended: they may have held the
  // descriptors this reading was refused.
  const int others = reading_ + static_cast<int>(ended_ - endedBefore - 1);
  if (failure && others > 0 && RefusedDescriptor(failure)) {
    // Read again once fewer files are open; each such refusal lowers the
    // number read at once, down to one file alone, whose refusal is final.
    allowed_ = std::max(1, std::min(allowed_ - 1, others));
    job.started = false;
  } else {
    job.deck = std::move(deck);
    job.failure = std::move(failure);
    job.done = true;
  }
  // A reading ended: a job is done, or may be started again.
  wake_.notify_all();
  done_.notify_all();
}

std::shared_ptr<ReadAhead::Job> ReadAhead::nextToRead() const {
  if (stop_ || reading_ >= allowed_) return nullptr;
  for (const auto& [position, job] : jobs_) {
    if (!job->started) return job;
  }
  return nullptr;
}

void ReadAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Job> next;
    wake_.wait(lock, [&] {
      if (stop_) return true;
      next = nextToRead();
      return next != nullptr;
    });
    if (stop_) return;
    // The job stays alive while it is read, even if the run drops it.
    read(lock, *next);
  }
}

Deck ReadAhead::take(int position, const QString& path) {
  return take(position, path, {});
}

Deck ReadAhead::take(int position, const QString& path, const std::function<bool()>& interrupted) {
  std::unique_lock lock(mutex_);
  // Asks `interrupted` without the lock; once it says so, the run stops.
  const auto checkInterrupted = [&] {
    if (!interrupted) return;
    lock.unlock();
    const bool stopping = interrupted();
    if (stopping) stop();
    lock.lock();
    if (stopping) throw Interrupted{};
  };
  // Asked even when the file is read already: the run's thread may be the
  // slow one, the reading threads always ahead.
  checkInterrupted();
  taken_ = std::max(taken_, position);
  jobs_.erase(jobs_.begin(), jobs_.lower_bound(position));
  std::shared_ptr<Job> job;
  if (const auto found = jobs_.find(position); found != jobs_.end()) {
    if (found->second->path == path) job = found->second;
    jobs_.erase(found);
  }
  if (!job) {
    // Read here, counted with the other readings.
    job = std::make_shared<Job>();
    job->path = path;
  }
  for (bool first = true; !job->done; first = false) {
    if (!first) checkInterrupted();
    // Rather than wait idle, read this file or the next one nobody has
    // started, when one more may be read now (once the run stopped, only the
    // one asked for).
    std::shared_ptr<Job> next;
    if (reading_ < allowed_) next = job->started ? nextToRead() : job;
    if (next) {
      read(lock, *next);
    } else if (interrupted) {
      done_.wait_for(lock, kInterruptPoll, [&] { return job->done; });
    } else {
      done_.wait(lock);
    }
  }
  if (job->failure) std::rethrow_exception(job->failure);
  return std::move(*job->deck);
}

}  // namespace tabulon
