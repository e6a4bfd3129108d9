#include "Departamentos.h"

#include "Direitos.h"
#include "TWLancadores.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TWLogin.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QApplication>
#include <QTextBrowser>

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const QString MinhaEmpresa = QStringLiteral("Minha Empresa");

int firstGroup(PgConnection& conn)
{
    return QueryValue(conn, QStringLiteral("SELECT gru_ind FROM dbo.grupos ORDER BY gru_ind LIMIT 1")).toInt();
}

}  // namespace

QString TituloAplicacao(const TGrupoAtivo& grupo)
{
    return QStringLiteral("Horvane4 - [") + grupo.Descricao + QStringLiteral("]");
}

void SelecionarGrupoAtivo(PgConnection& conn, const TWLogin& login)
{
    TGrupoAtivo& g = WorkingContext().GrupoAtivo;
    g.Id = QueryValue(conn, QStringLiteral("SELECT usu_grupo FROM dbo.usuarios WHERE usu_ind = $1"), {login.UserId})
               .toInt();
    if (g.Id == 0 ||
        QueryValue(conn, QStringLiteral("SELECT gru_ind FROM dbo.grupos WHERE gru_ind = $1"), {g.Id}).isEmpty()) {
        g.Id = firstGroup(conn);
        conn.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_grupo = $1 WHERE usu_ind = $2"),
                  {g.Id == 0 ? QVariant() : QVariant(g.Id), login.UserId});
    }
    bool criado = false;
    if (g.Id != 0) {
        g.Descricao =
            QueryValue(conn, QStringLiteral("SELECT gru_descricao FROM dbo.grupos WHERE gru_ind = $1"), {g.Id});
    } else {
        g.Descricao = MinhaEmpresa;
        g.Id = int(InsertReturningKey(
            conn, QStringLiteral("INSERT INTO dbo.grupos (gru_descricao) VALUES ($1) RETURNING gru_ind"),
            {MinhaEmpresa}));
        conn.exec(QStringLiteral("UPDATE dbo.usuarios SET usu_grupo = $1 WHERE usu_ind = $2"), {g.Id, login.UserId});
        criado = true;
    }
    if (criado || g.Descricao.isEmpty()) {
        if (!criado)
            g.Id = firstGroup(conn);
        g.Descricao =
            QueryValue(conn, QStringLiteral("SELECT gru_descricao FROM dbo.grupos WHERE gru_ind = $1"), {g.Id});
    }
    if (QueryValue(conn, QStringLiteral("SELECT count(*) FROM dbo.empresas WHERE emp_grupo = $1"), {g.Id}).toInt() == 0)
        conn.exec(QStringLiteral("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) "
                                 "VALUES ($1, dbo.fn_get_proximo_codigo_depto(NULL), $2)"),
                  {g.Id, MinhaEmpresa});
    // the server's session keeps the login's department whatever the group
    login.VincularSessao();
    if (QWidget* main = MainForm())
        main->setWindowTitle(TituloAplicacao(g));
}

QString MensagemDepartamentoComFuncionarios(const QString& nome, int ativos, int inativos, int excluidos)
{
    if (ativos <= 0 && inativos <= 0 && excluidos <= 0)
        return {};
    QString msg = QStringLiteral("Existem funcionários associados ao departamento selecionado.\r"
                                 "Não é possível excluir este departamento sem excluir os funcionários antes.");
    msg += QStringLiteral("\r\rDepartamento: ") + nome;
    if (ativos > 0)
        msg += QStringLiteral("\r\rFuncionários ativos: ") + QString::number(ativos);
    if (inativos > 0)
        msg += QStringLiteral("\r\rFuncionários inativos: ") + QString::number(inativos);
    if (excluidos > 0)
        msg += QStringLiteral("\r\rFuncionários excluídos: ") + QString::number(excluidos);
    return msg;
}

