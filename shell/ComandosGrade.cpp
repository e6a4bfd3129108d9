#include "ComandosGrade.h"

#include "Apontamento.h"
#include "BancoHoras.h"
#include "CadastroFuncionarios.h"
#include "Comandos.h"
#include "Direitos.h"
#include "EdicaoDia.h"
#include "ResultadosHtml.h"
#include "TComandosApontamento.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TWNotificador.h"
#include "TWOpcao.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"
#include "InputDialogs.h"

#include <QAction>
#include <QDir>
#include <QSet>

namespace {
const TWOpcaoTexto OpDescricaoAutomatica{"Opcoes", "Ultima descricao marcacao automatica", ""};

QString S(const char* s) { return QString::fromUtf8(s); }

// The employee-day pairs of grid rows, each once; month headings stand on a day that is not theirs.
// With a last day, day rows only, up to it.
TListaDiasApontamento diasDasLinhas(const QList<TLinhaGrade>& linhas, const QDate& ate = {})
{
    TListaDiasApontamento out;
    for (const TLinhaGrade& linha : linhas) {
        const TPunchGrid::TLinha& l = linha.Linha;
        if (l.Tipo == TPunchGrid::tpMes || (ate.isValid() && l.Tipo != TPunchGrid::tpDia))
            continue;
        if (l.Funcionario <= 0 || !l.Data.isValid() || (ate.isValid() && l.Data > ate))
            continue;
        const TDiaApontamento p{l.Funcionario, l.Data};
        if (!out.contains(p))
            out << p;
    }
    return out;
}

// The employees selected in the list, or the employee shown when none is.
TListaFuncionarios daLista(const TSelecao& s)
{
    TListaFuncionarios out = s.Lista;
    if (out.isEmpty() && s.Atual.Id > 0)
        out << s.Atual;
    return out;
}
}  // namespace

// A command of the grid: its action's name and caption, the right checked before it runs ("": none of
// its own), the launcher of the window it opens (its rights are the command's too) and what it runs.
struct TComandosGrade::TComando {
    const char* Nome;
    const char* Legenda;
    const char* Direito;
    const char* Lancador;
    std::function<void(TComandosGrade& g, const TSelecao& s)> Executar;
};

