#include "TfrmPropFuncionario.h"

#include "Direitos.h"
#include "ItemFuncionario.h"
#include "ui_TfrmPropFuncionario.h"

#include "ArvoreDepartamentos.h"
#include "CadastroFuncionarios.h"
#include "Cadastros.h"
#include "Documentos.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWDataControl.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWHour.h"
#include "TWLogin.h"
#include "TWProgress.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QSet>

namespace {
const QString DefinirHorario = QStringLiteral("Definir horário");
const QString Diferentes = QStringLiteral("??");

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Fills a grid and puts the window's own titles over the query's columns.
void preencher(PgConnection& conn, TWStringGrid* grid, const QString& sql, const QVariantList& params,
               const QStringList& titulos, const QString& larguras)
{
    FillGridFromSql(conn, sql, grid, QString(), larguras, true, true, true, params);
    if (grid->FixedRows() > 0)
        for (int c = 0; c < titulos.size() && c < grid->ColCount(); ++c)
            grid->setCells(c, 0, titulos[c]);
}

// A merged text: the first value sets it, a different one makes it "??".
void juntar(QString& atual, const QString& valor, bool primeiro)
{
    if (primeiro || atual == valor)
        atual = valor;
    else
        atual = Diferentes;
}
}  // namespace

TfrmPropFuncionario::TfrmPropFuncionario(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmPropFuncionario"));
    // Badges, job titles and terminals changed elsewhere show here.
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        if (tabela == QLatin1String("dbo.crachas"))
            GuardedCall([this] { CarregarCrachas(0); });
        else if (tabela == QLatin1String("dbo.cargos"))
            GuardedCall([this] { CarregarCargos(); });
        else if (tabela == QLatin1String("dbo.terminaisfuncionarios"))
            GuardedCall([this] { CarregarTerminais(); });
        else if (tabela == QLatin1String("dbo.hora"))
            GuardedCall([this] { CarregarHorarios(-1); });
        else if (tabela == QLatin1String("dbo.escalas") || tabela == QLatin1String("dbo.horaescala"))
            GuardedCall([this] { CarregarEscalas(); });
        else if (tabela == QLatin1String("dbo.parametros"))
            GuardedCall([this] { CarregarParametros(); });
    });
    setWindowTitle(QStringLiteral("Propriedades"));
    setTituloVista(QStringLiteral("Propriedades"));
    TWBindAssociateLabels(this);
    resize(600, 470);

    btHorario = {ui.btHorario0, ui.btHorario1, ui.btHorario2, ui.btHorario3,
                 ui.btHorario4, ui.btHorario5, ui.btHorario6, ui.btHorario7};
    lbHorario = {ui.lbHorario0, ui.lbHorario1, ui.lbHorario2, ui.lbHorario3,
                 ui.lbHorario4, ui.lbHorario5, ui.lbHorario6, ui.lbHorario7};

    ftFuncionarios = new TWFormTable(this);
    ftFuncionarios->setObjectName(QStringLiteral("ftFuncionarios"));
    ftFuncionarios->setTable(QStringLiteral("dbo.funcionarios"));
    ftFuncionarios->setTagField(QStringLiteral("FUNC_IND"));
    ftFuncionarios->setSaveOnlyChanged(true);
    // Several employees are saved one after the other with the same changed controls.
    ftFuncionarios->setResetFormAfterSave(false);
    ftFuncionarios->setClearFormAfterSave(false);
    ftFuncionarios->setConnection(m_sessao.Conexao());
    ftFuncionarios->OnBeforeSaveNew = [this] {
        PgConnection* conn = m_sessao.Conexao();
        const QString pis = ui.edPis->text().trimmed();
        if (!conn || pis.isEmpty() || ui.edPis->tagField().isEmpty())
            return;
        const QString msg = MensagemPisEmUso(*conn, pis);
        if (!msg.isEmpty())
            ShowError(msg);
    };
    ftFuncionarios->OnBeforeSave = [this] {
        // Every save checks the check digit of a PIS it is about to write, a new employee's or a
        // changed one: Ok and the saves asked for by the schedule and badge links alike.
        const QString invalido = pisInvalidoASalvar();
        if (!invalido.isEmpty())
            ShowErrorFocus(invalido, ui.edPis);
        // The PIS is kept as the import keeps it, so that a formatted one matches the clocks' files.
        PgConnection* conn = m_sessao.Conexao();
        if (conn && !ui.edPis->tagField().isEmpty() && !ui.edPis->text().trimmed().isEmpty())
            ui.edPis->setText(PisNormalizado(*conn, ui.edPis->text().trimmed()));
    };

    // The keys of each row (the assignment and its rotation, the badge, the terminal link) are kept
    // beside its cells as the fill read them; the commands act on those.
    ui.sgEscalas->ColIndice = 4;
    ui.sgEscalas->ColsData = {4, 5};
    ui.sgEscalas->ColGroup = 0;
    ui.sgEscalas->ColGroupDisplay = 1;
    ui.sgCrachas->ColIndice = 3;
    ui.sgCrachas->ColsData = {3};
    ui.sgTerminais->ColIndice = 1;
    ui.sgTerminais->ColsData = {1};

    // Departments indented by level (the combo's work text).
    ui.edEmpresa->setOnDrawItem([this](QPainter* p, const QRect& rect, int index, bool selected) {
        const int nivel = ui.edEmpresa->itemsWork().value(index).toInt();
        const QPalette pal = palette();
        p->fillRect(rect, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->drawText(rect.adjusted(4 + 15 * qMax(0, nivel), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    ui.edEmpresa->items().value(index));
    });

    if (PgConnection* conn = m_sessao.Conexao()) {
        const int grupo = m_sessao.GrupoAtivo();
        CarregarParametros();
        CarregarCargos();
        CarregarComboDepartamentos(*conn, grupo, ui.edEmpresa);
        // A user bound to a department places employees only inside it.
        if (const TWLogin* login = m_sessao.Login(); login && login->DepartmentId > 0) {
            QStringList items, values, work;
            for (int i = 0; i < ui.edEmpresa->itemsValues().size(); ++i)
                if (DepartamentoPermitido(*conn, ui.edEmpresa->itemsValues()[i].toInt(), login->DepartmentId)) {
                    items << ui.edEmpresa->items().value(i);
                    values << ui.edEmpresa->itemsValues()[i];
                    work << ui.edEmpresa->itemsWork().value(i);
                }
            ui.edEmpresa->setItems(items);
            ui.edEmpresa->setItemsValues(values);
            ui.edEmpresa->setItemsWork(work);
        }
        ui.cxPageControl1->setTabVisible(ui.cxPageControl1->indexOf(ui.tabsheetTerminal),
                                         !GetTerminalProgramPath(*conn, grupo).trimmed().isEmpty());
    } else {
        ui.cxPageControl1->setTabVisible(ui.cxPageControl1->indexOf(ui.tabsheetTerminal), false);
    }
    ui.cxPageControl1->setCurrentIndex(0);
    ligarComandos();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmPropFuncionario::abrirComFuncionarios(const char* launcher, QVariantMap args)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    args.insert(QStringLiteral("funcionarios"), QVariant::fromValue(ListaFuncionariosPorChave(*conn, m_funcionarios)));
    m_sessao.Abrir(QString::fromLatin1(launcher), args);
}

// The saved employees by key: the main window reloads its list and selects them.
void TfrmPropFuncionario::anunciarSalvos()
{
    QVariantList keys;
    for (int f : m_funcionarios)
        keys << f;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.funcionarios"), keys);
    if (m_diasMovidos)
        m_sessao.Notificador().Alterado(QStringLiteral("dbo.aponta"));
}

void TfrmPropFuncionario::ligarComandos()
{
    for (int n = 0; n < 8; ++n) {
        connect(btHorario[n], &QPushButton::clicked, this,
                [this, n] { GuardedCall([this, n] { btHorarioClick(n); }); });
    }
    connect(ui.btAbrirTabela, &QPushButton::clicked, this, [this] {
        const int parametro = ui.edParametro->GetValueAsInteger();
        if (parametro > 0)
            GuardedCall([this, parametro] {
                m_sessao.Abrir(QStringLiteral("AbrirParametroEdicao"), {{QStringLiteral("chave"), parametro}});
            });
    });
    connect(ui.btDefinirEscala, &QPushButton::clicked, this, [this] { GuardedCall([this] { definirEscala(); }); });
    connect(ui.btAssociarCracha, &QPushButton::clicked, this,
            [this] { GuardedCall([this] { btAssociarCrachaClick(); }); });
    connect(ui.btDefinirTerminal, &QPushButton::clicked, this, [this] { GuardedCall([this] { definirTerminal(); }); });
    connect(ui.cxPageControl1, &QTabWidget::currentChanged, this,
            [this](int p) { GuardedCall([this, p] { paginaAlterada(p); }); });

    // Pop-up menus of the three grids.
    auto menu = [this](TWStringGrid* grid, const QList<std::pair<QString, std::function<void()>>>& itens) {
        auto* m = new QMenu(grid);
        for (const auto& item : itens)
            m->addAction(item.first, this, [run = item.second] { GuardedCall(run); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, grid,
                [grid, m](const QPoint& p) { m->popup(grid->viewport()->mapToGlobal(p)); });
    };
    // The selected rows deleted and announced: every window showing the table reloads, this one too.
    auto excluir = [this](TWStringGrid* grid, const char* tabela, int coluna, const char* chave) {
        PgConnection* conn = m_sessao.Conexao();
        if (conn && DeleteSelectedGridRows(*conn, grid, QLatin1String(tabela), QString(), QStringLiteral("registros"),
                                           QStringLiteral("registro"), coluna, QLatin1String(chave)))
            m_sessao.Notificador().Alterado(QLatin1String(tabela));
    };
    auto abrirEscala = [this] {
        if (ui.sgEscalas->SelectedCount() == 1 && ui.sgEscalas->SelectedKey(5) > 0)
            m_sessao.Abrir(QStringLiteral("AbrirEscala"), {{QStringLiteral("chave"), ui.sgEscalas->SelectedKey(5)}});
    };
    menu(ui.sgEscalas, {{QStringLiteral("Definir Escala..."), [this] { definirEscala(); }},
                        {QStringLiteral("Abrir Escala..."), abrirEscala},
                        {QStringLiteral("Excluir Escala"),
                         [this, excluir] { excluir(ui.sgEscalas, "dbo.horaescala", 4, "hre_ind"); }}});
    auto propCracha = [this] {
        if (ui.sgCrachas->SelectedCount() == 1 && !m_funcionarios.isEmpty())
            m_sessao.Abrir(QStringLiteral("AbrirCrachaNovo"),
                           {{QStringLiteral("chave"), ui.sgCrachas->SelectedKey(3)},
                            {QStringLiteral("funcionario"), m_funcionarios.first()}});
    };
    auto excluirCracha = [this, excluir] {
        // Every change of a badge needs the badge right, deleting one too.
        if (const TWLogin* login = m_sessao.Login())
            login->CheckAccess(Direito::EditarCrachas);
        excluir(ui.sgCrachas, "dbo.crachas", 3, "cra_ind");
    };
    menu(ui.sgCrachas, {{QStringLiteral("Associar Crachá..."), [this] { btAssociarCrachaClick(); }},
                        {QStringLiteral("Propriedades..."), propCracha},
                        {QStringLiteral("Excluir"), excluirCracha}});
    menu(ui.sgTerminais, {{QStringLiteral("Definir Terminal..."), [this] { definirTerminal(); }},
                          {QStringLiteral("Excluir Terminal"),
                           [this, excluir] { excluir(ui.sgTerminais, "dbo.terminaisfuncionarios", 1, "trmf_ind"); }}});
    connect(ui.sgEscalas, &QAbstractItemView::doubleClicked, this, [abrirEscala] { GuardedCall(abrirEscala); });
    connect(ui.sgCrachas, &QAbstractItemView::doubleClicked, this, [propCracha] { GuardedCall(propCracha); });
}

void TfrmPropFuncionario::CarregarParametros()
{
    if (PgConnection* conn = m_sessao.Conexao())
        CarregarComboParametros(*conn, m_sessao.GrupoAtivo(), ui.edParametro);
}

void TfrmPropFuncionario::CarregarCargos()
{
    if (PgConnection* conn = m_sessao.Conexao())
        CarregarComboCargos(*conn, m_sessao.GrupoAtivo(), ui.edCargo);
}

void TfrmPropFuncionario::Abrir(const QList<int>& funcionarios, int departamento)
{
    for (int n = 0; n < 8; ++n) {
        btHorario[n]->setText(DefinirHorario);
        lbHorario[n]->clear();
    }
    PgConnection* conn = m_sessao.Conexao();
    // A user bound to a department opens only employees of his subtree, whoever asked.
    if (const TWLogin* login = m_sessao.Login(); conn && login)
        VerificarFuncionariosPermitidos(*conn, login->DepartmentId, funcionarios);
    m_funcionarios = funcionarios;
    m_departamento = departamento;
    m_progresso = false;
    if (!conn)
        return;

    // the DSR value a new employee starts with, the sheet import's, said beside the field
    const QString dsrPadrao =
        conn->scalar(QStringLiteral("SELECT to_char(dbo.fn_valor_dsr_padrao(), 'FMHH24:MI')")).toString();
    ui.lbValorDsrPadrao->setText(
        QStringLiteral("Um funcionário novo começa com %1 (as 44 horas da semana em 6 dias), também na importação de "
                       "planilha; ajuste ao valor do dia de descanso do funcionário (a sua jornada diária).")
            .arg(dsrPadrao));
    if (m_funcionarios.isEmpty()) {
        setWindowTitle(QStringLiteral("Novo funcionário"));
        setTituloVista(QStringLiteral("Novo funcionário"));
        ftFuncionarios->SetIndiceNoRead(0);
        ui.WHour1->setHour(dsrPadrao);
        ui.edEmpresa->SetValueAsInteger(departamento);
        ui.edReg->setText(ProximoRegistro(*conn, m_sessao.GrupoAtivo()));
        ui.edNome->setFocus();
        return;
    }

    setWindowTitle(QStringLiteral("Propriedades"));
    const int n = int(m_funcionarios.size());
    if (n > 1) {
        // Name, register, dates and PIS belong to one employee: neither read, saved nor named.
        for (QWidget* w : std::initializer_list<QWidget*>{ui.edReg, ui.edNome, ui.edAdm, ui.edDem, ui.edPis}) {
            TWDataControl* c = TWDataControlOf(w);
            c->setTagField(QString());
            if (QLabel* l = c->associateLabel())
                l->setEnabled(false);
            c->setAssociateLabel(nullptr);
            w->setEnabled(false);
        }
        ui.cxPageControl1->setTabVisible(ui.cxPageControl1->indexOf(ui.tabsheetCrachas), false);
        setTituloVista(QStringLiteral("%1 funcionários selecionados").arg(n));
    }

    QHash<int, QString> nomes;
    {
        QVariantList chaves;
        for (int f : m_funcionarios)
            chaves << f;
        PgResult r = conn->exec(QStringLiteral("SELECT func_ind, rtrim(func_nome) FROM dbo.funcionarios "
                                               "WHERE func_ind = ANY($1)"),
                                {PgArray(PgArray::Integer, chaves)});
        for (int i = 0; i < r.rowCount(); ++i)
            nomes.insert(r.value(i, 0).toInt(), r.value(i, 1).toString().trimmed());
    }
    if (n == 1)
        setTituloVista(nomes.value(m_funcionarios.first()));

    WaitCursor cursor;
    TWProgress progresso;
    if (n > LimiteSemProgresso) {
        progresso.Start(QStringLiteral("Abrindo Propriedades"), n, {QStringLiteral("Funcionário")});
        m_progresso = true;
    }
    for (int i = 0; i < n; ++i) {
        ftFuncionarios->setRegisterNumber(i);
        ftFuncionarios->setIndice(m_funcionarios[i]);
        if (m_progresso)
            progresso.StepDetails({nomes.value(m_funcionarios[i])});
    }
    if (m_progresso)
        progresso.Finish();
    CarregarHorarios(-1);
    CarregarEscalas();
    if (n == 1)
        CarregarCrachas(0);
}

void TfrmPropFuncionario::CarregarHorarios(int indice)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    QList<int> escopo;
    if (indice >= 0 && indice < m_funcionarios.size())
        escopo << m_funcionarios[indice];
    else if (indice < 0)
        escopo = m_funcionarios;
    const QDate vigente = m_sessao.DataAp1().isValid() ? m_sessao.DataAp2() : QDate(2050, 1, 1);
    for (int tipo = 0; tipo < 8; ++tipo) {
        QString horario, data;
        bool algum = false;
        for (int i = 0; i < escopo.size(); ++i) {
            PgResult r =
                conn->exec(QStringLiteral("SELECT rtrim(int_descricao), hr_horario, hr_datainicial FROM dbo.hora "
                                          "LEFT JOIN dbo.expedientes ON int_ind = hr_horario "
                                          "WHERE hr_func = $1 AND hr_tipo = $2 AND hr_datainicial <= $3::timestamp "
                                          "ORDER BY hr_datainicial DESC LIMIT 1"),
                           {escopo[i], tipo, vigente});
            if (r.isEmpty()) {
                juntar(horario, DefinirHorario, i == 0);
                juntar(data, QString(), i == 0);
                continue;
            }
            algum = true;
            const int codigo = r.value(0, 1).toInt();
            const QString texto = codigo == -999   ? QStringLiteral("DSR")
                                  : codigo == -990 ? QStringLiteral("Folga")
                                                   : r.value(0, 0).toString().trimmed();
            juntar(horario, texto, i == 0);
            juntar(data, r.value(0, 2).toDate().toString(QStringLiteral("dd/MM/yyyy")), i == 0);
        }
        btHorario[tipo]->setText(horario.isEmpty() ? DefinirHorario : horario);
        lbHorario[tipo]->setText(data);
        QFont f = btHorario[tipo]->font();
        f.setBold(algum);
        btHorario[tipo]->setFont(f);
    }
}

void TfrmPropFuncionario::CarregarEscalas()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionarios.isEmpty())
        return;
    preencher(*conn, ui.sgEscalas,
              QStringLiteral(
                  "SELECT coalesce(rtrim(esc_descricao), 'Escala Inexistente') AS descricao, "
                  "dbo.fn_string_expedientes_escala(hre_escala) AS escalas, hre_datainicial AS d_inicial, "
                  "hre_datafinal AS d_final, hre_ind, hre_escala FROM dbo.horaescala "
                  "LEFT JOIN dbo.escalas ON esc_ind = hre_escala WHERE hre_func = $1 ORDER BY hre_datainicial DESC"),
              {m_funcionarios.first()},
              {QStringLiteral("Descrição"), QStringLiteral("Escalas"), QStringLiteral("Data Inicial"),
               QStringLiteral("Data Final")},
              QStringLiteral("0,100%,80,80,0,0"));
}

