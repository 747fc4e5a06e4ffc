#!/usr/bin/env python3
"""A USB-serial relay board on a pseudo-terminal: links the terminal's path to LINK, then
prints every command it takes as "H:MM:SS.mmm CH STATE", the time of day it came. It answers
no status query, as many boards do. Runs until it is killed."""
import fcntl
import os
import pty
import select
import sys
import termios
import time
import tty

link = sys.argv[1]
board, terminal = pty.openpty()
# The terminal is this process's own: the Wine server, which opens the device itself, must not
# take it as its controlling terminal and get a hangup when the board goes away.
os.setsid()
fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
# Raw, or the line discipline would take the command bytes for control characters.
tty.setraw(terminal, termios.TCSANOW)
if os.path.lexists(link):
    os.remove(link)
os.symlink(os.ttyname(terminal), link)
print("ready", flush=True)

pending = b""
while True:
    select.select([board], [], [])
    try:
        pending += os.read(board, 64)
    except OSError:
        continue
    now = time.time()
    stamp = time.strftime("%-H:%M:%S", time.localtime(now)) + ".%03d" % int(now % 1 * 1000)
    while pending:
        if pending[0] == 0xFF:
            pending = pending[1:]
            continue
        if len(pending) < 4:
            break
        frame, pending = pending[:4], pending[4:]
        start, channel, state, check = frame
        if start == 0xA0 and check == (start + channel + state) & 0xFF:
            print(stamp, channel, state, flush=True)
        else:
            print(stamp, "bad", frame.hex(), flush=True)