TComandosGrade::TComandosGrade(TWSessao& sessao, std::function<TSelecao()> selecao, QObject* parent)
    : QObject(parent), m_sessao(sessao), m_selecao(std::move(selecao))
{
    PerguntarTexto = [](const QString& caption, const QString& message, const QString& def) {
        return ShowInputBox(caption, message, def);
    };
    using G = TComandosGrade;
    using Sel = const TSelecao&;
    const TComando comandos[] = {
        // the context menu
        {"acApJustificar", "Justificar...", "", "AbrirAbono",
         [](G& g, Sel s) { g.abrirDosDias("AbrirAbono", s, s.Dias()); }},
        {"acApAbrirExpediente", "Abrir Expediente...", "", "AbrirExpediente",
         [](G& g, Sel s) { g.abrirExpediente(s); }},
        {"acApDefinirAlternativo", "Definir Expediente Alternativo...", "", "AbrirExpedienteDefinir",
         [](G& g, Sel s) { g.abrirDosDias("AbrirExpedienteDefinir", s, s.Dias()); }},
        {"acApExcluirAlternativo", "Excluir Expediente Alternativo", "", "",
         [](G& g, Sel s) { g.excluirExpedienteAlternativo(s); }},
        {"acApMarcarApontado", "Marcar como Apontado", Direito::MarcarComoApontado, "",
         [](G& g, Sel s) { g.marcarApontado(s, true); }},
        {"acApDesmarcarApontado", "Desmarcar como Apontado", Direito::MarcarComoApontado, "",
         [](G& g, Sel s) { g.marcarApontado(s, false); }},
        {"acApMarcarAteHoje", "Marcar como Apontado até a Data Atual", Direito::MarcarComoApontado, "",
         [](G& g, Sel s) { g.marcarApontadoAteHoje(s); }},
        {"acApAbrirAnexo", "Abrir Arquivo Anexo de Justificativa", "", "", [](G& g, Sel s) { g.abrirAnexo(s); }},
        {"acApExcluirJustificativa", "Excluir Justificativa", "", "", [](G& g, Sel s) { g.excluirJustificativa(s); }},
        {"acApMarcacoesDia", "Marcações do Dia...", "", "AbrirMarcacoesFuncionario",
         [](G& g, Sel s) {
             g.abrirDoDia("AbrirMarcacoesFuncionario", s, {{QStringLiteral("status"), MARCACOES_TODAS}});
         }},
        {"acApInclusaoMarcacoes", "Inclusão de Marcações...", "", "AbrirMarcacoesDigitar",
         [](G& g, Sel s) { g.abrirDoDia("AbrirMarcacoesDigitar", s); }},
        {"acApDesconsiderarMarcacoes", "Desconsiderar Marcações...", "", "AbrirMarcacoesDesconsiderar",
         [](G& g, Sel s) { g.abrirDoDia("AbrirMarcacoesDesconsiderar", s); }},
        {"acApAutomaticaPadrao", "Usando Descrição Padrão", Direito::InclusaoDeMarcacoes, "",
         [](G& g, Sel s) { g.marcacoesAutomaticas(s, false); }},
        {"acApAutomaticaPersonalizada", "Descrição Personalizada...", Direito::InclusaoDeMarcacoes, "",
         [](G& g, Sel s) { g.marcacoesAutomaticas(s, true); }},
        {"acApEditarJustificativaMarcacao", "Editar Justificativa de Marcação...", "", "",
         [](G& g, Sel s) { g.editarJustificativaMarcacao(s); }},
        {"acApDesconsiderarBanco", "Desconsiderar Banco Horas Automático", Direito::AdministrarBancoDeHoras, "",
         [](G& g, Sel s) { g.desconsiderarBancoAutomatico(s); }},
        {"acApLancarTudo", "Lançar Extras e Descontos", Direito::AdministrarBancoDeHoras, "",
         [](G& g, Sel s) { g.lancarTudoBanco(s); }},
        {"acApBancoExtras", "Horas Extras...", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_EXTD_MANUAL); }},
        {"acApBancoExtrasN", "Horas Extras Noturnas...", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_EXTN_MANUAL); }},
        {"acApBancoExtrasF", "Horas Extras em Folgas/Feriados...", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_EXTF_MANUAL); }},
        {"acApBancoExtrasNF", "Horas Extras Noturnas em Folgas/Feriados...", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_EXTNF_MANUAL); }},
        {"acApBancoDescontos", "Descontos...", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_DESC_MANUAL); }},
        // the employee menu
        {"acObservacao", "Observação", "", "AbrirObservacaoEdicao",
         [](G& g, Sel s) { g.abrirDosDias("AbrirObservacaoEdicao", s, s.ModoData ? QList<QDate>{s.Dia} : s.Dias()); }},
        {"acEditarObservacao", "Editar Observação", "", "AbrirObservacaoEdicao",
         [](G& g, Sel s) { g.editarObservacao(s); }},
        {"acExcluirObservacao", "Excluir Observação", "", "", [](G& g, Sel s) { g.excluirObservacao(s); }},
        {"acDesconsiderarExtras", "Desconsiderar Horas Extras", Direito::DesconsiderarHorasExtras,
         "AbrirExtrasDesconsiderar", [](G& g, Sel s) { g.desconsiderarExtras(s, false); }},
        {"acDesconsiderarQualquerExtra", "Desconsiderar Qualquer Hora Extra", Direito::DesconsiderarHorasExtras,
         "AbrirExtrasDesconsiderar", [](G& g, Sel s) { g.desconsiderarExtras(s, true); }},
        // the first tool bar; reprocessing is the period processing's right
        {"acReprocessarApontamento", "Reprocessar Apontamento", Direito::ReprocessarApontamento, "",
         [](G& g, Sel s) { g.reprocessar(s); }},
        {"acInclusaoMarcacoes", "Inclusão de Marcações", "", "AbrirMarcacoesDigitar",
         [](G& g, Sel s) { g.abrirDoDia("AbrirMarcacoesDigitar", s); }},
        {"acDesconsiderarMarcacoes", "Desconsiderar Marcações", "", "AbrirMarcacoesDesconsiderar",
         [](G& g, Sel s) { g.abrirDoDia("AbrirMarcacoesDesconsiderar", s); }},
        {"acJustificar", "Justificar", "", "AbrirAbono",
         [](G& g, Sel s) { g.abrirDosDias("AbrirAbono", s, s.Dias()); }},
        {"acLancarExtras", "Lançar Extras no Banco", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_EXTD_MANUAL); }},
        {"acLancarDescontos", "Lançar Descontos no Banco", "", "AbrirBancoHorasManual",
         [](G& g, Sel s) { g.bancoHorasManual(s, BCO_DESC_MANUAL); }},
    };
    for (const TComando& c : comandos)
        criar(c);
}