void TfrmPropFuncionario::CarregarCrachas(int selecionar)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionarios.isEmpty())
        return;
    preencher(
        *conn, ui.sgCrachas,
        QStringLiteral("SELECT CASE WHEN cra_numero_hexa = 1 THEN upper(to_hex(cra_numero)) ELSE cra_numero::text END "
                       "AS numero, cra_datainicial AS d_inicial, cra_datafinal AS d_final, cra_ind "
                       "FROM dbo.crachas WHERE cra_func = $1 ORDER BY cra_datainicial DESC, cra_ind"),
        {m_funcionarios.first()},
        {QStringLiteral("Número"), QStringLiteral("Data Inicial"), QStringLiteral("Data Final")},
        QStringLiteral("100%,90,90,0"));
    if (selecionar > 0)
        ui.sgCrachas->SelectRowByKey(3, selecionar);
}

void TfrmPropFuncionario::CarregarTerminais(bool sempre)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionarios.isEmpty() || (!sempre && m_funcionarios.size() != 1))
        return;
    preencher(*conn, ui.sgTerminais,
              QStringLiteral(
                  "SELECT rtrim(trm_descricao) AS terminal, trmf_ind FROM dbo.terminaisfuncionarios "
                  "INNER JOIN dbo.terminais ON trm_ind = trmf_terminal WHERE trmf_func = $1 ORDER BY trm_descricao"),
              {m_funcionarios.first()}, {QStringLiteral("Terminal")}, QStringLiteral("100%,0"));
}

