#!/usr/bin/env python3
"""The first steps of a PostgreSQL server, for the client's side of TLS and authentication.

    pg_stub_server.py plain LOG [ADDRESS PORT]  answers TLS requests with "N", as a server without ssl = on
    pg_stub_server.py tls-clear CERT KEY LOG    accepts TLS with the certificate, then asks for the
                                                password in clear (AuthenticationCleartextPassword)

Listens on 127.0.0.1 at a free port (or on the loopback ADDRESS and PORT given), prints "READY <port>"
and serves until its standard input closes.
Each connection appends what the client did to LOG: "tls-refused", "startup", "password <text>",
"no-password" (the client left without sending one).
"""
import socket
import ssl
import struct
import sys
import threading

SSL_REQUEST = 80877103
GSS_REQUEST = 80877104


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
    head = read_exact(conn, 4)
    if head is None:
        return None
    (length,) = struct.unpack("!I", head)
    return read_exact(conn, length - 4)


def serve(conn, mode, context, path):
    try:
        while True:
            body = read_packet(conn)
            if body is None:
                return
            (code,) = struct.unpack("!I", body[:4])
            if code == GSS_REQUEST:
                conn.sendall(b"N")
                continue
            if code == SSL_REQUEST:
                if mode == "plain":
                    # logged before the answer: the client may be gone, and the log read, right after it
                    log(path, "tls-refused")
                    conn.sendall(b"N")
                    continue
                conn.sendall(b"S")
                conn = context.wrap_socket(conn, server_side=True)
                continue
            log(path, "startup")
            # AuthenticationCleartextPassword
            conn.sendall(b"R" + struct.pack("!II", 8, 3))
            kind = read_exact(conn, 1)
            if kind != b"p":
                log(path, "no-password")
                return
            body = read_packet(conn)
            log(path, "password " + (body or b"").rstrip(b"\0").decode("utf-8", "replace"))
            return
    except (OSError, ssl.SSLError):
        log(path, "no-password")
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    mode = sys.argv[1]
    context = None
    if mode == "tls-clear":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        path = sys.argv[4]
    else:
        path = sys.argv[2]
    address, port = "127.0.0.1", 0
    if mode == "plain" and len(sys.argv) > 4:
        address, port = sys.argv[3], int(sys.argv[4])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(8)

    def accept():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=serve, args=(conn, mode, context, path), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    print("READY %d" % listener.getsockname()[1], flush=True)
    sys.stdin.read()
    listener.close()


if __name__ == "__main__":
    main()
