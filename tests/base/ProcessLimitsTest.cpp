// The open-file limit: raised to the hard limit at start, and given back as
// it was to the programs this one starts.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "base/ProcessLimits.h"

namespace tabulon {
namespace {

TEST(ProcessLimits, SoftOpenFileLimitIsRaisedToTheHardOneAndGivenBack) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 128) GTEST_SKIP() << "the hard limit leaves no room to lower the soft one";
  const rlim_t hard = limit.rlim_max;
  limit.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

  RaiseOpenFileLimit();
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, hard);
  EXPECT_EQ(limit.rlim_max, hard);

  RestoreOpenFileLimit();
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, rlim_t{64});
  EXPECT_EQ(limit.rlim_max, hard);
}

}  // namespace
}  // namespace tabulon
