#pragma once

namespace tabulon {

// Raises the soft limit of open files to the hard limit, as programs that may
// need many files at once do: many desktops start programs with a soft limit
// of 1024 and a far higher hard one. Call once at start, before any thread
// starts; a failure leaves the limit as it was.
void RaiseOpenFileLimit();

// Gives back the soft limit the program started with, for a program it
// starts: other programs may not expect more (select() takes descriptors
// below 1024 only). Only calls what may be called between fork and exec.
void RestoreOpenFileLimit();

}  // namespace tabulon
