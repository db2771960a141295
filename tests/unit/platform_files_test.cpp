// Files, folders and the program's text-file conventions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/platform.h"

using namespace qv;

namespace {

std::string fresh_dir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "qv_files_" + name + "_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir + "/";
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a folder holds, in byte order.
std::vector<std::string> sorted_names(const std::string& dir) {
  bool ok = false;
  std::vector<std::string> n = list_dir(dir, ok);
  std::sort(n.begin(), n.end());
  return n;
}

struct lines_case {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(PlatformFiles, ReadLinesFollowsTheLineConventions) {
  const std::vector<lines_case> cases = {
      {"empty file", "", {}},
      {"CR LF", "1\r\n22\r\n", {"1", "22"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"final line end adds no line", "a\n", {"a"}},
      {"empty lines kept", "\n\nx\n", {"", "", "x"}},
      {"NUL ends a line", std::string("ab\0cd\n", 6), {"ab", "cd"}},
      {"every CR dropped", "a\rb\r\r\n", {"ab"}},
      {"lone CR at the end", "x\n\r", {"x", ""}},
  };
  const std::string dir = fresh_dir("read");
  for (const lines_case& c : cases) {
    write_bytes(dir + "f.txt", c.bytes);
    std::vector<std::string> got = {"stale"};
    ASSERT_TRUE(read_lines(dir + "f.txt", got)) << c.name;
    EXPECT_EQ(got, c.lines) << c.name;
  }
  std::vector<std::string> got;
  EXPECT_FALSE(read_lines(dir + "missing.txt", got));
  // A folder where a text file is expected is no file: refused, not thrown.
  std::filesystem::create_directories(dir + "folder.txt");
  EXPECT_FALSE(read_lines(dir + "folder.txt", got));
  EXPECT_TRUE(got.empty());
}

TEST(PlatformFiles, WriteLinesEndsEachLineWithCrLfAndReadsBack) {
  const std::string dir = fresh_dir("write");
  ASSERT_TRUE(write_lines(dir + "a.txt", {"12", "", "jigsaw"}));
  EXPECT_EQ(read_bytes(dir + "a.txt"), "12\r\n\r\njigsaw\r\n");
  std::vector<std::string> back;
  ASSERT_TRUE(read_lines(dir + "a.txt", back));
  EXPECT_EQ(back, (std::vector<std::string>{"12", "", "jigsaw"}));

  ASSERT_TRUE(write_lines(dir + "empty.txt", {}));
  EXPECT_EQ(read_bytes(dir + "empty.txt"), "");

  // Overwriting replaces the whole file and leaves no temporary beside it.
  ASSERT_TRUE(write_lines(dir + "a.txt", {"1"}));
  EXPECT_EQ(read_bytes(dir + "a.txt"), "1\r\n");
  bool ok = false;
  std::vector<std::string> names = list_dir(dir, ok);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "empty.txt"}));

  EXPECT_FALSE(write_lines(dir + "no/such/folder/x.txt", {"1"}));
}

// What anyone could leave where the game looks for a file. Each reader must take only
// a regular file of a sane size, return at once and never throw.
struct hostile_case {
  const char* name;
  std::function<void(const std::string& path)> make;
};

