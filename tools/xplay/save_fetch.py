#!/usr/bin/python3
"""Saves a jigsaw in the real game window, ends the game, starts it again and fetches
the save, with xdotool keys and clicks only; then checks that the table came back.

    xvfb-run -a -s "-screen 0 1280x1024x24" tools/xplay/save_fetch.py BUILD_DIR STAGE_DIR

The table is compared twice: the screen after fetching against the screen before
ending, and a second save made after fetching against the first save, line by line.
Needs (Debian): python3-pil python3-numpy xdotool imagemagick xvfb.
"""
import os
import shutil
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwin
from xwin import click_at, key

BUILD, STAGE = sys.argv[1], sys.argv[2]
HOME = STAGE + '/home'
SAVE = xwin.save_folder(HOME)
xwin.stage = STAGE


def shot(name):
    # The pointer is parked in a corner first so that both pictures show it alike.
    return xwin.shot(name, park=True)


def start():
    return xwin.start(STAGE + '/quarvel', HOME)


end = xwin.end


shutil.rmtree(STAGE, ignore_errors=True)
os.makedirs(HOME)
shutil.copy(BUILD + '/quarvel', STAGE)
shutil.copytree(BUILD + '/data', STAGE + '/data')

game = start()
key('r')
key('y', 1.5)  # scattered again
# Move a few pieces: each click at a spot picks up what lies there, the next puts it down.
for (x, y), (tx, ty) in [((400, 300), (700, 520)), ((200, 150), (120, 500)), ((600, 200), (660, 90))]:
    click_at(x, y, 0.4)
    click_at(tx, ty, 0.4)
key('s', 1.0)
before = shot('1-saved.png')
first = open(SAVE + '0000kelpo.txt', 'rb').read()
print('saved', first.count(b'\r\n'), 'lines; the game ended with status', end(game))

game = start()
key('equal')
key('y', 2.0)
after = shot('2-fetched.png')
key('s', 1.0)
second = open(SAVE + '0000kelpo.txt', 'rb').read()
print('the game ended with status', end(game))

# "jigsaw saved" shows in the first picture until the next key; leave its box out.
differ = np.abs(before - after).sum(axis=2) > 0
differ[250:350, 250:550] = False
print('pixels that differ outside the message:', int(differ.sum()))
print('the save after fetching equals the first save:', first == second)
sys.exit(0 if first == second and not differ.any() else 1)
