#!/usr/bin/python3
"""Sorts a 96-piece library jigsaw into boxes in the real game window, xdotool only.

Run through tools/xplay/run_boxes, which stages a copy of the game whose built-in
jigsaw is the library's 96-piece "0150chameleon", under Xvfb. The driver knows the
game only through screenshots: a loose piece on the box screen is a run of pixels
that differ from the table colour along the row of the area it lies in.

Restarts the jigsaw scattered, goes to the box screen, files ten pieces into box 2, goes back to the table, hides
and shows box 2 there, then files one piece into box 3 and colour-matches into it.
Screenshots of each stage are left in the stage folder.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwin
from xwin import check, click_at, key, shot

STAGE = sys.argv[1]
xwin.stage = STAGE


def background(im):
    """The table colour: the commonest colour of the loose-piece area."""
    area = im[80:, :].reshape(-1, 3)
    colours, counts = np.unique(area, axis=0, return_counts=True)
    return colours[counts.argmax()]


def runs_on_row(im, y, bg):
    """Centres of the runs of at least 20 pixels that are not the table colour."""
    row = np.abs(im[y] - bg).sum(axis=1) > 6
    centres, start = [], None
    for x, on in enumerate(list(row) + [False]):
        if on and start is None:
            start = x
        elif not on and start is not None:
            if x - start >= 20:
                centres.append((start + x) // 2)
            start = None
    return centres


def tray(im):
    return im[11:69, 76:788]


def file_pieces(n, rows=(106, 164, 222)):
    """Clicks loose pieces until n of them have gone into the tray."""
    filed = 0
    for y in rows:
        im = shot()
        for x in runs_on_row(im, y, background(im)):
            if filed == n:
                return filed
            before = tray(im)
            click_at(x, y)
            im = shot()
            if np.abs(tray(im) - before).sum() > 0:
                filed += 1
    return filed


game = xwin.start(STAGE + '/quarvel', STAGE + '/home')  # the opening assembles the 96 pieces
shot('1-opened.png')
# The opening leaves the jigsaw assembled: restart it scattered (R, then Y to confirm).
key('r')
key('y')
shot('1-scattered.png')
key('b')
key('2')
shot('2-box-screen.png')
check(file_pieces(10) == 10, 'ten pieces filed into box 2')
shot('3-box2-ten.png')
key('j')
table = shot('4-table.png')
key('2')
hidden = shot('5-box2-hidden.png')
key('2')
shown = shot('6-box2-shown.png')
changed = int((np.abs(hidden - table).sum(axis=2) > 0).sum())
# Ten pieces of a 96-piece jigsaw cover thousands of pixels.
check(changed > 2000, 'hiding box 2 takes its pieces off the table (%d pixels changed)' % changed)
differ = int((np.abs(shown - table).sum(axis=2) > 0).sum())
check(differ == 0, 'showing box 2 again brings the table back as it was (%d pixels differ)' % differ)
key('b')
key('3')
shot('7-box3-empty.png')
check(file_pieces(1) == 1, 'one piece filed into box 3')
one = shot('8-box3-one.png')
key('m')
matched = shot('9-box3-matched.png')
grew = int((np.abs(tray(matched) - tray(one)).sum(axis=2) > 0).sum())
check(grew > 0, 'colour matching files more pieces into box 3 (%d tray pixels changed)' % grew)
xwin.end(game)
xwin.finish()
