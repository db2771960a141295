// The background music: about two minutes of a calm piece in D major, synthesised
// here and encoded as Ogg Vorbis. Plucked strings (Karplus-Strong) play a melody over
// arpeggiated chords, a soft pad and a round bass hold the harmony, and a reverb puts
// it all in one room. The form is intro, A, A', B, A'', coda, ending on the tonic.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "art.h"

namespace {

constexpr int k_rate = 44100;
constexpr float k_two_pi = 6.28318531f;
constexpr float k_bpm = 76.0f;
constexpr int k_tonic = 62;  // D4 as a MIDI note
constexpr int k_rest = -100;

struct note_type {
  int degree;   // scale degree from D4 (7 = D5), or k_rest
  int eighths;  // length in eighth notes
};

// One bar: the chord (scale degree of its root, 0 = I) and the melody over it.
struct bar_type {
  int chord;
  std::vector<note_type> tune;
};

struct section_type {
  std::vector<bar_type> bars;
  float loud;       // velocity scale for the whole section
  bool bass;        // the bass walks along
  bool harmony;     // the melody gets a soft third below
};

struct mix_type {
  std::vector<float> left, right;
};

}  // namespace

static int midi_of_degree(int degree) {
  const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
  int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int step = degree - octave * 7;
  return k_tonic + 12 * octave + scale[step];
}