void ExcluirDepartamento(const TWSessao& sessao, const TDepartamento& dep)
{
    PgConnection& conn = ConexaoLancador(sessao);
    if (const TWLogin* login = sessao.Login()) {
        login->CheckAccess(Direito::AdministrarDepartamentos);
        VerificarDepartamentoPermitido(conn, *login, dep.Id);
    }
    PgResult r =
        conn.exec(QStringLiteral("SELECT count(*) FILTER (WHERE func_dt_dem IS NULL AND func_marcado_exclusao = 0), "
                                 "count(*) FILTER (WHERE func_dt_dem IS NOT NULL AND func_marcado_exclusao = 0), "
                                 "count(*) FILTER (WHERE func_marcado_exclusao <> 0) "
                                 "FROM dbo.funcionarios WHERE dbo.fn_departamentopertencente(func_empresa, $1) = 1"),
                  {dep.Id});
    const QString msg = MensagemDepartamentoComFuncionarios(dep.Nome, r.value(0, 0).toInt(), r.value(0, 1).toInt(),
                                                            r.value(0, 2).toInt());
    if (!msg.isEmpty())
        ShowError(msg);
    if (!ShowQuestion(QStringLiteral("Excluir o departamento ") + dep.Nome + QStringLiteral("?")))
        Abort();
    conn.exec(QStringLiteral("DELETE FROM dbo.empresas WHERE dbo.fn_departamentopertencente(emp_ind, $1) = 1"),
              {dep.Id});
    sessao.Notificador().Alterado(QStringLiteral("dbo.empresas"), dep.Id);
}

void VerificarDepartamentoPermitido(PgConnection& conn, const TWLogin& login, int departamento)
{
    if (login.DepartmentId == 0)
        return;
    if (QueryValue(conn, QStringLiteral("SELECT dbo.fn_departamentopertencente($1, $2)"),
                   {departamento, login.DepartmentId}) != QLatin1String("1"))
        ShowError(QStringLiteral("Departamento não permitido"));
}

QString EstiloHtml()
{
    return QStringLiteral(
        "<style type=\"text/css\">\n"
        ".FONTE_NORMAL { font-family: 'Segoe Ui'; font-size: 10pt; color: #000000; }\n"
        ".FONTE_TITULO { font-family: 'Segoe Ui Light'; font-size: 18pt; color: #000000; }\n"
        ".FONTE_TITULOGRAY { font-family: 'Segoe Ui Light'; font-size: 18pt; color: #999999; }\n"
        ".FONTE_LINKNORMAL { font-family: 'Segoe Ui'; font-size: 10pt; color: #000000; text-decoration: none; }\n"
        ".FONTE_LINKNORMAL:hover { text-decoration: underline; }\n"
        ".FONTE_LINKTITULO { font-family: 'Segoe Ui Light'; font-size: 18pt; color: #000000; text-decoration: none; }\n"
        ".FONTE_LINKTITULO:hover { text-decoration: underline; }\n"
        ".CABECALHO { background-image: url(titulocoluna.jpg); }\n"
        "</style>\n");
}

namespace {
QString pagina(const QString& rows)
{
    return EstiloHtml() + QStringLiteral("<br>\n<table><tr><td width=\"10\"></td><td valign=\"top\">\n") +
           QStringLiteral("<table class=\"FONTE_NORMAL\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n") + rows +
           QStringLiteral("</table>\n</td></tr></table>\n");
}
}  // namespace

QString DepartamentoHtml(const TDepartamento& departamento)
{
    return pagina(QStringLiteral("<tr><td class=\"FONTE_TITULOGRAY\" colspan=\"4\">") +
                  departamento.Nome.toHtmlEscaped() +
                  QStringLiteral("</td></tr>\n<tr>  <td colspan=\"2\" height=\"10\">&nbsp;</td></tr>\n"));
}

QString MensagemHtml(const QString& mensagem)
{
    return pagina(QStringLiteral("<tr><td class=\"FONTE_TITULOGRAY\" colspan=\"4\">") + mensagem.toHtmlEscaped() +
                  QStringLiteral("</td></tr>\n"));
}

void ExibirDepartamentoHtml(QTextBrowser* viewer, const TDepartamento& departamento)
{
    WaitCursor wait;
    viewer->setHtml(DepartamentoHtml(departamento));
}

void ExibirMensagemHtml(QTextBrowser* viewer, const QString& mensagem) { viewer->setHtml(MensagemHtml(mensagem)); }
