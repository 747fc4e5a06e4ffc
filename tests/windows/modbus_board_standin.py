#!/usr/bin/env python3
"""A Modbus relay board of eight coils, on TCP at 127.0.0.1 (a port the system picks) or as
RTU address 1 on a pseudo-terminal linked to LINK. Prints "ready PORT" (TCP) or "ready"
(RTU), then every coil write it takes as "H:MM:SS.mmm CH STATE", the time of day it came,
CH being the coil plus one as the program's channels are numbered. Runs until killed.
Usage: modbus_board_standin.py tcp | rtu LINK"""
import os
import select
import socket
import struct
import sys
import time

from standin_terminal import linked_terminal

COILS = 8
coils = [0] * COILS


def stamp():
    now = time.time()
    return time.strftime("%-H:%M:%S", time.localtime(now)) + ".%03d" % int(now % 1 * 1000)


def answer(pdu):
    """The answer to one request's PDU (function code first)."""
    function = pdu[0]
    if function == 0x05 and len(pdu) == 5:
        address, value = struct.unpack(">HH", pdu[1:5])
        if address >= COILS or value not in (0x0000, 0xFF00):
            return bytes([function | 0x80, 0x02 if address >= COILS else 0x03])
        coils[address] = 1 if value else 0
        print(stamp(), address + 1, coils[address], flush=True)
        return pdu
    if function == 0x01 and len(pdu) == 5:
        address, count = struct.unpack(">HH", pdu[1:5])
        if count < 1 or address + count > COILS:
            return bytes([function | 0x80, 0x02])
        bits = sum(coils[address + i] << i for i in range(count))
        return bytes([function, 1, bits])
    return bytes([function | 0x80, 0x01])


def crc(frame):
    value = 0xFFFF
    for byte in frame:
        value ^= byte
        for _ in range(8):
            value = (value >> 1) ^ 0xA001 if value & 1 else value >> 1
    return struct.pack("<H", value)


def serve_tcp():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print("ready", server.getsockname()[1], flush=True)
    clients = {}
    while True:
        readable, _, _ = select.select([server, *clients], [], [])
        for ready in readable:
            if ready is server:
                client, _ = server.accept()
                clients[client] = b""
                continue
            data = ready.recv(260)
            if not data:
                del clients[ready]
                ready.close()
                continue
            pending = clients[ready] + data
            # MBAP header: transaction, protocol, length of what follows, unit.
            while len(pending) >= 7:
                length = struct.unpack(">H", pending[4:6])[0]
                if len(pending) < 6 + length:
                    break
                header, pdu = pending[:7], pending[7:6 + length]
                pending = pending[6 + length:]
                reply = answer(pdu)
                ready.sendall(header[:4] + struct.pack(">H", len(reply) + 1) + header[6:7] + reply)
            clients[ready] = pending


def serve_rtu(link):
    board = linked_terminal(link)
    print("ready", flush=True)
    pending = b""
    while True:
        select.select([board], [], [])
        try:
            pending += os.read(board, 256)
        except OSError:
            continue
        # Both requests this board knows are eight bytes: address, function, four, CRC.
        while len(pending) >= 8:
            frame, pending = pending[:8], pending[8:]
            if crc(frame[:6]) != frame[6:] or frame[0] != 1:
                print(stamp(), "bad", frame.hex(), flush=True)
                pending = b""
                break
            reply = frame[:1] + answer(frame[1:6])
            os.write(board, reply + crc(reply))


if sys.argv[1] == "tcp":
    serve_tcp()
else:
    serve_rtu(sys.argv[2])
