#!/usr/bin/python3
"""What the game costs a machine while a player idles, moves the pointer and carries a
piece: game and X-server CPU (from /proc/PID/stat), resident memory, and how far a
carried piece trails the pointer. Run it under Xvfb through tools/measure/run, which
starts the X server; every program named is measured with the same pointer driver, so
their figures can be set side by side.

    measure.py quarvel STAGE SIZE          SIZE: small (800 x 600) or large (1024 x 768)
    measure.py palapeli|tetzle STAGE SIZE  a peer, in a window of that size

Phases: idle, hover (pointer circling), carry (one piece carried round a circle) and,
for Quarvel, lens (the magnifier held up by Space while the pointer circles) and
carry_group (a group of 48 joined pieces); then lag and lag_group, a fast
drag driven from here through XTest that reads back where the piece is drawn.

The CPU phases drive the pointer with one xdotool process reading a script of moves
from its standard input, a move every 10 ms (100 Hz), so that the driver itself costs
little and the same in every run. Prints one line of key=value figures per phase.
"""
import math
import os
import subprocess
import sys
import tarfile
import time

import numpy as np
from Xlib import X, display as xdisplay
from Xlib.ext import xtest

RATE = 100          # pointer moves a second
PHASE_S = 6.0       # seconds each CPU phase with motion is measured
IDLE_S = 10.0       # seconds idle is measured
LAG_SPEED = 1000.0  # px a second in the lag phase
LAG_S = 3.0         # seconds of fast drag in the lag phase
SIZES = {'small': (800, 600), 'large': (1024, 768)}
DISPLAY = os.environ.get('DISPLAY', ':99')
XD = xdisplay.Display()
ROOT = XD.screen().root
SHOTS = os.environ.get('MEASURE_SHOTS')


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw).stdout.strip()


def thread_ns(pid, sound_only=False):
    """CPU time of each thread of the process in nanoseconds, from the scheduler's own
    count (/proc/.../schedstat): /proc/PID/stat counts in 10 ms clock ticks, too coarse
    for a program that sleeps nearly all the time. With `sound_only`, only the sound
    threads (SDL names them SDLAudio...): the music's decoding and mixing, which the
    game pays for whatever is on the screen."""
    out = {}
    for tid in os.listdir(f'/proc/{pid}/task'):
        try:
            if sound_only:
                with open(f'/proc/{pid}/task/{tid}/comm') as f:
                    if not f.read().startswith('SDLAudio'):
                        continue
            with open(f'/proc/{pid}/task/{tid}/schedstat') as f:
                out[tid] = int(f.read().split()[0])
        except OSError:
            continue  # the thread ended meanwhile
    return out


class cpu_counter:
    """CPU time a process spends from now on, threads that start or end meanwhile
    included: the game closes its sound device, and the sound thread with it, after a
    silence, and a thread's count is gone with it. Sampled every 100 ms, so an ended
    thread's count is known to within its last tenth of a second."""

    def __init__(self, pid, sound_only=False):
        self.pid, self.sound_only = pid, sound_only
        self.first = thread_ns(pid, sound_only)
        self.last = dict(self.first)

    def sample(self):
        self.last.update(thread_ns(self.pid, self.sound_only))

    def ns(self):
        self.sample()
        return sum(v - self.first.get(t, 0) for t, v in self.last.items())


def memory(pid):
    """Resident and peak resident memory in MB."""
    out = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            if line.startswith(('VmRSS:', 'VmHWM:')):
                out[line.split(':')[0]] = int(line.split()[1]) / 1024
    return out.get('VmRSS', 0), out.get('VmHWM', 0)


def x_server_pid():
    """The Xvfb that xvfb-run started beside this script (same parent)."""
    parent = os.getppid()
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open(f'/proc/{name}/stat') as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat.split('(', 1)[1].split(')', 1)[0]
        ppid = int(stat.rsplit(')', 1)[1].split()[1])
        if comm == 'Xvfb' and ppid == parent:
            return int(name)
    for line in run('pgrep', '-a', 'Xvfb').splitlines():
        if f' {DISPLAY} ' in line + ' ':
            return int(line.split()[0])
    return None


