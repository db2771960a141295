#!/usr/bin/python3
"""Tells from what the game played whether the celebration's music sounded.

tools/xplay/run gives the stage a music of 1.5 s of a 440 Hz tone and a click of a short
2500 Hz blip, and runs the game with SDL's disk audio driver, which writes every sample
the game would have sent to a sound card into STAGE/heard.raw (16-bit stereo, 44100 Hz,
in real time, silence included). Frames where the tone sounds are music, frames where
the blip sounds are clicks.

The music must sound twice: at start-up and at the celebration, which starts in the
same pass as the finishing drop's click, long after the start-up music has ended and
clicks have played in the mixer slot it left. Exit status 1 when it did not.

The sound device naps through silences and is opened again for the next sound, and
each opening starts the driver's file afresh: `heard.py --record STAGE` reads the pipe
the game writes into, adds each opening's samples to heard.raw and counts the openings
in STAGE/openings. The naps' silences are not in the file. The run also fails unless
the device napped at least once and the sounds after it were heard.

Needs python3-numpy.
"""
import os
import sys

RATE, FRAME = 44100, 2048

if sys.argv[1] == '--record':
    stage = sys.argv[2]
    openings = 0
    with open(stage + '/heard.raw', 'ab') as out:
        while True:
            with open(stage + '/heard.pipe', 'rb') as pipe:  # waits for the next opening
                openings += 1
                with open(stage + '/openings', 'w') as f:
                    f.write(f'{openings}\n')
                while chunk := pipe.read(1 << 16):
                    out.write(chunk)
                    out.flush()
            # The game closed the device: a nap began (the driver waits on this file).
            with open(stage + '/closings', 'w') as f:
                f.write(f'{openings}\n')

import numpy as np

stage = sys.argv[1]
samples = np.fromfile(stage + '/heard.raw', dtype='<i2').reshape(-1, 2)[:, 0].astype(float)
frames = len(samples) // FRAME
window = np.hanning(FRAME)
freqs = np.fft.rfftfreq(FRAME, 1 / RATE)
tone = (freqs > 400) & (freqs < 480)
blip = (freqs > 2400) & (freqs < 2600)


def seconds(frame):
    return frame * FRAME / RATE


def runs(flags):
    """(first, last) frame of each run of set flags, a one-frame gap bridged."""
    out = []
    for i in np.nonzero(flags)[0]:
        if out and i - out[-1][1] <= 2:
            out[-1][1] = i
        else:
            out.append([i, i])
    return out


music = np.zeros(frames, bool)
clicks = np.zeros(frames, bool)
for i in range(frames):
    spectrum = np.abs(np.fft.rfft(samples[i * FRAME:(i + 1) * FRAME] * window))
    total = spectrum.sum() + 1
    music[i] = spectrum[tone].sum() > 0.3 * total and spectrum[tone].max() > 1e5
    clicks[i] = spectrum[blip].sum() > 0.1 * total and spectrum[blip].max() > 1e5

music_runs = [r for r in runs(music) if r[1] - r[0] >= 5]  # at least about a quarter second
click_runs = runs(clicks)
print('heard %.1f s of sound output' % seconds(frames))
print('music: ' + ', '.join('%.1f-%.1f s' % (seconds(a), seconds(b + 1)) for a, b in music_runs))
print('clicks: %d, the last at %.1f s' % (len(click_runs), seconds(click_runs[-1][0]) if click_runs else 0))
if len(music_runs) < 2:
    sys.exit('the celebration was silent: the music sounded %d time(s)' % len(music_runs))
first_end, last_start = music_runs[0][1], music_runs[-1][0]
between = [c for c in click_runs if first_end < c[0] < last_start]
if not between:
    sys.exit('no click played between the start-up music and the celebration')
if not any(abs(c[0] - last_start) <= 3 for c in click_runs):
    sys.exit('the last music did not start with a click: not the celebration')
print('the celebration\'s music sounded after %d clicks had played since the start-up music'
      % len(between))
openings = int(open(stage + '/openings').read()) if os.path.exists(stage + '/openings') else 0
print('the sound device was opened %d times' % openings)
if openings < 2:
    sys.exit('the sound device never napped')
