#include "EmailApontamento.h"

#include "CryptText.h"
#include "PgConnection.h"
#include "TWProgress.h"
#include "TWRegistry.h"
#include "TWSendEmail.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const char* const kDiaSemana[7] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};  // Qt: Monday = 1

struct Bloco {
    QString modelo;
    qsizetype posicao = -1;
};

// The text between the markers becomes the block; the markers, the text between and the one
// character after the closing marker leave the message.
Bloco cortar(QString& texto, const QString& inicio, const QString& fim)
{
    Bloco b;
    const qsizetype i = texto.indexOf(inicio);
    if (i < 0)
        return b;
    const qsizetype j = texto.indexOf(fim, i + inicio.size());
    if (j < 0)
        return b;
    b.modelo = texto.mid(i + inicio.size(), j - i - inicio.size());
    b.posicao = i;
    texto.remove(i, std::min(texto.size(), j + fim.size() + 1) - i);
    return b;
}

QString celula(const QString& s) { return s.isEmpty() ? QStringLiteral("&nbsp;") : s; }
QString duracao(const QString& s)
{
    const QString t = s.trimmed();
    return celula(t == QLatin1String("0:00") || t == QLatin1String("00:00") ? QString() : t);
}

}  // namespace

QString MontarCorpoEmailPonto(QString modelo, const QList<TDiaEmail>& dias)
{
    const Bloco falta = cortar(modelo, QStringLiteral("%FALTAINICIAL%"), QStringLiteral("%FALTAFINAL%"));
    const Bloco semana = cortar(modelo, QStringLiteral("%SEMANAQUEBRAINICIAL%"), QStringLiteral("%SEMANAQUEBRAFINAL%"));
    const Bloco dia = cortar(modelo, QStringLiteral("%DETALHEINICIAL%"), QStringLiteral("%DETALHEFINAL%"));
    qsizetype pos = dia.posicao < 0 ? 0 : dia.posicao;
    for (const TDiaEmail& d : dias) {
        QString linha = d.Faltou ? falta.modelo : dia.modelo;
        if (!d.Faltou) {
            for (int i = 0; i < 4; ++i)
                linha.replace(QStringLiteral("%MARC%1%").arg(i + 1), celula(d.Marcacao[i].trimmed()));
            linha.replace(QStringLiteral("%TRAB%"), duracao(d.Trab));
            linha.replace(QStringLiteral("%EXTRA%"), duracao(d.Extra));
            linha.replace(QStringLiteral("%ABONO%"), duracao(d.Abono));
            linha.replace(QStringLiteral("%DESCONTO%"), duracao(d.Desconto));
            linha.replace(QStringLiteral("%BANCO%"), duracao(d.Banco));
        }
        linha.replace(QStringLiteral("%DIASEMANA%"), QString::fromUtf8(kDiaSemana[d.Data.dayOfWeek() - 1]));
        linha.replace(QStringLiteral("%DIA%"), d.Data.toString(QStringLiteral("dd")));
        modelo.insert(pos, linha);
        pos += linha.size();
        if (d.Data.dayOfWeek() == Qt::Sunday) {
            modelo.insert(pos, semana.modelo);
            pos += semana.modelo.size();
        }
    }
    return modelo;
}

QString ModeloEmailPonto()
{
    QStringList pastas{QCoreApplication::applicationDirPath()};
    pastas << QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    for (const QString& p : pastas) {
        QFile f(QDir(p).filePath(QStringLiteral("emailponto.htm")));
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll());
    }
    throw WError(QStringLiteral("Modelo de e-mail \"emailponto.htm\" não encontrado na pasta do programa."));
}

QString PreencherCargoEmail(QString texto, const QString& cargo)
{
    const QString c = cargo.trimmed();
    if (c.isEmpty()) {
        for (const char* junto : {" (%CARGO%)", "(%CARGO%)", " - %CARGO%", ", %CARGO%"})
            texto.replace(QLatin1String(junto), QString());
        return texto.replace(QStringLiteral("%CARGO%"), QString());
    }
    return texto.replace(QStringLiteral("%CARGO%"), c.toHtmlEscaped());
}

void ConfigurarEmailUsuario(PgConnection& db, int usuario, TWSendEmail& email)
{
    const PgResult r = db.exec(QStringLiteral("SELECT usu_email, usu_email_host, usu_email_porta, usu_email_remetente, "
                                              "usu_email_u, usu_email_p, usu_email_criptografia FROM dbo.usuarios "
                                              "WHERE usu_ind = $1"),
                               {usuario});
    if (r.rowCount() == 0)
        throw WError(QStringLiteral("Configurações para envio de e-mail não definidas"));
    email.FromAddress = r.value(0, 0).toString().trimmed();
    email.Host = r.value(0, 1).toString().trimmed();
    email.Port = r.value(0, 2).isNull() ? QString() : r.value(0, 2).toString().trimmed();
    email.FromName = r.value(0, 3).toString().trimmed();
    email.UserName = CryptText(r.value(0, 4).toString().trimmed(), -1);
    email.Password = CryptText(r.value(0, 5).toString().trimmed(), -2);
    const int m = r.value(0, 6).toInt();
    email.CriptographMethod = m == 1   ? TMetodoCriptografia::mcSSL
                              : m == 2 ? TMetodoCriptografia::mcTLS
                                       : TMetodoCriptografia::mcNone;
}

