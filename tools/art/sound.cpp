// The two short sounds: the wooden click of a piece snapping home and the chime of a
// save. Both are synthesised here, mono 16-bit PCM at 44.1 kHz.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace {

constexpr int k_rate = 44100;
constexpr float k_two_pi = 6.28318531f;

// RBJ band-pass biquad (constant 0 dB peak gain).
struct biquad_type {
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Freeverb's comb with a one-pole low-pass in its feedback, and its all-pass.
struct comb_type {
  std::vector<float> buf;
  size_t at = 0;
  float store = 0;
};
struct allpass_type {
  std::vector<float> buf;
  size_t at = 0;
};

}  // namespace

float noise_next(noise_type& n) {
  uint32_t x = n.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  n.state = x;
  return static_cast<float>(x) / 2147483648.0f - 1.0f;
}

static biquad_type band_pass(float freq, float q) {
  biquad_type f;
  float w = k_two_pi * freq / k_rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
  f.b0 = alpha / a0;
  f.b1 = 0;
  f.b2 = -alpha / a0;
  f.a1 = -2 * std::cos(w) / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

static float run(biquad_type& f, float x) {
  float y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

static float comb_step(comb_type& c, float in, float feedback, float damp) {
  float out = c.buf[c.at];
  c.store = out * (1 - damp) + c.store * damp;
  c.buf[c.at] = in + c.store * feedback;
  if (++c.at == c.buf.size()) c.at = 0;
  return out;
}

static float allpass_step(allpass_type& a, float in) {
  float held = a.buf[a.at];
  float out = held - in;
  a.buf[a.at] = in + held * 0.5f;
  if (++a.at == a.buf.size()) a.at = 0;
  return out;
}

void reverb_stereo(std::vector<float>& left, std::vector<float>& right, int rate, float room,
                   float damp, float wet) {
  // Freeverb's tunings (at 44.1 kHz), the right channel 23 samples longer so the two
  // sides decorrelate into a wide, soft space.
  const int comb_len[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  const int pass_len[4] = {556, 441, 341, 225};
  float scale = rate / 44100.0f;
  for (int side = 0; side < 2; ++side) {
    std::vector<float>& out = side == 0 ? left : right;
    std::vector<comb_type> combs(8);
    std::vector<allpass_type> passes(4);
    for (int i = 0; i < 8; ++i)
      combs[i].buf.assign(static_cast<size_t>((comb_len[i] + 23 * side) * scale), 0.0f);
    for (int i = 0; i < 4; ++i)
      passes[i].buf.assign(static_cast<size_t>((pass_len[i] + 23 * side) * scale), 0.0f);
    for (size_t n = 0; n < left.size(); ++n) {
      float in = (left[n] + right[n]) * 0.015f;
      float acc = 0;
      for (comb_type& c : combs) acc += comb_step(c, in, room, damp);
      for (allpass_type& a : passes) acc = allpass_step(a, acc);
      out[n] = out[n] * (1 - wet * 0.5f) + acc * wet;
    }
  }
}

static void normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

static std::vector<float> click_sound() {
  // 60 ms: a band-passed noise snap, a short high ping and a low woody knock.
  int n = k_rate * 60 / 1000;
  std::vector<float> s(n);
  noise_type noise{0x1234567u};
  biquad_type snap = band_pass(2300, 1.4f);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / k_rate;
    float attack = std::min(1.0f, t / 0.0004f);
    float v = run(snap, noise_next(noise)) * std::exp(-t / 0.005f) * 1.6f;
    v += 0.22f * std::sin(k_two_pi * 3650 * t) * std::exp(-t / 0.009f);
    v += 0.40f * std::sin(k_two_pi * 820 * t) * std::exp(-t / 0.014f);
    v += 0.16f * std::sin(k_two_pi * 1730 * t) * std::exp(-t / 0.008f);
    s[i] = v * attack;
  }
  normalise(s, 0.8f);
  for (int i = 0; i < n; ++i) s[i] *= std::min(1.0f, (n - 1 - i) / (k_rate * 0.004f));
  return s;
}

static std::vector<float> chime_sound() {
  // Four bell notes of a rising C major arpeggio, 70 ms apart, in a small room.
  const float notes[4] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
  const float partial[4][2] = {{1.0f, 1.0f}, {2.0f, 0.35f}, {3.01f, 0.12f}, {4.17f, 0.08f}};
  int n = static_cast<int>(k_rate * 1.25f);
  std::vector<float> left(n, 0.0f);
  for (int k = 0; k < 4; ++k) {
    int start = k * k_rate * 70 / 1000;
    float gain = 1.0f - 0.12f * k;
    for (int i = start; i < n; ++i) {
      float t = static_cast<float>(i - start) / k_rate;
      float attack = std::min(1.0f, t / 0.002f);
      float v = 0;
      for (const auto& p : partial)
        v += p[1] * std::sin(k_two_pi * notes[k] * p[0] * t) * std::exp(-t * (2.2f + 3.0f * p[0]));
      left[i] += v * attack * gain;
    }
  }
  std::vector<float> right = left;
  reverb_stereo(left, right, k_rate, 0.78f, 0.4f, 0.35f);
  for (int i = 0; i < n; ++i) left[i] = (left[i] + right[i]) / 2;
  normalise(left, 0.7f);
  // The room rings on; fade the last tenth of a second so the file ends in silence.
  int fade = k_rate / 10;
  for (int i = n - fade; i < n; ++i) left[i] *= static_cast<float>(n - 1 - i) / fade;
  return left;
}

bool make_sounds(const std::string& data, std::string& why) {
  return save_wav(click_sound(), k_rate, data + "sounds/click.wav", why) &&
         save_wav(chime_sound(), k_rate, data + "sounds/magic.wav", why);
}
