#!/usr/bin/python3
"""Drops a file onto an X window the way a file manager does, by the XDND protocol.

    xdnd_drop.py WINDOW_ID FILE [X Y]

A small drag source: it offers FILE as text/uri-list, sends the target XdndEnter,
XdndPosition and, once the target says it accepts, XdndDrop; then it hands the file's
URI over when the target asks for the selection, and waits for XdndFinished. Exits 0
when the target finished the drop, 1 otherwise. Needs python3-xlib.
"""
import os
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

target_id = int(sys.argv[1], 0)
path = os.path.abspath(sys.argv[2])
x, y = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (400, 300)

d = display.Display()
root = d.screen().root
source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent)
target = d.create_resource_object('window', target_id)
atom = lambda name: d.intern_atom(name)
uri_list = atom('text/uri-list')
selection = atom('XdndSelection')
uri = ('file://' + urllib.parse.quote(path) + '\r\n').encode()

# Where the point (x, y) of the target lies on the root window.
origin = target.translate_coords(root, 0, 0)
rx, ry = -origin.x + x, -origin.y + y


def send(name, data):
    ev = event.ClientMessage(window=target, client_type=atom(name), data=(32, data))
    target.send_event(ev, event_mask=0)
    d.flush()


source.set_selection_owner(selection, X.CurrentTime)
send('XdndEnter', [source.id, 5 << 24, uri_list, 0, 0])
send('XdndPosition', [source.id, 0, (rx << 16) | ry, X.CurrentTime, atom('XdndActionCopy')])

dropped = finished = False
deadline = time.time() + 10
while time.time() < deadline and not finished:
    if not d.pending_events():
        time.sleep(0.02)
        continue
    ev = d.next_event()
    if ev.type == X.ClientMessage and ev.client_type == atom('XdndStatus'):
        accepted = ev.data[1][1] & 1
        if not accepted:
            sys.exit('the window does not accept the file')
        if not dropped:
            send('XdndDrop', [source.id, 0, X.CurrentTime, 0, 0])
            dropped = True
    elif ev.type == X.SelectionRequest:
        # The target asks for the dragged data: the file's URI, as a list of one.
        ev.requestor.change_property(ev.property, ev.target, 8, uri)
        reply = event.SelectionNotify(time=ev.time, requestor=ev.requestor,
                                      selection=ev.selection, target=ev.target,
                                      property=ev.property)
        ev.requestor.send_event(reply, event_mask=0)
        d.flush()
    elif ev.type == X.ClientMessage and ev.client_type == atom('XdndFinished'):
        finished = True
sys.exit(0 if finished else 'the drop did not finish')
