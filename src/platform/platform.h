// The thin layer between the game and the machine: display and drawing, images and
// pixel maps, text, pixel-exact collision, events, audio, files, clock and random
// numbers. Only src/platform/ includes SDL; the game sees these declarations alone.
//
// Two backends share every line below except display, events, clock and audio:
// the desktop backend (a real window, SDL's event queue, the real clock, SDL_mixer)
// and the headless backend (an offscreen software renderer, a scripted event queue,
// a virtual clock, an audio layer that records calls). quarvel-script and the tests
// run the game on the headless one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// ---------------------------------------------------------------- pixel maps
// This part has no SDL in it, so the tools (quarvel-cut, the art generator) link it
// alone as the library qv_platform_core.

// Pixels are 4 bytes each, row by row, in the order red, green, blue, alpha.
struct pixmap_type {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgba;
};

// Image files are read whole, through read_file, up to this size.
constexpr size_t max_image_bytes = 16 << 20;

// Reads a PNG into 8-bit RGBA. Refuses (false, with the reason in *why) files that are
// not PNG, are corrupt or truncated, are not regular files or are larger than
// max_image_bytes, or are larger than 8192 pixels on a side.
bool png_load(const std::string& path, pixmap_type& out, std::string* why = nullptr);
// The same for a PNG already in memory; name is used in the reason. Every PNG passes
// a walk of its chunks first: one that runs past the end of the bytes, or any but the
// pixel data (IDAT) longer than 1 MiB, is refused as damaged before libpng sees it.
// `cancelled`, when given, is asked after each row; true stops the decode (false).
// `exif`, when given, receives the eXIf chunk (EXIF's TIFF structure, without the
// "Exif" header JPEG puts before it), empty when the file has none.
bool png_decode(const std::string& bytes, const std::string& name, pixmap_type& out,
                std::string* why = nullptr, const std::function<bool()>& cancelled = {},
                std::string* exif = nullptr);
// Every chunk whole with its check sum right, the header first and the end last, and
// the chunk walk of png_decode passed: what a file cut short or damaged on disk fails,
// found without inflating a pixel.
bool png_intact(const std::string& bytes);
// Encodes RGBA PNG at zlib level 0..9 into bytes.
bool png_encode(const pixmap_type& pm, int level, std::string& bytes);
// Writes RGBA PNG at zlib level 0..9 through write_file (mode as there). False when
// the file can't be written.
bool png_save(const pixmap_type& pm, const std::string& path, int level, int mode = -1);
// Area-averaging resize (any ratio, up or down); w, h > 0.
pixmap_type pixmap_resize(const pixmap_type& pm, int w, int h);
// Reads one pixel; outside the map gives 0, 0, 0, 0.
void pixmap_read(const pixmap_type& pm, int x, int y, int& r, int& g, int& b, int& a);

// ---------------------------------------------------------------- files
// Paths are plain strings; folders passed in may or may not end with "/".
bool file_exists(const std::string& path);  // a file or a folder
bool is_dir(const std::string& path);
bool create_dir(const std::string& path);  // one level; false if it could not be made
// Names in a folder, "." and ".." left out, in the order the system gives them.
// ok = false when the folder can't be opened.
std::vector<std::string> list_dir(const std::string& path, bool& ok);
bool copy_tree(const std::string& from, const std::string& to);  // from's content into to
bool delete_tree(const std::string& path);                       // a folder and all in it
// The same, in a way no crash can leave half done where the folder was: one rename
// takes it out of sight (to a hidden name beside it, that is_set_aside knows), then
// what it holds is deleted. A link is unlinked, never followed. False, with nothing
// changed, when it can't be moved (a folder the player can't write to); true once
// moved, even should some of it stay behind for remove_leftovers.
bool delete_tree_whole(const std::string& path);
// Whether `name` is a folder delete_tree_whole moved aside: ".quarvel-gone-" + six
// letters or digits.
bool is_set_aside(const std::string& name);
bool delete_file(const std::string& path);
bool set_mode(const std::string& path, unsigned mode);  // POSIX permission bits
// A folder that others than its owner may write into is made 0700; any other is left
// as it is. False when it is no folder or can't be changed.
bool make_private(const std::string& dir);

// The one reader of files from outside: a regular file only (a folder, FIFO or device,
// also behind a symbolic link, reads as missing; a FIFO never blocks), of at most
// max_bytes (a larger one reads as missing). Never throws. False when not read.
bool read_file(const std::string& path, std::string& bytes, size_t max_bytes);
// The same, with the time the file was last written, in seconds since 1970 (UTC),
// taken from the file it read, so the two always belong together.
bool read_file_dated(const std::string& path, std::string& bytes, size_t max_bytes,
                     long long& modified);