# ---- windows, through Xlib. There is no window manager under Xvfb, so every program's
# windows are children of the root. xdotool's name search reads WM_NAME only, which Qt
# leaves empty (the title is in _NET_WM_NAME): that is why Palapeli "never appeared".

def window_name(win):
    try:
        name = win.get_full_text_property(XD.intern_atom('_NET_WM_NAME'))
        return name or win.get_wm_name() or ''
    except Exception:
        return ''


def windows(text):
    """(area, window) of every mapped top-level window whose title holds `text`."""
    out = []
    for win in ROOT.query_tree().children:
        try:
            if win.get_attributes().map_state != X.IsViewable:
                continue
            g = win.get_geometry()
        except Exception:
            continue
        if text in window_name(win):
            out.append((g.width * g.height, win))
    return out


def find_window(text, timeout=30, min_area=100 * 100):
    """The largest mapped window whose title holds `text`: toolkits make small helper
    windows too."""
    end = time.time() + timeout
    while time.time() < end:
        big = [(a, w) for a, w in windows(text) if a >= min_area]
        if big:
            return max(big, key=lambda aw: aw[0])[1]
        time.sleep(0.05)
    raise SystemExit(f'no window named {text!r} within {timeout} s')


def window_pid(win):
    prop = win.get_full_property(XD.intern_atom('_NET_WM_PID'), X.AnyPropertyType)
    return int(prop.value[0]) if prop else None


def window_geometry(win):
    g = win.get_geometry()
    return g.x, g.y, g.width, g.height


def set_window(win, x=None, y=None, w=None, h=None):
    args = {k: v for k, v in (('x', x), ('y', y), ('width', w), ('height', h)) if v is not None}
    win.configure(**args)
    XD.sync()


def click_dialogs(titles, seconds):
    """Presses OK on each dialog named in `titles` that turns up within `seconds`
    (Qt's message boxes keep OK 52 px from the right edge, 24 px from the bottom)."""
    end = time.time() + seconds
    done = set()
    while time.time() < end and len(done) < len(titles):
        for t in titles:
            for _, win in windows(t):
                x, y, w, h = window_geometry(win)
                pointer_to(x + w - 52, y + h - 24)
                click()
                done.add(t)
                time.sleep(0.5)
        time.sleep(0.2)


# ---- pointer through XTest, and pixels through GetImage (Xvfb leaves the cursor out).

def pointer_to(x, y):
    xtest.fake_input(XD, X.MotionNotify, x=int(round(x)), y=int(round(y)))
    XD.sync()


def button(down):
    xtest.fake_input(XD, X.ButtonPress if down else X.ButtonRelease, 1)
    XD.sync()


def click():
    button(True)
    time.sleep(0.05)
    button(False)


def grab(x, y, w, h):
    """Screen pixels (h, w, 3) as int16 BGR, clipped to the screen (outside reads 0)."""
    sw, sh = XD.screen().width_in_pixels, XD.screen().height_in_pixels
    out = np.zeros((h, w, 3), np.int16)
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, sw), min(y + h, sh)
    if x1 <= x0 or y1 <= y0:
        return out
    raw = ROOT.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff).data
    px = np.frombuffer(raw, np.uint8).reshape(y1 - y0, x1 - x0, 4)[:, :, :3]
    out[y0 - y:y1 - y, x0 - x:x1 - x] = px
    return out


def shot(name):
    if SHOTS:
        run('import', '-window', 'root', f'{SHOTS}/{name}.png')


