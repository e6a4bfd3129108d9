#include "TfrmMarcacoes.h"

#include "CadastroFuncionarios.h"
#include "EdicaoDia.h"
#include "InputDialogs.h"
#include "MotivosMarcacao.h"
#include "StatusPonto.h"
#include "TWComboBox.h"
#include "TWLogin.h"
#include "TWOpcao.h"
#include "TWPainelPesquisa.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WGridSql.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Punches changed and their days recomputed: every list of punches and the main window reload.
void anunciar(TWSessao& sessao)
{
    sessao.Notificador().Alterado(QStringLiteral("dbo.marcacoes"));
    sessao.Notificador().Alterado(QStringLiteral("dbo.aponta"));
}

// After punches were sent back to filing: those that are in no day, each with why, and what the
// clerk can do about it. Nothing is said when every one of them was filed.
void avisarForaDoApontamento(TWSessao& sessao, const QList<int>& keys)
{
    const QList<TMarcacaoFora> fora = TEdicaoDia(sessao).ForaDoApontamento(keys);
    if (fora.isEmpty())
        return;
    QString msg =
        fora.size() == keys.size()
            ? (keys.size() == 1
                   ? QStringLiteral("A marcação não entrou em nenhum dia do apontamento:")
                   : QStringLiteral("As %1 marcações não entraram em nenhum dia do apontamento:").arg(keys.size()))
            : QStringLiteral("%1 das %2 marcações não entraram em nenhum dia do apontamento:")
                  .arg(fora.size())
                  .arg(keys.size());
    constexpr int Mostradas = 20;
    for (int i = 0; i < fora.size() && i < Mostradas; ++i)
        msg += QLatin1Char('\n') + fora[i].Texto;
    if (fora.size() > Mostradas)
        msg += QStringLiteral("\n... e mais %1.").arg(fora.size() - Mostradas);
    // what the clerk can do, by the kinds of the reasons (the reasons themselves say the rest)
    const auto algum = [&fora](std::initializer_list<QString> tipos) {
        return std::any_of(fora.begin(), fora.end(), [&tipos](const TMarcacaoFora& f) {
            return std::find(tipos.begin(), tipos.end(), f.Tipo) != tipos.end();
        });
    };
    // a day without schedule: its reason says what gives the punch a place
    if (algum({MotivoMarcacao::SemExpediente}))
        msg += QStringLiteral("\n\nDefinido o expediente do dia, force a importação novamente.");
    if (algum({MotivoMarcacao::Faixas, MotivoMarcacao::FaixaOcupada, MotivoMarcacao::MarcacaoDupla}))
        msg += QStringLiteral("\n\nFora das faixas: amplie as faixas do expediente do dia ou inclua a marcação no dia "
                              "(\"Inclusão de Marcações...\") e force a importação novamente.");
    ShowMessageFocus(msg);
}

int escolherFuncionario(TWSessao& sessao)
{
    PgConnection* conn = sessao.Conexao();
    if (!conn)
        return 0;
    TWComboBox lista;
    const TWLogin* login = sessao.Login();
    CarregarComboFuncionariosGrupo(*conn, sessao.GrupoAtivo(), login ? login->DepartmentId : 0, sessao.DataAp1(), false,
                                   &lista);
    const QString escolhido = ShowInputComboBox(
        QStringLiteral("Transferência de Marcações"), QStringLiteral("Marcações"),
        QStringLiteral("Selecione o funcionário para o qual as marcações selecionadas serão transferidas"),
        lista.items(), lista.itemsValues(), lista.itemsWork(), QString(), true);
    return escolhido.toInt();
}

// Shows the whole "Motivo" of the cell under the mouse as its tip: a reason is often wider than its
// column, and a clerk's note is shown as typed.
class TDicaMotivo : public QObject {
public:
    explicit TDicaMotivo(QTableView* grade) : QObject(grade), m_grade(grade)
    {
        grade->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        const auto* h = static_cast<QHelpEvent*>(e);
        const QModelIndex i = m_grade->indexAt(h->pos());
        const QString texto =
            i.isValid() && i.column() == TfrmMarcacoes::colMotivo ? i.data().toString().trimmed() : QString();
        if (texto.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), PlainToolTip(texto), m_grade->viewport());
        return true;
    }

private:
    QTableView* m_grade;
};

