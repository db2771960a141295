#!/usr/bin/python3
"""Plays a 12-piece jigsaw to the end in the real game window, with xdotool clicks only.

Run through tools/xplay/run, which builds the stage: a copy of the game whose built-in
jigsaw is a 3 x 4 cut of a picture of twelve flat colours, under Xvfb. The driver sees
the game only through screenshots: each piece is known by its colour, and where a
carried piece lies is found by matching its image file against the screen.

Needs (Debian): python3-pil python3-numpy xdotool imagemagick xvfb.
"""
import os
import subprocess
import sys
import time

import numpy as np
from PIL import Image

STAGE = sys.argv[1]
JIGSAW = STAGE + '/data/jigsaws/0000kelpo'
colours = [tuple(map(int, l.split())) for l in open(STAGE + '/colours.txt')]
lines = open(JIGSAW + '/pieces.txt').read().split('\n')
solved = {k: (int(lines[2 + 2 * k]), int(lines[3 + 2 * k])) for k in range(1, 13)}
window = None


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout.strip()


def shot(keep=None):
    run('import', '-window', window, STAGE + '/screen.png')
    im = np.asarray(Image.open(STAGE + '/screen.png').convert('RGB')).astype(int)
    if keep:
        Image.fromarray(im.astype(np.uint8)).save(STAGE + '/' + keep)
    return im


def click_at(x, y):
    run('xdotool', 'mousemove', '--window', window, str(x), str(y))
    time.sleep(0.15)
    run('xdotool', 'click', '--window', window, '1')
    time.sleep(0.25)


def colour_mask(im, k):
    return np.abs(im - np.array(colours[k - 1])).sum(axis=2) < 30


def erode(m):
    e = m.copy()
    e[1:, :] &= m[:-1, :]
    e[:-1, :] &= m[1:, :]
    e[:, 1:] &= m[:, :-1]
    e[:, :-1] &= m[:, 1:]
    return e


def deepest(m):
    """The point of a mask farthest inside it, and how far (a piece's own body is deep,
    a neighbour's tab of the same colour is shallow)."""
    depth, last = 0, m
    while m.any():
        last, m, depth = m, erode(m), depth + 1
    ys, xs = np.nonzero(last)
    return int(xs[len(xs) // 2]), int(ys[len(ys) // 2]), depth


pieces = {}
for k in range(1, 13):
    a = np.asarray(Image.open(f'{JIGSAW}/{k}.png').convert('RGBA')).astype(int)
    pieces[k] = (a[:, :, :3], a[:, :, 3] == 255)


def locate(im, k, px, py):
    """Centre of piece k when it is drawn whole near (px, py), and the mean error of the
    best match of its opaque pixels (0 when it is exactly there)."""
    rgb, opaque = pieces[k]
    h, w = opaque.shape
    hx, hy = w // 2, h // 2
    own = colour_mask(rgb, k) & opaque
    oy, ox = np.nonzero(own)
    x0, y0 = max(0, px - w), max(0, py - h)
    ys, xs = np.nonzero(colour_mask(im, k)[y0:py + h, x0:px + w])
    if len(xs) == 0:
        return 0, 0, 1e9
    cx = int(round(xs.mean() + x0 - (ox.mean() - hx)))
    cy = int(round(ys.mean() + y0 - (oy.mean() - hy)))
    best = (1e9, 0, 0)
    for dy in range(-14, 15):
        for dx in range(-14, 15):
            left, top = cx + dx - hx, cy + dy - hy
            if left < 0 or top < 0 or top + h > im.shape[0] or left + w > im.shape[1]:
                continue
            err = np.abs(im[top:top + h, left:left + w][opaque] - rgb[opaque]).sum() / opaque.sum()
            best = min(best, (err, cx + dx, cy + dy))
    return best[1], best[2], best[0]


def pick_one(todo, avoid=None):
    """Picks up the loose piece that shows most of itself; returns (k, grip, centre)."""
    for _ in range(6):
        im = shot()
        best = None
        for k in todo:
            m = colour_mask(im, k)
            if avoid is not None:
                m &= ~avoid
            if m.any():
                x, y, d = deepest(m)
                if best is None or d > best[0]:
                    best = (d, k, x, y)
        if best is None and avoid is not None:
            avoid = None  # a piece that parking left on the table: look there too
            continue
        if best is None:
            raise SystemExit('no loose piece to be seen')
        _, k, x, y = best
        click_at(x, y)
        # Carried to the middle, the piece is drawn whole on top of everything.
        gx, gy = 400, 330
        run('xdotool', 'mousemove', '--window', window, str(gx), str(gy))
        time.sleep(0.3)
        im = shot()
        cx, cy, err, k = min((locate(im, j, gx, gy) + (j,) for j in todo), key=lambda f: f[2])
        if err <= 5:
            return k, (gx, gy), (cx, cy)
        click_at(x, y)  # not a loose piece: put it back where it was
    raise SystemExit('could not pick up a loose piece')


def carry_to(grip, centre, target):
    click_at(target[0] + grip[0] - centre[0], target[1] + grip[1] - centre[1])


env = dict(os.environ, HOME=STAGE + '/home')
env.pop('XDG_DATA_HOME', None)  # the saves stay in the stage's own home
os.makedirs(env['HOME'], exist_ok=True)
game = subprocess.Popen([STAGE + '/quarvel'], env=env, stderr=subprocess.DEVNULL)
time.sleep(2)
window = run('xdotool', 'search', '--name', 'Quarvel v6').split('\n')[0]
time.sleep(6)  # the opening flies the colours home
shot('1-opened.png')
# Large size (room beside the table), reload and confirm, every piece upright.
for key in ['f', 'r', 'y', 'u']:
    run('xdotool', 'key', '--window', window, key)
    time.sleep(0.4)
time.sleep(1.5)
shot('2-scattered.png')

# Park every piece in the strips right of and below the 800 x 600 table, the most
# visible first, so none stays hidden under others or under the growing jigsaw.
spots = [(915, 80 + 140 * i) for i in range(5)] + [(60 + 140 * i, 690) for i in range(6)] + [(915, 760)]
todo = set(range(1, 13))
for spot in spots:
    k, grip, centre = pick_one(todo)
    carry_to(grip, centre, spot)
    todo.discard(k)
shot('3-parked.png')

# Every piece to its solved place; neighbours snap together as they arrive.
table = np.zeros((768, 1024), bool)
table[:560, :760] = True
todo = set(range(1, 13))
while todo:
    k, grip, centre = pick_one(todo, avoid=table)
    carry_to(grip, centre, solved[k])
    todo.discard(k)
    print('piece', k, 'put in its place', solved[k])
time.sleep(0.5)
shot('4-celebration.png')
time.sleep(5)
shot('5-done.png')
run('xdotool', 'key', '--window', window, 'Escape')
time.sleep(0.3)
run('xdotool', 'key', '--window', window, 'Escape')
print('the game ended with status', game.wait(timeout=5))
