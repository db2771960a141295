"""What the real-window drivers share: starting and ending the game under Xvfb, keys
and clicks through xdotool, screenshots, and finding the pieces of a jigsaw cut from
a picture of flat colours.

The drivers see the game only through screenshots and touch it only through xdotool.
Needs (Debian): python3-pil python3-numpy xdotool imagemagick xvfb.
"""
import colorsys
import os
import subprocess
import time

import numpy as np
from PIL import Image

stage = '.'     # where screenshots are kept
window = None   # the game's X window, once started
failures = []   # what check found wrong


def check(ok, what):
    print(('ok    ' if ok else 'FAILED ') + what, flush=True)
    if not ok:
        failures.append(what)


def save_folder(home):
    """The game's save folder below `home` when XDG_DATA_HOME is unset, as start leaves it."""
    return home + '/.local/share/Vellmoor/Quarvel/'


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout.strip()


def start(exe, home, opening=8.0, env=None):
    """Starts the game with HOME at `home` and its saves inside it, and waits out the
    opening: at least `opening` seconds, then until the window stands still. Returns
    the process."""
    global window
    env = dict(os.environ if env is None else env, HOME=home)
    env.pop('XDG_DATA_HOME', None)  # the saves stay in the stage's own home
    os.makedirs(home, exist_ok=True)
    game = subprocess.Popen([exe], env=env, stderr=subprocess.DEVNULL)
    # Only a mapped window: toolkits and drivers may make hidden ones of their own.
    for _ in range(40):
        time.sleep(0.25)
        window = run('xdotool', 'search', '--onlyvisible', '--name', 'Quarvel v6').split('\n')[0]
        if window:
            break
    time.sleep(opening)
    settle()
    return game


def settle(timeout=60, step=0.6):
    """Waits until two screenshots `step` apart are alike (a slow machine draws an
    animation for longer than its nominal time). 1 when the window stood still."""
    move(2, 2, 0)
    last = shot()
    for _ in range(int(timeout / step)):
        time.sleep(step)
        im = shot()
        if np.array_equal(im, last):
            return 1
        last = im
    return 0


def wait_for(test, timeout=60, step=0.5):
    """Waits until test(screenshot) holds. 1 when it did."""
    for _ in range(int(timeout / step)):
        if test(shot()):
            return 1
        time.sleep(step)
    return 0


def end(game, timeout=10):
    """Escape twice: the exit pop-up, then its confirmation. The game's exit status."""
    key('Escape', 0.3)
    key('Escape', 0.3)
    return game.wait(timeout=timeout)


def key(k, wait=0.5):
    run('xdotool', 'key', '--window', window, k)
    time.sleep(wait)


def move(x, y, wait=0.2):
    run('xdotool', 'mousemove', '--window', window, str(x), str(y))
    time.sleep(wait)


def click_at(x, y, wait=0.3):
    move(x, y, 0.15)
    run('xdotool', 'click', '--window', window, '1')
    time.sleep(wait)


def grab(win, path, tries=3):
    """Saves window `win` as an image file. ImageMagick's import now and then hangs on
    a live window for good; each try is given a limit, and a hung one is tried again."""
    for _ in range(tries):
        try:
            subprocess.run(['import', '-window', win, path], capture_output=True, timeout=20)
            if os.path.isfile(path):
                return
        except subprocess.TimeoutExpired:
            pass
    sys.exit('no screenshot of the window could be taken')


def shot(keep=None, park=False):
    """The window as an array of int RGB; `keep` names a copy left in the stage.
    `park` moves the pointer to a corner first, so that pictures compare alike."""
    if park:
        move(2, 2, 0.4)
    path = os.path.join(stage, keep or 'screen.png')
    grab(window, path)
    return np.asarray(Image.open(path).convert('RGB')).astype(int)


# ---------------------------------------------------------------- flat colours

