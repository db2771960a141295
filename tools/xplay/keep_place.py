#!/usr/bin/python3
"""The player's place kept on the way out, in the real game window: a library jigsaw
started by a click, pieces joined, then the game ended without saving, once by the
window's close request (WM_DELETE_WINDOW, as a window manager sends it) and once by
SIGTERM. Started again, = and Y bring back every piece where it was. xdotool keys and
clicks only; the close request goes through python3-xlib.

Run through tools/xplay/run_keep_place, which stages a copy of the game with a 3 x 4
jigsaw of flat colours in the library as "0001colours", the first thumbnail of page 1.
Screenshots of each stage are left in the stage folder.
"""
import os
import shutil
import signal
import subprocess
import sys

import numpy as np
from Xlib import X, display, protocol

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwin
from xwin import check, click_at, key, shot

STAGE = sys.argv[1]
NAME, HOME, SAVE, jigsaw = xwin.colours_stage(STAGE)


def close_request():
    """WM_DELETE_WINDOW to the game's window, as a window manager's close button sends it."""
    d = display.Display()
    win = d.create_resource_object('window', int(xwin.window))
    protocols = d.intern_atom('WM_PROTOCOLS')
    delete = d.intern_atom('WM_DELETE_WINDOW')
    ev = protocol.event.ClientMessage(window=win, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    # A round trip before closing: a connection closed with the request still unread
    # can lose it (the server drops what a vanished client sent).
    d.sync()
    d.close()


for way in ('close', 'sigterm'):
    print('---- ended by', 'the window\'s close request' if way == 'close' else 'SIGTERM')
    shutil.rmtree(HOME, ignore_errors=True)
    game = xwin.start(STAGE + '/quarvel', HOME)
    key('n')
    click_at(57, 103)
    # Large size, room beside the table to lay the pieces out; every piece upright.
    key('f')
    key('u')
    laid = jigsaw.lay_out()
    joined = [1, 2, 5]
    jigsaw.join(joined)
    # The last move just before the end: a piece carried to a new place. The game may
    # have saved at rest while the pieces were laid out, but not since this carry: at
    # rest means ten seconds without one.
    moved = next(k for k in sorted(laid, reverse=True) if k not in joined)
    target = (700, 640)
    got, grip, centre = jigsaw.pick_one({moved}, avoid=jigsaw.TABLE)
    jigsaw.carry_to(grip, centre, target)
    before = shot('%s-1-played.png' % way, park=True)
    kept = open(SAVE + NAME + '.txt').read() if os.path.exists(SAVE + NAME + '.txt') else None
    check(kept is None or tuple(jigsaw.saved_pieces(kept)[0][moved][:2]) != target,
          'the last carry (piece %d to %s) is not saved yet' % (moved, target))
    if way == 'close':
        close_request()
    else:
        game.send_signal(signal.SIGTERM)
    try:
        status = game.wait(timeout=30)
    except subprocess.TimeoutExpired:
        status = None
        game.kill()
        game.wait()
    check(status == 0, 'the game ended by itself within 30 s, status %s' % status)
    check(os.path.isfile(SAVE + NAME + '.txt') and os.path.isfile(SAVE + NAME + '.png'),
          'its place was saved on the way out, with its thumbnail')
    check(open(SAVE + 'working_on.txt').read().split() == [NAME], 'working_on.txt names ' + NAME)
    first = open(SAVE + NAME + '.txt').read()
    pieces = jigsaw.saved_pieces(first)[0]
    groups = {pieces[k][4] for k in joined}
    check(len(groups) == 1 and groups != {0}, 'pieces %s share one group in the save' % joined)
    check(tuple(pieces[moved][:2]) == target, 'the last carry is in the save: %s' % pieces[moved][:2])

    game = xwin.start(STAGE + '/quarvel', HOME)
    key('equal')
    key('y')
    after = shot('%s-2-fetched.png' % way, park=True)
    differ = np.abs(before - after).sum(axis=2) > 0
    check(not differ.any(), 'every piece is where it was (%d pixels differ)' % differ.sum())
    # The save is written beside the old file and renamed over it: a new file.
    old = os.stat(SAVE + NAME + '.txt').st_ino
    key('s')
    xwin.until(lambda: os.stat(SAVE + NAME + '.txt').st_ino != old, 'the save after fetching')
    check(open(SAVE + NAME + '.txt').read() == first, 'a save made after fetching equals the kept one')
    xwin.end(game)

print('screenshots: %s/{close,sigterm}-*.png' % STAGE)
xwin.finish()
