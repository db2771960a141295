#!/usr/bin/python3
"""A new player's first minute in the real game window, xdotool keys and clicks only:
with automatic help on, the opening ends in the table's help; its row N opens the
library, a thumbnail starts a jigsaw, I opens the preferences, sound goes off and is
accepted; the game ends, starts again, and the preferences still say no sound.

Run through tools/xplay/run_first_minute. Screenshots of each stage are left in the
stage folder.
"""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwin
from xwin import check, click_at, key, move, shot

STAGE = sys.argv[1]
HOME = STAGE + '/home'
SAVE = xwin.save_folder(HOME)
IMAGES = STAGE + '/data/images/'
W, H = 800, 600  # the small size, where the game starts
xwin.stage = STAGE
def picture(name):
    return np.asarray(Image.open(IMAGES + name).convert('RGBA')).astype(int)


def origin(name):
    """Top-left of a picture drawn centred on the screen."""
    h, w = picture(name).shape[:2]
    return (W - w) // 2, (H - h) // 2


def mismatch(im, name, x, y, rows=slice(None)):
    """Mean difference between the screen at (x, y) and a picture's opaque pixels
    (only its `rows`, if given)."""
    p = picture(name)[rows]
    opaque = p[:, :, 3] == 255
    area = im[y:y + p.shape[0], x:x + p.shape[1]]
    return np.abs(area[opaque] - p[:, :, :3][opaque]).sum() / opaque.sum()


def prefer_lines():
    return open(SAVE + 'prefer.txt').read().split()


# Automatic help on, the small size, sound on: the rest as a new player has it.
os.makedirs(SAVE, mode=0o700)
open(SAVE + 'prefer.txt', 'w', newline='').write('1\r\n0\r\n1\r\n')

hx, hy = origin('help0.png')


def help_open(im):
    """The table's help drawn whole: its footer, below every row, as the picture has it."""
    return mismatch(im[hy + 470:hy + 520], 'help0.png', hx, 0, rows=slice(470, 520)) < 2


game = xwin.start(STAGE + '/quarvel', HOME)
xwin.wait_for(help_open, 'the opening to end in the table help')
shot('1-help-opened.png', park=True)
# Row N of the table's help: the 14th of its first column, whose rows are 302 x 29,
# 15 in and 12 down from the picture's top-left.
row_n = (hx + 15 + 151, hy + 12 + 29 * 13 + 14)
move(*row_n)
xwin.quiet()
shot('2-row-n-framed.png')
click_at(*row_n)
xwin.settle()
shot('3-library.png', park=True)
click_at(57, 103)  # the first thumbnail
xwin.settle()
shot('4-jigsaw-started.png', park=True)

key('i')
x0, y0 = origin('prefer.png')
shot('5-preferences.png', park=True)
click_at(x0 + 462 + 28, y0 + 156 + 18)  # row 3 (sound): No
shot('6-sound-no.png', park=True)
click_at(x0 + 229, y0 + 459)  # accept
shot('7-accepted.png', park=True)
xwin.until(lambda: len(prefer_lines()) == 7, 'prefer.txt to be written whole')
lines = prefer_lines()
check(len(lines) == 7 and lines[0] == '1' and lines[2] == '0',
      'prefer.txt after accepting: %s (help on, sound off)' % lines)
xwin.end(game)

game = xwin.start(STAGE + '/quarvel', HOME)
xwin.wait_for(help_open, 'the opening to end in the table help again')
shot('8-restarted-help.png', park=True)
key('h')  # close the help
key('i')
im = shot('9-preferences-again.png', park=True)
yes_at, no_at = (x0 + 400, y0 + 156), (x0 + 462, y0 + 156)
e = {n: mismatch(im, n + '.png', *at) for n, at in
     [('yes', yes_at), ('yes_grey', yes_at), ('no', no_at), ('no_grey', no_at)]}
print('row 3 against the pictures (mean error):', ', '.join('%s %.1f' % kv for kv in e.items()))
check(e['no'] < 1 and e['yes_grey'] < 1, 'row 3 shows No chosen after the restart')
check(prefer_lines()[2] == '0', 'prefer.txt line 3 is still 0')
key('Escape')  # leave the preferences without a change
xwin.end(game)
print('screenshots: %s/[1-9]-*.png' % STAGE)
xwin.finish()