void TfrmPropFuncionario::paginaAlterada(int pagina)
{
    QWidget* w = ui.cxPageControl1->widget(pagina);
    if (w == ui.tabsheetCrachas)
        CarregarCrachas(0);
    else if (w == ui.tabsheetTerminal)
        CarregarTerminais();
}

void TfrmPropFuncionario::verificarDepartamentos()
{
    PgConnection* conn = m_sessao.Conexao();
    const TWLogin* login = m_sessao.Login();
    if (!conn || !login || login->DepartmentId <= 0)
        return;
    // The employees as stored now: another window may have moved one out of the user's subtree.
    VerificarFuncionariosPermitidos(*conn, login->DepartmentId, m_funcionarios);
    if (m_funcionarios.isEmpty() || ui.edEmpresa->changedByUser()) {
        const int depto = ui.edEmpresa->GetValueAsInteger();
        if (depto > 0 && !DepartamentoPermitido(*conn, depto, login->DepartmentId))
            ShowError(QStringLiteral("O departamento escolhido não pertence ao departamento do usuário."));
    }
}

void TfrmPropFuncionario::salvar()
{
    m_diasMovidos = false;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    verificarDepartamentos();
    QList<int> salvos = m_funcionarios;
    PgTransaction tx(*conn);
    // "Demissão" is one of the saved columns: a changed date moves the days with it
    m_diasMovidos = GravarDemissoes(m_sessao, m_funcionarios, [&] {
        if (salvos.isEmpty()) {
            ftFuncionarios->setRegisterNumber(0);
            ftFuncionarios->SetIndiceNoRead(0);
            ftFuncionarios->Save();
            salvos = {ftFuncionarios->Indice()};
        } else {
            for (int i = 0; i < salvos.size(); ++i) {
                ftFuncionarios->SetIndiceNoRead(salvos[i]);
                ftFuncionarios->setRegisterNumber(i);
                ftFuncionarios->Save();
            }
        }
    });
    if (salvos.size() == 1 && ui.edDem->date().isValid())
        FecharCrachasNaDemissao(*conn, salvos.first());
    tx.commit();
    if (m_funcionarios.isEmpty()) {
        m_funcionarios = salvos;
        setWindowTitle(QStringLiteral("Propriedades"));
        setTituloVista(ui.edNome->text().trimmed());
    }
}