TResultadoEnvioEmail EnviarApontamentoPorEmail(TWSessao& sessao, const QList<int>& funcionarios, TWSendEmail& email,
                                               const TEnvioEmailOpcoes& opcoes)
{
    PgConnection& db = *sessao.Conexao();
    TResultadoEnvioEmail out;
    out.Inicio = opcoes.RetomarDesde.isValid()
                     ? opcoes.RetomarDesde
                     : db.exec(QStringLiteral("SELECT date_trunc('minute', localtimestamp)")).value(0, 0).toDateTime();
    const QString modelo = opcoes.Modelo.isEmpty() ? ModeloEmailPonto() : opcoes.Modelo;
    email.Subject = QStringLiteral("Envio de Apontamento");
    email.BodyType = TBodyType::btHtml;
    email.Connect();
    const QDate d1 = sessao.DataAp1(), d2 = sessao.DataAp2();
    int feitos = 0;
    for (const int func : funcionarios) {
        const PgResult f = db.exec(
            QStringLiteral(
                "SELECT f.func_nome, nullif(btrim(f.func_email), ''), f.func_email_enviadoem, "
                "coalesce(btrim(c.car_descricao), '') "
                "FROM dbo.funcionarios f LEFT JOIN dbo.cargos c ON c.car_ind = f.func_cargo WHERE f.func_ind = $1"),
            {func});
        ++feitos;
        if (f.rowCount() == 0)
            continue;
        const QString nome = f.value(0, 0).toString().trimmed();
        const QString endereco = f.value(0, 1).toString();
        QString linha;
        if (endereco.isEmpty()) {
            linha = QStringLiteral("E-mail não cadastrado");
            out.SemEmail << nome;
        } else if (opcoes.RetomarDesde.isValid() && !f.value(0, 2).isNull() &&
                   f.value(0, 2).toDateTime() >= opcoes.RetomarDesde) {
            linha = QStringLiteral("Já enviado para ") + endereco;
            ++out.JaEnviados;
        } else {
            linha = endereco;
            QString texto = modelo;
            texto.replace(QStringLiteral("%FUNCIONARIO%"), nome.toHtmlEscaped());
            texto = PreencherCargoEmail(texto, f.value(0, 3).toString());
            texto.replace(QStringLiteral("%PERIODOINICIAL%"), d1.toString(QStringLiteral("dd/MM/yyyy")));
            texto.replace(QStringLiteral("%PERIODOFINAL%"), d2.toString(QStringLiteral("dd/MM/yyyy")));
            const PgResult r = db.exec(
                QStringLiteral(
                    "SELECT a.apo_data, dbo.fn_gettime(a.apo_marcacao1), dbo.fn_gettime(a.apo_marcacao2), "
                    "dbo.fn_gettime(a.apo_marcacao3), dbo.fn_gettime(a.apo_marcacao4), "
                    "dbo.fn_minutetohourlong(coalesce(dbo.sdt_minutes(c.cal_trab), 0)), "
                    "dbo.fn_minutetohourlong(coalesce(dbo.sdt_minutes(c.cal_extra), 0) + "
                    "coalesce(dbo.sdt_minutes(c.cal_extraf), 0) "
                    " + coalesce(dbo.sdt_minutes(c.cal_extran), 0) + coalesce(dbo.sdt_minutes(c.cal_extranf), 0)), "
                    "dbo.fn_minutetohourlong(coalesce(dbo.sdt_minutes(c.cal_abono), 0)), "
                    "dbo.fn_minutetohourlong(coalesce(dbo.sdt_minutes(c.cal_desconto), 0)), "
                    "coalesce(dbo.sdt_minutes(c.cal_faltahora), 0) > 0, "
                    // the day's own entries: not the loose ones nor the payroll postings dated on it
                    "(SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_hourlongtominute(b.bco_valor)), 0)::bigint) "
                    " FROM dbo.bcohoras b WHERE b.bco_func = a.apo_func AND b.bco_data::date = a.apo_data::date "
                    " AND (dbo.tk_bco_automatico(b.bco_status) OR dbo.tk_bco_manual(b.bco_status))) "
                    "FROM dbo.aponta a JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data "
                    "WHERE a.apo_func = $1 AND a.apo_data BETWEEN $2 AND $3 ORDER BY a.apo_data"),
                {func, d1, d2});
            QList<TDiaEmail> dias;
            for (int i = 0; i < r.rowCount(); ++i) {
                TDiaEmail d;
                d.Data = r.value(i, 0).toDate();
                for (int k = 0; k < 4; ++k)
                    d.Marcacao[k] = r.value(i, 1 + k).toString();
                d.Trab = r.value(i, 5).toString();
                d.Extra = r.value(i, 6).toString();
                d.Abono = r.value(i, 7).toString();
                d.Desconto = r.value(i, 8).toString();
                d.Faltou = r.value(i, 9).toBool();
                d.Banco = r.value(i, 10).toString();
                dias << d;
            }
            email.Template = {MontarCorpoEmailPonto(texto, dias)};
            TEmailReply reply;
            try {
                reply = email.Send(endereco);
            } catch (const WError& e) {
                reply.Text = e.message();
            }
            if (reply.Accepted()) {
                db.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_email_enviadoem = "
                                       "greatest(date_trunc('minute', localtimestamp), $2) "
                                       "WHERE func_ind = $1"),
                        {func, out.Inicio});
                ++out.Enviados;
            } else {
                out.Falhas << QStringLiteral("%1 <%2>: %3").arg(nome, endereco, reply.Text);
                linha = QStringLiteral("Falha: ") + reply.Text;
            }
        }
        if (opcoes.Progresso && !opcoes.Progresso(feitos, int(funcionarios.size()), nome, linha)) {
            out.Cancelado = feitos < funcionarios.size();
            break;
        }
    }
    return out;
}

