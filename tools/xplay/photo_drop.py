#!/usr/bin/python3
"""Drops a photo onto the real game window and follows what the player would see.

Run through tools/xplay/run_photo, under Xvfb. The opening is cut short with a click;
then a photo is dropped by the XDND protocol (xdnd_drop.py), as a file manager would,
its size is chosen in the pop-up, the jigsaw made of it is played on, S and K are
pressed, and the jigsaw is killed. Then the game is started again with a second photo
on its command line, as "Open with" starts it: its size is asked, and its jigsaw must
stand upright as the camera's orientation says. A screenshot of each stage is kept; the
run fails when the player's library does not hold the new jigsaw after the drop, still
holds it after the kill, or the opened photo's jigsaw is not the one asked for.
"""
import os
import subprocess
import sys
import time

STAGE, PHOTO, UPRIGHT = sys.argv[1], sys.argv[2], sys.argv[3]
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xwin  # noqa: E402
from xwin import check, click_at, key  # noqa: E402
SAVES = STAGE + '/home/.local/share/Vellmoor/Quarvel'
LIBRARY = SAVES + '/jigsaws'
NAME = 'My_wine'
xwin.stage = STAGE


def shot(name):
    xwin.shot(name)
    print('screenshot', name)


env = dict(os.environ, HOME=STAGE + '/home')
env.pop('XDG_DATA_HOME', None)  # the saves stay in the stage's own home
os.makedirs(env['HOME'], exist_ok=True)
game = subprocess.Popen([STAGE + '/quarvel'], env=env, stderr=subprocess.DEVNULL)
window = xwin.find_window()
xwin.wait_for(lambda im: im.any(), 'the opening to draw')
click_at(400, 300)  # the opening, cut short
shot('1-table.png')

started = time.time()
dropped = subprocess.run([sys.executable, HERE + '/xdnd_drop.py', window, PHOTO, '400', '300'])
print(f'drop finished in {time.time() - started:.2f} s')
check(dropped.returncode == 0, 'the window took the drop')
# The size pop-up: the ivory panel in the middle, seen at two of its corners.
def size_popup(im):
    return (im[160, 180] > 200).all() and (im[440, 620] > 200).all()


xwin.wait_for(size_popup, 'the size pop-up')
shot('2-size.png')
key('3')  # 96 pieces
# Cutting the photo takes a while: the jigsaw is there once its pieces file is written.
xwin.wait_file(f'{LIBRARY}/{NAME}/pieces.txt', timeout=60)
xwin.quiet()
# The table is drawn again once the jigsaw starts: nothing of the pop-up stays.
check(not size_popup(xwin.shot()), 'the size pop-up is gone from the screen')
shot('2-dropped.png')
pieces = open(f'{LIBRARY}/{NAME}/pieces.txt').read().split()
print(f'{NAME}: {int(pieces[0])} x {int(pieces[1])} pieces')
check((int(pieces[0]), int(pieces[1])) == (8, 12), 'the drop made the 96 pieces chosen')

key('p')  # the picture, to compare with
shot('3-picture.png')
key('p')
key('s')
for ext in ('txt', 'png'):
    xwin.wait_file(f'{SAVES}/{NAME}.{ext}')
shot('4-saved.png')
key('n')
shot('5-library.png')
key('Escape')
key('c')
key('k')
shot('6-kill-screen.png')
# The player's jigsaw sorts after the game's 65: on page 2, the first cell of its
# second row, just before the built-in jigsaw.
key('Right')
click_at(40, 170)
shot('7-marked.png')
key('k')
xwin.until(lambda: not os.path.exists(f'{LIBRARY}/{NAME}'), f'{NAME} to leave the library')
shot('8-killed.png')
for ext in ('txt', 'png'):
    check(not os.path.exists(f'{SAVES}/{NAME}.{ext}'), f'the kill took the saved {NAME}.{ext} too')
game.terminate()
game.wait(timeout=5)

# "Open with": the photo on the command line is asked its size once the opening is cut
# short by itself; 2 is 48 pieces, which stand 8 high and 6 wide on an upright photo.
game = subprocess.Popen([STAGE + '/quarvel', UPRIGHT], env=env, stderr=subprocess.DEVNULL)
window = xwin.find_window()
xwin.wait_for(size_popup, 'the size pop-up of the opened photo')
shot('9-opened-size.png')
key('2')
xwin.wait_file(f'{LIBRARY}/Upright/pieces.txt', timeout=60)
xwin.settle()
check(not size_popup(xwin.shot()), 'the size pop-up of the opened photo is gone')
shot('10-opened.png')
pieces = open(f'{LIBRARY}/Upright/pieces.txt').read().split()
print(f'Upright: {int(pieces[0])} rows x {int(pieces[1])} columns')
check((int(pieces[0]), int(pieces[1])) == (8, 6), 'the opened photo made an upright jigsaw of 48')
key('p')  # its picture: the giraffes stand up
shot('11-opened-picture.png')
game.terminate()
game.wait(timeout=5)
if not xwin.failures:
    print('photo drop: dropped, sized, started, saved, killed; opened upright')
xwin.finish()