QString TfrmPropFuncionario::pisInvalidoASalvar() const
{
    if (ui.edPis->tagField().isEmpty() || (ftFuncionarios->Indice() != 0 && !ui.edPis->changedByUser()))
        return {};
    return MensagemPisInvalido(ui.edPis->text());
}

void TfrmPropFuncionario::avisarSemParametro()
{
    const QString valor = ui.edParametro->value().trimmed();
    if (!valor.isEmpty() && ui.edParametro->itemsValues().contains(valor))
        return;
    // An unchanged combo keeps each employee's own table (several whose tables differ show none): only
    // when none of them has one is there anything to say.
    if (!m_funcionarios.isEmpty() && !ui.edParametro->changedByUser()) {
        PgConnection* conn = m_sessao.Conexao();
        QVariantList chaves;
        for (int f : m_funcionarios)
            chaves << f;
        if (!conn || conn->scalar(QStringLiteral("SELECT count(*) FROM dbo.funcionarios f JOIN dbo.parametros p ON "
                                                 "p.par_ind = f.func_tabparam WHERE f.func_ind = ANY($1)"),
                                  {PgArray(PgArray::Integer, chaves)})
                             .toInt() > 0)
            return;
    }
    const QStringList tabelas = ui.edParametro->items();
    const QString texto =
        (m_funcionarios.size() > 1 ? QStringLiteral("Os funcionários estão sem tabela de parâmetros")
                                   : QStringLiteral("O funcionário está sem tabela de parâmetros")) +
        QStringLiteral(" (\"Tabela de Parâmetros\", na página \"Apontamento\"): sem ela, o apontamento não aplica as "
                       "regras de horas extras, noturno, DSR e banco de horas da empresa, e nada do período vai para a "
                       "folha de pagamento.");
    if (tabelas.size() == 1) {
        // the group's only table: Yes takes it, No saves without
        if (ShowQuestion(texto + QStringLiteral("\n\nUsar a tabela \"%1\", a única do grupo? (Não: salvar sem "
                                                "tabela de parâmetros.)")
                                     .arg(tabelas.first().trimmed())))
            ui.edParametro->pickItem(0);
        return;
    }
    const QString onde =
        tabelas.isEmpty()
            ? QStringLiteral("\n\nO grupo ainda não tem tabela de parâmetros: crie uma em Tabelas > "
                             "Parâmetros e escolha-a aqui.")
            : QStringLiteral("\n\nEscolha uma das %1 tabelas do grupo na página \"Apontamento\".").arg(tabelas.size());
    if (ShowQuestion(texto + onde + QStringLiteral("\n\nSalvar sem tabela de parâmetros?")))
        return;
    ui.cxPageControl1->setCurrentWidget(ui.tabsheetApontamento);
    ui.edParametro->setFocus();
    Abort();
}

