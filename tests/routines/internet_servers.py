"""Local servers for the internet tests, on 127.0.0.1 and a free port.

  internet_servers.py smtp OUTDIR [--starttls CERT KEY]   SMTP sink (aiosmtpd); every accepted
      message is saved as OUTDIR/N.eml with OUTDIR/N.json (sender, recipients, whether it logged in).
      Recipients starting with "recusado" are refused with 550; login "usuario" / "s3gr3d0".
  internet_servers.py https CERT KEY [ROOT]                HTTPS: /ok, /404, /401, /redir, /ftp; with ROOT, any
      other path is the file of that path under ROOT (404 when there is none).
  internet_servers.py ftps HOME CERT KEY                   FTP with required explicit TLS (pyftpdlib);
      login "usuario" / "s3gr3d0" with HOME as its root; uploads whose name starts with "recusado" get 550.
  internet_servers.py ftp HOME MARKER                      plain FTP; MARKER is written when a password arrives.

Prints "READY <port>" once listening and runs until stdin closes.
"""
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import sys
import threading


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def smtp(outdir, tls):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    count = [0]

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.startswith("recusado"):
                return "550 5.1.1 Destinatario recusado"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            base = os.path.join(outdir, str(count[0]))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            raw = envelope.original_content or envelope.content
            msg = email.message_from_bytes(raw, policy=email.policy.default)
            body = msg.get_body(("html", "plain"))
            info = {"from": envelope.mail_from, "rcpt": envelope.rcpt_tos, "auth": bool(session.authenticated),
                    "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
                    "subject": str(msg["subject"]), "header_from": str(msg["from"]), "to": str(msg["to"]),
                    "cc": str(msg["cc"]) if msg["cc"] else "", "bcc_header": msg["bcc"] is not None,
                    "receipt": str(msg["disposition-notification-to"] or ""),
                    "defects": sum(len(p.defects) for p in msg.walk()),
                    "parts": [p.get_content_type() for p in msg.walk()],
                    "body": body.get_content() if body else "", "body_type": body.get_content_type() if body else "",
                    "attachments": [{"name": a.get_filename(), "type": a.get_content_type(),
                                     "hex": a.get_content().hex()} for a in msg.iter_attachments()]}
            with open(base + ".json", "w") as f:
                json.dump(info, f, ensure_ascii=False)
            return "250 2.0.0 Mensagem aceita"

    def auth(server, session, envelope, mechanism, data):
        ok = isinstance(data, LoginPassword) and data.login == b"usuario" and data.password == b"s3gr3d0"
        return AuthResult(success=ok, handled=False)

    kwargs = {"authenticator": auth, "auth_require_tls": True}
    if tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(tls[0], tls[1])
        kwargs.update(tls_context=ctx, require_starttls=True)
    port = free_port()
    ctl = Controller(Handler(), hostname="127.0.0.1", port=port, server_kwargs=kwargs)
    ctl.start()
    return port, ctl.stop


def https(cert, key, root=None):
    from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

    class H(BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def send(self, code, body, headers=()):
            data = body if isinstance(body, bytes) else body.encode("utf-8")
            self.send_response(code)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def file(self, root):
            path = os.path.normpath(os.path.join(os.path.abspath(root), self.path.split("?")[0].lstrip("/")))
            return path if path.startswith(os.path.abspath(root) + os.sep) else ""

        def do_GET(self):
            if self.path == "/ok":
                self.send(200, "relatório ok")
            elif self.path == "/401":
                self.send(401, "login", [("WWW-Authenticate", 'Basic realm="x"')])
            elif self.path == "/redir":
                self.send(302, "", [("Location", "/ok")])
            elif self.path == "/ftp":
                self.send(302, "", [("Location", "ftp://127.0.0.1/x")])
            elif root and os.path.isfile(self.file(root)):
                with open(self.file(root), "rb") as f:
                    self.send(200, f.read())
            else:
                self.send(404, "página não encontrada")

    srv = ThreadingHTTPServer(("127.0.0.1", 0), H)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    return srv.server_address[1], srv.shutdown


def ftp(home, tls, marker):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer

    base = TLS_FTPHandler if tls else FTPHandler

    class Handler(base):
        def ftp_PASS(self, line):
            if marker:
                with open(marker, "w") as f:
                    f.write("senha recebida")
            return super().ftp_PASS(line)

        def ftp_STOR(self, file, mode="w"):
            if os.path.basename(file).startswith("recusado"):
                self.respond("550 Arquivo recusado pelo servidor.")
                return
            return super().ftp_STOR(file, mode)

    if tls:
        from pyftpdlib.handlers import TLS_DTPHandler

        class DataHandler(TLS_DTPHandler):
            # libcurl starts the data connection's TLS handshake before it sends the transfer command;
            # pyftpdlib would close a data connection that is readable before that command.
            def readable(self):
                if not self._initialized:
                    return self._ssl_accepting or self._ssl_want_read
                return super().readable()

        Handler.dtp_handler = DataHandler

    auth = DummyAuthorizer()
    auth.add_user("usuario", "s3gr3d0", home, perm="elradfmw")
    Handler.authorizer = auth
    if tls:
        Handler.certfile = tls[0]
        Handler.keyfile = tls[1]
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    srv = FTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=srv.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
    return srv.address[1], lambda: None


def main():
    logging.disable(logging.CRITICAL)  # refused handshakes are what some tests ask for
    if sys.argv[1] == "smtp":
        tls = sys.argv[4:6] if len(sys.argv) > 3 and sys.argv[3] == "--starttls" else None
        port, stop = smtp(sys.argv[2], tls)
    elif sys.argv[1] == "ftps":
        port, stop = ftp(sys.argv[2], sys.argv[3:5], None)
    elif sys.argv[1] == "ftp":
        port, stop = ftp(sys.argv[2], None, sys.argv[3])
    else:
        port, stop = https(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    print("READY", port, flush=True)
    sys.stdin.read()
    stop()


main()
