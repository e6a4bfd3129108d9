#include "ComandosGrade.h"

#include "BancoHoras.h"
#include "EdicaoDia.h"
#include "Funcionarios.h"
#include "InputDialogs.h"
#include "ItemFuncionario.h"
#include "Lancadores.h"
#include "ResultadosHtml.h"
#include "TWOpcao.h"
#include "SqlHelpers.h"
#include "TComandosApontamento.h"
#include "TPunchGrid.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWLogin.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "TfrmPrincipal.h"
#include "WDialogs.h"
#include "WGridSql.h"
#include "WorkingContext.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSet>

namespace {
const TWOpcaoTexto OpDescricaoAutomatica{"Opcoes", "Ultima descricao marcacao automatica", ""};

// A launcher of one employee, with its name.
void abrirFuncionario(const char* launcher, const TFuncionario& f, QVariantMap args = {})
{
    args.insert(QStringLiteral("funcionario"), f.Id);
    args.insert(QStringLiteral("nome"), f.Nome);
    SessaoAtual().Abrir(QString::fromLatin1(launcher), args);
}

}  // namespace

TComandosGrade::TComandosGrade(TfrmPrincipal& janela)
    : w(janela), sgAponta(janela.sgAponta), sgFuncionarios(janela.sgFuncionarios), WLogin1(janela.WLogin1),
      WRegistry1(janela.WRegistry1), pmAponta(janela.pmAponta)
{
    PerguntarTexto = [](const QString& caption, const QString& message, const QString& def) {
        return ShowInputBox(caption, message, def);
    };
}

QAction* TComandosGrade::acao(const QString& name) const { return w.acao(name); }

QAction* TComandosGrade::comando(QMenu* menu, const QString& name, const QString& caption, std::function<void()> run,
                                 const char* direito)
{
    return w.comando(menu, name, caption, std::move(run), direito);
}

// ------------------------------------------------------------------ the punch grid's selection

QList<QDate> TComandosGrade::DiasSelecionados() const
{
    QList<QDate> out;
    for (int row : sgAponta->Selection()) {
        const QDate d = sgAponta->Data(row);
        if (d.isValid() && !out.contains(d))
            out << d;
    }
    return out;
}

QList<int> TComandosGrade::funcionariosSelecionados() const
{
    QList<int> out;
    for (int row : sgAponta->Selection())
        if (const int f = sgAponta->Funcionario(row); f > 0 && !out.contains(f))
            out << f;
    return out;
}

TListaFuncionarios TComandosGrade::FuncionariosComando() const
{
    TListaFuncionarios out;
    if (sgAponta->DateMode())
        return ListaFuncionariosPorChave(ConexaoAtual(), funcionariosSelecionados());
    out = FuncionariosSelecionados(sgFuncionarios);
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    if (out.isEmpty() && f.Id > 0)
        out << ItemFuncionario(f.Nome, QString(), f.DepartamentoCodigo, f.Id, f.DepartamentoId, f.DepartamentoNome);
    return out;
}

void TComandosGrade::sgApontaAfterSelectRow()
{
    TWorkingContext& ctx = WorkingContext();
    QAction* obs = acao("acObservacao");
    QAction* extras = acao("acDesconsiderarExtras");
    const QVector<int>& sel = sgAponta->Selection();
    if (sgAponta->DateMode()) {
        const QString d = ctx.DataSelecionada.toString(QStringLiteral("dd/MM/yyyy"));
        obs->setText(d);
        extras->setText(d);
        obs->setVisible(true);
        extras->setVisible(true);
        if (!sel.isEmpty()) {
            const int row = sel.first();
            ctx.FuncionarioAtual.Id = sgAponta->Funcionario(row);
            ctx.FuncionarioAtual.Nome = sgAponta->Cells(TPunchGrid::colNome, row).trimmed();
        }
    } else {
        const QString caption = SelectedDaysCaption(DiasSelecionados());
        obs->setText(QStringLiteral("Para ") + caption);
        extras->setText(QStringLiteral("Desconsiderar Horas Extras em ") + caption);
        obs->setVisible(!caption.isEmpty());
        extras->setVisible(!caption.isEmpty());
    }
    bool algumaObs = false;
    for (int row : sel)
        algumaObs = algumaObs || sgAponta->RowTipo(row) == TPunchGrid::tpObservacao;
    acao("acExcluirObservacao")->setVisible(algumaObs);
    acao("acEditarObservacao")
        ->setVisible(sel.size() == 1 && sgAponta->RowTipo(sel.first()) == TPunchGrid::tpObservacao);
}