// The first n bytes of a file that read_file would read (fewer when it is shorter).
bool read_file_head(const std::string& path, std::string& bytes, size_t n, size_t max_bytes);
// One opening for both: the whole file (as read_file) when it holds at most whole_up_to
// bytes, its first n bytes (as read_file_head) otherwise; whole says which.
bool read_file_or_head(const std::string& path, std::string& bytes, size_t n,
                       size_t whole_up_to, size_t max_bytes, bool& whole);
// The one writer: the bytes go to a new file of a unique name in the target's folder,
// which is synced, then renamed over the target, then the folder is synced. A crash
// at any moment leaves the old file or the new one, never a mixture; a symbolic link
// at the target is replaced, never written through. mode: the new file's permission
// bits; -1 gives what a newly created file gets (0666 less the umask). False, with
// the target untouched, on any failure.
bool write_file(const std::string& path, const std::string& bytes, int mode = -1);
// The same writer for files that belong together. Every file is written and synced
// under its temporary name first, and every target checked (a folder there can't be
// replaced); only then are they renamed into place in the order given, and their
// folders synced. A failure before the renames (a full disk, a file too large, a
// folder in the way) leaves every target untouched; a crash among the renames leaves
// the first ones new and the rest old, so the file that decides goes last. False on
// any failure, with the index of the file that failed in *failed.
struct file_write {
  std::string path;
  std::string_view bytes;  // held by the caller for the call
  int mode = -1;
};
bool write_files(const std::vector<file_write>& files, size_t* failed = nullptr);
// Whether `name` is one of the writer's temporaries: "." + up to 200 bytes of the
// target's name + "." + six letters or digits.
bool is_writer_temp(const std::string& name);
// Deletes what a crash left in folder `dir` of the writer's temporaries (regular files)
// and of the folders delete_tree_whole set aside (folders); links and anything else of
// those names are not touched. The number deleted.
int remove_leftovers(const std::string& dir);
// Off: the writer skips its syncs. For tools that build a whole folder aside and
// rename it into place, where per-file durability buys nothing.
void file_sync(bool on);

// Reading caps of the program's text files, by kind.
constexpr size_t max_text_bytes = 1 << 20;  // jigsaw descriptions and anything unnamed
constexpr size_t max_prefs_bytes = 4096;    // preferences, refresh rate, working_on.txt

// The program's text files: one value per line; a line is the bytes up to LF, NUL or
// the end of the file, with every CR dropped. A file that ends with a line end has no
// empty line after it. False when the file can't be read (read_file's rules).
bool read_lines(const std::string& path, std::vector<std::string>& lines,
                size_t max_bytes = max_text_bytes);
// The lines of bytes read from such a file, by the rule read_lines keeps.
std::vector<std::string> bytes_lines(const std::string& bytes);
// Writes each line as one byte per character followed by CR LF (none: an empty file),
// through write_file.
bool write_lines(const std::string& path, const std::vector<std::string>& lines,
                 int mode = -1);
// The bytes write_lines writes, for a file that goes with others through write_files.
std::string lines_bytes(const std::vector<std::string>& lines);
// A line's number: leading blanks skipped, an optional sign, then digits up to the first
// other character; no digits gives 0. Out-of-range values saturate.
int line_int(const std::string& line);

// ---------------------------------------------------------------- work off the frames
// Runs `job` where no frame waits for it: on one worker thread, in the order given,
// when threaded (the desktop); at once on the caller's thread otherwise (headless). A
// job answers "" or what failed; the first failure is kept for background_failure.
void background_run(std::function<std::string()> job);
// Waits until every job given so far has run: before anything reads or writes what a
// job may still be writing.
void background_wait();
// The first failure a job reported since the last call, "" if none.
std::string background_failure();
// On or off (platform_init chooses by backend); waits for the jobs given so far first.
void background_threaded(bool on);
// Runs what is queued, then stops the worker (platform_quit).
void background_quit();

// ---------------------------------------------------------------- start and stop
enum class backend_kind { desktop, headless };

// Starts SDL and its libraries for the backend. False, with the reason, if it can't.
bool platform_init(backend_kind kind, std::string& why);
void platform_quit();
backend_kind platform_backend();
// Folder that holds the running executable, ending with "/".
std::string platform_exe_dir();
// The game's data folder, ending in "/": "data/" beside the executable (the build tree)
// or, installed, "../share/quarvel/" from the executable's folder.
std::string platform_data_dir();
// Where per-user application data lives: $XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share (macOS: ~/Library/Application Support). No trailing "/".
std::string user_data_home();

