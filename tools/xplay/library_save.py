#!/usr/bin/python3
"""Starts a jigsaw from the library in the real game window, joins pieces, saves, ends
the game, starts it again, fetches the save and checks that the table came back as
the saved file says: xdotool keys and clicks only.

Run through tools/xplay/run_library_save, which stages a copy of the game with a
3 x 4 jigsaw of flat colours in the library as "0001colours", the first thumbnail of
page 1. Screenshots of each stage are left in the stage folder.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwin
from xwin import check, click_at, key, shot

STAGE = sys.argv[1]
NAME, HOME, SAVE, jigsaw = xwin.colours_stage(STAGE)


game = xwin.start(STAGE + '/quarvel', HOME)
shot('1-opened.png')
# The library, page 1 in the small size: the staged jigsaw fills the first cell,
# whose click box is 98 x 74 from (8, 66).
key('n')
shot('2-library.png', park=True)
click_at(57, 103)
shot('3-started.png', park=True)
# Large size, with room beside the table to lay every piece out; every piece upright.
key('f')
key('u')
shot('4-upright.png', park=True)

jigsaw.lay_out()
shot('5-laid-out.png', park=True)

# Pieces 1, 2 and 3 (the top row's first three) and 5 (below 1) to their places:
# three joins, one group.
joined = [1, 2, 3, 5]
jigsaw.join(joined)
key('s')
before = shot('6-saved.png', park=True)
first = xwin.wait_file(SAVE + NAME + '.txt').decode()
pieces, tail = jigsaw.saved_pieces(first)
groups = {pieces[k][4] for k in joined}
check(len(groups) == 1 and groups != {0}, 'pieces %s share one group in the save: %s' % (joined, groups))
check(all(pieces[k][4] == 0 for k in pieces if k not in joined), 'the other pieces are in no group')
check(open(SAVE + 'working_on.txt').read().split() == [NAME], 'working_on.txt names ' + NAME)
check(os.path.isfile(SAVE + NAME + '.png'), 'the save has its thumbnail')
xwin.end(game)

game = xwin.start(STAGE + '/quarvel', HOME)
shot('7-restarted.png', park=True)
key('equal')
shot('8-fetch-popup.png', park=True)
key('y')
after = shot('9-fetched.png', park=True)

# Every piece drawn where the file says: the joined ones whole, the others as far as
# the pieces over them and the window's edges let them show, and each matching better
# there than one or two pixels off (a flat colour matches most of a shifted piece too).
for k in range(1, jigsaw.n + 1):
    x, y = pieces[k][:2]
    shown = jigsaw.shown_at(after, k, x, y)
    off = max(jigsaw.shown_at(after, k, x + dx, y + dy)
              for dx in range(-2, 3) for dy in range(-2, 3) if (dx, dy) != (0, 0))
    print('piece %2d saved at (%4d, %4d), group %d: %5.1f%% of it shows there, %5.1f%% at best off it'
          % (k, x, y, pieces[k][4], 100 * shown, 100 * off))
    check(shown > off and (k not in joined or shown > 0.999),
          'piece %d drawn %sat its saved place' % (k, 'whole ' if k in joined else ''))
# "jigsaw saved" shows in the first picture until the next key; leave its box out.
differ = np.abs(before - after).sum(axis=2) > 0
differ[300:470, 300:730] = False
check(not differ.any(), 'the fetched table looks as it did when saved (%d pixels differ)' % differ.sum())
# The same content again: the save is written beside the old file and renamed over it,
# so its newer copy is a new file.
old = os.stat(SAVE + NAME + '.txt').st_ino
key('s')
xwin.until(lambda: os.stat(SAVE + NAME + '.txt').st_ino != old, 'the second save')
second = open(SAVE + NAME + '.txt', 'rb').read().decode()
changed = [(i + 1, a, b) for i, (a, b) in enumerate(zip(first.split(), second.split())) if a != b]
check(second == first, 'a save made after fetching equals the first save' +
      ''.join('; line %d: %s, first %s' % (i, b, a) for i, a, b in changed[:6]))
xwin.end(game)
print('screenshots: %s/[1-9]-*.png' % STAGE)
xwin.finish()