def write_colours(png, txt, rows=3, cols=4, size=160):
    """A picture of rows x cols flat colours, each a square of `size`, and the list of
    the colours in reading order, so that each piece of a cut is known by its colour."""
    n = rows * cols
    colours = [tuple(int(255 * v) for v in colorsys.hsv_to_rgb(k / n, 0.85, 0.95)) for k in range(n)]
    im = Image.new('RGB', (cols * size, rows * size))
    for k, c in enumerate(colours):
        x, y = (k % cols) * size, (k // cols) * size
        im.paste(c, (x, y, x + size, y + size))
    im.save(png)
    open(txt, 'w').write('\n'.join('%d %d %d' % c for c in colours))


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


class FlatJigsaw:
    """A jigsaw cut from write_colours' picture: piece k is mostly colour k."""

    def __init__(self, folder, colours_txt):
        self.colours = [tuple(map(int, l.split())) for l in open(colours_txt)]
        lines = open(folder + '/pieces.txt').read().split('\n')
        self.rows, self.cols = int(lines[0]), int(lines[1])
        self.n = self.rows * self.cols
        self.solved = {k: (int(lines[2 + 2 * k]), int(lines[3 + 2 * k])) for k in range(1, self.n + 1)}
        self.pieces = {}
        for k in range(1, self.n + 1):
            a = np.asarray(Image.open(f'{folder}/{k}.png').convert('RGBA')).astype(int)
            self.pieces[k] = (a[:, :, :3], a[:, :, 3] == 255)

    def colour_mask(self, im, k):
        return np.abs(im - np.array(self.colours[k - 1])).sum(axis=2) < 30

    def locate(self, im, k, px, py, reach=14):
        """Centre of piece k (upright) when it is drawn whole near (px, py), and the
        mean error of the best match of its opaque pixels (0 when it is exactly there)."""
        rgb, opaque = self.pieces[k]
        h, w = opaque.shape
        hx, hy = w // 2, h // 2
        own = self.colour_mask(rgb, k) & opaque
        oy, ox = np.nonzero(own)
        x0, y0 = max(0, px - w), max(0, py - h)
        ys, xs = np.nonzero(self.colour_mask(im, k)[y0:py + h, x0:px + w])
        if len(xs) == 0:
            return 0, 0, 1e9
        cx = int(round(xs.mean() + x0 - (ox.mean() - hx)))
        cy = int(round(ys.mean() + y0 - (oy.mean() - hy)))
        best = (1e9, 0, 0)
        for dy in range(-reach, reach + 1):
            for dx in range(-reach, reach + 1):
                left, top = cx + dx - hx, cy + dy - hy
                if left < 0 or top < 0 or top + h > im.shape[0] or left + w > im.shape[1]:
                    continue
                err = np.abs(im[top:top + h, left:left + w][opaque] - rgb[opaque]).sum() / opaque.sum()
                best = min(best, (err, cx + dx, cy + dy))
        return best[1], best[2], best[0]

    def shown_at(self, im, k, x, y):
        """The share of piece k's opaque pixels on the screen that show it as drawn
        (upright) with its centre at (x, y): 1 for a piece lying whole on top, less
        where others lie over it, near 0 for a piece that is elsewhere."""
        rgb, opaque = self.pieces[k]
        h, w = opaque.shape
        left, top = x - w // 2, y - h // 2
        x0, y0 = max(0, left), max(0, top)
        x1, y1 = min(im.shape[1], left + w), min(im.shape[0], top + h)
        if x1 <= x0 or y1 <= y0:
            return 0.0
        mine = opaque[y0 - top:y1 - top, x0 - left:x1 - left]
        same = np.abs(im[y0:y1, x0:x1] - rgb[y0 - top:y1 - top, x0 - left:x1 - left]).sum(axis=2) < 12
        return float((same & mine).sum()) / max(1, mine.sum())

    def pick_one(self, todo, avoid=None, grip=(400, 330)):
        """Picks up the loose piece of `todo` that shows most of itself and carries it
        to `grip`; returns (k, grip, centre)."""
        for _ in range(6):
            im = shot()
            best = None
            for k in todo:
                m = self.colour_mask(im, k)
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
            click_at(x, y, 0.25)
            # Carried, the piece is drawn whole on top of everything.
            move(grip[0], grip[1], 0.3)
            im = shot()
            # Most often the piece of the colour clicked; matching is slow, so it is
            # tried alone first.
            cx, cy, err = self.locate(im, k, grip[0], grip[1])
            if err > 5:
                cx, cy, err, k = min((self.locate(im, j, grip[0], grip[1]) + (j,) for j in todo),
                                     key=lambda f: f[2])
            if err <= 5:
                return k, grip, (cx, cy)
            click_at(x, y, 0.25)  # not a loose piece: put it back where it was
        raise SystemExit('could not pick up a loose piece')

    @staticmethod
    def carry_to(grip, centre, target):
        """Puts the carried piece down with its centre at `target`."""
        click_at(target[0] + grip[0] - centre[0], target[1] + grip[1] - centre[1], 0.25)