void TComandosGrade::criar(const TComando& c)
{
    const QString name = QString::fromLatin1(c.Nome);
    auto* a = new QAction(S(c.Legenda), this);
    a->setObjectName(name);
    DefinirComando(a, true, QString::fromLatin1(c.Direito), QString::fromLatin1(c.Lancador));
    connect(a, &QAction::triggered, this, [this, name] { GuardedCall([this, &name] { Executar(name); }); });
    m_execucoes.insert(name, [this, run = c.Executar](const TSelecao& s) { run(*this, s); });
    m_acoes << a;
    m_porNome.insert(name, a);
}

QAction* TComandosGrade::acao(const char* name) const { return m_porNome.value(QString::fromLatin1(name)); }

bool TComandosGrade::Executar(const QString& name)
{
    const auto run = m_execucoes.constFind(name);
    if (run == m_execucoes.constEnd())
        return false;
    const TWLogin* login = m_sessao.Login();
    if (login)
        VerificarDireitosComando(*login, Acao(name));
    const TSelecao s = m_selecao();
    if (login && login->DepartmentId > 0) {
        // every employee the command may reach (the shown one, the list's, the grid's rows) lies in the
        // user's subtree, whatever the command does with them
        QList<int> ids = IdsFuncionarios(s.Lista);
        ids << s.Atual.Id;
        for (const TLinhaGrade& l : s.Grade)
            ids << l.Linha.Funcionario;
        ids.removeIf([](int f) { return f <= 0; });
        VerificarFuncionariosPermitidos(ConexaoLancador(m_sessao), login->DepartmentId, ids);
    }
    (*run)(s);
    return true;
}

void TComandosGrade::anunciar(const QStringList& tabelas) const
{
    for (const QString& t : tabelas)
        m_sessao.Notificador().Alterado(t);
}

// ------------------------------------------------------------------ what follows the selection

void TComandosGrade::VerificarMenu() const
{
    if (const TWLogin* login = m_sessao.Login())
        login->CheckAccess(Direito::MenuDeContexto);
}

