// Files made to hang a reader or make it take memory without end: pictures for the
// cutter, sounds and fonts in the data folder. Each is refused in bounded time (ctest
// gives these cases a timeout, so a hang fails) and, where memory is what the file
// attacks, in bounded memory, measured as the peak of a process of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "game_fixture.h"
#include "hostile_pictures.h"
#include "platform/headless.h"

using namespace qv;

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct run_type {
  int status = -1;  // the exit status, -1 if it did not exit
  long peak_kb = 0;
  std::string err;  // what it wrote to stderr
};

// quarvel-cut PICTURE OUT_DIR in a process of its own, started by peak_rss: its exit
// status, its peak resident memory as the kernel counted it, and what it said.
run_type run_cut(const std::string& picture, const std::string& out_dir, const std::string& log) {
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string report = log + ".peak";
  std::vector<std::string> args = {QV_PEAK_RSS_EXE, report, QV_CUT_EXE, picture, out_dir};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  run_type r;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QV_PEAK_RSS_EXE, &acts, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acts);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return r;
  std::ifstream(report) >> r.status >> r.peak_kb;
  r.err = read_all(log);
  return r;
}

class HostileReaders : public GameTest {};

// Each picture is refused with the message the player gets, nothing is written, and
// the cutter's peak memory stays under the bound. A progressive 8192 x 8192 grey JPEG
// needs its coefficients whole, 128 MiB, before the scan that is refused; the PNGs
// need next to nothing. Before the checks, the 54-byte PNG took 2 GB and 20 s, and
// the JPEGs kept the cutter busy for 25 s and more, in proportion to their repeats.
TEST_F(HostileReaders, PicturesThatWouldHangOrBloatTheCutterAreRefusedInBoundedMemory) {
  const long mib = 1024;  // ru_maxrss counts KiB
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
    long peak_kb;
  } cases[] = {
      {"a text chunk claiming 2^31-1 bytes, in 54", hostile::png_with_chunk("tEXt", 0x7fffffff, 13),
       "the PNG picture is damaged or cut short", 64 * mib},
      {"a compressed text chunk claiming 1.2 GB", hostile::png_with_chunk("zTXt", 0x4d000000, 40),
       "the PNG picture is damaged or cut short", 64 * mib},
      {"a profile of 1 MiB and a byte, all there",
       hostile::png_with_chunk("iCCP", (1 << 20) + 1, (1 << 20) + 5),
       "the PNG picture is damaged or cut short", 64 * mib},
      {"a refinement scan repeated 3000 times",
       hostile::progressive_jpeg(8192, 8192, 3000, hostile::rescan::refinement),
       "bad JPEG: Inconsistent progression sequence", 256 * mib},
      {"a whole scan repeated 3000 times",
       hostile::progressive_jpeg(8192, 8192, 3000, hostile::rescan::full),
       "bad JPEG: more than 100 scans", 256 * mib},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string picture = root + "/hostile";
    std::ofstream(picture, std::ios::binary) << c.bytes;
    const run_type r = run_cut(picture, root + "/out", root + "/cut.log");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_GT(r.peak_kb, 0);
    EXPECT_LE(r.peak_kb, c.peak_kb);
    EXPECT_FALSE(file_exists(root + "/out"));
    EXPECT_EQ(read_all(picture), c.bytes);
  }
}

// A BMP decodes only when it holds the rows its header claims, or for run-length coded
// ones could code them: SDL would make the missing rows up, 53 MB of pixels from 31 bytes.
TEST_F(HostileReaders, BmpsThatClaimMoreRowsThanTheyHoldAreRefused) {
  const std::string corpus = std::string(QV_SOURCE_DIR) + "/fuzz/corpus/bmp/";
  const std::string rgb = read_all(corpus + "rgb24.bmp");
  // Found by the fuzzer: headers of 1792 x 7424 pixels, uncoded and run-length coded,
  // and nothing after them.
  const std::string claims = read_all(corpus + "short_1792x7424.bmp");
  const std::string coded = read_all(corpus + "short_rle_1792x7456.bmp");
  const struct {
    const char* what;
    std::string bytes;
    bool decodes;
  } cases[] = {
      {"7 x 5 at 24 bits, whole", rgb, true},
      {"the same a byte short", rgb.substr(0, rgb.size() - 1), false},
      {"1792 x 7424 in 31 bytes", claims, false},
      {"1792 x 7456 run-length coded in 35 bytes", coded, false},
      {"7 x 5 run-length coded", read_all(corpus + "rle8.bmp"), true},
  };
  for (const auto& c : cases) {
    pixmap_type pm;
    std::string why;
    EXPECT_EQ(pixmap_decode(c.bytes, "x.bmp", pm, &why), c.decodes) << c.what << ": " << why;
    if (!c.decodes) {
      EXPECT_EQ(why, "x.bmp: the file is shorter than its pixels") << c.what;
      EXPECT_TRUE(pm.rgba.empty()) << c.what;
    }
  }
}

