// Files recorded as partial go with the program when a signal ends it, on
// whichever thread the signal lands.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "base/LeftoverFiles.h"

namespace tabulon {
namespace {

// The status of a child that runs `work` and then ends with status 0.
template <typename Work>
int StatusOfChild(Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(LeftoverFiles, ASignalDuringAHoldOnOneThreadWaitsForItWhileAnotherThreadRuns) {
  QTemporaryDir dir;
  const QString path = dir.filePath("partial");
  const int status = StatusOfChild([&] {
    RemovePartialFilesOnSignals();
    // A second thread that does not take part: the signal may land on it.
    std::thread idle([] { std::this_thread::sleep_for(std::chrono::seconds(5)); });
    idle.detach();
    {
      const SignalsHeld held;
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) ::_exit(3);
      file.close();
      ::kill(::getpid(), SIGTERM);
      // Time for the signal to reach a thread before the file is recorded.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      RememberPartialFile(path);
    }
    ::_exit(4);  // the end of the hold must have ended the program
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(QFile::exists(path));
}

TEST(LeftoverFiles, ASignalOutsideAHoldRemovesTheRecordedFilesAndEndsAtOnce) {
  QTemporaryDir dir;
  const QString kept = dir.filePath("kept"), recorded = dir.filePath("recorded"),
                forgotten = dir.filePath("forgotten");
  const int status = StatusOfChild([&] {
    RemovePartialFilesOnSignals();
    for (const QString& path : {kept, recorded, forgotten}) {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) ::_exit(3);
    }
    RememberPartialFile(recorded);
    ForgetPartialFile(RememberPartialFile(forgotten));
    ::kill(::getpid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ::_exit(4);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_TRUE(QFile::exists(kept));
  EXPECT_FALSE(QFile::exists(recorded));
  EXPECT_TRUE(QFile::exists(forgotten));
}

}  // namespace
}  // namespace tabulon