void TfrmPropFuncionario::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    salvarComoOk();
    validate = true;
}

void TfrmPropFuncionario::salvarComoOk()
{
    // The question comes once, when the save's own checks would pass, and before its transaction
    // opens: it may stay on screen for long.
    verificarDepartamentos();
    if (TWMissingRequiredMessage(this, 0).isEmpty() && pisInvalidoASalvar().isEmpty())
        avisarSemParametro();
    salvar();
    anunciarSalvos();
}

bool TfrmPropFuncionario::salvarNovo(const QString& pergunta, const QString& titulo)
{
    if (!m_funcionarios.isEmpty())
        return true;
    if (!ShowQuestion(pergunta, titulo))
        return false;
    salvarComoOk();
    return true;
}

void TfrmPropFuncionario::btHorarioClick(int tipo)
{
    if (tipo < 0 || tipo > 7)
        return;
    if (!salvarNovo(QStringLiteral("Para definir um horário é necessário salvar este funcionário.\n\nSalvar agora?"),
                    QStringLiteral("Aviso")))
        return;
    if (m_funcionarios.isEmpty())
        return;
    if (btHorario[tipo]->text() != DefinirHorario && m_funcionarios.size() < 2) {
        m_sessao.Abrir(QStringLiteral("AbrirHorariosPeriodos"),
                       {{QStringLiteral("funcionario"), m_funcionarios.first()}, {QStringLiteral("tipo"), tipo}});
        CarregarHorarios(-1);
        return;
    }
    abrirComFuncionarios("AbrirNovoHorarioPeriodo", {{QStringLiteral("tipo"), tipo}});
}

