/*
 * Reads Linux's own figures for this process from /proc and restarts the peak there.
 */
#include "ProcessMemory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace tovinex {

namespace {

// The colon keeps a longer field name from matching; 0 means the field was not found.
std::size_t StatusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stoul(line.substr(field.size() + 1));
  }
  return 0;
}

}  // namespace

std::size_t ResidentKib() { return StatusKib("VmRSS"); }

std::size_t PeakResidentKib() { return StatusKib("VmHWM"); }

bool ResetPeakResident() {
  // Trimmed first, so that the new peak starts from the smaller heap.
  malloc_trim(0);
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";  // resets VmHWM
  clearRefs.flush();
  return clearRefs.good();
}

}  // namespace tovinex
