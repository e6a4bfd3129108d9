#include "TfrmEmailEnvio.h"

#include "ItemFuncionario.h"
#include "PgConnection.h"

#include "EmailApontamento.h"
#include "Funcionarios.h"
#include "TWSessao.h"
#include "TWStringGrid.h"

#include <QPainter>

namespace {
constexpr int colEmail = 1;
constexpr int colChave = 3;

}  // namespace

QString EmailEnvioSemEmail() { return QStringLiteral("E-mail não cadastrado"); }

TWListDescriptor DescritorEmailEnvio(TWSessao& sessao, const TListaFuncionarios& funcionarios)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmEmailEnvio");
    d.Caption = QStringLiteral("Apontamento");
    d.Title = QStringLiteral("Envio de E-mails");
    d.GridName = QStringLiteral("sgFuncs");
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    const QList<int> ids = IdsFuncionarios(funcionarios);
    QVariantList chaves;
    for (int id : ids)
        chaves << id;
    // in the order of the list; the state is the last sending's stamp
    d.Sql = QStringLiteral(
        "SELECT rtrim(f.func_nome), coalesce(nullif(btrim(f.func_email), ''), $2), "
        "CASE WHEN f.func_email_enviadoem IS NULL THEN 'Não enviado' "
        "ELSE 'Enviado em ' || to_char(f.func_email_enviadoem, 'DD/MM/YYYY HH24:MI') END, f.func_ind "
        "FROM unnest($1::integer[]) WITH ORDINALITY AS l(chave, n) JOIN dbo.funcionarios f ON f.func_ind = l.chave "
        "ORDER BY l.n");
    d.Params = {PgArray(PgArray::Integer, chaves), EmailEnvioSemEmail()};
    d.Columns = {{QStringLiteral("Funcionário"), QStringLiteral("45%"), QStringLiteral("L")},
                 {QStringLiteral("E-mail"), QStringLiteral("55%"), QStringLiteral("L")},
                 {QStringLiteral("Situação"), QStringLiteral("200"), QStringLiteral("L")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = colChave;
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.funcionarios")};
    d.Edit = [&sessao](int funcionario) {
        if (!sessao.Conexao())
            return;
        TListaFuncionarios lista;
        DadosFuncionario(*sessao.Conexao(), lista, funcionario);
        if (!lista.isEmpty())
            sessao.Abrir(QStringLiteral("AbrirPropFuncionario"),
                         {{QStringLiteral("funcionarios"), QVariant::fromValue(lista)}});
    };
    TWListCommand enviar;
    enviar.Name = QStringLiteral("acEnviar");
    enviar.Caption = QStringLiteral("Enviar E-mails");
    enviar.Toolbar = true;
    enviar.Enabled = [ids](const TWListWindow&) { return !ids.isEmpty(); };
    // Sends to every listed employee; the sending stamp is the employees' own column.
    enviar.Run = [&sessao, ids](TWListWindow& w) {
        if (ids.isEmpty())
            return;
        try {
            EnviarApontamentoComRetomada(sessao, ids);
        } catch (...) {
            w.CarregarLista();  // whoever was reached before the error shows as sent
            throw;
        }
        sessao.Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
    };
    d.Commands = {enviar};
    return d;
}

TWListWindow* NovaListaEmailEnvio(TWSessao& sessao, const TListaFuncionarios& funcionarios, QWidget* parent)
{
    auto* w = new TWListWindow(DescritorEmailEnvio(sessao, funcionarios), parent);
    TWStringGrid* g = w->Grid();
    // A row without an address says so in dark red, 3 pixels from the left and 2 from the top.
    g->OnDrawCellValidate = [g](int col, int row, QString& text) {
        if (col == colEmail && row >= g->FixedRows() && text == EmailEnvioSemEmail())
            text.clear();
    };
    g->OnDrawCellFinalize = [g](QPainter* p, int col, int row, QRect& rect) {
        if (col != colEmail || row < g->FixedRows() || g->Cells(col, row) != EmailEnvioSemEmail())
            return;
        p->setPen(QColor(128, 0, 0));
        p->setFont(g->font());
        const QFontMetrics fm(g->font());
        p->drawText(rect.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    fm.elidedText(EmailEnvioSemEmail(), Qt::ElideRight, std::max(0, rect.width() - 4)));
    };
    w->resize(680, 420);
    w->CarregarLista();
    return w;
}
