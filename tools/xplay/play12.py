#!/usr/bin/python3
"""Plays a 12-piece jigsaw to the end in the real game window, with xdotool clicks only.

Run through tools/xplay/run, which builds the stage: a copy of the game whose built-in
jigsaw is a 3 x 4 cut of a picture of twelve flat colours, under Xvfb. The driver sees
the game only through screenshots: each piece is known by its colour, and where a
carried piece lies is found by matching its image file against the screen.

Needs (Debian): python3-pil python3-numpy xdotool imagemagick xvfb.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwin
from xwin import check, key, shot

STAGE = sys.argv[1]
xwin.stage = STAGE
jigsaw = xwin.FlatJigsaw(STAGE + '/data/jigsaws/0000kelpo', STAGE + '/colours.txt')
solved = jigsaw.solved


game = xwin.start(STAGE + '/quarvel', STAGE + '/home')
shot('1-opened.png')
# Xvfb has only OpenGL that draws in software, which the game finds out in a child
# process and then shows its window without: the driver must not be in the game itself.
with open(f'/proc/{game.pid}/maps') as f:
    loaded = [l.split()[-1] for l in f if 'dri.so' in l or 'libLLVM' in l]
xwin.check(not loaded, 'the window is shown without OpenGL loaded in the game' +
           ''.join(': ' + name for name in sorted(set(loaded))))
# Large size (room beside the table), reload and confirm, every piece upright.
for k in ['f', 'r', 'y', 'u']:
    key(k)
shot('2-scattered.png')

# Park every piece in the strips right of and below the 800 x 600 table, the most
# visible first, so none stays hidden under others or under the growing jigsaw.
spots = [(915, 80 + 140 * i) for i in range(5)] + [(60 + 140 * i, 690) for i in range(6)] + [(915, 760)]
todo = set(range(1, 13))
for spot in spots:
    k, grip, centre = jigsaw.pick_one(todo)
    jigsaw.carry_to(grip, centre, spot)
    todo.discard(k)
shot('3-parked.png')
# Silence at rest: the sound device naps, and the first join's click must wake it. The
# recorder counts the device's openings and closings; it sleeps when they are equal.
def asleep():
    try:
        return open(STAGE + '/openings').read() == open(STAGE + '/closings').read()
    except OSError:
        return False
xwin.until(asleep, 'the sound device to nap')

# Every piece to its solved place; neighbours snap together as they arrive.
table = np.zeros((768, 1024), bool)
table[:560, :760] = True
todo = set(range(1, 13))
while todo:
    k, grip, centre = jigsaw.pick_one(todo, avoid=table)
    jigsaw.carry_to(grip, centre, solved[k])
    todo.discard(k)
    print('piece', k, 'put in its place', solved[k])
# The celebration flies the finished jigsaw home: once the window stands still, every
# piece lies whole at its solved place.
done = xwin.settle()
shot('4-done.png')
for k in range(1, 13):
    shown = jigsaw.shown_at(done, k, *solved[k])
    check(shown > 0.99, 'piece %d lies at its solved place after the celebration (%.1f%% shows)'
          % (k, 100 * shown))
xwin.end(game, timeout=5)
xwin.finish()
