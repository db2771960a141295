// Sound: SDL2_mixer on the desktop; headless runs play nothing and count every load
// and play by file name for the tests and scenarios.
//
// A channel handle names one playing instance of a sound, never a mixer slot. The mixer
// hands a slot to the next sound as soon as the one in it has ended, so a slot number
// kept for the music would start answering for a click that took the slot, and the
// game would think the music still played. Each slot remembers the handle of the
// instance last started in it; a handle whose slot has moved on answers "not playing".
// The headless backend keeps slots the same way (lowest free slot first, more when all
// are busy), so scenarios see the reuse the desktop has.
//
// Ogg files are music: minutes long, they would take tens of megabytes decoded, so the
// desktop streams them (SDL_mixer's music stream, one at a time) and keeps only the
// file's own bytes in memory. The music stream is not a slot; its handle is remembered
// on its own and answers the same questions a slot's does.
//
// The device naps through long silences. An open device keeps SDL's sound thread
// waking about 21 times a second to write silence (a paused one too), and that thread
// cost more than the whole game at rest; it also keeps the sound server from letting the
// card sleep. After nap_after_ms of silence, and only while the loop rests, the device
// is closed, and the next sound opens it again (about 2 ms with a sound server, once).
// Closing waits for the device to drain, from a tenth of a second to seconds, so it
// runs on a thread of its own. A sound asked for meanwhile gets its handle at once and
// starts as soon as the close is over: nothing the mixer owns is touched until then.
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/internal.h"

