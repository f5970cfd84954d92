// The copy into a shared mapping that turns the fault of a shrunk file into
// an error: for the store's file services only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace store {

// Copies into a shared mapping: a page the file no longer reaches stops the
// copy with -EFAULT instead of ending the process. Byte by byte, so that
// `written` is exact when a fault stops it.
int GuardedCopy(volatile uint8_t* to, const uint8_t* from, size_t count, size_t& written);

}  // namespace store
