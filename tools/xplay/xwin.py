"""What the real-window drivers share: starting and ending the game under Xvfb, keys
and clicks through xdotool, screenshots, and finding the pieces of a jigsaw cut from
a picture of flat colours.

The drivers see the game only through screenshots and touch it only through xdotool.
Nothing waits a fixed time: every step waits for what it needs (the window mapped, the
frame settled, a file written), each with a time limit, and a driver exits with
status 1 when any check failed or a wait ran out (finish() at its end).
Needs (Debian): python3-pil python3-numpy xdotool imagemagick xvfb.
"""
import colorsys
import os
import subprocess
import sys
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


def finish():
    """Ends the driver: exit status 1 when any check failed."""
    if failures:
        print('%d check(s) failed:' % len(failures), *failures, sep='\n  ', flush=True)
    sys.exit(1 if failures else 0)


def fail(what):
    """A wait that ran out or a step that could not be taken: the run fails at once."""
    print('FAILED ' + what, flush=True)
    sys.exit('%s: %s' % (os.path.basename(sys.argv[0]), what))


def until(test, what, timeout=30, step=0.1):
    """Polls test() until it gives something true and returns that; fails the run with
    `what` when `timeout` seconds pass first."""
    end = time.monotonic() + timeout
    while True:
        got = test()
        if got:
            return got
        if time.monotonic() > end:
            fail('waited %g s for %s' % (timeout, what))
        time.sleep(step)


def find_window(name='^Quarvel', timeout=30):
    """The game's mapped window (toolkits and drivers may make hidden ones of their own).
    Its title is the game's own at first and tells the jigsaw played later, so by default
    it is known by the start they share."""
    global window
    window = until(lambda: run('xdotool', 'search', '--onlyvisible', '--name', name).split('\n')[0],
                   'the game window to be mapped', timeout)
    return window


def start(exe, home, env=None):
    """Starts the game with HOME at `home` and its saves inside it, waits for its window
    and then for the opening to end: the window standing still. Returns the process."""
    env = dict(os.environ if env is None else env, HOME=home)
    env.pop('XDG_DATA_HOME', None)  # the saves stay in the stage's own home
    os.makedirs(home, exist_ok=True)
    game = subprocess.Popen([exe], env=env, stderr=subprocess.DEVNULL)
    find_window()
    # The opening's pieces fly for several seconds; a whole second alike ends it.
    settle(step=1.0)
    return game


def settle(timeout=60, step=0.6, park=True):
    """Waits until two screenshots `step` apart are alike (a slow machine draws an
    animation for longer than its nominal time); the run fails when the window never
    stands still. `park` first moves the pointer to a corner, where it hides nothing."""
    if park:
        move(2, 2)
    last = shot()
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        time.sleep(step)
        im = shot()
        if np.array_equal(im, last):
            return im
        last = im
    fail('the window never stood still for %g s' % step)


def quiet():
    """After a key or a click: waits until the frame has settled, the pointer left where
    it is (a carried piece follows it)."""
    return settle(timeout=30, step=0.2, park=False)


def wait_for(test, what, timeout=60):
    """Waits until test(screenshot) holds; the run fails with `what` when it never does."""
    return until(lambda: test(shot()), what, timeout, step=0.3)


def wait_file(path, timeout=30):
    """Waits until the file at `path` can be read; returns its content."""
    def content():
        try:
            with open(path, 'rb') as f:
                return f.read()
        except OSError:
            return None
    return until(content, path + ' to be written', timeout)


def end(game, timeout=10):
    """Escape twice: the exit pop-up, then its confirmation. Checks that the game ended
    with status 0 within `timeout` seconds."""
    key('Escape')
    run('xdotool', 'key', '--window', window, 'Escape')
    try:
        status = game.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        game.kill()
        fail('the game did not end within %g s of its exit pop-up' % timeout)
    check(status == 0, 'the game ended with status %d' % status)
    return status


def key(k):
    run('xdotool', 'key', '--window', window, k)
    quiet()


def move(x, y):
    """Moves the pointer; whoever needs the frame that follows waits with quiet()."""
    run('xdotool', 'mousemove', '--window', window, str(x), str(y))


def click_at(x, y):
    move(x, y)
    run('xdotool', 'click', '--window', window, '1')
    quiet()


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
    fail('no screenshot of the window could be taken')


def shot(keep=None, park=False):
    """The window as an array of int RGB; `keep` names a copy left in the stage.
    `park` moves the pointer to a corner first, so that pictures compare alike."""
    if park:
        move(2, 2)
        quiet()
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
                fail('no loose piece to be seen')
            _, k, x, y = best
            click_at(x, y)
            # Carried, the piece is drawn whole on top of everything.
            move(grip[0], grip[1])
            im = quiet()
            # Most often the piece of the colour clicked; matching is slow, so it is
            # tried alone first.
            cx, cy, err = self.locate(im, k, grip[0], grip[1])
            if err > 5:
                cx, cy, err, k = min((self.locate(im, j, grip[0], grip[1]) + (j,) for j in todo),
                                     key=lambda f: f[2])
            if err <= 5:
                return k, grip, (cx, cy)
            click_at(x, y)  # not a loose piece: put it back where it was
        fail('could not pick up a loose piece')

    @staticmethod
    def carry_to(grip, centre, target):
        """Puts the carried piece down with its centre at `target`."""
        click_at(target[0] + grip[0] - centre[0], target[1] + grip[1] - centre[1])

    # The large size's band beside the small table, where every piece of a 3 x 4 jigsaw
    # finds a spot of its own; and the small table, which the joined pieces fill.
    BESIDE = [(915, 80 + 140 * i) for i in range(5)] + [(60 + 140 * i, 690) for i in range(6)] + [(915, 760)]
    TABLE = np.zeros((768, 1024), bool)
    TABLE[:560, :760] = True

    def lay_out(self):
        """In the large size, with every piece upright: each piece carried to a spot of its
        own beside the table. Which spot each piece went to, by piece."""
        todo = set(range(1, self.n + 1))
        laid = {}
        for spot in self.BESIDE:
            k, grip, centre = self.pick_one(todo)
            self.carry_to(grip, centre, spot)
            todo.discard(k)
            laid[k] = spot
        return laid

    def join(self, pieces):
        """Carries each of `pieces`, laid out beside the table, to its solved place."""
        for k in pieces:
            got, grip, centre = self.pick_one({k}, avoid=self.TABLE)
            self.carry_to(grip, centre, self.solved[k])
            print('piece', got, 'put in its place', self.solved[k])

    def saved_pieces(self, text):
        """A saved file's (x, y, turn, shown, group, drawing order entry, box) of each piece,
        from 1, and the lines after them."""
        v = [int(l) for l in text.split()]
        return {k: v[7 * (k - 1):7 * k] for k in range(1, self.n + 1)}, v[7 * self.n:]


def colours_stage(folder):
    """The names of a stage that stage_colours made in `folder`: its jigsaw's name, its
    home, the save folder in it, and the jigsaw. Screenshots go to the stage."""
    global stage
    stage = folder
    home = folder + '/home'
    return ('0001colours', home, save_folder(home),
            FlatJigsaw(folder + '/data/jigsaws/0001colours', folder + '/colours.txt'))
