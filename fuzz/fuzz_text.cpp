// The program's text files (preferences, refresh rate, pieces.txt) may hold anything.
#include <string>
#include <vector>

#include "fuzz_main.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_scratch_file(data, size);
  std::vector<std::string> lines;
  if (!read_lines(path, lines)) return 0;
  for (const std::string& line : lines) {
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      __builtin_trap();  // a line never holds its own end
    line_int(line);
  }
  return 0;
}
