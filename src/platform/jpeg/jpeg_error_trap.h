#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace corvane {

// libjpeg's error manager with its exits turned into a jump back to the caller: an error
// never ends the process and nothing is printed. A warning (corrupt or truncated data)
// jumps too, so that damaged data is refused instead of shown half grey.
//
//   JpegErrorTrap trap;
//   cinfo.err = trap.Install();
//   if (setjmp(trap.jump)) { /* clean up, fail */ }
//
// Objects with destructors that change between setjmp and the jump must not be automatic
// variables of the function that calls setjmp (keep them on the heap).
struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;

  jpeg_error_mgr* Install();
};

// Stops a decompression that reads more than `max_scans` scans: a small progressive file
// can hold thousands of scans, each a full pass over the coefficients.
struct JpegScanLimit {
  jpeg_progress_mgr manager;  // first: libjpeg hands back a pointer to it
  int max_scans = 0;

  jpeg_progress_mgr* Install(int max);
};

}  // namespace corvane
