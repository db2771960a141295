// Files and folders, and the program's line-per-value text files. Plain POSIX and
// std::filesystem: the tools link this without SDL.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"

namespace qv {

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

namespace {

bool g_file_sync = true;
constexpr size_t temp_base_max = 200;

// The folder part of a path, for syncing it after a rename: "." for a bare name.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t new_file_mode() {
  // umask can only be read by setting it, which would race with a writer on another
  // thread: it is read once, on the first write.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return 0666 & ~mask;
}

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// An open descriptor of a regular file of at most max_bytes, -1 for anything else.
// Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer;
// what it is decides the rest.
int open_regular(const std::string& path, size_t max_bytes, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) <= max_bytes)
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

void file_sync(bool on) { g_file_sync = on; }

namespace {

// The whole of an open file of st's size, at most max_bytes.
bool read_whole(int fd, const struct stat& st, std::string& bytes, size_t max_bytes) {
  // The size can change under us: read at most one byte past the cap to notice.
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > max_bytes) {
        bytes.clear();
        return false;
      }
      bytes.resize(std::min(max_bytes + 1, bytes.size() * 2 + 4096));
    }
    const ssize_t r = ::read(fd, &bytes[got], bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      bytes.clear();
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  const bool ok = got <= max_bytes;
  bytes.resize(ok ? got : 0);
  return ok;
}

// The first n bytes of an open file (fewer when it is shorter).
bool read_head(int fd, std::string& bytes, size_t n) {
  bytes.resize(n);
  size_t got = 0;
  bool ok = true;
  while (got < n) {
    const ssize_t r = ::read(fd, &bytes[got], n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(ok ? got : 0);
  return ok;
}

}  // namespace

bool read_file_dated(const std::string& path, std::string& bytes, size_t max_bytes,
                     long long& modified) {
  bytes.clear();
  modified = 0;
  struct stat st;
  const int fd = open_regular(path, max_bytes, st);
  if (fd < 0) return false;
  const bool ok = read_whole(fd, st, bytes, max_bytes);
  ::close(fd);
  if (ok) modified = static_cast<long long>(st.st_mtime);
  return ok;
}

bool read_file(const std::string& path, std::string& bytes, size_t max_bytes) {
  long long modified;
  return read_file_dated(path, bytes, max_bytes, modified);
}

bool read_file_head(const std::string& path, std::string& bytes, size_t n, size_t max_bytes) {
  bytes.clear();
  struct stat st;
  const int fd = open_regular(path, max_bytes, st);
  if (fd < 0) return false;
  const bool ok = read_head(fd, bytes, n);
  ::close(fd);
  return ok;
}

bool read_file_or_head(const std::string& path, std::string& bytes, size_t n,
                       size_t whole_up_to, size_t max_bytes, bool& whole) {
  bytes.clear();
  whole = false;
  struct stat st;
  const int fd = open_regular(path, max_bytes, st);
  if (fd < 0) return false;
  whole = static_cast<unsigned long long>(st.st_size) <= whole_up_to;
  const bool ok = whole ? read_whole(fd, st, bytes, max_bytes) : read_head(fd, bytes, n);
  ::close(fd);
  if (!ok) whole = false;
  return ok;
}

namespace {

// Writes one file of a batch to a new file of a unique name beside its target, synced
// and closed; its name in tmp. False, with nothing left behind, on any failure.
bool write_temporary(const file_write& f, std::string& tmp) {
  const size_t slash = f.path.rfind('/');
  const std::string base = slash == std::string::npos ? f.path : f.path.substr(slash + 1);
  if (base.empty()) return false;
  // A unique name beside the target, so that two writers never share a temporary and
  // the rename stays on one file system. Hidden, so no listing takes it for a save;
  // shortened, so a long target name still leaves room for the six random letters.
  // is_writer_temp knows this pattern.
  tmp = f.path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
        base.substr(0, temp_base_max) + ".XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, f.mode < 0 ? new_file_mode() : static_cast<mode_t>(f.mode)) == 0;
  ok = ok && write_all(fd, f.bytes.data(), f.bytes.size());
  if (g_file_sync) ok = ok && ::fsync(fd) == 0;
  // close reports the write errors some file systems only find at the end.
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Whether a rename can put a file at path. It never replaces a folder, and a batch must
// know that before its first rename, not half-way through.
bool replaceable(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return !S_ISDIR(st.st_mode);
}

// Makes the renames into `folder` durable. A file system that can't sync a folder says
// EINVAL; the files are in place anyway.
bool sync_folder(const std::string& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  bool ok = ::fsync(dfd) == 0 || errno == EINVAL;
  if (::close(dfd) != 0) ok = false;
  return ok;
}

}  // namespace

bool write_files(const std::vector<file_write>& files, size_t* failed) {
  std::vector<std::string> tmps;
  auto fail = [&](size_t i) {
    for (const std::string& t : tmps) ::unlink(t.c_str());
    if (failed) *failed = i;
    return false;
  };
  // Every file whole on the disk before any of them takes its place.
  for (size_t i = 0; i < files.size(); ++i) {
    std::string tmp;
    if (!write_temporary(files[i], tmp)) return fail(i);
    tmps.push_back(tmp);
  }
  for (size_t i = 0; i < files.size(); ++i)
    if (!replaceable(files[i].path)) return fail(i);
  // rename replaces the directory entry itself: a symbolic link at the target is
  // replaced by our file, never written through to wherever it points.
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(tmps[i].c_str(), files[i].path.c_str()) != 0) {
      tmps.erase(tmps.begin(), tmps.begin() + static_cast<long>(i));
      return fail(i);
    }
  }
  if (!g_file_sync) return true;
  std::vector<std::string> folders;
  for (const file_write& f : files) {
    const std::string folder = folder_of(f.path);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(folder);
    if (!sync_folder(folder)) {
      if (failed) *failed = static_cast<size_t>(&f - files.data());
      return false;
    }
  }
  return true;
}

