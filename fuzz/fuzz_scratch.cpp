/*
 * Writes each fuzz input into one scratch file per process and returns its path, so readers that
 * take paths can run on it.
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz_main.h"

std::string fuzz_scratch_file(const uint8_t* data, size_t size) {
  // The process id in the name keeps parallel fuzz processes from sharing a file; built once, the
  // same path is overwritten on every call.
  static const std::string path = "/tmp/qv-fuzz-input-" + std::to_string(getpid());
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    if (size) fwrite(data, 1, size, f);
    fclose(f);
  }
  return path;
}