namespace {
// A command of the grid: its action's name and caption, the right checked before it runs ("": the
// window it opens checks its own) and what it runs.
struct TComandoGrade {
    const char* Nome;
    const char* Legenda;
    const char* Direito;
    void (*Executar)(TComandosGrade& g);
};

const TComandoGrade Comandos[] = {
    // the context menu
    {"acApJustificar", "Justificar...", "", [](TComandosGrade& g) { g.justificarDias(); }},
    {"acApAbrirExpediente", "Abrir Expediente...", "", [](TComandosGrade& g) { g.AbrirExpediente(); }},
    {"acApDefinirAlternativo", "Definir Expediente Alternativo...", "",
     [](TComandosGrade& g) { g.DefinirExpedienteAlternativo(); }},
    {"acApExcluirAlternativo", "Excluir Expediente Alternativo", "",
     [](TComandosGrade& g) { g.ExcluirExpedienteAlternativo(); }},
    {"acApIrPara", "Ir para", "", [](TComandosGrade& g) { g.IrPara(); }},
    {"acApMarcarApontado", "Marcar como Apontado", "003.022", [](TComandosGrade& g) { g.MarcarApontado(1); }},
    {"acApDesmarcarApontado", "Desmarcar como Apontado", "003.022", [](TComandosGrade& g) { g.MarcarApontado(0); }},
    {"acApMarcarAteHoje", "Marcar como Apontado até a Data Atual", "003.022",
     [](TComandosGrade& g) { g.MarcarApontadoAteDataAtual(); }},
    {"acApAbrirAnexo", "Abrir Arquivo Anexo de Justificativa", "",
     [](TComandosGrade& g) { g.AbrirAnexoJustificativa(); }},
    {"acApExcluirJustificativa", "Excluir Justificativa", "", [](TComandosGrade& g) { g.ExcluirJustificativa(); }},
    {"acApMarcacoesDia", "Marcações do Dia...", "", [](TComandosGrade& g) { g.MarcacoesDoDia(); }},
    {"acApInclusaoMarcacoes", "Inclusão de Marcações...", "", [](TComandosGrade& g) { g.InclusaoMarcacoes(); }},
    {"acApDesconsiderarMarcacoes", "Desconsiderar Marcações...", "",
     [](TComandosGrade& g) { g.DesconsiderarMarcacoes(); }},
    {"acApAutomaticaPadrao", "Usando Descrição Padrão", "003.004",
     [](TComandosGrade& g) { g.MarcacoesAutomaticas(false); }},
    {"acApAutomaticaPersonalizada", "Descrição Personalizada...", "003.004",
     [](TComandosGrade& g) { g.MarcacoesAutomaticas(true); }},
    {"acApEditarJustificativaMarcacao", "Editar Justificativa de Marcação...", "",
     [](TComandosGrade& g) { g.EditarJustificativaMarcacao(); }},
    {"acApDesconsiderarBanco", "Desconsiderar Banco Horas Automático", "003.007",
     [](TComandosGrade& g) { g.desconsiderarBancoAutomatico(); }},
    {"acApLancarTudo", "Lançar Extras e Descontos", "003.007", [](TComandosGrade& g) { g.lancarTudoBanco(); }},
    {"acApBancoExtras", "Horas Extras...", "", [](TComandosGrade& g) { g.bancoHorasManual(71); }},
    {"acApBancoExtrasN", "Horas Extras Noturnas...", "", [](TComandosGrade& g) { g.bancoHorasManual(72); }},
    {"acApBancoExtrasF", "Horas Extras em Folgas/Feriados...", "", [](TComandosGrade& g) { g.bancoHorasManual(73); }},
    {"acApBancoExtrasNF", "Horas Extras Noturnas em Folgas/Feriados...", "",
     [](TComandosGrade& g) { g.bancoHorasManual(74); }},
    {"acApBancoDescontos", "Descontos...", "", [](TComandosGrade& g) { g.bancoHorasManual(81); }},
    {"acApColunas", "Visualização de Colunas...", "", [](TComandosGrade& g) { g.VisualizacaoColunas(); }},
    // the employee menu
    {"acObservacao", "Observação", "", [](TComandosGrade& g) { g.NovaObservacao(); }},
    {"acEditarObservacao", "Editar Observação", "", [](TComandosGrade& g) { g.EditarObservacao(); }},
    {"acExcluirObservacao", "Excluir Observação", "", [](TComandosGrade& g) { g.ExcluirObservacao(); }},
    {"acDesconsiderarExtras", "Desconsiderar Horas Extras", "003.020",
     [](TComandosGrade& g) { g.DesconsiderarExtras(1); }},
    {"acDesconsiderarQualquerExtra", "Desconsiderar Qualquer Hora Extra", "003.020",
     [](TComandosGrade& g) { g.DesconsiderarExtras(2); }},
    // the first tool bar
    {"acReprocessarApontamento", "Reprocessar Apontamento", "", [](TComandosGrade& g) { g.ReprocessarApontamento(); }},
    {"acInclusaoMarcacoes", "Inclusão de Marcações", "", [](TComandosGrade& g) { g.InclusaoMarcacoes(); }},
    {"acDesconsiderarMarcacoes", "Desconsiderar Marcações", "", [](TComandosGrade& g) { g.DesconsiderarMarcacoes(); }},
    {"acJustificar", "Justificar", "", [](TComandosGrade& g) { g.justificarDias(); }},
    {"acLancarExtras", "Lançar Extras no Banco", "", [](TComandosGrade& g) { g.bancoHorasManual(71); }},
    {"acLancarDescontos", "Lançar Descontos no Banco", "", [](TComandosGrade& g) { g.bancoHorasManual(81); }},
};

// The context menu by command name: "-" a separator, ">" a submenu (its object name, "|", its caption)
// that runs to "<".
const char* const MenuAponta[] = {"acApJustificar",
                                  "acApAbrirExpediente",
                                  "acApDefinirAlternativo",
                                  "acApExcluirAlternativo",
                                  "-",
                                  "acApIrPara",
                                  "acApMarcarApontado",
                                  "acApDesmarcarApontado",
                                  "acApMarcarAteHoje",
                                  "-",
                                  "acApAbrirAnexo",
                                  "acApExcluirJustificativa",
                                  "-",
                                  "acApMarcacoesDia",
                                  "acApInclusaoMarcacoes",
                                  "acApDesconsiderarMarcacoes",
                                  ">mnApMarcacoesAutomaticas|Marcações Automáticas",
                                  "acApAutomaticaPadrao",
                                  "acApAutomaticaPersonalizada",
                                  "<",
                                  "acApEditarJustificativaMarcacao",
                                  ">mnApBancoHoras|Banco de Horas",
                                  "acApDesconsiderarBanco",
                                  "acApLancarTudo",
                                  "-",
                                  "acApBancoExtras",
                                  "acApBancoExtrasN",
                                  "acApBancoExtrasF",
                                  "acApBancoExtrasNF",
                                  "acApBancoDescontos",
                                  "<",
                                  "-",
                                  "acApColunas"};

// Opening the context menu at all.
const char* const DireitoMenu = "003.019";
}  // namespace