namespace qv {

struct sound_rec {
  Mix_Chunk* chunk = nullptr;  // nullptr: no audio device, the sound plays silently
  Mix_Music* music = nullptr;  // streamed instead of decoded: see above
  // The music file's bytes, which the stream reads as it plays: freed only after music.
  std::string bytes;
  std::string name;  // the file's name, for the headless counts
};

// Sound files are read whole through read_file, like every file from outside, so a
// FIFO, a device or a link to /dev/zero in the data folder is silence, not a start-up
// that hangs or a stream that grows without end. Music: a Vorbis stream at 128 kbit/s
// runs 17 minutes in 16 MiB, several times any tune of ours. Effects are decoded whole
// when loaded: 4 MiB of WAV is 24 s of CD-quality stereo, and ours last under a second.
static const size_t max_music_bytes = 16 << 20;
static const size_t max_effect_bytes = 4 << 20;

static bool g_audio_open = false;
static std::vector<sound_rec*> g_sounds;  // freed at platform_quit
static std::map<std::string, int> g_loads, g_plays;
static std::vector<channel> g_slot_owner;      // by slot: handle of the last instance started
static std::vector<sound_rec*> g_slot_sound;   // by slot: what that instance plays
static std::vector<bool> g_headless_playing;   // by slot
// Handles are never reused. A sound that plays silently (no device) still gets one, and
// it owns no slot, so it never plays.
static channel g_next_handle = 1;
static channel g_music_owner = 0;         // handle of the music stream started last
static sound_rec* g_music_sound = nullptr;

// Sounds are converted for the device's format when loaded, so every later opening
// asks for exactly what the first one got (SDL converts if the card changed meanwhile).
static int g_freq = 44100, g_channels = 2;
static Uint16 g_format = MIX_DEFAULT_FORMAT;
static const int buffer_samples = 2048;
static int g_slots = 16;  // grows when every slot is busy; kept across naps
static device_state g_device = device_state::asleep;
static SDL_Thread* g_closer = nullptr;
static std::atomic<bool> g_closed{false};  // set by the closer as its last act
static Uint32 g_nap_after_ms = 5000;
static bool g_quiet = false;  // silence seen since g_quiet_since, nothing started since
static Uint32 g_quiet_since = 0;
// Asked for while the device closes: started, with their handles, once it has.
struct waiting_sound {
  channel c;
  sound_rec* s;
  int volume;
};
static std::vector<waiting_sound> g_waiting;

static std::string file_name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void audio_init() {
  g_audio_open = false;
  g_loads.clear();
  g_plays.clear();
  g_slot_owner.clear();
  g_slot_sound.clear();
  g_headless_playing.clear();
  g_next_handle = 1;
  g_music_owner = 0;
  g_music_sound = nullptr;
  g_waiting.clear();
  g_slots = 16;
  g_quiet = false;
  g_device = device_state::asleep;
  if (g_platform.kind == backend_kind::headless) return;
  // No sound card is no reason to stop the game: it then runs silently.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, buffer_samples) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_QuerySpec(&g_freq, &g_format, &g_channels);
  Mix_AllocateChannels(g_slots);
  g_device = device_state::awake;
  g_audio_open = true;
}

static int close_device(void*) {
  Mix_CloseAudio();
  g_closed.store(true);
  return 0;
}

// The mixer is the main thread's again once the closer is done; `wait`: even if that
// means waiting for it.
static void reap_closer(bool wait) {
  if (g_device != device_state::closing || (!wait && !g_closed.load())) return;
  SDL_WaitThread(g_closer, nullptr);
  g_closer = nullptr;
  g_device = device_state::asleep;
}

static channel start_now(sound_rec* s, channel c);
static void apply_volume(channel c, int volume);

// The device open and the mixer the main thread's: false when the card can't be had
// (the sound is then silent this time, and the next one tries again).
static bool device_awake() {
  if (!g_audio_open) return false;
  reap_closer(true);
  if (g_device == device_state::awake) return true;
  if (Mix_OpenAudioDevice(g_freq, g_format, g_channels, buffer_samples, nullptr, 0) != 0)
    return false;
  Mix_AllocateChannels(g_slots);
  g_device = device_state::awake;
  g_quiet = false;
  return true;
}

void audio_pass(bool resting) {
  if (!g_audio_open) return;
  reap_closer(false);
  if (!g_waiting.empty() && g_device == device_state::asleep) {
    std::vector<waiting_sound> due;
    due.swap(g_waiting);
    // A card gone meanwhile: they end silent, as any sound asked for without one does.
    if (device_awake())
      for (const waiting_sound& w : due)
        if (start_now(w.s, w.c) && w.volume >= 0) apply_volume(w.c, w.volume);
  }
  if (g_device != device_state::awake) return;
  if (Mix_Playing(-1) > 0 || Mix_PlayingMusic()) {
    g_quiet = false;
    return;
  }
  const Uint32 now = SDL_GetTicks();
  if (!g_quiet) {
    g_quiet = true;
    g_quiet_since = now;
  }
  if (!resting || now - g_quiet_since < g_nap_after_ms) return;
  g_closed.store(false);
  g_closer = SDL_CreateThread(close_device, "QuarvelAudioNap", nullptr);
  g_device = g_closer ? device_state::closing : device_state::awake;
}

device_state audio_device() { return g_device; }

void audio_nap_after(uint32_t ms) { g_nap_after_ms = ms; }

void audio_quit() {
  reap_closer(true);
  g_waiting.clear();
  if (g_device == device_state::awake) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (sound_rec* s : g_sounds) {
    if (s->chunk) Mix_FreeChunk(s->chunk);
    if (s->music) Mix_FreeMusic(s->music);
    delete s;
  }
  g_sounds.clear();
  if (g_audio_open) {
    if (g_device == device_state::awake) Mix_CloseAudio();
    g_device = device_state::asleep;
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_audio_open = false;
}

static bool is_music(const std::string& name) {
  const size_t n = name.size();
  return n > 4 && SDL_strcasecmp(name.c_str() + n - 4, ".ogg") == 0;
}

sound load_sound(const std::string& path) {
  if (!g_platform.up) return nullptr;
  const std::string name = file_name_of(path);
  const bool music = is_music(name);
  std::string bytes;
  if (!read_file(path, bytes, music ? max_music_bytes : max_effect_bytes)) return nullptr;
  sound_rec* s = new sound_rec;
  s->name = name;
  if (g_platform.kind == backend_kind::headless) {
    ++g_loads[s->name];
  } else if (device_awake()) {  // the mixer converts a sound for the open device
    const int n = static_cast<int>(bytes.size());
    if (music) {  // the format is known by content
      s->bytes = std::move(bytes);
      s->music = Mix_LoadMUS_RW(SDL_RWFromConstMem(s->bytes.data(), n), 1);
    } else {
      s->chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), n), 1);
    }
    if (!s->chunk && !s->music) {
      delete s;
      return nullptr;
    }
  }
  g_sounds.push_back(s);
  return s;
}

// The slot's new owner: the instance with handle c.
static channel claim_slot(int slot, sound_rec* s, channel c) {
  if (slot >= static_cast<int>(g_slot_owner.size())) {
    g_slot_owner.resize(slot + 1, 0);
    g_slot_sound.resize(slot + 1, nullptr);
  }
  g_slot_owner[slot] = c;
  g_slot_sound[slot] = s;
  return c;
}

// The slot the instance `c` still owns; -1 once another sound has taken it (or never).
static int slot_of(channel c) {
  if (c <= 0) return -1;
  for (size_t i = 0; i < g_slot_owner.size(); ++i)
    if (g_slot_owner[i] == c) return static_cast<int>(i);
  return -1;
}

static int headless_free_slot() {
  for (size_t i = 0; i < g_headless_playing.size(); ++i)
    if (!g_headless_playing[i]) return static_cast<int>(i);
  g_headless_playing.push_back(false);
  return static_cast<int>(g_headless_playing.size()) - 1;
}