// ---------------------------------------------------------------- clock, random
int millisecs();      // milliseconds since platform_init (virtual in headless)
void delay(int ms);   // sleeps; headless: advances the virtual clock
void seed_rnd(uint32_t seed);
// A seed that differs from run to run. The millisecond clock counts from start-up, so
// it reads nearly the same at every start and can't serve as one.
uint32_t run_seed();
int rand_int(int lo, int hi);  // uniform in lo..hi, both included (lo <= hi)

// ---------------------------------------------------------------- display
struct display_mode {
  int w, h, depth, hz;
};
std::vector<display_mode> display_modes();  // full-screen modes on offer
// Opens, or re-opens in place, the display of logical size w x h. A windowed display
// is asked for with depth 0. Images, fonts and sounds stay valid across re-opening.
// `title` names a window made now; one opened again keeps its title (set_window_title).
bool display_open(int w, int h, int depth, int hz, bool windowed, const std::string& title,
                  std::string& why);
int display_width();
int display_height();
int display_depth();
int display_hz();
// The window's title from now on; a window opened again in place (a change of size)
// keeps it. Asking for the title it has already costs nothing: no call to the system.
void set_window_title(std::string_view title);
// Shows the back buffer (vertical sync on the desktop). The back buffer keeps its
// contents: the next frame draws over what is there. Headless: costs 16 ms of clock.
void present();

// ---------------------------------------------------------------- images
struct image_rec;
using image = image_rec*;  // nullptr: no image
enum image_flags { IMG_PLAIN = 0, IMG_MASKED = 1, IMG_FILTERED = 2, IMG_LATER = 4 };

// Loads a PNG or BMP. Masked: pixels of colour (0, 0, 0) become transparent. Filtered:
// smoothed when scaled or turned. nullptr when the file is missing or refused.
// Later: a PNG is read and checked (png_intact) now, and its pixels decoded when the
// image is first drawn or tested; should they fail even so, it stays transparent.
image load_image(const std::string& path, int flags);
image image_from_pixmap(const pixmap_type& pm, int flags);
// The same, taking the pixel map's pixels over instead of copying them; pm is left empty.
image image_from_pixmap(pixmap_type&& pm, int flags);
// Loads PNG or BMP as a pixel map (BMP through SDL, PNG through png_load).
bool pixmap_load(const std::string& path, pixmap_type& out, std::string* why = nullptr);
// The same for a file's bytes already read; path names it in reports.
bool pixmap_decode(const std::string& bytes, const std::string& path, pixmap_type& out,
                   std::string* why = nullptr);
// The width and height a PNG or BMP file's header claims, read without decoding it, for
// checking a size before paying for it. False when pixmap_load would not open the file.
bool image_file_size(const std::string& path, int& w, int& h);
// The same from a file's first bytes (26 are enough), or the whole of them.
bool image_head_size(const std::string& head, int& w, int& h);
// Releases an image (nullptr is fine). Piece images are replaced when a jigsaw loads.
void free_image(image img);
// Releases them all (nullptrs are fine) for the price of one: a jigsaw's worth at once.
void free_images(std::vector<image>& imgs);
int image_width(image img);
int image_height(image img);
void image_handle(image img, int x, int y);  // the point placed at the drawing position
void image_mid_handle(image img);            // handle at (width / 2, height / 2)
// Copies of the back buffer; both see everything drawn so far.
image grab_image(int x, int y, int w, int h, int flags);
pixmap_type grab_pixmap(int x, int y, int w, int h);

// ---------------------------------------------------------------- drawing state
enum class blend_mode { solid, alpha, add };
void set_color(int r, int g, int b);  // tint for images, colour for rects and text
void get_color(int& r, int& g, int& b);
void set_alpha(float a);  // opacity 0..1, used by the alpha and add blends
float get_alpha();
void set_blend(blend_mode m);
blend_mode get_blend();
void set_rotation(float degrees);  // clockwise, about the image handle
float get_rotation();
void set_scale(float sx, float sy);
void set_viewport(int x, int y, int w, int h);  // drawing is clipped to it
void reset_viewport();                          // the whole display
void set_cls_color(int r, int g, int b);
void cls();  // fills the viewport with the clear colour
// Every draw after this, until clear_clip_circle, is clipped to the disc of radius r
// about (x, y) as well as to the viewport: the pixels whose centres lie inside it.
// r <= 0 clears it.
void set_clip_circle(int x, int y, int r);
void clear_clip_circle();