void TComandosGrade::PrepararMenu(const TSelecao& s)
{
    const QList<TLinhaGrade> sel = s.Linhas();
    const int n = int(sel.size());
    bool comExpediente = false, alternativo = false, comMarcacao = false;
    for (const TLinhaGrade& l : sel) {
        const bool exp = l.Linha.Expediente > 0;
        comExpediente = comExpediente || exp;
        alternativo = alternativo || l.Linha.TipoExpediente == 2;
        comMarcacao = comMarcacao || (exp && l.ComMarcacao);
    }
    const TLinhaGrade first = s.Primeira();
    const bool umComExpediente = n == 1 && first.Linha.Expediente > 0;
    const bool umaJustificativa = n == 1 && first.Linha.Tipo == TPunchGrid::tpJustificativa;

    acao("acApMarcarAteHoje")->setVisible(!s.ModoData);
    QAction* abrir = acao("acApAbrirExpediente");
    abrir->setVisible(umComExpediente);
    if (umComExpediente)
        abrir->setText(QStringLiteral("Abrir Expediente ") + first.CodigoExpediente + QStringLiteral("..."));
    acao("acApInclusaoMarcacoes")->setVisible(umComExpediente);
    acao("acApJustificar")->setVisible(comExpediente);
    acao("acApExcluirAlternativo")->setVisible(alternativo);
    acao("acApDesconsiderarMarcacoes")->setVisible(comMarcacao);
    for (const char* name : {"acApDefinirAlternativo", "acApMarcarApontado", "acApDesmarcarApontado"})
        acao(name)->setVisible(n > 0);
    acao("acApAbrirAnexo")->setVisible(umaJustificativa && first.ComAnexo);
    acao("acApExcluirJustificativa")->setVisible(umaJustificativa);
}

void TComandosGrade::SelecaoAlterada(const TSelecao& s)
{
    QAction* obs = acao("acObservacao");
    QAction* extras = acao("acDesconsiderarExtras");
    if (s.ModoData) {
        const QString d = s.Dia.toString(QStringLiteral("dd/MM/yyyy"));
        obs->setText(d);
        extras->setText(d);
        obs->setVisible(true);
        extras->setVisible(true);
    } else {
        const QString caption = SelectedDaysCaption(s.Dias());
        obs->setText(QStringLiteral("Para ") + caption);
        extras->setText(QStringLiteral("Desconsiderar Horas Extras em ") + caption);
        obs->setVisible(!caption.isEmpty());
        extras->setVisible(!caption.isEmpty());
    }
    const QList<TLinhaGrade> sel = s.Linhas();
    bool algumaObs = false;
    for (const TLinhaGrade& l : sel)
        algumaObs = algumaObs || l.Linha.Tipo == TPunchGrid::tpObservacao;
    acao("acExcluirObservacao")->setVisible(algumaObs);
    acao("acEditarObservacao")->setVisible(sel.size() == 1 && sel.first().Linha.Tipo == TPunchGrid::tpObservacao);
}

void TComandosGrade::SemSelecao()
{
    for (const char* name : {"acObservacao", "acExcluirObservacao", "acEditarObservacao"})
        acao(name)->setVisible(false);
}

TListaFuncionarios TComandosGrade::FuncionariosComando(const TSelecao& s) const
{
    if (s.ModoData)
        return ListaFuncionariosPorChave(ConexaoLancador(m_sessao), s.FuncionariosDasLinhas());
    return daLista(s);
}

// ------------------------------------------------------------------ the commands

void TComandosGrade::abrirDosDias(const char* launcher, const TSelecao& s, const QList<QDate>& dias)
{
    const TListaFuncionarios funcionarios = FuncionariosComando(s);
    if (!funcionarios.isEmpty() && !dias.isEmpty())
        m_sessao.Abrir(QString::fromLatin1(launcher),
                       {{QStringLiteral("funcionarios"), QVariant::fromValue(funcionarios)},
                        {QStringLiteral("dias"), QVariant::fromValue(dias)}});
}

void TComandosGrade::abrirExpediente(const TSelecao& s)
{
    if (const int expediente = s.Primeira().Linha.Expediente; expediente > 0)
        m_sessao.Abrir(QStringLiteral("AbrirExpediente"), {{QStringLiteral("chave"), expediente}});
}

void TComandosGrade::excluirExpedienteAlternativo(const TSelecao& s)
{
    const TListaFuncionarios funcionarios = FuncionariosComando(s);
    const QList<QDate> dias = s.Dias();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("Excluir o expediente alternativo dos dias selecionados?")))
        return;
    TComandosApontamento(m_sessao).ExcluirExpedienteAlternativo(funcionarios, dias);
    anunciar({QStringLiteral("dbo.hmovel"), QStringLiteral("dbo.aponta")});
}

