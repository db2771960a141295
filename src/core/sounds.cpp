// Background music and the two short sounds, each loaded on its first use.
#include "core/core.h"

namespace qv {

int gsound = 1;
sound gmusic_snd, gclick_snd, gmagic_snd;
channel gmusic_chn;
float gmusic_vol = 1.0f;

void music_start() {
  if (gsound == 0) return;
  if (!gmusic_snd) gmusic_snd = load_sound(gdata + "sounds/music.ogg");
  // Music that is still playing goes on; it is never restarted from the top.
  if (gmusic_chn == 0 || !channel_playing(gmusic_chn)) gmusic_chn = play_sound(gmusic_snd);
  set_channel_volume(gmusic_chn, gmusic_vol);
}

void music_stop() {
  if (gmusic_chn != 0 && channel_playing(gmusic_chn)) stop_channel(gmusic_chn);
}

void click() {
  if (gsound != 1) return;
  if (!gclick_snd) gclick_snd = load_sound(gdata + "sounds/click.wav");
  play_sound(gclick_snd);
}

void magic() {
  if (gsound != 1) return;
  if (!gmagic_snd) gmagic_snd = load_sound(gdata + "sounds/magic.wav");
  play_sound(gmagic_snd);
}

void sounds_reset() {
  gsound = 1;
  gmusic_snd = gclick_snd = gmagic_snd = nullptr;
  gmusic_chn = 0;
  gmusic_vol = 1.0f;
}

}  // namespace qv