std::vector<hostile_case> hostile_cases() {
  return {
      {"missing", [](const std::string&) {}},
      {"folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"link to a folder", [](const std::string& p) { std::filesystem::create_symlink("/", p); }},
      {"oversized", [](const std::string& p) { write_bytes(p, std::string((16 << 20) + 1, '7')); }},
      {"empty", [](const std::string& p) { write_bytes(p, ""); }},
  };
}

TEST(PlatformFiles, ReadersRefuseWhatIsNotASmallRegularFile) {
  const std::string dir = fresh_dir("hostile");
  for (const hostile_case& c : hostile_cases()) {
    const std::string path = dir + "thing";
    std::filesystem::remove_all(path);
    c.make(path);
    std::vector<std::string> lines = {"stale"};
    // An empty file is a file: no lines. Everything else reads as missing.
    const bool empty = std::string(c.name) == "empty";
    EXPECT_EQ(read_lines(path, lines), empty) << c.name;
    EXPECT_TRUE(lines.empty()) << c.name;
    pixmap_type pm;
    std::string why;
    EXPECT_FALSE(png_load(path, pm, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_FALSE(pixmap_load(path, pm, &why)) << c.name;
    EXPECT_EQ(load_image(path, IMG_PLAIN), nullptr) << c.name;
    std::string bytes = "stale";
    bool whole = true;
    EXPECT_EQ(read_file_or_head(path, bytes, 26, 1 << 20, max_image_bytes, whole), empty)
        << c.name;
    EXPECT_TRUE(bytes.empty()) << c.name;
    EXPECT_EQ(whole, empty) << c.name;
  }
}

TEST(PlatformFiles, OneOpeningReadsASmallFileWholeAndALargeOnesHead) {
  const std::string dir = fresh_dir("whole_or_head");
  const std::string data = "0123456789abcdefghij";  // 20 bytes
  write_bytes(dir + "f", data);
  struct {
    size_t n, whole_up_to, max_bytes;
    bool ok, whole;
    std::string want;
  } cases[] = {
      {4, 20, 100, true, true, data},        // exactly the whole limit: whole
      {4, 19, 100, true, false, "0123"},     // one byte over: the head
      {30, 0, 100, true, false, data},       // a head longer than the file: all of it
      {4, 100, 19, false, false, ""},        // over the cap: not read at all
  };
  for (const auto& c : cases) {
    std::string bytes = "stale";
    bool whole = !c.whole;
    EXPECT_EQ(read_file_or_head(dir + "f", bytes, c.n, c.whole_up_to, c.max_bytes, whole), c.ok)
        << c.n << " " << c.whole_up_to << " " << c.max_bytes;
    EXPECT_EQ(whole, c.whole) << c.n << " " << c.whole_up_to;
    EXPECT_EQ(bytes, c.want) << c.n << " " << c.whole_up_to;
  }
}

TEST(PlatformFiles, ReadersTakeAtMostTheirCap) {
  const std::string dir = fresh_dir("cap");
  std::string data;
  for (int i = 0; i < 500; ++i) data += "1234567\r\n";  // 4500 bytes
  write_bytes(dir + "prefs.txt", data);
  std::vector<std::string> lines;
  EXPECT_FALSE(read_lines(dir + "prefs.txt", lines, max_prefs_bytes));
  ASSERT_TRUE(read_lines(dir + "prefs.txt", lines, 4500));
  EXPECT_EQ(lines.size(), 500u);
  // A symbolic link to a regular file reads as the file.
  std::filesystem::create_symlink(dir + "prefs.txt", dir + "link.txt");
  EXPECT_TRUE(read_lines(dir + "link.txt", lines));
  // A 1 MB description is far beyond any jigsaw, but still read; a byte more is not.
  write_bytes(dir + "big.txt", std::string(max_text_bytes, '\n'));
  EXPECT_TRUE(read_lines(dir + "big.txt", lines));
  write_bytes(dir + "big.txt", std::string(max_text_bytes + 1, '\n'));
  EXPECT_FALSE(read_lines(dir + "big.txt", lines));
}

TEST(PlatformFiles, WriteFileReplacesTheTargetWhole) {
  const std::string dir = fresh_dir("atomic");
  auto names = [&] { return sorted_names(dir); };
  ASSERT_TRUE(write_file(dir + "a.bin", std::string("\0\1\2", 3), 0640));
  EXPECT_EQ(read_bytes(dir + "a.bin"), std::string("\0\1\2", 3));
  struct stat st;
  ASSERT_EQ(::stat((dir + "a.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The default is what a new file gets.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_file(dir + "b.bin", "x"));
  ::umask(mask);
  ASSERT_EQ(::stat((dir + "b.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // A link at the target is replaced by the file; what it pointed to is not touched.
  const std::string outside = fresh_dir("atomic_outside") + "victim.txt";
  write_bytes(outside, "keep me");
  std::filesystem::create_symlink(outside, dir + "link.txt");
  ASSERT_TRUE(write_lines(dir + "link.txt", {"new"}));
  EXPECT_EQ(read_bytes(outside), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir + "link.txt"));
  EXPECT_EQ(read_bytes(dir + "link.txt"), "new\r\n");

  // Failures leave the target as it was and nothing beside it.
  std::filesystem::create_directories(dir + "folder");
  EXPECT_FALSE(write_file(dir + "folder", "x"));
  EXPECT_TRUE(is_dir(dir + "folder"));
  EXPECT_FALSE(write_file(dir + "missing/x.txt", "x"));
  EXPECT_FALSE(write_file(dir, "x"));  // no file name
  pixmap_type empty;
  EXPECT_FALSE(png_save(empty, dir + "a.bin", 5));
  EXPECT_EQ(read_bytes(dir + "a.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(names(), (std::vector<std::string>{"a.bin", "b.bin", "folder", "link.txt"}));

  // A name as long as the system allows still finds room for its temporary.
  const std::string long_name(255, 'n');
  EXPECT_TRUE(write_file(dir + long_name, "x"));
  EXPECT_EQ(read_bytes(dir + long_name), "x");
}

// Files that belong together land together: when one of them can't be written or put
// in place, none of them is, and nothing is left beside them.
TEST(PlatformFiles, WriteFilesLandsAllOrNone) {
  const std::string dir = fresh_dir("batch");
  auto names = [&] { return sorted_names(dir); };
  const struct {
    const char* name;
    std::string second;                  // the second file's path, below dir
    std::function<void()> in_the_way;    // what makes it fail
  } cases[] = {
      {"a folder at the second target", "b.txt",
       [&] { std::filesystem::create_directories(dir + "b.txt/x"); }},
      {"no folder for the second", "none/b.txt", [] {}},
      {"no name for the second", "", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir + "a.png", "old picture");
    c.in_the_way();
    const std::vector<std::string> before = names();
    size_t failed = 9;
    EXPECT_FALSE(write_files({{dir + "a.png", "new picture"}, {dir + c.second, "new text"}}, &failed));
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(read_bytes(dir + "a.png"), "old picture");
    EXPECT_EQ(names(), before);
    std::filesystem::remove_all(dir + "b.txt");
  }
  // Both in place, in one call, each with its own mode.
  ASSERT_TRUE(write_files({{dir + "a.png", "new picture", 0600}, {dir + "b.txt", "new text", 0640}}));
  EXPECT_EQ(read_bytes(dir + "a.png"), "new picture");
  EXPECT_EQ(read_bytes(dir + "b.txt"), "new text");
  struct stat st;
  ASSERT_EQ(::stat((dir + "b.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "b.txt"}));
}

// A folder deleted whole leaves its place in one step: a link goes as a link, and a
// folder that can't be moved (its parent can't be written) stays, all of it.
TEST(PlatformFiles, DeleteTreeWholeTakesTheFolderOutOfSightFirst) {
  const std::string dir = fresh_dir("whole");
  std::filesystem::create_directories(dir + "lib/jig/sub");
  write_bytes(dir + "lib/jig/1.png", "1");
  write_bytes(dir + "lib/jig/sub/2.png", "2");
  std::filesystem::create_directories(dir + "outside");
  write_bytes(dir + "outside/keep.png", "keep");
  std::filesystem::create_directory_symlink(dir + "outside", dir + "lib/link");
  EXPECT_TRUE(delete_tree_whole(dir + "lib/jig/"));
  EXPECT_TRUE(delete_tree_whole(dir + "lib/link"));
  EXPECT_FALSE(delete_tree_whole(dir + "lib/nothing"));
  bool ok = false;
  EXPECT_TRUE(list_dir(dir + "lib", ok).empty());
  EXPECT_EQ(read_bytes(dir + "outside/keep.png"), "keep");

  // A parent the writer can't write to refuses the move, and nothing inside goes. Run
  // as a user who doesn't own the folders, since root may write anywhere.
  std::filesystem::create_directories(dir + "ro/jig");
  write_bytes(dir + "ro/jig/1.png", "1");
  ::chmod((dir + "ro").c_str(), 0555);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        _exit(!delete_tree_whole(dir + "ro/jig") && file_exists(dir + "ro/jig/1.png") ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  ::chmod((dir + "ro").c_str(), 0755);
  EXPECT_TRUE(list_dir(dir + "ro", ok) == std::vector<std::string>{"jig"});
}

TEST(PlatformFiles, PngSaveGoesThroughTheWriterAndReadsBack) {
  const std::string dir = fresh_dir("png");
  pixmap_type pm;
  pm.w = 3;
  pm.h = 2;
  for (int i = 0; i < 6; ++i) pm.rgba.insert(pm.rgba.end(), {uint8_t(40 * i), 7, 9, 255});
  ASSERT_TRUE(png_save(pm, dir + "p.png", 5, 0666));
  struct stat st;
  ASSERT_EQ(::stat((dir + "p.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  pixmap_type back;
  ASSERT_TRUE(png_load(dir + "p.png", back));
  EXPECT_EQ(back.w, 3);
  EXPECT_EQ(back.rgba, pm.rgba);
  std::string bytes;
  ASSERT_TRUE(png_encode(pm, 5, bytes));
  EXPECT_EQ(read_bytes(dir + "p.png"), bytes);
  EXPECT_FALSE(png_save(pm, dir + "none/p.png", 5));
}

TEST(PlatformFiles, LineIntReadsALeadingNumber) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"42", 42},           {"  42abc", 42},      {"\t 7", 7},
      {"abc", 0},           {"", 0},              {"-5", -5},
      {"+7", 7},            {"- 5", 0},           {"+", 0},
      {"12 34", 12},        {"007", 7},           {"3.9", 3},
      {"2147483647", INT_MAX},                    {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},                   {"-99999999999999999999", INT_MIN},
      {"99999999999999999999999", INT_MAX},       {"\r5", 0},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(line_int(text), want) << '"' << text << '"';
}

TEST(PlatformFiles, FoldersAreMadeListedCopiedAndDeleted) {
  const std::string dir = fresh_dir("folders");
  EXPECT_TRUE(create_dir(dir + "src"));
  EXPECT_TRUE(create_dir(dir + "src"));  // already there
  EXPECT_FALSE(create_dir(dir + "a/b"));  // one level only
  EXPECT_TRUE(is_dir(dir + "src"));
  ASSERT_TRUE(create_dir(dir + "src/sub"));
  write_bytes(dir + "src/one.txt", "1");
  write_bytes(dir + "src/sub/two.txt", "22");
  EXPECT_TRUE(file_exists(dir + "src/one.txt"));
  EXPECT_FALSE(is_dir(dir + "src/one.txt"));
  EXPECT_FALSE(file_exists(dir + "nothing"));

  bool ok = false;
  std::vector<std::string> names = list_dir(dir + "src/", ok);
  EXPECT_TRUE(ok);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "sub"}));
  list_dir(dir + "nothing", ok);
  EXPECT_FALSE(ok);

  // The contents of from go into to, which is created on the way.
  ASSERT_TRUE(copy_tree(dir + "src", dir + "copy/deep"));
  EXPECT_EQ(read_bytes(dir + "copy/deep/one.txt"), "1");
  EXPECT_EQ(read_bytes(dir + "copy/deep/sub/two.txt"), "22");
  EXPECT_FALSE(copy_tree(dir + "nothing", dir + "copy2"));

  ASSERT_TRUE(set_mode(dir + "src/one.txt", 0600));
  struct stat st;
  ASSERT_EQ(::stat((dir + "src/one.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(set_mode(dir + "nothing", 0600));

  EXPECT_TRUE(delete_file(dir + "src/one.txt"));
  EXPECT_FALSE(file_exists(dir + "src/one.txt"));
  EXPECT_FALSE(delete_file(dir + "src/one.txt"));
  EXPECT_TRUE(delete_tree(dir + "copy"));
  EXPECT_FALSE(file_exists(dir + "copy"));
  EXPECT_FALSE(delete_tree(dir + "copy"));
  EXPECT_TRUE(file_exists(dir + "src/sub/two.txt"));
}

TEST(PlatformRandom, SeededSequenceRepeatsAndStaysInRange) {
  seed_rnd(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(rand_int(1, 300));
  seed_rnd(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(rand_int(1, 300), first[i]);

  // mt19937 is specified to the bit, so seed 1 gives these draws on every standard
  // library; a change of the range mapping would change them.
  seed_rnd(1);
  std::vector<int> pinned;
  for (int i = 0; i < 5; ++i) pinned.push_back(rand_int(0, 9));
  EXPECT_EQ(pinned, (std::vector<int>{5, 9, 4, 8, 3}));

  std::vector<int> seen(7, 0);
  for (int i = 0; i < 7000; ++i) {
    int v = rand_int(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    ++seen[v + 3];
  }
  for (int n : seen) EXPECT_GT(n, 800);  // each of 7 values about 1000 times
  EXPECT_EQ(rand_int(5, 5), 5);
  int wide = rand_int(INT_MIN, INT_MAX);
  (void)wide;  // the whole int range must not overflow the mapping
}

}  // namespace