void TComandosGrade::marcarApontado(const TSelecao& s, bool apontado)
{
    TComandosApontamento(m_sessao).MarcarApontado(diasDasLinhas(s.Linhas()), apontado);
    anunciar({QStringLiteral("dbo.calculo")});
}

void TComandosGrade::marcarApontadoAteHoje(const TSelecao& s)
{
    TComandosApontamento(m_sessao).MarcarApontado(diasDasLinhas(s.Grade, QDate::currentDate()), true);
    anunciar({QStringLiteral("dbo.calculo")});
}

void TComandosGrade::abrirAnexo(const TSelecao& s)
{
    const QList<int> keys = s.Ocorrencias(TPunchGrid::tpJustificativa);
    if (keys.isEmpty())
        return;
    const TAnexoAberto a = AbrirArquivoJustificativa(ConexaoLancador(m_sessao), keys.first());
    if (a.Arquivo.isEmpty())
        ShowMessageFocus(QStringLiteral("A justificativa não tem arquivo anexo."));
    else if (!a.Aberto)
        ShowMessageFocus(
            QStringLiteral("O arquivo anexo foi salvo em %1. Arquivos deste tipo não são abertos pelo sistema.")
                .arg(QDir::toNativeSeparators(a.Arquivo)));
}

void TComandosGrade::excluirJustificativa(const TSelecao& s)
{
    const QList<int> keys = s.Ocorrencias(TPunchGrid::tpJustificativa);
    if (keys.isEmpty() || !ShowQuestion(QStringLiteral("Excluir a justificativa selecionada?")))
        return;
    QList<int> ids;
    for (const TLinhaGrade& l : s.Linhas())
        if (l.Linha.Tipo == TPunchGrid::tpJustificativa)
            ids << l.Linha.Funcionario;
    TComandosApontamento(m_sessao).ExcluirJustificativas(ids, keys);
    anunciar({QStringLiteral("dbo.justificativas")});
}

void TComandosGrade::abrirDoDia(const char* launcher, const TSelecao& s, QVariantMap args)
{
    const QDate dia = s.PrimeiroDia();
    if (s.Atual.Id <= 0 || !dia.isValid())
        return;
    args.insert(QStringLiteral("funcionario"), s.Atual.Id);
    args.insert(QStringLiteral("nome"), s.Atual.Nome);
    args.insert(QStringLiteral("dia"), dia);
    m_sessao.Abrir(QString::fromLatin1(launcher), args);
}

void TComandosGrade::marcacoesAutomaticas(const TSelecao& s, bool personalizada)
{
    const TListaFuncionarios funcionarios = FuncionariosComando(s);
    const QList<QDate> dias = s.Dias();
    if (funcionarios.isEmpty() || dias.isEmpty())
        return;
    QString obs;
    if (personalizada) {
        TWRegistry* registro = m_sessao.Configuracoes();
        obs =
            PerguntarTexto(QStringLiteral("Marcações Automáticas"), QStringLiteral("Informe a descrição das marcações"),
                           registro ? OpDescricaoAutomatica.Ler(*registro) : QString())
                .trimmed();
        if (obs.isEmpty())
            return;
        if (registro)
            OpDescricaoAutomatica.Gravar(*registro, obs);
    }
    TEdicaoDia(m_sessao).PreencherMarcacoesAutomaticas(IdsFuncionarios(funcionarios), dias, obs);
    anunciar({QStringLiteral("dbo.marcacoes")});
}

