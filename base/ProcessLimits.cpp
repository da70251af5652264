/*
 * Raises the soft open-file limit to the hard one and keeps the starting limit, so a restore
 * resets it only after a raise that succeeded.
 */
#include "base/ProcessLimits.h"

#include <sys/resource.h>

namespace tabulon {

namespace {

rlimit g_started{};
bool g_raised = false;

}  // namespace

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlimit started = limit;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  g_started = started;
  g_raised = true;
}

void RestoreOpenFileLimit() {
  if (g_raised) ::setrlimit(RLIMIT_NOFILE, &g_started);
}

}  // namespace tabulon
