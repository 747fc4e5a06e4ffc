#!/usr/bin/env python3
"""A USB-serial relay board on a pseudo-terminal: links the terminal's path to LINK, then
prints every command it takes as "H:MM:SS.mmm CH STATE", the time of day it came. It answers
no status query, as many boards do. Runs until it is killed."""
import os
import select
import sys
import time

from standin_terminal import linked_terminal

board = linked_terminal(sys.argv[1])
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