static float freq_of_midi(float midi) {
  return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

static void add_stereo(mix_type& m, long at, float v, float pan) {
  // Equal-power pan, -1 left .. +1 right; a linear blend of the end points is close
  // enough for the few fixed positions used and costs no trigonometry per sample.
  // A strummed note may start a few samples before the piece does: those are dropped.
  if (at < 0 || at >= static_cast<long>(m.left.size())) return;
  float r = (pan + 1) * 0.5f;
  float gl = std::sqrt(1 - r), gr = std::sqrt(r);
  m.left[at] += v * gl;
  m.right[at] += v * gr;
}

// Karplus-Strong plucked string: a noise burst circulating in a delay line one period
// long, averaged each pass so the highs die first, as on a real string. A first-order
// all-pass supplies the fractional part of the period so high notes stay in tune.
// The string sounds for length_s seconds (at most t60) and is then damped by the
// player's hand over a tenth of a second, so old notes don't blur into new harmony.
static void pluck(mix_type& m, double start_s, float midi, float velocity, float t60,
                  double length_s, float brightness, float pan, noise_type& noise) {
  float f = freq_of_midi(midi);
  float period = k_rate / f - 0.5f;  // the averaging filter adds half a sample
  int n = static_cast<int>(std::floor(period - 0.1f));
  float frac = period - n;
  float ap = (1 - frac) / (1 + frac);
  float loss = std::pow(0.001f, 1.0f / (f * t60));
  std::vector<float> line(n + 2, 0.0f);
  // Excitation: low-passed noise, darker for soft notes, with its mean removed so the
  // string carries no offset.
  float lp = 0, mean = 0;
  for (int i = 0; i < n; ++i) {
    lp += brightness * (noise_next(noise) - lp);
    line[i] = lp;
    mean += lp;
  }
  mean /= std::max(1, n);
  for (int i = 0; i < n; ++i) line[i] = (line[i] - mean) * velocity;
  const long at = static_cast<long>(start_s * k_rate);
  int length = static_cast<int>(std::min<double>(t60, length_s + 0.1) * k_rate);
  const float damp_s = 0.1f;
  int pos = 0;
  float prev = 0, ap_x1 = 0, ap_y1 = 0;
  for (int i = 0; i < length; ++i) {
    float cur = line[pos];
    float avg = 0.5f * (cur + prev) * loss;
    prev = cur;
    float y = ap * avg + ap_x1 - ap * ap_y1;
    ap_x1 = avg;
    ap_y1 = y;
    line[pos] = y;
    if (++pos >= n) pos = 0;
    float tail = std::min(1.0f, (length - i) / (damp_s * k_rate));
    add_stereo(m, at + i, cur * tail, pan);
  }
}

// One period of a waveform, sampled finely enough that linear interpolation is clean;
// the pad and the bass read these instead of calling sin millions of times.
struct wave_table_type {
  std::vector<float> v;
};

static wave_table_type make_table(const std::vector<float>& harmonics) {
  const int n = 4096;
  wave_table_type t;
  t.v.resize(n + 1);
  for (int i = 0; i <= n; ++i) {
    float p = k_two_pi * i / n, s = 0;
    for (size_t h = 0; h < harmonics.size(); ++h) s += harmonics[h] * std::sin((h + 1) * p);
    t.v[i] = s;
  }
  return t;
}

// Phase is a 32-bit fraction of a cycle that wraps by itself: the top 12 bits index
// the table, the rest interpolate.
static uint32_t phase_step(double freq) {
  return static_cast<uint32_t>(std::llround(freq / k_rate * 4294967296.0));
}

static float read_table(const wave_table_type& t, uint32_t phase) {
  uint32_t i = phase >> 20;
  float a = static_cast<float>(phase & 0xfffff) * (1.0f / 1048576.0f);
  return t.v[i] + (t.v[i + 1] - t.v[i]) * a;
}

// Soft pad: each voice is three slightly detuned oscillators with a few harmonics,
// spread across the stereo field, under a slow swell.
static void pad_chord(mix_type& m, double start_s, double length_s, const std::vector<int>& notes,
                      float level) {
  static const wave_table_type wave = make_table({1.0f, 0.28f, 0.1f});
  const float detune[3] = {-0.06f, 0.0f, 0.07f};  // in semitones
  const float pans[3] = {-0.7f, 0.0f, 0.7f};
  const float attack = 0.9f, release = 1.4f;
  const long at = static_cast<long>(start_s * k_rate);
  int total = static_cast<int>((length_s + release) * k_rate);
  for (int note : notes) {
    for (int v = 0; v < 3; ++v) {
      uint32_t step = phase_step(freq_of_midi(note + detune[v]));
      uint32_t phase = static_cast<uint32_t>(note * 0x2468ace1u + v * 0x9e3779b9u);
      float breathe = 1;
      for (int i = 0; i < total; ++i, phase += step) {
        float t = static_cast<float>(i) / k_rate;
        float env = std::min(1.0f, t / attack);
        if (t > length_s) env *= std::max(0.0f, 1.0f - static_cast<float>(t - length_s) / release);
        // The swell moves at a tenth of a hertz; updating it every 64 samples is plenty.
        if ((i & 63) == 0)
          breathe = 0.85f + 0.15f * std::sin(k_two_pi * 0.13f * static_cast<float>(start_s + t) + v);
        add_stereo(m, at + i, read_table(wave, phase) * env * breathe * level, pans[v]);
      }
    }
  }
}

// A round bass note: a sine with a little second harmonic and a plucked envelope.
static void bass_note(mix_type& m, double start_s, double length_s, int midi, float level) {
  static const wave_table_type wave = make_table({1.0f, 0.25f});
  uint32_t step = phase_step(freq_of_midi(static_cast<float>(midi))), phase = 0;
  const long at = static_cast<long>(start_s * k_rate);
  int total = static_cast<int>((length_s + 0.3) * k_rate);
  for (int i = 0; i < total; ++i, phase += step) {
    float t = static_cast<float>(i) / k_rate;
    float env = std::min(1.0f, t / 0.012f) * (0.55f + 0.45f * std::exp(-t / 0.25f));
    if (t > length_s) env *= std::max(0.0f, 1.0f - static_cast<float>(t - length_s) / 0.3f);
    add_stereo(m, at + i, read_table(wave, phase) * env * level, 0.0f);
  }
}

static std::vector<section_type> score() {
  using t = std::vector<note_type>;
  const t none = {};
  // Melody A and its answer A', then the bridge B; degrees from D4.
  const std::vector<t> a = {
      {{9, 3}, {8, 1}, {7, 2}, {4, 2}},  {{8, 3}, {6, 1}, {4, 4}},
      {{5, 2}, {7, 2}, {9, 2}, {7, 2}},  {{10, 3}, {9, 1}, {7, 4}},
      {{9, 2}, {11, 2}, {9, 2}, {7, 2}}, {{10, 2}, {9, 2}, {7, 2}, {5, 2}},
      {{6, 3}, {7, 1}, {8, 2}, {6, 2}},  {{4, 6}, {k_rest, 2}}};
  const std::vector<t> a2 = {
      {{9, 3}, {8, 1}, {7, 2}, {4, 2}},   {{8, 3}, {6, 1}, {4, 4}},
      {{5, 2}, {7, 2}, {9, 2}, {12, 2}},  {{10, 3}, {9, 1}, {10, 2}, {12, 2}},
      {{12, 2}, {10, 2}, {8, 2}, {10, 2}}, {{11, 3}, {10, 1}, {8, 2}, {6, 2}},
      {{9, 3}, {8, 1}, {7, 4}},           {{7, 6}, {k_rest, 2}}};
  const std::vector<t> b = {
      {{12, 2}, {10, 2}, {7, 2}, {10, 2}}, {{11, 4}, {8, 2}, {11, 2}},
      {{13, 3}, {11, 1}, {9, 4}},          {{12, 2}, {11, 2}, {9, 2}, {7, 2}},
      {{8, 3}, {10, 1}, {12, 4}},          {{11, 3}, {10, 1}, {8, 2}, {6, 2}},
      {{7, 2}, {9, 2}, {11, 4}},           {{8, 6}, {k_rest, 2}}};
  auto bars = [](const std::vector<int>& chords, const std::vector<t>& tune) {
    std::vector<bar_type> out;
    for (size_t i = 0; i < chords.size(); ++i)
      out.push_back({chords[i], i < tune.size() ? tune[i] : t{}});
    return out;
  };
  return {
      {bars({0, 3, 0, 4}, {}), 0.55f, false, false},
      {bars({0, 4, 5, 3, 0, 3, 4, 4}, a), 0.72f, false, false},
      {bars({0, 4, 5, 3, 1, 4, 0, 0}, a2), 0.8f, true, false},
      {bars({3, 4, 2, 5, 1, 4, 0, 4}, b), 0.95f, true, false},
      {bars({0, 4, 5, 3, 1, 4, 0, 0}, a2), 1.0f, true, true},
      {bars({3, 4, 0, 0}, {{{10, 4}, {9, 4}}, {{8, 4}, {6, 4}}, {{7, 8}}, none}), 0.7f, true,
       false},
  };
}

static mix_type compose() {
  std::vector<section_type> form = score();
  int bar_count = 0;
  for (const section_type& s : form) bar_count += static_cast<int>(s.bars.size());
  double beat = 60.0 / k_bpm;
  // Bar start times; the last four bars slow down a little toward the close.
  std::vector<double> bar_start(bar_count + 1, 0.0);
  for (int i = 0; i < bar_count; ++i) {
    double stretch = i >= bar_count - 4 ? 1.0 + 0.07 * (i - (bar_count - 5)) : 1.0;
    bar_start[i + 1] = bar_start[i] + 4 * beat * stretch;
  }
  double end_s = bar_start[bar_count] + 5.0;
  mix_type m;
  m.left.assign(static_cast<size_t>(end_s * k_rate), 0.0f);
  m.right = m.left;
  noise_type noise{20240601u};
  noise_type jitter{777u};
  // Arpeggio figures over each chord, in eighths (degrees from the chord's root): the
  // intro walks in quarters, the bridge opens up to the octave, the rest rocks
  // between the low root and the fifth. k_rest marks an eighth left out.
  const int arp_quarters[8] = {-7, k_rest, 0, k_rest, 2, k_rest, 4, k_rest};
  const int arp_open[8] = {-7, 0, 4, 7, 9, 7, 4, 0};
  const int arp_rock[8] = {-7, -3, 0, 2, 4, 2, 0, -3};
  int bar = 0;
  for (size_t si = 0; si < form.size(); ++si) {
    const section_type& sec = form[si];
    bool coda = si + 1 == form.size();
    for (size_t bi = 0; bi < sec.bars.size(); ++bi, ++bar) {
      const bar_type& b = sec.bars[bi];
      double t0 = bar_start[bar], len = bar_start[bar + 1] - t0, eighth = len / 8;
      bool last_bar = coda && bi + 1 == sec.bars.size();
      bool final_chord = coda && bi + 2 == sec.bars.size();
      // Pad: the triad, voiced close around D4, plus the root an octave down.
      std::vector<int> pad_notes = {midi_of_degree(b.chord - 7), midi_of_degree(b.chord),
                                    midi_of_degree(b.chord + 2), midi_of_degree(b.chord + 4)};
      if (!last_bar) pad_chord(m, t0, final_chord ? len * 2 : len, pad_notes, 0.018f * sec.loud);
      // Arpeggio (a rolled chord at the close).
      if (final_chord) {
        const int roll[6] = {-7, -3, 0, 2, 4, 7};
        for (int k = 0; k < 6; ++k)
          pluck(m, t0 + 0.07 * k, static_cast<float>(midi_of_degree(b.chord + roll[k])),
                0.8f, 6.0f, 6.0, 0.4f, -0.5f + 0.2f * k, noise);
      } else if (!last_bar) {
        const int* arp = si == 0 ? arp_quarters : si == 3 ? arp_open : arp_rock;
        for (int k = 0; k < 8; ++k) {
          if (arp[k] == k_rest) continue;
          float accent = k == 0 ? 1.0f : k == 4 ? 0.85f : 0.65f;
          double when = t0 + eighth * k + 0.006 * noise_next(jitter);
          // Arpeggio notes ring on through their own chord, never into the next one.
          pluck(m, when, static_cast<float>(midi_of_degree(b.chord + arp[k])),
                0.32f * accent * sec.loud, 1.9f, t0 + len - when, 0.28f, -0.35f, noise);
        }
      }
      // Bass: root on beats 1 and 3.
      if (sec.bass && !last_bar) {
        int root = midi_of_degree(b.chord) - 24;
        bass_note(m, t0, final_chord ? len * 1.5 : len / 2 * 0.95, root, 0.16f * sec.loud);
        if (!final_chord) bass_note(m, t0 + len / 2, len / 2 * 0.95, root, 0.13f * sec.loud);
      }
      // Melody (and its soft harmony a third below).
      double at = t0;
      for (const note_type& n : b.tune) {
        double dur = eighth * n.eighths;
        if (n.degree != k_rest) {
          float vel = 0.62f * sec.loud * (0.92f + 0.08f * noise_next(jitter));
          // A melody note sounds until the next one (a little longer before a rest,
          // as the line breathes out); the string's own decay stays long and warm.
          bool last_in_bar = &n == &b.tune.back();
          bool line_ends = last_in_bar ? bi + 1 == sec.bars.size() || sec.bars[bi + 1].tune.empty()
                                       : (&n + 1)->degree == k_rest;
          double sound_s = line_ends ? dur + 0.6 : dur;
          pluck(m, at, static_cast<float>(midi_of_degree(n.degree)), vel, 3.2f, sound_s, 0.5f,
                0.3f, noise);
          if (sec.harmony)
            pluck(m, at + 0.012, static_cast<float>(midi_of_degree(n.degree - 2)), vel * 0.45f,
                  3.2f, sound_s, 0.35f, 0.5f, noise);
        }
        at += dur;
      }
    }
  }
  return m;
}

static void master(mix_type& m) {
  reverb_stereo(m.left, m.right, k_rate, 0.84f, 0.35f, 0.32f);
  // Gentle high shelf loss: one-pole low-pass blended in, to round off the plucks.
  for (std::vector<float>* ch : {&m.left, &m.right}) {
    float lp = 0;
    for (float& v : *ch) {
      lp += 0.35f * (v - lp);
      v = 0.6f * v + 0.4f * lp;
    }
  }
  float peak = 0;
  for (size_t i = 0; i < m.left.size(); ++i)
    peak = std::max(peak, std::max(std::fabs(m.left[i]), std::fabs(m.right[i])));
  float gain = peak > 0 ? 0.89f / peak : 1.0f;  // -1 dBFS
  size_t n = m.left.size(), fade_in = k_rate / 20, fade_out = k_rate * 3;
  for (size_t i = 0; i < n; ++i) {
    float g = gain;
    if (i < fade_in) g *= static_cast<float>(i) / fade_in;
    if (i + fade_out > n) g *= static_cast<float>(n - i) / fade_out;
    m.left[i] *= g;
    m.right[i] *= g;
  }
}

bool save_ogg(const std::vector<float>& left, const std::vector<float>& right, int rate,
              float quality, const std::string& path, std::string& why) {
  std::string tmp = path + ".tmp";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) {
    why = "can't write " + path;
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    fclose(f);
    std::filesystem::remove(tmp);
    why = "the Vorbis encoder refused its settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Quarvel");
  vorbis_comment_add_tag(&vc, "ENCODER", "quarvel-art");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x51766172);  // fixed serial: the same input gives the same file
  ogg_packet header, header_comm, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comm);
  ogg_stream_packetin(&os, &header_code);
  bool ok = true;
  ogg_page og;
  auto write_page = [&](const ogg_page& page) {
    if (fwrite(page.header, 1, page.header_len, f) != static_cast<size_t>(page.header_len) ||
        fwrite(page.body, 1, page.body_len, f) != static_cast<size_t>(page.body_len))
      ok = false;
  };
  while (ogg_stream_flush(&os, &og) != 0) write_page(og);
  const size_t chunk = 4096;
  size_t at = 0;
  for (;;) {
    size_t n = std::min(chunk, left.size() - at);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(left.begin() + at, left.begin() + at + n, buf[0]);
      std::copy(right.begin() + at, right.begin() + at + n, buf[1]);
      at += n;
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end of the stream
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) write_page(og);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &og) != 0) write_page(og);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  if (fclose(f) != 0) ok = false;
  if (!ok) {
    std::filesystem::remove(tmp);
    why = "can't write " + path;
    return false;
  }
  return commit_file(tmp, path, why);
}

bool make_music(const std::string& data, std::string& why) {
  mix_type m = compose();
  master(m);
  return save_ogg(m.left, m.right, k_rate, 0.3f, data + "sounds/music.ogg", why);
}
