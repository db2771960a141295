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
import subprocess
import sys
import time

import numpy as np
from PIL import Image

BUILD, STAGE = sys.argv[1], sys.argv[2]
HOME = STAGE + '/home'
SAVE = HOME + '/.local/share/Vellmoor/Quarvel/'
window = None


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout.strip()


def key(k, wait=0.5):
    run('xdotool', 'key', '--window', window, k)
    time.sleep(wait)


def click_at(x, y, wait=0.4):
    run('xdotool', 'mousemove', '--window', window, str(x), str(y))
    time.sleep(0.2)
    run('xdotool', 'click', '--window', window, '1')
    time.sleep(wait)


def shot(name):
    # The pointer is parked in a corner first so that both pictures show it alike.
    run('xdotool', 'mousemove', '--window', window, '2', '2')
    time.sleep(0.4)
    run('import', '-window', window, STAGE + '/' + name)
    return np.asarray(Image.open(STAGE + '/' + name).convert('RGB')).astype(int)


def start():
    global window
    game = subprocess.Popen([STAGE + '/quarvel'], env=dict(os.environ, HOME=HOME),
                            stderr=subprocess.DEVNULL)
    time.sleep(2)
    window = run('xdotool', 'search', '--name', 'Quarvel v6').split('\n')[0]
    time.sleep(7)  # the opening flies the jigsaw home
    return game


def end(game):
    key('Escape', 0.3)
    key('Escape', 0.3)
    return game.wait(timeout=10)


shutil.rmtree(STAGE, ignore_errors=True)
os.makedirs(HOME)
shutil.copy(BUILD + '/quarvel', STAGE)
shutil.copytree(BUILD + '/data', STAGE + '/data')

game = start()
key('r')
key('y', 1.5)  # scattered again
# Move a few pieces: each click at a spot picks up what lies there, the next puts it down.
for (x, y), (tx, ty) in [((400, 300), (700, 520)), ((200, 150), (120, 500)), ((600, 200), (660, 90))]:
    click_at(x, y)
    click_at(tx, ty)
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