const TWOpcaoInt OpClassificacao{"Opcoes", "Classificacao marcacoes", 0};
const TWOpcaoInt OpExibir{"Opcoes", "Marcacaoes exibir", 1};
// the statuses the list names, in the order of its text
const int Status[] = {MARCACAO_STATUS_ENTRADA_OK,      MARCACAO_STATUS_SAIDA_OK,      MARCACAO_STATUS_FORA_FAIXA,
                      MARCACAO_STATUS_CRACHA_INVALIDO, MARCACAO_STATUS_PIS_INVALIDO,  MARCACAO_STATUS_DESCONSIDERADO,
                      MARCACAO_STATUS_PREASSINALADO,   MARCACAO_STATUS_INCLUSAO_FOLGA};
}  // namespace

TfrmMarcacoes::TfrmMarcacoes(TWSessao& sessao, QWidget* parent) : TWListWindow(parent), m_sessao(sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmMarcacoes");
    d.Caption = QStringLiteral("Marcações");
    d.GridName = QStringLiteral("sgMarcacoes");
    d.Conn = m_sessao.Conexao();
    d.KeyColumn = colInd;
    // what the commands decide by, kept with each row rather than read back from its text
    d.DataColumns = {colStatusCod, colDigitada};
    d.PrintTitle = QStringLiteral("Marcações");
    d.PrintSubtitle = [this] { return titleLabel()->text(); };
    d.Notifier = &m_sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.marcacoes")};
    d.SearchLabel = QStringLiteral("Texto de Pesquisa (crachá, PIS ou parte do nome do funcionário)");
    Configure(d);
    EscolherFuncionario = [this] { return escolherFuncionario(m_sessao); };
    sgMarcacoes = Grid();
    new TDicaMotivo(sgMarcacoes);

    auto novo = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run] { GuardedCall(run); });
        addAction(a);
        return a;
    };
    acExcluirLancada =
        novo("acExcluirLancada", QStringLiteral("Excluir Marcação Lançada"), [this] { ExcluirMarcacoesLancadas(); });
    acExcluirLancada->setShortcut(QKeySequence::Delete);
    acReconsiderar =
        novo("acReconsiderar", QStringLiteral("Reconsiderar Marcações"), [this] { ReconsiderarSelecionadas(); });
    acForcarImportacao =
        novo("acForcarImportacao", QStringLiteral("Forçar Importação"), [this] { ForcarImportacao(); });
    acMover =
        novo("acMover", QStringLiteral("Mover Marcações para outro Funcionário..."), [this] { MoverMarcacoes(true); });
    acMoverSemCalcular =
        novo("acMoverSemCalcular", QStringLiteral("Mover Marcações para outro Funcionário sem Calcular"),
             [this] { MoverMarcacoes(false); });
    acExibirCracha = novo("acExibirCracha", QStringLiteral("Exibir Crachá"), [this] { SetExibir(1); });
    acExibirPis = novo("acExibirPis", QStringLiteral("Exibir Pis"), [this] { SetExibir(2); });
    acExibirCracha->setCheckable(true);
    acExibirPis->setCheckable(true);
    acAtualizar = novo("acAtualizar", QStringLiteral("Atualizar"), [this] { CarregarLista(); });
    acAtualizar->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* acImprimir = Command(QStringLiteral("acImprimir"));
    toolBar()->insertAction(acImprimir, acExcluirLancada);
    toolBar()->insertAction(acImprimir, acReconsiderar);
    toolBar()->insertAction(acImprimir, acForcarImportacao);
    toolBar()->insertAction(acImprimir, Command(QStringLiteral("acPesquisar")));
    QMenu* pmLista = PopupMenu();
    pmLista->clear();
    pmLista->addAction(acExcluirLancada);
    pmLista->addAction(acReconsiderar);
    pmLista->addSeparator();
    pmLista->addAction(acMover);
    pmLista->addAction(acMoverSemCalcular);
    pmLista->addSeparator();
    pmLista->addAction(acExibirCracha);
    pmLista->addAction(acExibirPis);
    pmLista->addSeparator();
    pmLista->addAction(acAtualizar);
    // Turning typed punches into imported ones forges the original-record marker of the legal
    // files; it exists only in the developers' builds.
