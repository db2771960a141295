// The program's text files (preferences, refresh rate, pieces.txt) may hold anything,
// and may be anything: a first byte of 1 to 4 puts a folder, a FIFO, a link to
// /dev/zero or a file past the cap at the path (any other input is the file itself),
// and whatever it is, the reader returns at once, within its cap, without throwing.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_main.h"
#include "platform/platform.h"

using namespace qv;

namespace {

// A path of the given kind; "" when it can't be made here.
std::string hostile_path(int kind, const uint8_t* data, size_t size) {
  static const std::string dir = "/tmp/qv-fuzz-text-" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  const std::string p = dir + "/prefer.txt";
  switch (kind) {
    case 1: std::filesystem::create_directories(p, ec); break;
    case 2: ::mkfifo(p.c_str(), 0600); break;
    case 3: std::filesystem::create_symlink("/dev/zero", p, ec); break;
    default: {  // past the preferences' cap, made of the input repeated
      std::ofstream f(p, std::ios::binary);
      const std::string chunk = size ? std::string(reinterpret_cast<const char*>(data), size) : "1";
      for (size_t n = 0; n <= max_prefs_bytes; n += chunk.size()) f << chunk;
    }
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  const int kind = size && data[0] >= 1 && data[0] <= 4 ? data[0] : 0;
  if (kind >= 1 && kind <= 4) {
    if (read_lines(hostile_path(kind, data + 1, size - 1), lines, max_prefs_bytes))
      __builtin_trap();  // only a regular file within the cap is read
    return 0;
  }
  const std::string path = fuzz_scratch_file(data, size);
  if (!read_lines(path, lines)) return 0;
  for (const std::string& line : lines) {
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      __builtin_trap();  // a line never holds its own end
    line_int(line);
  }
  return 0;
}