void TComandosGrade::CriarComandos()
{
    for (const TComandoGrade& c : Comandos)
        comando(
            nullptr, QString::fromLatin1(c.Nome), QString::fromUtf8(c.Legenda),
            [this, run = c.Executar] { run(*this); }, c.Direito);
}

void TComandosGrade::CriarMenu()
{
    pmAponta = new QMenu(&w);
    pmAponta->setObjectName(QStringLiteral("pmAponta"));
    QMenu* m = pmAponta;
    for (const char* item : MenuAponta) {
        const QString nome = QString::fromUtf8(item);
        if (nome == QLatin1String("-")) {
            m->addSeparator();
        } else if (nome.startsWith(QLatin1Char('>'))) {
            m = pmAponta->addMenu(nome.section(QLatin1Char('|'), 1));
            m->setObjectName(nome.mid(1).section(QLatin1Char('|'), 0, 0));
            w.Acoes.insert(m->objectName(), m->menuAction());
        } else if (nome == QLatin1String("<")) {
            m = pmAponta;
        } else {
            w.adicionar(m, acao(nome));
        }
    }
}

void TComandosGrade::AbrirExpediente()
{
    const int expediente =
        sgAponta->Selection().isEmpty() ? 0 : sgAponta->Linha(sgAponta->Selection().first()).Expediente;
    if (expediente > 0)
        SessaoAtual().Abrir(QStringLiteral("AbrirExpediente"), {{QStringLiteral("chave"), expediente}});
}