void TComandosGrade::editarJustificativaMarcacao(const TSelecao& s)
{
    // only punch rows: the detail key of other rows is a justification or an observation
    const QList<TLinhaGrade> sel = s.Linhas();
    QList<int> marcacoes;
    QSet<QDate> datas;
    for (const TLinhaGrade& l : sel) {
        if (l.Linha.Tipo == TPunchGrid::tpOcorrencia && l.Linha.Ocorrencia > 0)
            marcacoes << l.Linha.Ocorrencia;
        datas.insert(l.Linha.Data);
    }
    if (marcacoes.isEmpty())
        return;
    const QString msg = datas.size() == 1 ? QStringLiteral("Informe a nova descrição para a marcação do dia ") +
                                                datas.begin()->toString(QStringLiteral("dd/MM/yyyy"))
                                          : QStringLiteral("Informe a nova descrição para as datas selecionadas");
    QString def = sel.first().Observacao;
    def.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QString texto = PerguntarTexto(QStringLiteral("Alteração de Justificativa"), msg, def).trimmed();
    if (texto.isEmpty())
        return;
    TComandosApontamento(m_sessao).AlterarJustificativaMarcacoes(marcacoes, texto);
    anunciar({QStringLiteral("dbo.marcacoes")});
}

void TComandosGrade::desconsiderarBancoAutomatico(const TSelecao& s)
{
    const QList<int> ids = IdsFuncionarios(FuncionariosComando(s));
    const QList<QDate> dias = s.Dias();
    if (ids.isEmpty() || dias.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("Desconsiderar o banco de horas automático nos dias selecionados?")))
        return;
    DesconsiderarBancoHorasAutomatico(m_sessao, ids, dias);
    anunciar({QStringLiteral("dbo.bcohoras")});
}

void TComandosGrade::lancarTudoBanco(const TSelecao& s)
{
    const QList<int> ids = IdsFuncionarios(FuncionariosComando(s));
    const QList<QDate> dias = s.Dias();
    if (ids.isEmpty() || dias.isEmpty())
        return;
    LancarTudoBancoHoras(m_sessao, ids, dias);
    anunciar({QStringLiteral("dbo.bcohoras")});
}

void TComandosGrade::bancoHorasManual(const TSelecao& s, int status)
{
    QDate dia;
    int func = s.Atual.Id;
    if (!s.Selecionadas.isEmpty()) {
        dia = s.PrimeiroDia();
        if (s.ModoData)
            func = s.Primeira().Linha.Funcionario;
    }
    m_sessao.Abrir(
        QStringLiteral("AbrirBancoHorasManual"),
        {{QStringLiteral("funcionario"), func}, {QStringLiteral("status"), status}, {QStringLiteral("dia"), dia}});
}

void TComandosGrade::editarObservacao(const TSelecao& s)
{
    const QList<int> keys = s.Ocorrencias(TPunchGrid::tpObservacao);
    if (keys.size() == 1)
        m_sessao.Abrir(QStringLiteral("AbrirObservacaoEdicao"), {{QStringLiteral("chave"), keys.first()}});
}

void TComandosGrade::excluirObservacao(const TSelecao& s)
{
    const QList<int> keys = s.Ocorrencias(TPunchGrid::tpObservacao);
    if (keys.isEmpty() || !ShowQuestion(SelectionQuestion(QStringLiteral("Excluir"), int(keys.size()),
                                                          QStringLiteral("registros"), QStringLiteral("registro"))))
        return;
    TComandosApontamento(m_sessao).ExcluirObservacoes(keys);
    anunciar({QStringLiteral("dbo.observacoes")});
}

void TComandosGrade::desconsiderarExtras(const TSelecao& s, bool todosOsDias)
{
    QList<QDate> dias;
    if (s.ModoData) {
        dias << s.Dia;
    } else if (!todosOsDias) {
        dias = s.Dias();
    } else {
        // every day of the grid with overtime; week totals are no day
        for (const TLinhaGrade& l : s.Grade)
            if (l.Linha.Data.isValid() && l.Linha.Tipo != TPunchGrid::tpSemana && l.ComExtras &&
                !dias.contains(l.Linha.Data))
                dias << l.Linha.Data;
    }
    abrirDosDias("AbrirExtrasDesconsiderar", s, dias);
}

void TComandosGrade::reprocessar(const TSelecao& s)
{
    // the list's employees in date mode too
    const TListaFuncionarios lista = daLista(s);
    if (lista.isEmpty())
        return;
    TComandosApontamento(m_sessao).Reprocessar(lista);
    anunciar({QStringLiteral("dbo.aponta")});
}