#ifdef TAVRINO_DEVELOPER_COMMANDS
    QAction* acTransformar =
        novo("acTransformarImportada", QStringLiteral("Transformar em Marcação Importada"), [this] {
            PgConnection* conn = m_sessao.Conexao();
            const QList<int> keys = SelectedKeys();
            for (int k : keys)
                conn->exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_pis = (SELECT func_pis FROM dbo.funcionarios "
                                          "WHERE func_ind = mrc_func) WHERE mrc_ind = $1"),
                           {k});
            TEdicaoDia(m_sessao).Reconsiderar(keys, false);
            CarregarLista();
        });
    pmLista->addAction(acTransformar);
#endif

    connect(sgMarcacoes, &TWStringGrid::OnClickTitle, this, [this](int col, Qt::MouseButton b) {
        if (b == Qt::LeftButton && (col == colMarcacao || (col >= colCracha && col <= colFuncionario)))
            GuardedCall([this, col] { SetClassificacao(col); });
    });
    connect(sgMarcacoes, &TWStringGrid::OnAfterSelectRow, this, [this](int) { AtualizarComandos(); });

    if (TWRegistry* reg = m_sessao.Configuracoes()) {
        m_classificacao = OpClassificacao.Ler(*reg);
        m_exibir = OpExibir.Ler(*reg) == 1 ? 1 : 2;
    }
    acExibirCracha->setChecked(m_exibir == 1);
    acExibirPis->setChecked(m_exibir != 1);
    AtualizarComandos();
}

void TfrmMarcacoes::SetFiltro(int funcionario, const QString& nome, int status, const QDate& dia)
{
    m_funcionario = funcionario;
    m_nome = nome;
    m_status = status;
    m_dia = dia;
}

TfrmMarcacoes::TConsulta TfrmMarcacoes::Consulta() const
{
    TConsulta c;
    QString sql =
        QStringLiteral("SELECT to_char(m.mrc_datahora, ##DD/MM/YYYY HH24:MI##), to_char(m.mrc_dataap, ##DD/MM/YYYY##), "
                       "CASE WHEN m.mrc_cracha IS NULL AND m.mrc_pis IS NULL THEN ##Inclusão## ELSE ");
    // a punch read by PIS has no badge (and the other way round): it shows what it has
    sql += m_exibir == 1 ? QStringLiteral("coalesce(m.mrc_cracha::text, m.mrc_pis)")
                         : QStringLiteral("coalesce(m.mrc_pis, m.mrc_cracha::text)");
    sql += QStringLiteral(" END, CASE m.mrc_status ");
    for (int s : Status)
        sql += QStringLiteral("WHEN %1 THEN ##%2## ").arg(s).arg(TextoStatusMarcacao(s));
    // a punch in no day without a note of its own shows why (in the import's words for a badge or
    // PIS of nobody), and what gives it a place
    sql += QStringLiteral("END, coalesce(nullif(m.mrc_obs, ####), CASE WHEN m.mrc_status IN (dbo.tk_mrc_a_arquivar(), "
                          "dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_cracha_invalido(), dbo.tk_mrc_pis_invalido()) THEN "
                          "(SELECT w.r_motivo FROM dbo.fn_marcacao_motivo_fora(m.mrc_ind) w) END), "
                          "coalesce(rtrim(f.func_nome), ##Inválido##), m.mrc_ind, m.mrc_status, m.mrc_func, "
                          "u.usu_login, m.mrc_cracha IS NULL AND m.mrc_pis IS NULL "
                          "FROM dbo.marcacoes m LEFT JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func "
                          "LEFT JOIN dbo.usuarios u ON u.usu_ind = m.mrc_obs_usuario ");
    auto p = [&](const QVariant& v) {
        c.Params << v;
        return QStringLiteral("$%1").arg(c.Params.size());
    };
    if (m_funcionario > 0) {
        sql += QStringLiteral("WHERE m.mrc_func = ") + p(m_funcionario);
        if (m_status == MARCACOES_INCLUIDAS)
            sql += QStringLiteral(" AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL");
        c.Titulo = m_nome;
    } else {
        sql += QStringLiteral("WHERE m.mrc_grupo = ") + p(m_sessao.GrupoAtivo());
        if (m_status == MARCACOES_INCLUIDAS) {
            sql += QStringLiteral(" AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL");
            c.Titulo = QStringLiteral("Marcações Incluídas");
        } else if (m_status >= MARCACAO_STATUS_ENTRADA_OK && m_status <= MARCACAO_STATUS_INCLUSAO_FOLGA) {
            sql += QStringLiteral(" AND m.mrc_status = ") + p(m_status);
            c.Titulo = m_status == MARCACAO_STATUS_JAIMPORTADA || m_status == MARCACAO_STATUS_INCLUSAO_FOLGA
                           ? QStringLiteral("Todas as Marcações")
                           : TextoStatusMarcacao(m_status);
        } else {
            c.Titulo = QStringLiteral("Todas as Marcações");
        }
    }
    // a user bound to a department lists his subtree's punches only (a punch of no employee is of none)
    if (const TWLogin* login = m_sessao.Login(); login && login->DepartmentId > 0)
        sql += QStringLiteral(" AND dbo.fn_departamentopertencente(f.func_empresa, ") + p(login->DepartmentId) +
               QStringLiteral(") = 1");
    const QString texto = PainelPesquisa()->Texto();
    if (!texto.isEmpty()) {
        bool numero = false;
        const qint64 cracha = texto.toLongLong(&numero);
        sql += QStringLiteral(" AND (f.func_nome ILIKE ") + p(QLatin1Char('%') + texto + QLatin1Char('%')) +
               QStringLiteral(" OR m.mrc_cracha = ") + p(numero ? cracha : 0) + QStringLiteral(" OR m.mrc_pis = ") +
               p(texto) + QStringLiteral(")");
    }
    if (m_dia.isValid()) {
        sql += QStringLiteral(" AND m.mrc_datahora::date = ") + p(m_dia);
        c.Titulo += QLatin1Char(' ') + m_dia.toString(QStringLiteral("dd/MM/yyyy"));
    } else {
        // the open period, and the night shifts that end up to two days after it
        sql += QStringLiteral(" AND m.mrc_datahora >= ") + p(m_sessao.DataAp1()) +
               QStringLiteral(" AND m.mrc_datahora <= ") + p(m_sessao.DataAp2().addDays(2));
    }
    switch (m_classificacao) {
    case 2:
        sql += QStringLiteral(" ORDER BY m.mrc_cracha NULLS FIRST, f.func_nome, m.mrc_datahora");
        break;
    case 3:
        sql += QStringLiteral(" ORDER BY m.mrc_status, f.func_nome, m.mrc_datahora");
        break;
    case 4:
        sql += QStringLiteral(" ORDER BY 5 NULLS FIRST, f.func_nome, m.mrc_datahora");  // the reason shown
        break;
    default:
        sql += QStringLiteral(" ORDER BY f.func_nome, m.mrc_datahora");
        break;
    }
    c.Sql = sql;
    return c;
}