bool write_file(const std::string& path, const std::string& bytes, int mode) {
  return write_files({file_write{path, bytes, mode}});
}

namespace {

constexpr char aside_prefix[] = ".quarvel-gone-";
constexpr size_t aside_prefix_len = sizeof aside_prefix - 1;

bool random_letters(const std::string& s, size_t from) {
  if (s.size() != from + 6) return false;
  for (size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

std::string in_folder(const std::string& dir, const std::string& name) {
  return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

}  // namespace

bool is_writer_temp(const std::string& name) {
  // "." + base + "." + XXXXXX, the base one byte at least.
  if (name.size() < 9 || name.size() > temp_base_max + 8 || name[0] != '.') return false;
  return name[name.size() - 7] == '.' && random_letters(name, name.size() - 6);
}

bool is_set_aside(const std::string& name) {
  return name.compare(0, aside_prefix_len, aside_prefix) == 0 &&
         random_letters(name, aside_prefix_len);
}

bool delete_tree_whole(const std::string& path) {
  std::string target = path;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return false;
  // A link goes in one unlink already; what it points at is never touched.
  if (!S_ISDIR(st.st_mode)) return delete_file(target);
  // The folder's new name is made as an empty folder first: renaming a folder over an
  // empty one replaces it in one step, and the name can't be taken in between.
  std::string aside = in_folder(folder_of(target), std::string(aside_prefix) + "XXXXXX");
  if (!::mkdtemp(aside.data())) return false;
  if (std::rename(target.c_str(), aside.c_str()) != 0) {
    ::rmdir(aside.c_str());
    return false;
  }
  // The rename must be on the disk before the first file goes, or a power cut could
  // bring back the old name over a half-emptied folder.
  if (g_file_sync) sync_folder(folder_of(target));
  // Out of sight from here: whatever of it stays, start-up deletes.
  std::error_code ec;
  fs::remove_all(aside, ec);
  return true;
}

int remove_leftovers(const std::string& dir) {
  bool ok = false;
  int removed = 0;
  for (const std::string& name : list_dir(dir, ok)) {
    const bool temp = is_writer_temp(name), aside = is_set_aside(name);
    if (!temp && !aside) continue;
    const std::string path = in_folder(dir, name);
    struct stat st;
    // lstat: a link of either name, or a folder named like a temporary, is not ours.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (temp && S_ISREG(st.st_mode) && delete_file(path)) ++removed;
    if (aside && S_ISDIR(st.st_mode)) {
      std::error_code ec;
      fs::remove_all(path, ec);
      removed += !ec;
    }
  }
  return removed;
}

bool make_private(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return ::chmod(dir.c_str(), 0700) == 0;
}

bool read_lines(const std::string& path, std::vector<std::string>& lines, size_t max_bytes) {
  lines.clear();
  std::string data;
  if (!read_file(path, data, max_bytes)) return false;
  lines = bytes_lines(data);
  return true;
}

std::vector<std::string> bytes_lines(const std::string& data) {
  std::vector<std::string> lines;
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
  return lines;
}

std::string lines_bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  return bytes;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines, int mode) {
  return write_file(path, lines_bytes(lines), mode);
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

}  // namespace qv
