// Files and folders, and the program's line-per-value text files. Plain POSIX and
// std::filesystem: the tools link this without SDL.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace fs = std::filesystem;

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool create_dir(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // A folder that is already there is what the caller wanted.
  return errno == EEXIST && is_dir(path);
}

std::vector<std::string> list_dir(const std::string& path, bool& ok) {
  std::vector<std::string> names;
  DIR* d = ::opendir(path.c_str());
  ok = d != nullptr;
  if (!d) return names;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return names;
}

bool copy_tree(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!is_dir(from)) return false;
  fs::create_directories(to, ec);
  if (ec || !is_dir(to)) return false;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool delete_tree(const std::string& path) {
  std::error_code ec;
  // A missing folder was not deleted by us: callers count what they removed.
  if (!file_exists(path)) return false;
  fs::remove_all(path, ec);
  return !ec && !file_exists(path);
}

bool delete_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool set_mode(const std::string& path, unsigned mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool read_lines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  // Only a regular file: a folder opens as a stream on this platform and then throws
  // on the first read. The game's text files are a few kilobytes; more is not theirs.
  constexpr size_t k_cap = 4u << 20;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data(std::min(static_cast<size_t>(st.st_size), k_cap), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  std::string line;
  bool open_line = false;  // bytes seen since the last line end
  for (char c : data) {
    if (c == '\n' || c == '\0') {
      lines.push_back(line);
      line.clear();
      open_line = false;
    } else if (c != '\r') {
      line += c;
      open_line = true;
    } else {
      // A lone CR still starts a line that the end of the file must close.
      open_line = true;
    }
  }
  if (open_line) lines.push_back(line);
  return true;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  // Written beside the file and renamed over it, so a full disk or a crash never
  // leaves a saved jigsaw or the preferences half-written.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& l : lines) {
      out.write(l.data(), static_cast<std::streamsize>(l.size()));
      out.write("\r\n", 2);
    }
    out.flush();
    if (!out) {
      out.close();
      ::unlink(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

int line_int(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long v = 0;
  // Saturating as we go keeps a long run of digits from overflowing the accumulator.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    v = v * 10 + (line[i] - '0');
    if (v > limit) v = limit;
  }
  return static_cast<int>(negative ? -v : v);
}
