// Temporary output files that a signal must not leave behind.
//
// An output is written to a temporary file next to it and renamed over it
// only when the run has succeeded. A signal that ends the program (Ctrl-C, a
// hang-up, a broken pipe, a file grown past its size limit) must remove that
// file too, and a signal handler gets no argument to find it by: so the names
// live in this one small registry in static storage, the only process-wide
// mutable state of the programs. Its handler only reads names that were
// written before their slot was marked used and calls unlink and raise, which
// are safe inside a signal handler.
#pragma once

#include <string>

namespace vexa {

// Registers a file to remove when a signal ends the program; the first call
// installs the handlers (a signal whose disposition is not the default, such
// as one ignored by the parent, is left alone). Returns the slot, or -1 when
// the name cannot be held: then only the orderly paths remove the file.
int RegisterTemporaryFile(const std::string& path);

// The file was renamed or removed: a signal no longer touches it.
void ForgetTemporaryFile(int slot);

}  // namespace vexa