void TComandosGrade::DefinirExpedienteAlternativo()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias = DiasSelecionados();
    if (!funcionarios.isEmpty() && !dias.isEmpty())
        SessaoAtual().Abrir(QStringLiteral("AbrirExpedienteDefinir"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                             {QStringLiteral("dias"), QVariant::fromValue(dias)}});
}

bool TComandosGrade::pmApontaAbrir(const QPoint& globalPos)
{
    WLogin1.CheckAccess(QString::fromLatin1(DireitoMenu));
    pmApontaPrepare();
    pmAponta->popup(globalPos);
    return true;
}

void TComandosGrade::pmApontaPrepare()
{
    const QVector<int>& sel = sgAponta->Selection();
    const bool dateMode = sgAponta->DateMode();
    const int n = sel.size();
    auto intInd = [this](int row) { return sgAponta->Linha(row).Expediente; };
    bool comExpediente = false, alternativo = false, comMarcacao = false;
    for (int row : sel) {
        const bool exp = intInd(row) > 0;
        comExpediente = comExpediente || exp;
        alternativo = alternativo || sgAponta->Linha(row).TipoExpediente == 2;
        if (exp)
            for (int i = 0; i < 4; ++i)
                comMarcacao = comMarcacao || !sgAponta->Cells(TPunchGrid::colMarcacao1 + i, row).trimmed().isEmpty();
    }
    const int first = n > 0 ? sel.first() : -1;
    const bool umComExpediente = n == 1 && intInd(first) > 0;
    const bool umaJustificativa = n == 1 && sgAponta->RowTipo(first) == TPunchGrid::tpJustificativa;

    QAction* ir = acao("acApIrPara");
    ir->setVisible(dateMode);
    ir->setText(QStringLiteral("Ir para ") +
                (first >= 0 ? TextoComoRotulo(sgAponta->Cells(TPunchGrid::colNome, first).trimmed()) : QString()));
    acao("acApMarcarAteHoje")->setVisible(!dateMode);
    QAction* abrir = acao("acApAbrirExpediente");
    abrir->setVisible(umComExpediente);
    if (umComExpediente)
        abrir->setText(QStringLiteral("Abrir Expediente ") + sgAponta->CodigoExpediente(first) + QStringLiteral("..."));
    acao("acApInclusaoMarcacoes")->setVisible(umComExpediente);
    acao("acApJustificar")->setVisible(comExpediente);
    acao("acApExcluirAlternativo")->setVisible(alternativo);
    acao("acApDesconsiderarMarcacoes")->setVisible(comMarcacao);
    for (const char* name : {"acApDefinirAlternativo", "mnApBancoHoras", "acApMarcarApontado", "acApDesmarcarApontado"})
        acao(QString::fromLatin1(name))->setVisible(n > 0);
    acao("acApAbrirAnexo")
        ->setVisible(umaJustificativa && !sgAponta->Cells(TPunchGrid::colArquivo, first).trimmed().isEmpty());
    acao("acApExcluirJustificativa")->setVisible(umaJustificativa);
}

// ------------------------------------------------------------------ commands of the punch grid

void TComandosGrade::ExcluirExpedienteAlternativo()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias = DiasSelecionados();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("Excluir o expediente alternativo dos dias selecionados?")))
        return;
    TComandosApontamento(SessaoAtual()).ExcluirExpedienteAlternativo(funcionarios, dias);
    w.AtualizarApontamento();
    anunciar({QStringLiteral("dbo.hmovel"), QStringLiteral("dbo.aponta")});
}

void TComandosGrade::IrPara()
{
    if (!sgAponta->DateMode() || sgAponta->SelectedCount() == 0)
        return;
    const int row = sgAponta->Selection().first();
    const int func = sgAponta->Funcionario(row);
    const QDate dia = sgAponta->Data(row);
    if (func <= 0)
        return;
    int listRow = -1;
    for (int r = sgFuncionarios->FixedRows(); r < sgFuncionarios->RowCount(); ++r)
        if (sgFuncionarios->Cells(3, r).trimmed().toInt() == func)
            listRow = r;
    if (listRow >= 0) {
        sgFuncionarios->SelectRow(listRow);  // shows the employee's period
    } else {
        // an employee of a sub-department the list does not show: the same view without the list row
        TWorkingContext& ctx = WorkingContext();
        const TItemFuncionario item = ListaFuncionariosPorChave(ConexaoAtual(), {func}).value(0);
        TFuncionario& f = ctx.FuncionarioAtual;
        f.Id = func;
        f.Nome = item.Nome;
        f.DepartamentoCodigo = item.DepartamentoCodigo;
        f.DepartamentoId = item.DepartamentoId;
        f.DepartamentoNome = item.DepartamentoNome;
        ctx.DataSelecionada = QDate();
        w.edDataAp->setText(QString());
        ComboRecentesFuncionario(w.edFuncionarios, f);
        w.ExibirFuncionario();
    }
    if (sgAponta->DateMode())
        return;
    for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
        if (sgAponta->RowTipo(r) == TPunchGrid::tpDia && sgAponta->Data(r) == dia) {
            sgAponta->SelectRow(r);
            break;
        }
}