void draw_image(image img, int x, int y);
void draw_rect(int x, int y, int w, int h);  // filled
// Fills the clip circle in force with what has been drawn under it so far in this frame,
// enlarged `power` times about the circle's centre and smoothed: a magnifying glass
// that costs one pass over its own pixels however crowded the picture under it is.
// Nothing without a clip circle.
void draw_magnified(float power);
// A ring in the current colour, solid: the pixels whose centres lie inside the circle of
// radius `outer` about (x, y) and not inside the one of radius `inner`.
void draw_ring(int x, int y, int inner, int outer);
// The game's pointer image at the pointer's place, drawn last in a frame. Where the
// window shows the display pixel for pixel, the desktop shows it as the system's pointer
// instead (same image, same hot spot), so a frame in which only the pointer moved costs
// no drawing at all; grabs and the headless backend see it drawn like any image.
void draw_pointer_image(image img, int x, int y);

// ---------------------------------------------------------------- text
struct font_rec;
using font = font_rec*;
font load_font(const std::string& path, int pixels);  // anti-aliased; nullptr on failure
void set_font(font f);  // nullptr selects the layer's default font
font get_font();
void draw_text(const std::string& t, int x, int y);  // top-left at (x, y), current colour
int text_width(const std::string& t);
int text_height(const std::string& t);

// ---------------------------------------------------------------- collision
// Pixel-exact overlap of two images drawn at (ax, ay) and (bx, by) with their handles,
// each turned by its own number of clockwise quarter turns about its handle. Only
// opaque pixels count (alpha > 0 after masking). Works on CPU-side masks.
bool images_collide(image a, int ax, int ay, int a_quarters, image b, int bx, int by,
                    int b_quarters);

// ---------------------------------------------------------------- events
// Key codes the game uses: letters 65..90, digits 48..57, Return (and Enter) 13,
// Escape 27, Space 32, Left 37, Up 38,
// Right 39, Down 40, F1 112, F2 113, the equals key 187, Left Shift 160, Right
// Shift 161, Left Control 162, Right Control 163. Other keys arrive with code 0.
enum key_code {
  key_return = 13,
  key_escape = 27,
  key_space = 32,
  key_left = 37,
  key_up = 38,
  key_right = 39,
  key_down = 40,
  key_f1 = 112,
  key_f2 = 113,
  key_lshift = 160,
  key_rshift = 161,
  key_lcontrol = 162,
  key_rcontrol = 163,
  key_equals = 187,
};
// focus_lost, focus_gained: the window stopped or started taking the keyboard (another
// window was chosen, the desktop switched); what the player does elsewhere is no play.
enum class ev_kind { none, quit, key_down, key_up, mouse_down, tick, other, drop, focus_lost, focus_gained, mouse_up, wheel };
struct event_type {
  ev_kind kind = ev_kind::none;
  int key = 0;     // key_down, key_up
  int button = 0;  // mouse_down, mouse_up: 1 left, 2 right, 3 middle
  int wheel = 0;   // wheel: notches, away from the player positive
};
// The file of the drop event taken last: a file dropped onto the window.
std::string dropped_file();
void start_timer(int hz);   // posts tick events; a tick never queues behind another
event_type wait_event();    // the next event; blocks until there is one
bool poll_event(event_type& ev);  // false when nothing is queued (headless: advances 1 ms)
void mouse_position(int& x, int& y);  // pointer in display (table) coordinates
void hide_pointer();
void move_pointer(int x, int y);
void wait_key();  // blocks until a key is pressed
bool quit_requested();
// For work that holds the main loop (a dropped photo decoding and being cut): true when
// the player has pressed Escape, or asked to quit, since the work began. Cheap enough to
// ask after every row: the desktop looks at its events at most every 40 ms. The Escape
// press is taken; a quit request stays queued for the main loop, so it is not lost.
bool busy_escape();

// ---------------------------------------------------------------- audio
struct sound_rec;
using sound = sound_rec*;  // nullptr: not loaded
// A channel is one playing instance of a sound: its handle never comes back for another
// sound, even when the mixer reuses the slot the instance played in.
using channel = int;  // 0: no channel
sound load_sound(const std::string& path);
channel play_sound(sound s);  // on a new channel; nullptr plays nothing and gives 0
bool channel_playing(channel c);
void stop_channel(channel c);
void set_channel_volume(channel c, float v);
// What the channel is playing, nullptr once it has stopped. The desktop asks the mixer.
sound channel_sound(channel c);

}  // namespace qv
