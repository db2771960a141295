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
key('y')  # scattered again
# Move a few pieces: each click at a spot picks up what lies there, the next puts it down.
for (x, y), (tx, ty) in [((400, 300), (700, 520)), ((200, 150), (120, 500)), ((600, 200), (660, 90))]:
    click_at(x, y)
    click_at(tx, ty)
# A spot with no piece under it takes no piece, and the next click picks one up: a
# pop-up opened and closed lets go of whatever is still in hand, where it is.
key('d')
key('d')
key('s')
before = shot('1-saved.png')
first = xwin.wait_file(SAVE + '0000kelpo.txt')
print('saved', first.count(b'\r\n'), 'lines')
end(game)

game = start()
key('equal')
key('y')
after = shot('2-fetched.png')
# The same content again: the save is written beside the old file and renamed over it,
# so its newer copy is a new file.
old = os.stat(SAVE + '0000kelpo.txt').st_ino
key('s')
xwin.until(lambda: os.stat(SAVE + '0000kelpo.txt').st_ino != old, 'the second save')
second = open(SAVE + '0000kelpo.txt', 'rb').read()
end(game)

# "jigsaw saved" shows in the first picture until the next key; leave its box out.
differ = np.abs(before - after).sum(axis=2) > 0
differ[250:350, 250:550] = False
xwin.check(not differ.any(), 'the fetched table looks as it did when saved (%d pixels differ '
           'outside the message)' % differ.sum())
xwin.check(first == second, 'the save after fetching equals the first save')
xwin.finish()
