#!/usr/bin/python3
# The exchange a bench engineer would write by hand with pyserial, to time
# zk3ctl against: zk3_exchange.py PORT version | status | send-konfig FILE | station FILE
# (PORT a device or a URL such as socket://HOST:PORT or rfc2217://HOST:PORT)
# (send-konfig always reads back and compares, as zk3ctl's --verify).
import sys

import serial


def crc16(data):
    reg = 0xFFFF
    for b in data:
        reg ^= b << 8
        for _ in range(8):
            reg = ((reg << 1) ^ 0x1021 if reg & 0x8000 else reg << 1) & 0xFFFF
    return reg


def frame(kind, payload=b""):
    body = bytes([kind, len(payload)]) + payload
    return b"\xa5" + body + crc16(body).to_bytes(2, "big")


def read_frame(port):
    while True:
        b = port.read(1)
        if not b:
            sys.exit("no answer")
        if b == b"\xa5":
            break
    head = port.read(2)
    rest = port.read(head[1] + 2) if len(head) == 2 else b""
    if len(rest) != head[1] + 2 or crc16(head + rest) != 0:
        sys.exit("bad frame")
    return head[0], rest[:-2]


port = serial.serial_for_url(sys.argv[1], 38400, timeout=1)
port.write(frame(0x81))
kind, text = read_frame(port)
if kind != 5 or not text.startswith(b"ZK3"):
    sys.exit("no ZK3")


def status():
    port.write(frame(0x98))
    kind, values = read_frame(port)
    print(kind == 19 and list(values))


def send_konfig(path):
    with open(path) as f:
        block = bytes(int(v) for v in f.readline().split(";"))
    port.write(frame(0x96, block) + frame(0x97))
    if read_frame(port)[0] != 2:
        sys.exit("not acknowledged")
    kind, back = read_frame(port)
    if kind != 18 or back != block:
        sys.exit("differs")
    print("identical")


if sys.argv[2] in ("version", "station"):
    print(text.decode("latin-1"))
if sys.argv[2] == "status":
    status()
elif sys.argv[2] == "send-konfig":
    send_konfig(sys.argv[3])
elif sys.argv[2] == "station":
    # A station's run on one connection: version, send-konfig --verify, status.
    send_konfig(sys.argv[3])
    status()
