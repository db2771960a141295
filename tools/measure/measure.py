#!/usr/bin/python3
"""What the game costs a machine while a player idles, moves the pointer and carries a
piece: game and X-server CPU (from /proc/PID/stat), resident memory, and how far a
carried piece trails the pointer. Run it under Xvfb through tools/measure/run, which
starts the X server; every program named is measured with the same pointer driver, so
their figures can be set side by side.

    measure.py quarvel STAGE SIZE      SIZE: small (800 x 600) or large (1024 x 768)
    measure.py palapeli | tetzle       a peer, where it is installed

The pointer is driven by one xdotool process reading a script of moves from its standard
input, a move every 10 ms (100 Hz), so that the driver itself costs little and the same
in every run. Prints one line of key=value figures per phase.
"""
import os
import subprocess
import sys
import time

HZ = os.sysconf('SC_CLK_TCK')
RATE = 100          # pointer moves a second
PHASE_S = 8.0       # seconds each phase is measured
DISPLAY = os.environ.get('DISPLAY', ':99')


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw).stdout.strip()


def cpu_ticks(pid):
    """User plus system time of the process, in clock ticks."""
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def audio_ticks(pid):
    """CPU of the process's sound threads (SDL names them SDLAudio...): the music's
    decoding and mixing, which the game pays for whatever is on the screen."""
    total = 0
    for tid in os.listdir(f'/proc/{pid}/task'):
        try:
            with open(f'/proc/{pid}/task/{tid}/stat') as f:
                stat = f.read()
        except OSError:
            continue
        if stat.split('(', 1)[1].startswith('SDLAudio'):
            fields = stat.rsplit(')', 1)[1].split()
            total += int(fields[11]) + int(fields[12])
    return total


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


