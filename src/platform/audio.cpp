// Sound: SDL2_mixer on the desktop; headless runs play nothing and count every load
// and play by file name for the tests and scenarios.
//
// Channels are numbered from 1 for the game (0 means none); mixer channel i is game
// channel i + 1.
#include <SDL_mixer.h>

#include <map>

#include "platform/internal.h"

struct sound_rec {
  Mix_Chunk* chunk = nullptr;  // nullptr: no audio device, the sound plays silently
  std::string name;            // the file's name, for the headless counts
};

static bool g_audio_open = false;
static std::vector<sound_rec*> g_sounds;  // freed at platform_quit
static std::map<std::string, int> g_loads, g_plays;
static std::vector<bool> g_headless_playing;  // by game channel - 1
// Silent channels (no device) are numbered past every real one and never play.
static int g_silent_next = 1;

static std::string file_name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void audio_init() {
  g_audio_open = false;
  g_loads.clear();
  g_plays.clear();
  g_headless_playing.clear();
  g_silent_next = 1;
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
  if (g_audio_open) Mix_HaltChannel(-1);
  for (sound_rec* s : g_sounds) {
    if (s->chunk) Mix_FreeChunk(s->chunk);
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

sound load_sound(const std::string& path) {
  if (!g_platform.up) return nullptr;
  if (!file_exists(path) || is_dir(path)) return nullptr;
  sound_rec* s = new sound_rec;
  s->name = file_name_of(path);
  if (g_platform.kind == backend_kind::headless) {
    ++g_loads[s->name];
  } else if (g_audio_open) {
    s->chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!s->chunk) {
      delete s;
      return nullptr;
    }
  }
  g_sounds.push_back(s);
  return s;
}

channel play_sound(sound s) {
  if (!s) return 0;
  if (g_platform.kind == backend_kind::headless) {
    ++g_plays[s->name];
    g_headless_playing.push_back(true);
    return static_cast<channel>(g_headless_playing.size());
  }
  if (!g_audio_open || !s->chunk) return 1000000 + g_silent_next++;
  int c = Mix_PlayChannel(-1, s->chunk, 0);
  if (c < 0) {
    // Every channel busy: a new sound gets a new channel, never steals a playing one.
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    c = Mix_PlayChannel(-1, s->chunk, 0);
  }
  return c < 0 ? 0 : c + 1;
}

static bool real_channel(channel c) { return g_audio_open && c >= 1 && c <= Mix_AllocateChannels(-1); }

bool channel_playing(channel c) {
  if (g_platform.kind == backend_kind::headless)
    return c >= 1 && c <= static_cast<int>(g_headless_playing.size()) && g_headless_playing[c - 1];
  return real_channel(c) && Mix_Playing(c - 1) != 0;
}

void stop_channel(channel c) {
  if (g_platform.kind == backend_kind::headless) {
    if (c >= 1 && c <= static_cast<int>(g_headless_playing.size())) g_headless_playing[c - 1] = false;
    return;
  }
  if (real_channel(c)) Mix_HaltChannel(c - 1);
}

void set_channel_volume(channel c, float v) {
  if (g_platform.kind == backend_kind::headless || !real_channel(c)) return;
  const float clamped = v < 0 ? 0 : v > 1 ? 1 : v;
  Mix_Volume(c - 1, static_cast<int>(clamped * MIX_MAX_VOLUME + 0.5f));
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