// What may stand where a sound or a font should be. Each case makes it at path.
struct thing_type {
  const char* what;
  std::function<void(const std::string& path)> make;
};

std::vector<thing_type> things() {
  return {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
      // Past every cap, sparse: nothing is written but the size.
      {"64 MiB file",
       [](const std::string& p) {
         std::ofstream(p).put('x');
         std::filesystem::resize_file(p, 64 << 20);
       }},
  };
}

// Sounds and fonts are read through the capped reader: a FIFO blocked the start for
// ever, a link to /dev/zero grew the music stream by 45 MB a second. Each is silence or
// no font, at once; the real files beside them still load.
TEST_F(HostileReaders, SoundsAndFontsThatAreNoFilesAreRefusedAtOnce) {
  const std::string data = std::string(QV_DATA_DIR) + "/";
  for (const char* name : {"music.ogg", "click.wav", "Tahoma.ttf"}) {
    for (const thing_type& t : things()) {
      SCOPED_TRACE(std::string(name) + " as a " + t.what);
      const std::string path = root + "/" + name;
      std::filesystem::remove_all(path);
      t.make(path);
      if (std::string(name).ends_with(".ttf"))
        EXPECT_EQ(load_font(path, 22), nullptr);
      else
        EXPECT_EQ(load_sound(path), nullptr);
    }
  }
  // Refused before they count as loaded; what start-up loaded itself stays counted.
  EXPECT_EQ(headless_sound_loads("click.wav"), 0);
  EXPECT_NE(load_sound(data + "sounds/music.ogg"), nullptr);
  EXPECT_NE(load_font(data + "fonts/Tahoma.ttf", 22), nullptr);
}

// The same on the desktop backend, where the mixer and FreeType read the bytes: the
// music streams from the copy in memory, which lives as long as the stream.
TEST_F(HostileReaders, TheDesktopMixerPlaysMusicFromMemoryAndRefusesTheRest) {
  platform_quit();
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::desktop, why)) << why;
  for (const thing_type& t : things()) {
    SCOPED_TRACE(t.what);
    const std::string path = root + "/music.ogg";
    std::filesystem::remove_all(path);
    t.make(path);
    EXPECT_EQ(load_sound(path), nullptr);
    EXPECT_EQ(play_sound(load_sound(path)), 0);
  }
  const std::string real = root + "/real.ogg";
  std::filesystem::copy_file(std::string(QV_DATA_DIR) + "/sounds/music.ogg", real);
  sound music = load_sound(real);
  ASSERT_NE(music, nullptr);
  // The file goes away; the stream plays on from the bytes read.
  std::filesystem::remove(real);
  const channel c = play_sound(music);
  EXPECT_NE(c, 0);
  EXPECT_TRUE(channel_playing(c));
  stop_channel(c);
}

// A start on a data folder whose music and font are FIFOs: it neither blocks nor fails,
// and text is drawn in the default font, as when the font is missing.
TEST_F(HostileReaders, AStartWithFifosForMusicAndFontGoesOnWithoutThem) {
  platform_quit();
  const std::string data = root + "/data/";
  std::filesystem::create_directories(data);
  for (const auto& e : std::filesystem::directory_iterator(QV_DATA_DIR)) {
    const std::string name = e.path().filename().string();
    if (name == "sounds" || name == "fonts") {
      std::filesystem::create_directories(data + name);
      for (const auto& f : std::filesystem::directory_iterator(e.path()))
        std::filesystem::create_symlink(f.path(), data + name + "/" + f.path().filename().string());
    } else {
      std::filesystem::create_symlink(e.path(), data + name);
    }
  }
  for (const char* f : {"sounds/music.ogg", "fonts/Tahoma.ttf"}) {
    std::filesystem::remove(data + f);
    ASSERT_EQ(::mkfifo((data + f).c_str(), 0600), 0);
  }
  core_reset();
  main_loop_reset();
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
  gfixed_seed = 1;
  gdata_override = data;
  EXPECT_EQ(startup(), 0);
  EXPECT_EQ(gstate, game_state::title);
  EXPECT_EQ(gfont1, nullptr);
  music_start();
  EXPECT_EQ(gmusic_snd, nullptr);
  EXPECT_EQ(headless_sound_loads("music.ogg"), 0);
  set_font(gfont1);
  EXPECT_GT(text_width("Photo not made"), 0);
}

}  // namespace