void TComandosGrade::anunciar(const QStringList& tabelas)
{
    w.m_anunciando = true;
    for (const QString& t : tabelas)
        SessaoAtual().Notificador().Alterado(t);
    w.m_anunciando = false;
}

void TComandosGrade::recarregarAposMarcar()
{
    const TListaFuncionarios entries = FuncionariosSelecionados(sgFuncionarios);
    w.AtualizarApontamento();
    w.CarregarFuncionarios();
    w.m_carregando = true;
    w.SelecionarFuncionarios(entries);
    w.m_carregando = false;
}

void TComandosGrade::justificarDias()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias = DiasSelecionados();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    SessaoAtual().Abrir(QStringLiteral("AbrirAbono"),
                        {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                         {QStringLiteral("dias"), QVariant::fromValue(dias)}});
}

void TComandosGrade::bancoHorasManual(int status)
{
    const QVector<int>& sel = sgAponta->Selection();
    QDate dia;
    int func = WorkingContext().FuncionarioAtual.Id;
    if (!sel.isEmpty()) {
        dia = DiaPrimeiraLinha();
        if (sgAponta->DateMode())
            func = sgAponta->Funcionario(sel.first());
    }
    SessaoAtual().Abrir(
        QStringLiteral("AbrirBancoHorasManual"),
        {{QStringLiteral("funcionario"), func}, {QStringLiteral("status"), status}, {QStringLiteral("dia"), dia}});
}

void TComandosGrade::lancarTudoBanco()
{
    const QList<int> ids = IdsFuncionarios(FuncionariosComando());
    const QList<QDate> dias = DiasSelecionados();
    if (ids.isEmpty() || dias.isEmpty())
        return;
    LancarTudoBancoHoras(SessaoAtual(), ids, dias);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}

void TComandosGrade::desconsiderarBancoAutomatico()
{
    const QList<int> ids = IdsFuncionarios(FuncionariosComando());
    const QList<QDate> dias = DiasSelecionados();
    if (ids.isEmpty() || dias.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("Desconsiderar o banco de horas automático nos dias selecionados?")))
        return;
    DesconsiderarBancoHorasAutomatico(SessaoAtual(), ids, dias);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}

namespace {
// The employee-day pairs of grid rows, each once; month headings stand on a day that is not theirs.
TListaDiasApontamento diasDasLinhas(const TPunchGrid* g, const QList<int>& rows, const QDate& ate = {})
{
    TListaDiasApontamento out;
    for (int row : rows) {
        const int tipo = g->RowTipo(row);
        if (tipo == TPunchGrid::tpMes || (ate.isValid() && tipo != TPunchGrid::tpDia))
            continue;
        const int func = g->Funcionario(row);
        const QDate d = g->Data(row);
        if (func <= 0 || !d.isValid() || (ate.isValid() && d > ate))
            continue;
        const TDiaApontamento p{func, d};
        if (!out.contains(p))
            out << p;
    }
    return out;
}

// The occurrence keys (justification, observation) of the selected rows of one kind.
QList<int> chavesSelecionadas(const TPunchGrid* g, int tipo)
{
    QList<int> keys;
    for (int row : g->Selection())
        if (g->RowTipo(row) == tipo) {
            const int k = g->Ocorrencia(row);
            if (k > 0)
                keys << k;
        }
    return keys;
}
}  // namespace

void TComandosGrade::MarcarApontado(int tag)
{
    const QVector<int>& sel = sgAponta->Selection();
    TComandosApontamento(SessaoAtual())
        .MarcarApontado(diasDasLinhas(sgAponta, QList<int>(sel.begin(), sel.end())), tag != 0);
    recarregarAposMarcar();
    anunciar({QStringLiteral("dbo.calculo")});
}