TResultadoEnvioEmail EnviarApontamentoPorEmail(TWSessao& sessao, const QList<int>& funcionarios,
                                               const QDateTime& retomarDesde)
{
    TWSendEmail email;
    ConfigurarEmailUsuario(*sessao.Conexao(), sessao.Usuario(), email);
    if (const TWRegistry* reg = sessao.Configuracoes())
        email.AllowSelfSigned = OpEmailCertificadoProprio.Ler(*reg);
    TWProgress progresso;
    progresso.Start(QStringLiteral("Envio de apontamento por e-mail"), int(funcionarios.size()));
    TEnvioEmailOpcoes o;
    o.RetomarDesde = retomarDesde;
    o.Progresso = [&](int, int, const QString& nome, const QString& linha) {
        progresso.setSubTitle(nome);
        progresso.setDetail(1, linha);
        progresso.Step();
        return !TWProgress::Cancelled();
    };
    TResultadoEnvioEmail r;
    try {
        r = EnviarApontamentoPorEmail(sessao, funcionarios, email, o);
    } catch (...) {
        progresso.Finish();
        throw;
    }
    progresso.Finish();
    QString resumo = QStringLiteral("%1 e-mail(s) enviado(s).").arg(r.Enviados);
    if (r.JaEnviados)
        resumo += QStringLiteral("\n%1 já enviado(s) antes da interrupção.").arg(r.JaEnviados);
    if (!r.SemEmail.isEmpty())
        resumo += QStringLiteral("\nE-mail não cadastrado: ") + r.SemEmail.join(QStringLiteral(", "));
    if (!r.Falhas.isEmpty())
        resumo += QStringLiteral("\n\nNão enviados:\n") + r.Falhas.join(u'\n');
    if (r.Cancelado)
        resumo += QStringLiteral("\n\nEnvio cancelado: ao retomar, os já enviados não são enviados de novo.");
    ShowMessageFocus(resumo, nullptr, r.Falhas.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
    return r;
}

TResultadoEnvioEmail EnviarApontamentoComRetomada(TWSessao& sessao, const QList<int>& funcionarios)
{
    const TWRegistry* reg = sessao.Configuracoes();
    const QDateTime interrompido =
        reg ? QDateTime::fromString(OpEmailInterrompido.Ler(*reg), Qt::ISODate) : QDateTime();
    const bool retomar =
        interrompido.isValid() &&
        ShowQuestion(QStringLiteral("O último envio de e-mails foi interrompido em %1.\n\nRetomá-lo sem "
                                    "reenviar aos funcionários que já receberam?")
                         .arg(interrompido.toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
    // the server's clock, as the stamps are
    const QDateTime inicio =
        retomar ? interrompido
                : sessao.Conexao()->scalar(QStringLiteral("SELECT date_trunc('minute', localtimestamp)")).toDateTime();
    if (reg)
        OpEmailInterrompido.Gravar(*reg, inicio.toString(Qt::ISODate));
    const TResultadoEnvioEmail r =
        EnviarApontamentoPorEmail(sessao, funcionarios, retomar ? interrompido : QDateTime());
    if (reg)
        OpEmailInterrompido.Gravar(*reg, r.Cancelado ? r.Inicio.toString(Qt::ISODate) : QString());
    return r;
}