// Starts s on the open device as the instance with handle c; 0 if the mixer refused.
static channel start_now(sound_rec* s, channel c) {
  g_quiet = false;
  if (s->music) {
    // Starting music ends the stream's previous instance, whose handle then answers
    // "not playing".
    if (Mix_PlayMusic(s->music, 0) != 0) return 0;
    g_music_owner = c;
    g_music_sound = s;
    return c;
  }
  int slot = Mix_PlayChannel(-1, s->chunk, 0);
  if (slot < 0) {
    // Every slot busy: a new sound gets a new slot, never steals a playing one.
    g_slots = Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    slot = Mix_PlayChannel(-1, s->chunk, 0);
  }
  return slot < 0 ? 0 : claim_slot(slot, s, c);
}

static waiting_sound* waiting(channel c) {
  for (waiting_sound& w : g_waiting)
    if (w.c == c) return &w;
  return nullptr;
}

channel play_sound(sound s) {
  if (!s) return 0;
  if (g_platform.kind == backend_kind::headless) {
    ++g_plays[s->name];
    const int slot = headless_free_slot();
    g_headless_playing[slot] = true;
    return claim_slot(slot, s, g_next_handle++);
  }
  if (!s->chunk && !s->music) return g_next_handle++;
  if (g_device == device_state::closing && !g_closed.load()) {
    // Music replaces music, waiting or not.
    if (s->music)
      g_waiting.erase(std::remove_if(g_waiting.begin(), g_waiting.end(),
                                     [](const waiting_sound& w) { return w.s->music; }),
                      g_waiting.end());
    g_waiting.push_back({g_next_handle, s, -1});
    return g_next_handle++;
  }
  if (!device_awake()) return g_next_handle++;
  return start_now(s, g_next_handle++);
}

// On the desktop the mixer may be asked only while the device is open; while it naps
// or closes, every sound started before has ended.
static bool mixer_ours() {
  return g_platform.kind == backend_kind::desktop && g_audio_open &&
         g_device == device_state::awake;
}

static bool is_music_channel(channel c) { return mixer_ours() && c > 0 && c == g_music_owner; }

bool channel_playing(channel c) {
  if (waiting(c)) return true;
  if (is_music_channel(c)) return Mix_PlayingMusic() != 0;
  const int slot = slot_of(c);
  if (slot < 0) return false;
  if (g_platform.kind == backend_kind::headless) return g_headless_playing[slot];
  return mixer_ours() && Mix_Playing(slot) != 0;
}

void stop_channel(channel c) {
  if (waiting_sound* w = waiting(c)) {
    g_waiting.erase(g_waiting.begin() + (w - g_waiting.data()));
    return;
  }
  if (is_music_channel(c)) {
    Mix_HaltMusic();
    return;
  }
  const int slot = slot_of(c);
  if (slot < 0) return;
  if (g_platform.kind == backend_kind::headless)
    g_headless_playing[slot] = false;
  else if (mixer_ours())
    Mix_HaltChannel(slot);
}

void set_channel_volume(channel c, float v) {
  const float clamped = v < 0 ? 0 : v > 1 ? 1 : v;
  const int volume = static_cast<int>(clamped * MIX_MAX_VOLUME + 0.5f);
  if (waiting_sound* w = waiting(c))
    w->volume = volume;
  else
    apply_volume(c, volume);
}

static void apply_volume(channel c, int volume) {
  if (is_music_channel(c)) {
    Mix_VolumeMusic(volume);
    return;
  }
  const int slot = slot_of(c);
  if (slot >= 0 && mixer_ours()) Mix_Volume(slot, volume);
}

sound channel_sound(channel c) {
  if (!channel_playing(c)) return nullptr;
  if (waiting_sound* w = waiting(c)) return w->s;
  if (is_music_channel(c)) return g_music_sound;
  const int slot = slot_of(c);
  if (g_platform.kind == backend_kind::headless) return g_slot_sound[slot];
  // Asked of the mixer itself: the chunk it is playing in that slot.
  Mix_Chunk* chunk = Mix_GetChunk(slot);
  for (sound_rec* s : g_sounds)
    if (s->chunk && s->chunk == chunk) return s;
  return nullptr;
}

int headless_sound_loads(const std::string& file_name) {
  auto it = g_loads.find(file_name);
  return it == g_loads.end() ? 0 : it->second;
}

int headless_sound_plays(const std::string& file_name) {
  auto it = g_plays.find(file_name);
  return it == g_plays.end() ? 0 : it->second;
}

void headless_end_sounds() { g_headless_playing.assign(g_headless_playing.size(), false); }

}  // namespace qv