void TComandosGrade::MarcarApontadoAteDataAtual()
{
    TWorkingContext& ctx = WorkingContext();
    ctx.DataAtual = QDate::currentDate();
    QList<int> rows;
    for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r)
        rows << r;
    TComandosApontamento(SessaoAtual()).MarcarApontado(diasDasLinhas(sgAponta, rows, ctx.DataAtual), true);
    recarregarAposMarcar();
    anunciar({QStringLiteral("dbo.calculo")});
}

void TComandosGrade::ExcluirJustificativa()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpJustificativa);
    if (keys.isEmpty() || !ShowQuestion(QStringLiteral("Excluir a justificativa selecionada?")))
        return;
    QList<int> ids;
    for (int row : sgAponta->Selection())
        if (sgAponta->RowTipo(row) == TPunchGrid::tpJustificativa)
            ids << sgAponta->Funcionario(row);
    TComandosApontamento(SessaoAtual()).ExcluirJustificativas(ids, keys);
    w.AtualizarApontamento();
    anunciar({QStringLiteral("dbo.justificativas")});
}

void TComandosGrade::EditarJustificativaMarcacao()
{
    // only punch rows: the occurrence key of other rows is a justification or an observation
    QList<int> rows;
    for (int row : sgAponta->Selection())
        if (sgAponta->RowTipo(row) == TPunchGrid::tpOcorrencia && sgAponta->Ocorrencia(row) > 0)
            rows << row;
    if (rows.isEmpty())
        return;
    QSet<QDate> datas;
    for (int row : sgAponta->Selection())
        datas.insert(sgAponta->Data(row));
    const QString msg = datas.size() == 1 ? QStringLiteral("Informe a nova descrição para a marcação do dia ") +
                                                datas.begin()->toString(QStringLiteral("dd/MM/yyyy"))
                                          : QStringLiteral("Informe a nova descrição para as datas selecionadas");
    QString def = sgAponta->Cells(TPunchGrid::colOcorrenciaObs, sgAponta->Selection().first());
    def.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QString texto = PerguntarTexto(QStringLiteral("Alteração de Justificativa"), msg, def).trimmed();
    if (texto.isEmpty())
        return;
    QList<int> marcacoes;
    for (int row : rows)
        marcacoes << sgAponta->Ocorrencia(row);
    TComandosApontamento(SessaoAtual()).AlterarJustificativaMarcacoes(marcacoes, texto);
    for (int row : rows)
        sgAponta->setCells(TPunchGrid::colOcorrenciaObs, row, texto);
    sgAponta->viewport()->update();
    anunciar({QStringLiteral("dbo.marcacoes")});
}

void TComandosGrade::VisualizacaoColunas() { sgAponta->ChooseColumns(QStringLiteral("Visualização de Colunas")); }

void TComandosGrade::ExcluirObservacao()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpObservacao);
    if (keys.isEmpty() || !ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), keys.size(),
                                                          QStringLiteral("registros"), QStringLiteral("registro"))))
        return;
    TComandosApontamento(SessaoAtual()).ExcluirObservacoes(keys);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.observacoes"));
}

QDate TComandosGrade::DiaPrimeiraLinha() const
{
    const QVector<int>& sel = sgAponta->Selection();
    if (sel.isEmpty())
        return {};
    return sgAponta->Data(sel.first());
}

void TComandosGrade::InclusaoMarcacoes()
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    const QDate dia = DiaPrimeiraLinha();
    if (f.Id > 0 && dia.isValid())
        abrirFuncionario("AbrirMarcacoesDigitar", f, {{QStringLiteral("dia"), dia}});
}

void TComandosGrade::DesconsiderarMarcacoes()
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    const QDate dia = DiaPrimeiraLinha();
    if (f.Id > 0 && dia.isValid())
        abrirFuncionario("AbrirMarcacoesDesconsiderar", f, {{QStringLiteral("dia"), dia}});
}

void TComandosGrade::NovaObservacao()
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias =
        sgAponta->DateMode() ? QList<QDate>{WorkingContext().DataSelecionada} : DiasSelecionados();
    if (!funcionarios.isEmpty() && !dias.isEmpty())
        SessaoAtual().Abrir(QStringLiteral("AbrirObservacaoEdicao"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                             {QStringLiteral("dias"), QVariant::fromValue(dias)}});
}

