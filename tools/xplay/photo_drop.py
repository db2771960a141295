#!/usr/bin/python3
"""Drops a photo onto the real game window and follows what the player would see.

Run through tools/xplay/run_photo, under Xvfb. The opening is cut short with a click;
then a photo is dropped by the XDND protocol (xdnd_drop.py), as a file manager would,
the jigsaw made of it is played on, S and K are pressed, and the jigsaw is killed. A
screenshot of each stage is kept; the run fails when the player's library does not
hold the new jigsaw after the drop, or still holds it after the kill.
"""
import os
import subprocess
import sys
import time

STAGE, PHOTO = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xwin  # noqa: E402
SAVES = STAGE + '/home/.local/share/Vellmoor/Quarvel'
LIBRARY = SAVES + '/jigsaws'
NAME = 'My_wine'
window = None


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout.strip()


def shot(name):
    xwin.grab(window, f'{STAGE}/{name}')
    print('screenshot', name)


def key(k):
    run('xdotool', 'key', '--window', window, k)
    time.sleep(0.6)


def click_at(x, y):
    run('xdotool', 'mousemove', '--window', window, str(x), str(y))
    time.sleep(0.15)
    run('xdotool', 'click', '--window', window, '1')
    time.sleep(0.5)


def check(ok, what):
    if not ok:
        game.terminate()
        sys.exit('photo drop: ' + what)


env = dict(os.environ, HOME=STAGE + '/home')
env.pop('XDG_DATA_HOME', None)
os.makedirs(env['HOME'], exist_ok=True)
game = subprocess.Popen([STAGE + '/quarvel'], env=env, stderr=subprocess.DEVNULL)
for _ in range(100):
    time.sleep(0.2)
    window = run('xdotool', 'search', '--onlyvisible', '--name', 'Quarvel v6').split('\n')[0]
    if window:
        break
check(window, 'no game window')
time.sleep(3)
click_at(400, 300)  # the opening, cut short
time.sleep(1)
shot('1-table.png')

started = time.time()
dropped = subprocess.run([sys.executable, HERE + '/xdnd_drop.py', window, PHOTO, '400', '300'])
print(f'drop finished in {time.time() - started:.2f} s')
check(dropped.returncode == 0, 'the window did not take the drop')
time.sleep(1.5)
shot('2-dropped.png')
check(os.path.isfile(f'{LIBRARY}/{NAME}/pieces.txt'), f'no jigsaw {NAME} in the library')
pieces = open(f'{LIBRARY}/{NAME}/pieces.txt').read().split()
print(f'{NAME}: {int(pieces[0])} x {int(pieces[1])} pieces')

key('p')  # the picture, to compare with
shot('3-picture.png')
key('p')
key('s')
shot('4-saved.png')
for ext in ('txt', 'png'):
    check(os.path.isfile(f'{SAVES}/{NAME}.{ext}'), f'S saved no {NAME}.{ext}')
key('n')
time.sleep(2)
shot('5-library.png')
key('Escape')
key('c')
key('k')
shot('6-kill-screen.png')
# The player's jigsaw sorts after the game's 65: on page 2, the first cell of its
# second row, just before the built-in jigsaw.
key('Right')
time.sleep(1)
click_at(40, 170)
shot('7-marked.png')
key('k')
time.sleep(1)
shot('8-killed.png')
check(not os.path.exists(f'{LIBRARY}/{NAME}'), f'{NAME} is still in the library after the kill')
for ext in ('txt', 'png'):
    check(not os.path.exists(f'{SAVES}/{NAME}.{ext}'), f'the kill left the saved {NAME}.{ext}')
game.terminate()
game.wait(timeout=5)
print('photo drop: dropped, started, saved, killed')