void TfrmMarcacoes::CarregarLista()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const QList<int> kept = SelectedKeys();
    const TConsulta c = Consulta();
    titleLabel()->setText(c.Titulo);
    // widths and the group column follow the sort: the grouped column is hidden
    QString widths;
    int grupo = colFuncionario;
    switch (m_classificacao) {
    case 2:
        widths = QStringLiteral("130,90,0,170,40%,60%,0,0,0,90,0");
        grupo = colCracha;
        break;
    case 3:
        widths = QStringLiteral("130,90,100,0,40%,60%,0,0,0,90,0");
        grupo = colStatus;
        break;
    case 4:
        widths = QStringLiteral("130,90,100,170,0,100%,0,0,0,90,0");
        grupo = colMotivo;
        break;
    default:
        widths = QStringLiteral("130,90,100,170,100%,0,0,0,0,90,0");
        break;
    }
    sgMarcacoes->ColGroup = grupo;
    FillGridFromSql(*conn, c.Sql, sgMarcacoes, QStringLiteral("C,C,C,L,L,L,R,R,R,L,L"), widths, true, true, true,
                    c.Params);
    const QStringList titulos{QStringLiteral("Marcação"),
                              QStringLiteral("Apontamento"),
                              m_exibir == 1 ? QStringLiteral("Crachá") : QStringLiteral("Pis"),
                              QStringLiteral("Status"),
                              QStringLiteral("Motivo"),
                              QStringLiteral("Funcionário"),
                              QStringLiteral("Ind*"),
                              QStringLiteral("Status*"),
                              QStringLiteral("Func*"),
                              QStringLiteral("Responsável"),
                              QStringLiteral("Digitada*")};
    if (sgMarcacoes->FixedRows() > 0)
        for (int col = 0; col < titulos.size() && col < sgMarcacoes->ColCount(); ++col)
            sgMarcacoes->setCells(col, 0, titulos[col]);
    SelectKeys(kept);
    AtualizarComandos();
}

