/*
 * Callbacks that make libjpeg failures return to the caller's setjmp: errors, damage warnings and,
 * when decompressing, a scan count over the limit all jump, and messages are never printed.
 */
#include "platform/jpeg/jpeg_error_trap.h"

#include <jerror.h>

namespace corvane {
namespace {

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
  // The cast holds because manager is the first member of JpegErrorTrap.
  std::longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) JumpBack(cinfo);  // a warning: the data is damaged
}

void Silent(j_common_ptr) {}

void CheckScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* limit = reinterpret_cast<const JpegScanLimit*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > limit->max_scans) {
    // Raised as an error so that it takes the same jump as any other failure.
    cinfo->err->msg_code = JERR_NOT_COMPILED;
    cinfo->err->error_exit(cinfo);
  }
}

}  // namespace

jpeg_error_mgr* JpegErrorTrap::Install() {
  jpeg_std_error(&manager);
  manager.error_exit = JumpBack;
  manager.emit_message = OnMessage;
  manager.output_message = Silent;
  return &manager;
}

jpeg_progress_mgr* JpegScanLimit::Install(int max) {
  manager = {};
  manager.progress_monitor = CheckScans;
  max_scans = max;
  return &manager;
}

}  // namespace corvane