def piece_spot(wx, wy, ww, wh, top=0, bottom=40, avoid=None):
    """A point deep inside some piece, in window coordinates: the background is every
    colour that covers a large share of the window (a table and the floor round it; a
    patterned table stays close to its colour), and the point is the centre of the
    largest square of pixels far from all of them. `top` and `bottom` keep off tool
    bars and status lines; `avoid` (window coordinates) keeps 60 px from a piece
    that was just carried."""
    img = grab(wx, wy + top, ww, wh - top - bottom)
    q = (img // 16).reshape(-1, 3)
    codes = q[:, 0] * 256 + q[:, 1] * 16 + q[:, 2]
    counts = np.bincount(codes, minlength=4096)
    far = np.full(img.shape[:2], True)
    for code in np.nonzero(counts > 0.06 * len(codes))[0]:
        bg = np.array([code // 256, code // 16 % 16, code % 16]) * 16 + 8
        far &= np.abs(img - bg).sum(axis=2) > 40
    fg = far.astype(np.int32)
    # Integral image: a square of side s at (x, y) is all foreground when its sum is s*s.
    ii = np.zeros((fg.shape[0] + 1, fg.shape[1] + 1), np.int32)
    ii[1:, 1:] = fg.cumsum(0).cumsum(1)
    best = None
    for s in range(61, 2, -2):
        if s >= min(fg.shape):
            continue
        sums = ii[s:, s:] - ii[:-s, s:] - ii[s:, :-s] + ii[:-s, :-s]
        ys, xs = np.nonzero(sums == s * s)
        if avoid:
            far_off = np.hypot(xs + s // 2 - avoid[0], ys + s // 2 + top - avoid[1]) > 60
            ys, xs = ys[far_off], xs[far_off]
        if len(ys):
            # Of the deepest squares, the one nearest the window's centre.
            d = (xs + s // 2 - ww // 2) ** 2 + (ys + s // 2 - (wh - top - bottom) // 2) ** 2
            i = int(np.argmin(d))
            best = (int(xs[i]) + s // 2, int(ys[i]) + s // 2 + top)
            break
    if best is None:
        raise SystemExit('no piece found on the screen')
    return best


def circle(cx, cy, radius, period, start=0.0):
    return lambda t: (cx + radius * math.cos(start + 2 * math.pi * t / period),
                      cy + radius * math.sin(start + 2 * math.pi * t / period))


def moves(path, seconds, hold=False):
    """An xdotool script: the pointer along `path` (a function of time in seconds giving
    screen x, y), RATE moves a second, for `seconds`."""
    lines = []
    if hold:
        lines.append('mousedown 1')
    n = int(seconds * RATE)
    for i in range(n):
        x, y = path(i / RATE)
        lines.append(f'mousemove {int(x)} {int(y)}')
        lines.append(f'sleep {1.0 / RATE:.3f}')
    if hold:
        lines.append('mouseup 1')
    return '\n'.join(lines) + '\n'


def measure(pids, seconds, driver_script=None, profile=None):
    """CPU percentages of each pid over `seconds`, while the driver (if any) moves.
    With `profile` (a file name), perf samples the game meanwhile."""
    perf = None
    if profile:
        perf = subprocess.Popen(['perf', 'record', '-F', '999', '-o', profile, '-p',
                                 str(pids['game'])], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    t0 = time.time()
    counters = {k: cpu_counter(p) for k, p in pids.items()}
    counters['game_audio'] = cpu_counter(pids['game'], sound_only=True)
    driver = None
    if driver_script:
        driver = subprocess.Popen(['xdotool', '-'], stdin=subprocess.PIPE, text=True,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        driver.stdin.write(driver_script)
        driver.stdin.close()
    while (driver.poll() is None) if driver else (time.time() - t0 < seconds):
        time.sleep(0.1)
        for c in counters.values():
            c.sample()
    dt = time.time() - t0
    if perf:
        perf.send_signal(2)
        perf.wait()
        top = run('perf', 'report', '-i', profile, '--stdio', '--no-children', '--sort',
                  'symbol', '--percent-limit', '1')
        lines = [l for l in top.splitlines() if l.strip() and not l.startswith('#')]
        with open(profile + '.top', 'w') as f:
            f.write('\n'.join(lines[:10]) + '\n')
    return {k: 100.0 * c.ns() / 1e9 / dt for k, c in counters.items()}


# ---- the lag phase

HALF = 20     # the template: the carried piece within HALF px of the grip point
SEARCH = 110  # how far from the pointer the drawn grip point is looked for


def glide(x0, y0, x1, y1, speed=300.0):
    """The pointer from (x0, y0) to (x1, y1) at `speed` px a second, 100 moves a second:
    a carried piece is led, not thrown."""
    n = max(1, int(math.hypot(x1 - x0, y1 - y0) / speed * RATE))
    for i in range(1, n + 1):
        pointer_to(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n)
        time.sleep(1.0 / RATE)


def best_offset(region, tmpl, mask):
    """The offset (dx, dy) from the region's centre at which the masked template fits
    best, and the mean squared difference per masked pixel and channel there. Masked
    sums of squared differences by FFT: sum m (I - T)^2 = sum m I^2 - 2 sum m T I + c."""
    H, W = region.shape[:2]
    h, w = tmpl.shape[:2]
    shape = (H + h, W + w)
    m = mask.astype(np.float64)
    fm = np.fft.rfft2(m[::-1, ::-1], shape)
    ssd = np.zeros((H - h + 1, W - w + 1))
    for c in range(3):
        i = region[:, :, c].astype(np.float64)
        t = tmpl[:, :, c].astype(np.float64) * m
        corr = np.fft.irfft2(np.fft.rfft2(i, shape) * np.fft.rfft2(t[::-1, ::-1], shape), shape)
        sq = np.fft.irfft2(np.fft.rfft2(i * i, shape) * fm, shape)
        valid = (slice(h - 1, H), slice(w - 1, W))
        ssd += sq[valid] - 2 * corr[valid] + (t * t / np.maximum(m, 1)).sum()
    k = np.unravel_index(np.argmin(ssd), ssd.shape)
    cy, cx = (H - h) // 2, (W - w) // 2
    return (k[1] - cx, k[0] - cy), max(ssd[k], 0) / max(m.sum(), 1) / 3


def lag(who, grip, pick, drop, wx, wy, ww, wh, phase='lag'):
    """Picks up the piece at `grip` (screen), leads it to a circle round the window's
    centre, then drags it round at LAG_SPEED px a second and, every 50 ms, reads the
    screen round the pointer's commanded position to find where the grip point is
    drawn. The template and its mask are the pixels that changed when the piece was led
    onto the circle's start, so only the piece (and any pointer the program draws
    itself) is matched, never the table under it."""
    r = max(60, min(150, ww // 2 - 80, wh // 2 - 80))
    cx, cy = wx + ww // 2, wy + wh // 2
    # Start where the circle is farthest from the grip, so the piece's old place and
    # its new one do not overlap in the template.
    start = max((k * math.pi / 2 for k in range(4)),
                key=lambda a: math.hypot(cx + r * math.cos(a) - grip[0],
                                         cy + r * math.sin(a) - grip[1]))
    ax, ay = cx + r * math.cos(start), cy + r * math.sin(start)
    side = 2 * HALF + 1
    before = grab(int(ax) - HALF, int(ay) - HALF, side, side)
    pointer_to(*grip)
    time.sleep(0.3)
    pick()
    time.sleep(0.3)
    glide(grip[0], grip[1], ax, ay)
    time.sleep(0.5)
    tmpl = grab(int(ax) - HALF, int(ay) - HALF, side, side)
    mask = np.abs(tmpl - before).sum(axis=2) > 40
    shot(f'{who}-{phase}-start')
    if mask.sum() < 30:
        drop()
        report(who, phase, {'moved': 0})
        return
    # Drive at RATE moves a second on an absolute schedule; sample just before a move,
    # RATE / 20 moves apart, so the program has had one move's time to draw the last.
    period = 2 * math.pi * r / LAG_SPEED
    path = circle(cx, cy, r, period, start)
    samples = []
    t0 = time.perf_counter()
    n = int(LAG_S * RATE)
    for i in range(1, n + 1):
        t = i / RATE
        while time.perf_counter() - t0 < t:
            time.sleep(0.0005)
        if i % (RATE // 20) == 0 and i > RATE // 5:  # after the first 200 ms of speed-up
            px, py = last
            box = HALF + SEARCH
            samples.append((grab(int(px) - box, int(py) - box, 2 * box + 1, 2 * box + 1)))
        last = path(t)
        pointer_to(*last)
    shot(f'{who}-{phase}-end')
    time.sleep(0.2)
    drop()
    dists, misses = [], 0
    for region in samples:
        (dx, dy), err = best_offset(region, tmpl, mask)
        if err > 40 * 40:  # nothing there that looks like the piece
            misses += 1
            continue
        dists.append(math.hypot(dx, dy))
    frame_px = LAG_SPEED * 0.020  # px the pointer moves in one 50 Hz frame
    if not dists:
        report(who, phase, {'moved': 1, 'found': 0})
        return
    med, p90 = float(np.median(dists)), float(np.percentile(dists, 90))
    report(who, phase, {'moved': 1, 'found': len(dists) / len(samples), 'med_px': med,
                        'p90_px': p90, 'med_frames': med / frame_px,
                        'p90_frames': p90 / frame_px})


# ---- phases shared by every program

def phases(pids, who, wx, wy, ww, wh, grip, hold):
    """idle, hover and carry of the piece at `grip` (window coordinates). Returns with
    the piece put down again."""
    # MEASURE_PERF=FOLDER: perf profiles of the game in each phase, and their top ten
    # functions beside them (FOLDER/WHO-PHASE.perf.top).
    prof = os.environ.get('MEASURE_PERF')
    name = (lambda phase: f'{prof}/{who}-{phase}.perf') if prof else (lambda phase: None)
    cx, cy = wx + ww // 2, wy + wh // 2
    pointer_to(cx, cy)
    time.sleep(1)
    report(who, 'idle', measure(pids, IDLE_S, profile=name('idle')))
    path = circle(cx, cy, min(ww, wh) // 4, 2.0)
    report(who, 'hover', measure(pids, PHASE_S, moves(path, PHASE_S), name('hover')))
    carry(pids, who, wx + grip[0], wy + grip[1], hold, 'carry', name('carry'))


def carry(pids, who, gx, gy, hold, phase, profile=None):
    """Carries what lies at screen (gx, gy) round a circle through it, with the button
    held (`hold`) or picked up with a click and put down with the next."""
    pointer_to(gx, gy)
    time.sleep(0.3)
    if not hold:
        click()
        time.sleep(0.3)
    path = circle(gx - 60, gy, 60, 2.0)  # a circle through the grip
    shot(f'{who}-{phase}-before')
    report(who, phase, measure(pids, PHASE_S, moves(path, PHASE_S, hold), profile))
    if not hold:
        # Half a turn on, to show by eye that the piece went round with the pointer.
        pointer_to(gx - 120, gy)
        time.sleep(0.3)
        shot(f'{who}-{phase}-half')
        pointer_to(gx, gy)
        time.sleep(0.3)
        click()
        time.sleep(0.3)


def report(who, phase, figures):
    print(who, phase, ' '.join(f'{k}={v:.2f}' for k, v in figures.items()), flush=True)


# ---- Quarvel

def group_save(stage, name, full):
    """A saved jigsaw for the staged library jigsaw `name`: 48 pieces (47 of a 48-piece
    jigsaw, whose whole would be celebrated) joined into one group in the middle of the
    table, the others strewn round it. Returns the group's middle piece's centre and
    the jigsaw's piece count."""
    with open(f'{stage}/data/jigsaws/{name}/pieces.txt') as f:
        text = f.read().replace('\r', '').split('\n')
    # One number a line; lines 3 and 4 are not used and may hold anything.
    nums = [int(l.strip()) if l.strip().lstrip('+-').isdigit() else 0 for l in text]
    nums += [0] * (4 + 2 * 300 - len(nums))
    rows, cols = nums[0], nums[1]
    tot = rows * cols
    pos = [None] + [(nums[4 + 2 * k], nums[5 + 2 * k]) for k in range(tot)]
    br, bc = (6, 8) if rows >= 6 and cols >= 8 else (8, 6)
    block = [r * cols + c + 1 for r in range(br) for c in range(bc)]
    if len(block) == tot:
        block = block[:-1]
    bx = [pos[k][0] for k in block]
    by = [pos[k][1] for k in block]
    dx = 400 - (min(bx) + max(bx)) // 2
    dy = 300 - (min(by) + max(by)) // 2
    x0, x1 = min(bx) + dx - 60, max(bx) + dx + 60
    y0, y1 = min(by) + dy - 60, max(by) + dy + 60
    rng = np.random.default_rng(1)
    lines, gz = [], [k for k in range(1, tot + 1) if k not in block] + block
    for k in range(1, tot + 1):
        if k in block:
            x, y, gp = pos[k][0] + dx, pos[k][1] + dy, 1
        else:
            while True:
                x, y = int(rng.integers(30, 770)), int(rng.integers(30, 540))
                if not (x0 < x < x1 and y0 < y < y1):
                    break
            gp = 0
        lines += [x, y, 0, 1, gp, gz[k - 1], 0]
    lines += [115, 8, 33, full, 1]
    save = f'{stage}/home/.local/share/Vellmoor/Quarvel'
    os.makedirs(save, mode=0o700, exist_ok=True)
    with open(f'{save}/{name}.txt', 'w', newline='') as f:
        f.write(''.join(f'{v}\r\n' for v in lines))
    with open(f'{save}/working_on.txt', 'w', newline='') as f:
        f.write(f'{name}\r\n')
    mid = block[(br // 2) * bc + bc // 2] if len(block) > (br // 2) * bc + bc // 2 else block[0]
    return (pos[mid][0] + dx, pos[mid][1] + dy), tot


def quarvel(stage, size):
    env = dict(os.environ, HOME=stage + '/home')
    env.pop('XDG_DATA_HOME', None)
    os.makedirs(env['HOME'], exist_ok=True)
    first = sorted(os.listdir(stage + '/data/jigsaws'))[0]
    group_grip, pieces = group_save(stage, first, 1 if size == 'large' else 0)
    t0 = time.time()
    game = subprocess.Popen([stage + '/quarvel'], env=env, stderr=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL)
    win = find_window('Quarvel')
    mapped = time.time() - t0
    xpid = x_server_pid()
    pids = {'game': game.pid, 'x': xpid} if xpid else {'game': game.pid}
    time.sleep(8)  # the opening animation
    rss_start, hwm_start = memory(game.pid)

    def key(k):
        run('xdotool', 'key', k)
        time.sleep(0.5)

    wx, wy, ww, wh = window_geometry(win)
    pointer_to(wx + ww // 2, wy + wh // 2)  # keys go to the window under the pointer
    for k in (['f'] if size == 'large' else []) + ['r', 'y', 'u']:
        key(k)
    # U turns one piece upright a tick: the table is still only once all have turned.
    time.sleep(2 + pieces / 50)
    wx, wy, ww, wh = window_geometry(win)
    report('quarvel-' + size, 'start', {'pieces': pieces, 'mapped_s': mapped,
                                        'rss_mb': rss_start, 'hwm_mb': hwm_start})
    who = 'quarvel-' + size
    grip = piece_spot(wx, wy, ww, wh)
    phases(pids, who, wx, wy, ww, wh, grip, hold=False)
    # The magnifier held up by Space while the pointer circles as in the hover phase:
    # read against what carrying costs.
    cx, cy = wx + ww // 2, wy + wh // 2
    pointer_to(cx, cy)
    run('xdotool', 'keydown', 'space')
    time.sleep(0.3)
    shot(f'{who}-lens')
    report(who, 'lens', measure(pids, PHASE_S, moves(circle(cx, cy, min(ww, wh) // 4, 2.0),
                                                     PHASE_S)))
    run('xdotool', 'keyup', 'space')
    time.sleep(0.3)
    sx, sy = piece_spot(wx, wy, ww, wh)
    lag(who, (wx + sx, wy + sy), click, click, wx, wy, ww, wh)
    # The group: fetch the save made above (equals, then yes), pick it up by its middle.
    key('equal')
    key('y')
    time.sleep(2)
    shot(f'{who}-group')
    gx, gy = wx + group_grip[0], wy + group_grip[1]
    prof = os.environ.get('MEASURE_PERF')
    carry(pids, who, gx, gy, False, 'carry_group',
          f'{prof}/{who}-carry_group.perf' if prof else None)
    lag(who, (gx, gy), click, click, wx, wy, ww, wh, 'lag_group')
    rss, hwm = memory(game.pid)
    report(who, 'end', {'rss_mb': rss, 'hwm_mb': hwm})
    key('Escape')
    key('Escape')
    try:
        game.wait(timeout=5)
    except subprocess.TimeoutExpired:
        game.kill()


# ---- the peers

def palapeli_start(stage, w, h):
    """Palapeli with one puzzle in its collection, Konark in about 300 pieces, cut by
    Palapeli itself from the same picture as Quarvel's 300-piece jigsaw. It needs a
    D-Bus session bus; its collection list is palapeli-collectionrc, and the puzzle's
    recipe a .desktop file in palapeli/collection under XDG_DATA_DIRS."""
    home = f'{stage}/palapeli-home'
    share = f'{stage}/palapeli-share/palapeli/collection'
    os.makedirs(home + '/.config', exist_ok=True)
    os.makedirs(share, exist_ok=True)
    os.makedirs(f'{stage}/palapeli-xdg', exist_ok=True)
    subprocess.run(['cp', f'{stage}/konark.jpg', share + '/konark.jpg'])
    with open(share + '/konark.desktop', 'w') as f:
        f.write('[Desktop Entry]\nName=Konark\nComment=Sun temple\nIcon=konark.jpg\n'
                'Type=X-Palapeli-Puzzle\n\n[Job]\nImage=konark.jpg\n'
                'Slicer=palapeli_goldbergslicer\nSlicerMode=preset\n020_PieceCount=296\n'
                '025_QuickPreset=Ordinary\n030_FlipThreshold=10\n040_EdgeCurviness=-50\n'
                '050_PlugSize=0\n055_SigmaCurviness=50\n056_SigmaBasepos=35\n'
                '057_SigmaPlugs=50\n058_IrrPieceSizeDiversity=15\n070_DumpGrid=false\n')
    with open(home + '/.config/palapeli-collectionrc', 'w') as f:
        f.write('[Palapeli Collection][konark]\n'
                'Location=palapeli:///collection/konark.puzzle\n')
    # XDG_CONFIG_DIRS empty of palapeli: the five puzzles of /etc/xdg stay out.
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM='xcb',
               XDG_DATA_DIRS=f'{stage}/palapeli-share:/usr/share',
               XDG_CONFIG_DIRS=f'{stage}/palapeli-xdg')
    t0 = time.time()
    proc = subprocess.Popen(['dbus-run-session', '--', 'palapeli'], env=env,
                            stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    win = find_window('Palapeli', timeout=60)
    mapped = time.time() - t0
    set_window(win, 0, 0, w, h)
    time.sleep(1)
    # The collection: a list that shows the one puzzle in its first cell once cut.
    end = time.time() + 60
    while time.time() < end and not windows('Konark'):
        pointer_to(100, 130)
        button(True), button(False), time.sleep(0.08), button(True), button(False)
        time.sleep(2)
    find_window('Konark', timeout=30)
    click_dialogs(['Automatic saving', 'Solving Large Puzzles'], 15)
    # The preview and the "Hand" holder open over the table: set them beside it.
    for t, y in (('Preview', 0), ('Hand', 300)):
        for _, side in windows(t):
            set_window(side, w + 10, y)
    time.sleep(2)
    with tarfile.open(f'{home}/.local/share/palapeli/collection/konark.puzzle') as t:
        pieces = sum(1 for n in t.getnames() if n[:-4].isdigit() and n.endswith('.png'))
    return proc, win, mapped, 60, pieces


def tetzle_start(stage, w, h):
    """Tetzle with the picture of Quarvel's 300-piece jigsaw, cut into 300 pieces
    through its Choose Game dialog: the slider's End is 972 pieces, eight steps
    down is 300."""
    home = f'{stage}/tetzle-home'
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM='xcb')
    t0 = time.time()
    proc = subprocess.Popen(['tetzle', f'{stage}/konark.jpg'], env=env,
                            stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    win = find_window('Tetzle', timeout=60)
    mapped = time.time() - t0
    set_window(win, 0, 0, w, h)
    dialog = find_window('Choose Game', timeout=30)
    time.sleep(1)
    dx, dy, _, _ = window_geometry(dialog)
    pointer_to(dx + 112, dy + 528)  # the slider's handle
    click()
    run('xdotool', 'key', 'End')
    for _ in range(8):
        run('xdotool', 'key', 'Left')
    time.sleep(0.3)
    shot(f'tetzle-{w}-choose')
    pointer_to(dx + 651, dy + 565)  # OK
    click()
    find_window('Overview', timeout=30, min_area=1)
    time.sleep(3)
    for _, side in windows('Overview'):
        set_window(side, w + 10, 0)
    time.sleep(1)
    return proc, win, mapped, 20, 300


def peer(name, stage, size):
    w, h = SIZES[size]
    who = f'{name}-{size}'
    start = palapeli_start if name == 'palapeli' else tetzle_start
    proc, win, mapped, top, pieces = start(stage, w, h)
    pid = window_pid(win) or proc.pid  # Palapeli runs under dbus-run-session
    xpid = x_server_pid()
    pids = {'game': pid, 'x': xpid} if xpid else {'game': pid}
    time.sleep(2)
    rss, hwm = memory(pid)
    report(who, 'start', {'pieces': pieces, 'mapped_s': mapped, 'rss_mb': rss,
                          'hwm_mb': hwm})
    wx, wy, ww, wh = window_geometry(win)
    shot(f'{who}-table')
    grip = piece_spot(wx, wy, ww, wh, top=top)
    # Palapeli drags with the button held; Tetzle, like Quarvel, picks up with a click
    # and puts down with the next (a press and drag there draws a selection rectangle).
    hold = name == 'palapeli'
    phases(pids, who, wx, wy, ww, wh, grip, hold)
    time.sleep(0.5)
    # Another piece than the one just carried: Tetzle at times takes no click on a
    # piece it has just put down.
    sx, sy = piece_spot(wx, wy, ww, wh, top=top, avoid=grip)
    if hold:
        lag(who, (wx + sx, wy + sy), lambda: button(True), lambda: button(False),
            wx, wy, ww, wh)
    else:
        lag(who, (wx + sx, wy + sy), click, click, wx, wy, ww, wh)
    rss, hwm = memory(pid)
    report(who, 'end', {'rss_mb': rss, 'hwm_mb': hwm})
    os.kill(pid, 15)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()


if __name__ == '__main__':
    if sys.argv[1] == 'quarvel':
        quarvel(sys.argv[2], sys.argv[3])
    else:
        peer(sys.argv[1], sys.argv[2], sys.argv[3])