void TComandosGrade::EditarObservacao()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpObservacao);
    if (keys.size() == 1)
        SessaoAtual().Abrir(QStringLiteral("AbrirObservacaoEdicao"), {{QStringLiteral("chave"), keys.first()}});
}

void TComandosGrade::DesconsiderarExtras(int tag)
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    QList<QDate> dias;
    if (sgAponta->DateMode()) {
        dias << WorkingContext().DataSelecionada;
    } else if (tag == 1) {
        dias = DiasSelecionados();
    } else {
        // every day of the grid with overtime (APO_EXTRA, APO_EXTRAN); week totals are no day
        constexpr int colExtra = 19, colExtraN = 20;
        for (int r = sgAponta->FixedRows(); r < sgAponta->RowCount(); ++r) {
            const QDate d = sgAponta->Data(r);
            if (!d.isValid() || sgAponta->RowTipo(r) == TPunchGrid::tpSemana || dias.contains(d))
                continue;
            if (sgAponta->Cells(colExtra, r).trimmed().isEmpty() && sgAponta->Cells(colExtraN, r).trimmed().isEmpty())
                continue;
            dias << d;
        }
    }
    if (!funcionarios.isEmpty() && !dias.isEmpty())
        SessaoAtual().Abrir(QStringLiteral("AbrirExtrasDesconsiderar"),
                            {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                             {QStringLiteral("dias"), QVariant::fromValue(dias)}});
}

void TComandosGrade::AbrirAnexoJustificativa()
{
    const QList<int> keys = chavesSelecionadas(sgAponta, TPunchGrid::tpJustificativa);
    if (keys.isEmpty())
        return;
    const TAnexoAberto a = AbrirArquivoJustificativa(ConexaoAtual(), keys.first());
    if (a.Arquivo.isEmpty())
        ShowMessageFocus(QStringLiteral("A justificativa não tem arquivo anexo."));
    else if (!a.Aberto)
        ShowMessageFocus(
            QStringLiteral("O arquivo anexo foi salvo em %1. Arquivos deste tipo não são abertos pelo sistema.")
                .arg(QDir::toNativeSeparators(a.Arquivo)));
}

void TComandosGrade::MarcacoesAutomaticas(bool personalizada)
{
    const TListaFuncionarios funcionarios = FuncionariosComando();
    const QList<QDate> dias = DiasSelecionados();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    QString obs;
    if (personalizada) {
        obs = PerguntarTexto(QStringLiteral("Marcações Automáticas"),
                             QStringLiteral("Informe a descrição das marcações"), OpDescricaoAutomatica.Ler(WRegistry1))
                  .trimmed();
        if (obs.isEmpty())
            return;
        OpDescricaoAutomatica.Gravar(WRegistry1, obs);
    }
    TEdicaoDia(SessaoAtual()).PreencherMarcacoesAutomaticas(IdsFuncionarios(funcionarios), dias, obs);
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.marcacoes"));
}

void TComandosGrade::MarcacoesDoDia()
{
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    const QDate dia = DiaPrimeiraLinha();
    if (f.Id > 0 && dia.isValid())
        abrirFuncionario("AbrirMarcacoesFuncionario", f,
                         {{QStringLiteral("status"), 100}, {QStringLiteral("dia"), dia}});
}

void TComandosGrade::ReprocessarApontamento()
{
    TListaFuncionarios lista = FuncionariosSelecionados(sgFuncionarios);
    const TFuncionario& f = WorkingContext().FuncionarioAtual;
    if (lista.isEmpty() && f.Id > 0)
        lista << ItemFuncionario(f.Nome, QString(), f.DepartamentoCodigo, f.Id, f.DepartamentoId, f.DepartamentoNome);
    if (lista.isEmpty())
        return;
    TComandosApontamento(SessaoAtual()).Reprocessar(lista);
    if (WorkingContext().DataSelecionada.isValid())
        w.AtualizarApontamento();
    else if (WorkingContext().FuncionarioAtual.Id > 0)
        w.ExibirFuncionario();
}

void TComandosGrade::LocalizarFuncData(bool doInicio)
{
    const QString text = w.edPesquisarFuncData->text().trimmed();
    if (text.isEmpty())
        return;
    if (doInicio)
        sgAponta->ClearSelection();
    sgAponta->FindText(TPunchGrid::colNome, text, true);
}
