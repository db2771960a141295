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
#include <SDL_mixer.h>

#include <map>

#include "platform/internal.h"

struct sound_rec {
  Mix_Chunk* chunk = nullptr;  // nullptr: no audio device, the sound plays silently
  Mix_Music* music = nullptr;  // streamed instead of decoded: see above
  std::string name;            // the file's name, for the headless counts
};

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
  if (g_platform.kind == backend_kind::headless) return;
  // No sound card is no reason to stop the game: it then runs silently.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(16);
  g_audio_open = true;
}

void audio_quit() {
  if (g_audio_open) {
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
    Mix_CloseAudio();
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
  if (!file_exists(path) || is_dir(path)) return nullptr;
  sound_rec* s = new sound_rec;
  s->name = file_name_of(path);
  if (g_platform.kind == backend_kind::headless) {
    ++g_loads[s->name];
  } else if (g_audio_open) {
    if (is_music(s->name))
      s->music = Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);  // known by content
    else
      s->chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!s->chunk && !s->music) {
      delete s;
      return nullptr;
    }
  }
  g_sounds.push_back(s);
  return s;
}

// The slot's new owner: a fresh handle for this instance.
static channel claim_slot(int slot, sound_rec* s) {
  if (slot >= static_cast<int>(g_slot_owner.size())) {
    g_slot_owner.resize(slot + 1, 0);
    g_slot_sound.resize(slot + 1, nullptr);
  }
  g_slot_owner[slot] = g_next_handle;
  g_slot_sound[slot] = s;
  return g_next_handle++;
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

channel play_sound(sound s) {
  if (!s) return 0;
  if (g_platform.kind == backend_kind::headless) {
    ++g_plays[s->name];
    const int slot = headless_free_slot();
    g_headless_playing[slot] = true;
    return claim_slot(slot, s);
  }
  if (g_audio_open && s->music) {
    // Starting music ends the stream's previous instance, whose handle then answers
    // "not playing".
    if (Mix_PlayMusic(s->music, 0) != 0) return 0;
    g_music_owner = g_next_handle;
    g_music_sound = s;
    return g_next_handle++;
  }
  if (!g_audio_open || !s->chunk) return g_next_handle++;
  int slot = Mix_PlayChannel(-1, s->chunk, 0);
  if (slot < 0) {
    // Every slot busy: a new sound gets a new slot, never steals a playing one.
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    slot = Mix_PlayChannel(-1, s->chunk, 0);
  }
  return slot < 0 ? 0 : claim_slot(slot, s);
}

static bool is_music_channel(channel c) {
  return g_platform.kind == backend_kind::desktop && g_audio_open && c > 0 && c == g_music_owner;
}

bool channel_playing(channel c) {
  if (is_music_channel(c)) return Mix_PlayingMusic() != 0;
  const int slot = slot_of(c);
  if (slot < 0) return false;
  if (g_platform.kind == backend_kind::headless) return g_headless_playing[slot];
  return g_audio_open && Mix_Playing(slot) != 0;
}

void stop_channel(channel c) {
  if (is_music_channel(c)) {
    Mix_HaltMusic();
    return;
  }
  const int slot = slot_of(c);
  if (slot < 0) return;
  if (g_platform.kind == backend_kind::headless)
    g_headless_playing[slot] = false;
  else if (g_audio_open)
    Mix_HaltChannel(slot);
}

void set_channel_volume(channel c, float v) {
  const float clamped = v < 0 ? 0 : v > 1 ? 1 : v;
  if (is_music_channel(c)) {
    Mix_VolumeMusic(static_cast<int>(clamped * MIX_MAX_VOLUME + 0.5f));
    return;
  }
  const int slot = slot_of(c);
  if (g_platform.kind == backend_kind::headless || slot < 0 || !g_audio_open) return;
  Mix_Volume(slot, static_cast<int>(clamped * MIX_MAX_VOLUME + 0.5f));
}

sound channel_sound(channel c) {
  if (!channel_playing(c)) return nullptr;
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
