#include "TfrmEmailEnvio.h"

#include "EmailApontamento.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QToolBar>

namespace {
constexpr int colEmail = 1;
constexpr int colChave = 3;

TWListDescriptor descritor(TWSessao& sessao, std::function<void(int)> propriedades)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmEmailEnvio");
    d.Caption = QStringLiteral("Apontamento");
    d.Title = QStringLiteral("Envio de E-mails");
    d.GridName = QStringLiteral("sgFuncs");
    d.Conn = sessao.Conexao();
    d.Columns = {{QStringLiteral("Funcionário"), QStringLiteral("45%"), QStringLiteral("L")},
                 {QStringLiteral("E-mail"), QStringLiteral("55%"), QStringLiteral("L")},
                 {QStringLiteral("Situação"), QStringLiteral("200"), QStringLiteral("L")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")}};
    d.KeyColumn = colChave;
    d.Edit = std::move(propriedades);
    return d;
}
}  // namespace

QString TfrmEmailEnvio::SemEmail() { return QStringLiteral("E-mail não cadastrado"); }

TfrmEmailEnvio::TfrmEmailEnvio(TWSessao& sessao, const TListaFuncionarios& funcionarios, std::function<void(int)> propriedades,
                               std::function<void()> enviados, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao), m_funcionarios(funcionarios), m_enviados(std::move(enviados))
{
    Configure(descritor(sessao, std::move(propriedades)));
    acEnviar = new QAction(QStringLiteral("Enviar E-mails"), this);
    acEnviar->setObjectName(QStringLiteral("acEnviar"));
    toolBar()->insertAction(acPropriedades, acEnviar);
    connect(acEnviar, &QAction::triggered, this, [this] { GuardedCall([this] { acEnviarExecute(); }); });

    // A row without an address says so in dark red, 3 pixels from the left and 2 from the top.
    sgLista->OnDrawCellValidate = [this](int col, int row, QString& text) {
        if (col == colEmail && row >= sgLista->FixedRows() && text == SemEmail())
            text.clear();
    };
    sgLista->OnDrawCellFinalize = [this](QPainter* p, int col, int row, QRect& rect) {
        if (col != colEmail || row < sgLista->FixedRows() || sgLista->Cells(col, row) != SemEmail())
            return;
        p->setPen(QColor(128, 0, 0));
        p->setFont(sgLista->font());
        const QFontMetrics fm(sgLista->font());
        p->drawText(rect.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    fm.elidedText(SemEmail(), Qt::ElideRight, std::max(0, rect.width() - 4)));
    };
    resize(680, 420);
}

void TfrmEmailEnvio::CarregarLista()
{
    QStringList chaves;
    for (const TItemFuncionario& f : m_funcionarios)
        chaves << QString::number(f.Id);
    // in the order of the list; the state is the last sending's stamp
    SetQuery(QStringLiteral(
                 "SELECT rtrim(f.func_nome), coalesce(nullif(btrim(f.func_email), ''), $2), "
                 "CASE WHEN f.func_email_enviadoem IS NULL THEN 'Não enviado' "
                 "ELSE 'Enviado em ' || to_char(f.func_email_enviadoem, 'DD/MM/YYYY HH24:MI') END, f.func_ind "
                 "FROM unnest($1::integer[]) WITH ORDINALITY AS l(chave, n) JOIN dbo.funcionarios f ON f.func_ind = l.chave "
                 "ORDER BY l.n"),
             {QLatin1Char('{') + chaves.join(u',') + QLatin1Char('}'), SemEmail()});
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TWListWindow::CarregarLista();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    acEnviar->setEnabled(!m_funcionarios.isEmpty());
}

void TfrmEmailEnvio::acEnviarExecute()
{
    QList<int> ids;
    for (const TItemFuncionario& f : m_funcionarios)
        ids << f.Id;
    if (ids.isEmpty())
        return;
    try {
        EnviarApontamentoComRetomada(m_sessao, ids);
    } catch (...) {
        CarregarLista();  // whoever was reached before the error shows as sent
        throw;
    }
    if (m_enviados)
        m_enviados();
    CarregarLista();
}