def find_window(names, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        for name in names:
            # The largest window of that name: toolkits make small helper windows too.
            ids = run('xdotool', 'search', '--onlyvisible', '--name', name).split()
            sized = [(window_geometry(i)[2] * window_geometry(i)[3], i) for i in ids]
            sized = [(area, i) for area, i in sized if area > 100 * 100]
            if sized:
                return max(sized)[1]
        time.sleep(0.1)
    raise SystemExit(f'no window named {names}')


def window_geometry(win):
    out = dict(l.split('=') for l in run('xdotool', 'getwindowgeometry', '--shell', win).split()
               if '=' in l)
    if 'WIDTH' not in out:
        return 0, 0, 0, 0  # gone meanwhile
    return int(out['X']), int(out['Y']), int(out['WIDTH']), int(out['HEIGHT'])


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
    c0 = {k: cpu_ticks(p) for k, p in pids.items()}
    a0 = audio_ticks(pids['game'])
    if driver_script:
        subprocess.run(['xdotool', '-'], input=driver_script, text=True,
                       capture_output=True)
    else:
        time.sleep(seconds)
    dt = time.time() - t0
    if perf:
        perf.send_signal(2)
        perf.wait()
        top = run('perf', 'report', '-i', profile, '--stdio', '--no-children', '--sort',
                  'symbol', '--percent-limit', '1')
        lines = [l for l in top.splitlines() if l.strip() and not l.startswith('#')]
        with open(profile + '.top', 'w') as f:
            f.write('\n'.join(lines[:10]) + '\n')
    out = {k: 100.0 * (cpu_ticks(p) - c0[k]) / HZ / dt for k, p in pids.items()}
    out['game_audio'] = 100.0 * (audio_ticks(pids['game']) - a0) / HZ / dt
    return out


def screenshot(win):
    """The window's pixels as (w, h, bytes of RGB)."""
    data = subprocess.run(['import', '-window', win, 'ppm:-'], capture_output=True).stdout
    parts = data.split(b'\n', 3)  # P6, "w h", 255, pixels
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


def piece_spot(win, avoid_right=0):
    """A point deep inside some piece: the background is the commonest colour, and the
    point is the one whose square of non-background pixels around it is largest."""
    w, h, px = screenshot(win)
    step = 4
    counts = {}
    for y in range(0, h, 16):
        for x in range(0, w, 16):
            i = (y * w + x) * 3
            counts[px[i:i + 3]] = counts.get(px[i:i + 3], 0) + 1
    bg = max(counts, key=counts.get)

    def fg(x, y):
        i = (y * w + x) * 3
        return sum(abs(a - b) for a, b in zip(px[i:i + 3], bg)) > 40

    best = (0, w // 2, h // 2)
    for y in range(24, h - 24 - 40, step):   # keep off the bottom bar
        for x in range(24, w - 24 - avoid_right, step):
            if not fg(x, y):
                continue
            r = 1
            while r < 20 and all(fg(x + dx, y + dy) for dx, dy in
                                 ((-r * 2, 0), (r * 2, 0), (0, -r * 2), (0, r * 2),
                                  (r * 2, r * 2), (-r * 2, -r * 2), (r * 2, -r * 2),
                                  (-r * 2, r * 2))):
                r += 1
            if r > best[0]:
                best = (r, x, y)
    return best[1], best[2]


def circle(cx, cy, radius, period):
    import math
    return lambda t: (cx + radius * math.cos(2 * math.pi * t / period),
                      cy + radius * math.sin(2 * math.pi * t / period))


def quarvel(stage, size):
    env = dict(os.environ, HOME=stage + '/home')
    env.pop('XDG_DATA_HOME', None)
    os.makedirs(env['HOME'], exist_ok=True)
    t0 = time.time()
    game = subprocess.Popen([stage + '/quarvel'], env=env, stderr=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL)
    win = find_window(['Quarvel'])
    mapped = time.time() - t0
    xpid = x_server_pid()
    pids = {'game': game.pid, 'x': xpid} if xpid else {'game': game.pid}
    time.sleep(8)  # the opening animation
    rss_start, hwm_start = memory(game.pid)
    keys = (['f'] if size == 'large' else []) + ['r', 'y', 'u']
    for key in keys:
        run('xdotool', 'key', '--window', win, key)
        time.sleep(0.5)
    time.sleep(2)
    wx, wy, ww, wh = window_geometry(win)
    report(size, 'start', {'mapped_s': mapped, 'rss_mb': rss_start, 'hwm_mb': hwm_start})
    phases(pids, win, wx, wy, ww, wh, size, pick=lambda: click_pick(win, wx, wy, ww))
    rss, hwm = memory(game.pid)
    report(size, 'end', {'rss_mb': rss, 'hwm_mb': hwm})
    run('xdotool', 'key', '--window', win, 'Escape')
    time.sleep(0.3)
    run('xdotool', 'key', '--window', win, 'Escape')
    try:
        game.wait(timeout=5)
    except subprocess.TimeoutExpired:
        game.kill()


def click_pick(win, wx, wy, ww):
    # The large size leaves a strip right of the table for parking: no pieces there.
    x, y = piece_spot(win)
    run('xdotool', 'mousemove', str(wx + x), str(wy + y))
    time.sleep(0.3)
    run('xdotool', 'click', '1')
    time.sleep(0.3)
    return x, y, False  # click to pick up: no button held while carrying


def phases(pids, win, wx, wy, ww, wh, size, pick):
    # MEASURE_PERF=FOLDER: perf profiles of the game in each phase, and their top ten
    # functions beside them (FOLDER/SIZE-PHASE.perf.top).
    prof = os.environ.get('MEASURE_PERF')
    name = (lambda phase: f'{prof}/{size}-{phase}.perf') if prof else (lambda phase: None)
    cx, cy = wx + ww // 2, wy + wh // 2
    run('xdotool', 'mousemove', str(cx), str(cy))
    time.sleep(1)
    report(size, 'idle', measure(pids, PHASE_S, profile=name('idle')))
    path = circle(cx, cy, min(ww, wh) // 4, 2.0)
    report(size, 'hover', measure(pids, PHASE_S, moves(path, PHASE_S), name('hover')))
    px, py, hold = pick()
    path = circle(wx + px - 60, wy + py, 60, 2.0)  # a circle through the grip
    report(size, 'carry', measure(pids, PHASE_S, moves(path, PHASE_S, hold), name('carry')))
    shots = os.environ.get('MEASURE_SHOTS')
    if shots:  # to check by eye that the piece went round with the pointer
        run('import', '-window', 'root', f'{shots}/{size}-carried.png')


def report(who, phase, figures):
    print(who, phase, ' '.join(f'{k}={v:.2f}' for k, v in figures.items()), flush=True)


def peer(name):
    home = f'/tmp/measure-{name}-home'
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM='xcb')
    t0 = time.time()
    proc = subprocess.Popen([name], env=env, stderr=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL)
    win = find_window([name.capitalize(), name], timeout=60)
    mapped = time.time() - t0
    xpid = x_server_pid()
    pids = {'game': proc.pid, 'x': xpid} if xpid else {'game': proc.pid}
    time.sleep(5)
    rss, hwm = memory(proc.pid)
    report(name, 'start', {'mapped_s': mapped, 'rss_mb': rss, 'hwm_mb': hwm})
    wx, wy, ww, wh = window_geometry(win)
    # Peers drag with the button held; the carry phase presses where a piece would be
    # only when a puzzle is open, which this driver does not arrange: it measures the
    # same motion with the button held.
    phases(pids, win, wx, wy, ww, wh, name,
           pick=lambda: (ww // 2, wh // 2, True))
    rss, hwm = memory(proc.pid)
    report(name, 'end', {'rss_mb': rss, 'hwm_mb': hwm})
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()


if __name__ == '__main__':
    if sys.argv[1] == 'quarvel':
        quarvel(sys.argv[2], sys.argv[3])
    else:
        peer(sys.argv[1])