// A new employee is saved first, as for a schedule: the rotation belongs to his key.
void TfrmPropFuncionario::definirEscala()
{
    if (!salvarNovo(QStringLiteral("Para definir uma escala é necessário salvar este funcionário.\n\nSalvar agora?"),
                    QStringLiteral("Aviso")))
        return;
    if (!m_funcionarios.isEmpty())
        abrirComFuncionarios("AbrirNovoHorarioPeriodoEscala");
}

void TfrmPropFuncionario::definirTerminal()
{
    if (!salvarNovo(QStringLiteral("Para definir um terminal é necessário salvar este funcionário.\n\nSalvar agora?"),
                    QStringLiteral("Aviso")))
        return;
    if (!m_funcionarios.isEmpty())
        abrirComFuncionarios("AbrirTerminalAssociarFuncionario");
}

void TfrmPropFuncionario::btAssociarCrachaClick()
{
    if (const TWLogin* login = m_sessao.Login())
        login->CheckAccess(Direito::EditarCrachas);
    if (!salvarNovo(
            QStringLiteral("Para associar o crachá é necessário salvar o funcionário.\r\rDeseja salva-lo agora?"),
            QStringLiteral("Confirmação")))
        return;
    if (!m_funcionarios.isEmpty())
        m_sessao.Abrir(QStringLiteral("AbrirCrachaNovo"),
                       {{QStringLiteral("chave"), 0}, {QStringLiteral("funcionario"), m_funcionarios.first()}});
}
