#pragma once
// A local HTTPS server for tests: python3's http.server over TLS with a certificate made by openssl for
// 127.0.0.1, serving a folder; a file "<name>.401" answers "<name>" with status 401 and its content.
// Stopped when destroyed.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestHttpsServer {
public:
    explicit TestHttpsServer(const QString& root) : m_root(root)
    {
        m_cert = m_dir.filePath("cert.pem");
        m_key = m_dir.filePath("key.pem");
        QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                      "subjectAltName=IP:127.0.0.1", "-keyout", m_key, "-out", m_cert});
        static const char* script = R"(
import http.server, ssl, sys, os
os.chdir(sys.argv[1])
class H(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        p = self.translate_path(self.path)
        if os.path.isfile(p + '.401'):
            body = open(p + '.401', 'rb').read()
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="site"')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
c.load_cert_chain(sys.argv[2], sys.argv[3])
s.socket = c.wrap_socket(s.socket, server_side=True)
print(s.server_address[1], flush=True)
s.serve_forever()
)";
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter directly: a version manager's shim in PATH is slow to start on a loaded machine.
        m_proc.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                     {"-c", script, root, m_cert, m_key});
        QByteArray out;
        QDeadlineTimer deadline(30000);
        while (!out.contains('\n') && !deadline.hasExpired() && m_proc.waitForReadyRead(int(deadline.remainingTime())))
            out += m_proc.readAllStandardOutput();
        m_port = out.trimmed().toInt();
    }
    ~TestHttpsServer()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    int port() const { return m_port; }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString certificate() const { return m_cert; }

private:
    QTemporaryDir m_dir;
    QString m_root, m_cert, m_key;
    QProcess m_proc;
    int m_port = 0;
};