void TfrmMarcacoes::SetClassificacao(int coluna)
{
    m_classificacao = coluna;
    if (TWRegistry* reg = m_sessao.Configuracoes())
        OpClassificacao.Gravar(*reg, coluna);
    CarregarLista();
}

void TfrmMarcacoes::SetExibir(int modo)
{
    m_exibir = modo == 1 ? 1 : 2;
    if (TWRegistry* reg = m_sessao.Configuracoes())
        OpExibir.Gravar(*reg, m_exibir);
    acExibirCracha->setChecked(m_exibir == 1);
    acExibirPis->setChecked(m_exibir != 1);
    CarregarLista();
}

QList<int> TfrmMarcacoes::chaves(const std::function<bool(int row)>& filtro) const
{
    QList<int> out;
    for (int row : sgMarcacoes->Selection()) {
        const int k = sgMarcacoes->RowKey(row, colInd);
        if (k > 0 && (!filtro || filtro(row)) && !out.contains(k))
            out << k;
    }
    return out;
}

bool TfrmMarcacoes::digitada(int row) const { return sgMarcacoes->RowData(row, colDigitada).toBool(); }

bool TfrmMarcacoes::desconsiderada(int row) const
{
    return sgMarcacoes->RowData(row, colStatusCod).toInt() == MARCACAO_STATUS_DESCONSIDERADO;
}

void TfrmMarcacoes::AtualizarComandos()
{
    const QList<int> todas = chaves({});
    acExcluirLancada->setEnabled(!chaves([this](int r) { return digitada(r); }).isEmpty());
    acReconsiderar->setEnabled(!chaves([this](int r) { return desconsiderada(r); }).isEmpty());
    acForcarImportacao->setEnabled(!todas.isEmpty());
    acMover->setEnabled(!todas.isEmpty());
    acMoverSemCalcular->setEnabled(!todas.isEmpty());
}

void TfrmMarcacoes::ExcluirMarcacoesLancadas()
{
    const int n = chaves({}).size();
    const QList<int> digitadas = chaves([this](int r) { return digitada(r); });
    if (digitadas.isEmpty())
        return;
    const QString pergunta = n == 1 ? QStringLiteral("Excluir o registro selecionado?")
                                    : QStringLiteral("Excluir os %1 registros selecionados?").arg(n);
    if (!ShowQuestion(pergunta))
        return;
    TEdicaoDia(m_sessao).ExcluirDigitadas(digitadas);
    anunciar(m_sessao);
}

void TfrmMarcacoes::ReconsiderarSelecionadas()
{
    const QList<int> keys = chaves([this](int r) { return desconsiderada(r); });
    if (keys.isEmpty())
        return;
    const QString pergunta = keys.size() == 1
                                 ? QStringLiteral("Reconsiderar a marcação selecionada?")
                                 : QStringLiteral("Reconsiderar as %1 marcações selecionadas?").arg(keys.size());
    if (!ShowQuestion(pergunta))
        return;
    TEdicaoDia(m_sessao).Reconsiderar(keys, true);
    anunciar(m_sessao);
    avisarForaDoApontamento(m_sessao, keys);
}

void TfrmMarcacoes::ForcarImportacao()
{
    const QList<int> keys = chaves({});
    if (keys.isEmpty())
        return;
    TEdicaoDia(m_sessao).Reconsiderar(keys, false);
    anunciar(m_sessao);
    avisarForaDoApontamento(m_sessao, keys);
}

void TfrmMarcacoes::MoverMarcacoes(bool recalcular)
{
    const QList<int> keys = chaves({});
    if (keys.isEmpty() || !EscolherFuncionario)
        return;
    const int novo = EscolherFuncionario();
    if (novo <= 0)
        return;
    if (!recalcular)
        ShowMessageFocus(QStringLiteral("O funcionário em que a marcação estava alocada e o funcionário para o qual a "
                                        "marcação foi alocada devem ser recalculados."));
    TEdicaoDia(m_sessao).MoverMarcacoes(keys, novo, recalcular);
    anunciar(m_sessao);
}
