#!/usr/bin/env python3
"""The first step of a SQL Server, for the client's side of encryption: a server that cannot encrypt.

    tds_stub_server.py LOG

Listens on 127.0.0.1 at a free port, prints "READY <port>" and serves until its standard input closes.
Each connection's pre-login is answered with "encryption not supported" (ENCRYPT_NOT_SUP); what the
client did is appended to LOG: "prelogin", then "login7" when it went on to send its login (which
carries the password), "other <type>" for any other packet.
"""
import socket
import struct
import sys
import threading

PRELOGIN = 0x12
LOGIN7 = 0x10
REPLY = 0x04


def log(path, line):
    with open(path, "a", encoding="utf-8") as f:
        f.write(line + "\n")


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_packet(conn):
    head = read_exact(conn, 8)
    if head is None:
        return None, None
    kind, _status, length = struct.unpack("!BBH", head[:4])
    body = read_exact(conn, length - 8) if length > 8 else b""
    return kind, body


def prelogin_reply():
    # VERSION (6 bytes) and ENCRYPTION (1 byte: 2, not supported), then the terminator
    options = 2 * 5 + 1
    table = struct.pack("!BHH", 0x00, options, 6) + struct.pack("!BHH", 0x01, options + 6, 1) + b"\xff"
    data = table + bytes([15, 0, 0x07, 0xD0, 0, 0]) + bytes([2])
    return struct.pack("!BBHHBB", REPLY, 1, len(data) + 8, 0, 1, 0) + data


def serve(conn, path):
    try:
        while True:
            kind, _ = read_packet(conn)
            if kind is None:
                return
            if kind == PRELOGIN:
                log(path, "prelogin")
                conn.sendall(prelogin_reply())
            elif kind == LOGIN7:
                log(path, "login7")
                return
            else:
                log(path, "other %d" % kind)
                return
    except OSError:
        pass
    finally:
        conn.close()


def main():
    path = sys.argv[1]
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print("READY %d" % s.getsockname()[1], flush=True)

    def accept():
        while True:
            try:
                conn, _ = s.accept()
            except OSError:
                return
            threading.Thread(target=serve, args=(conn, path), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()
    s.close()


if __name__ == "__main__":
    main()
