// Sending N messages (default 1,000) of the size of a month of punches through one connection to an
// SMTP sink on 127.0.0.1 (tests/routines/internet_servers.py, python3-aiosmtpd): bench_email [--messages N].
// Last line: "messages/s: N".
#include "BenchOptions.h"
#include "EmailApontamento.h"
#include "TWSendEmail.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

// Measures mail throughput end to end. A Python child process acts as the SMTP server and
// announces its port on standard output; the same 31-day body is then built and sent n times over
// one connection, each time with another name and recipient. The exit code is 0 only when every
// message was accepted, so a fast run with refusals still fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption messages = benchopt::Valor("messages", "Mensagens enviadas.", "1000");
    benchopt::Ler(parser, {messages});
    const int n = parser.value(messages).toInt();
    QTemporaryDir dir;
    QProcess sink;
    sink.setProgram(QStringLiteral("/usr/bin/python3"));
    sink.setArguments({QStringLiteral(INTERNET_SERVERS), QStringLiteral("smtp"), dir.path()});
    sink.start();
    QByteArray out;
    // The ready line may arrive in pieces, so output is gathered until a newline. A wait that
    // times out after 10 s, or a child that exits, ends the loop, and the prefix test below then
    // reports it.
    while (!out.contains('\n') && sink.waitForReadyRead(10000))
        out += sink.readAllStandardOutput();
    if (!out.startsWith("READY ")) {
        std::fprintf(stderr, "SMTP sink did not start\n");
        return 1;
    }
    // a month of days in the supplied template's shape
    QString modelo =
        QStringLiteral("<p>%FUNCIONARIO%</p>%DETALHEINICIAL%<tr><td>%DIA%</td><td>%DIASEMANA%</td><td>%MARC1%</td>"
                       "<td>%MARC2%</td><td>%MARC3%</td><td>%MARC4%</td><td>%TRAB%</td><td>%EXTRA%</td>"
                       "<td>%ABONO%</td><td>%DESCONTO%</td></tr>\n%DETALHEFINAL%");
    QList<TDiaEmail> dias;
    for (int d = 1; d <= 31; ++d)
        dias << TDiaEmail{
            QDate(2019, 1, d),
            {QStringLiteral("8:00"), QStringLiteral("12:00"), QStringLiteral("13:00"), QStringLiteral("17:00")},
            QStringLiteral("8:00"),
            QStringLiteral("0:00"),
            QString(),
            QString()};

    TWSendEmail email;
    email.Host = QStringLiteral("127.0.0.1");
    // "READY " is six characters long, so "READY 2525\n" leaves "2525".
    email.Port = QString::fromLatin1(out.mid(6).trimmed());
    email.FromAddress = QStringLiteral("ponto@empresa.com.br");
    email.FromName = QStringLiteral("Departamento Pessoal");
    email.Subject = QStringLiteral("Envio de Apontamento");
    email.BodyType = TBodyType::btHtml;
    QElapsedTimer t;
    // Started before Connect, so the connection set-up counts in the rate.
    t.start();
    email.Connect();
    int ok = 0;
    for (int i = 0; i < n; ++i) {
        // A fresh copy for each message: replace works in place and would use up the placeholder
        // on the first pass.
        QString texto = modelo;
        texto.replace(QStringLiteral("%FUNCIONARIO%"), QStringLiteral("Funcionário %1").arg(i));
        email.Template = {MontarCorpoEmailPonto(texto, dias)};
        ok += email.Send(QStringLiteral("func%1@example.com").arg(i)).Accepted();
    }
    const double s = t.elapsed() / 1000.0;
    // Gives the child end-of-file on its standard input, then allows it 5 s to exit.
    sink.closeWriteChannel();
    sink.waitForFinished(5000);
    std::printf("messages: %d accepted of %d in %.2f s\n", ok, n, s);
    std::printf("messages/s: %.0f\n", n / s);
    return ok == n ? 0 : 1;
}
