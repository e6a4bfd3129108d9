/*
 * Supplies the list of schedules with its commands, and the descriptors of two related lists, the
 * rotations and the schedules assigned to an employee. Each descriptor joins a query to its
 * columns, rights, delete check and open commands, and the list window works from it; the column
 * indexes must follow the order of the SELECT. The schedules window adds copying, switching the
 * interval options of the selected rows and choosing how schedules are displayed. Its writes go
 * through the database helpers, then reload the list and announce "dbo.expedientes", so that other
 * windows refresh as well.
 */
#include "TfrmExpedientes.h"

#include "Direitos.h"
#include "Expedientes.h"
#include "PgConnection.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
// Eighteen columns in the order descritor() declares them: code and description, fourteen hidden
// ones ending in int_ind at index 15, then the times and options texts. A fixed schedule of 08:00,
// 12:00, 13:00 and 17:00 reads "[08:00  12:00]   [13:00  17:00]", and one with a single period
// only the first bracket. The coalesce calls matter because one NULL time would make the whole
// text NULL, while concat_ws skips the options that are off and leaves no stray commas. Ordering
// by type first keeps the rows of a type together.
const char* const kSql =
    "SELECT lpad(int_cod::text, 3, '0'), rtrim(int_descricao) AS int_descricao, btrim(int_hv), "
    "to_char(int_hora1, 'HH24:MI'), to_char(int_hora2, 'HH24:MI'), to_char(int_hora3, 'HH24:MI'), to_char(int_hora4, "
    "'HH24:MI'), "
    "int_calcextra, int_calcextrafer, int_tipotempo, int_compensarintervalo, int_intervalo_auto, "
    "(CASE int_tipotempo WHEN 'F' THEN 'Expediente Fixo' WHEN 'V' THEN 'Expediente Variável' END), "
    "int_periodo_unico, 0, int_ind, "
    "(CASE WHEN int_tipotempo = 'V' THEN '[' || btrim(coalesce(int_hv, '')) || ']' "
    "      ELSE '[' || coalesce(to_char(int_hora1, 'HH24:MI'), '') || '  ' || coalesce(to_char(int_hora2, 'HH24:MI'), "
    "'') || ']' "
    "           || CASE WHEN int_periodo_unico = 1 THEN '' ELSE '   [' || coalesce(to_char(int_hora3, 'HH24:MI'), '') "
    "|| '  ' "
    "                || coalesce(to_char(int_hora4, 'HH24:MI'), '') || ']' END END), "
    "concat_ws(', ', CASE WHEN int_calcextra = 1 THEN 'Extra' END, CASE WHEN int_calcextrafer = 1 THEN 'Extra em "
    "Folgas/Feriados' END, "
    "          CASE WHEN int_compensarintervalo = 1 THEN 'Compensa no Intervalo' END, "
    "          CASE WHEN int_intervalo_auto = 1 THEN 'Intervalo Pré-Assinalado' END) "
    "FROM dbo.expedientes WHERE int_grupo = $1 ORDER BY int_tipotempo, int_cod";

// Shows why a row cannot be deleted and ends the command. A long history is cut: the first lines
// tell the clerk where to look.
void recusarExclusao(const QString& texto, const QString& descricao, const QStringList& usos)
{
    // With 30 uses the message shows 25 lines and then "... e mais 5".
    constexpr int maximo = 25;
    QStringList linhas = usos.mid(0, maximo);
    if (usos.size() > maximo)
        linhas << QStringLiteral("... e mais %1").arg(usos.size() - maximo);
    ShowError(texto + QStringLiteral("\n\n") + descricao + QStringLiteral(":\n") + linhas.join(QLatin1Char('\n')));
}

// Refused with the list of what names each schedule.
void recusarUsados(PgConnection& conn, const QList<int>& keys)
{
    // Receives the whole selection at once and stops at the first schedule in use, naming it by
    // its description.
    for (int k : keys) {
        const QStringList usos = UsosExpediente(conn, k);
        if (usos.isEmpty())
            continue;
        const QString descricao =
            conn.scalar(QStringLiteral("SELECT rtrim(int_descricao) FROM dbo.expedientes WHERE int_ind = $1"), {k})
                .toString();
        recusarExclusao(QStringLiteral("Os funcionários a seguir usam o expediente, não é possível excluir"), descricao,
                        usos);
    }
}

TWListDescriptor descritor(TWSessao& sessao)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmExpedientes");
    d.Caption = QStringLiteral("Tabelas");
    d.Title = QStringLiteral("Expedientes");
    d.GridName = QStringLiteral("sgExpedientes");
    d.Conn = sessao.Conexao();
    d.Sql = QString::fromUtf8(kSql);
    // The group is asked for through the session when the parameters are needed, not fixed when
    // the descriptor is built. The session is captured by reference and has to outlive the list.
    d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
    const QString oculta = QStringLiteral("0");
    d.Columns = {{QStringLiteral("Código"), QStringLiteral("50"), QStringLiteral("R")},
                 {QStringLiteral("Descrição"), QStringLiteral("50%"), QStringLiteral("L")}};
    // Zero-width columns keep the values in the grid's cells without showing them. Their number
    // must match the SELECT, or the two visible columns after them and the key would be read from
    // the wrong place.
    for (int c = 2; c <= 15; ++c)
        d.Columns.append({QString(), oculta, QStringLiteral("L")});
    d.Columns.append({QStringLiteral("Horários"), QStringLiteral("190"), QStringLiteral("L")});
    d.Columns.append({QStringLiteral("Opções"), QStringLiteral("50%"), QStringLiteral("L")});
    d.KeyColumn = TfrmExpedientes::colChave;
    d.GroupColumn = TfrmExpedientes::colGrupo;
    d.Table = QStringLiteral("dbo.expedientes");
    d.KeyField = QStringLiteral("int_ind");
    d.EditRight = Direito::EditarExpedientes;
    d.DeleteRight = Direito::EditarExpedientes;
    d.Login = sessao.Login();
    d.Notifier = &sessao.Notificador();
    // Installed only with a connection, since the check dereferences it.
    if (PgConnection* conn = sessao.Conexao())
        d.BeforeDelete = [conn](const QList<int>& keys) { recusarUsados(*conn, keys); };
    // Existing rows of both types open through the same command, which gets just the key. New rows
    // need a command per type, as there is no row yet to tell the type; the variable one is added
    // by the window.
    d.Edit = [&sessao](int chave) {
        sessao.Abrir(QStringLiteral("AbrirExpediente"), {{QStringLiteral("chave"), chave}});
    };
    d.NewCaption = QStringLiteral("Novo Horário Fixo");
    d.New = [&sessao] { sessao.Abrir(QStringLiteral("AbrirHorarioFixo"), {{QStringLiteral("chave"), 0}}); };
    d.PrintTitle = QStringLiteral("Expedientes");
    return d;
}
}  // namespace

TfrmExpedientes::TfrmExpedientes(TWSessao& sessao, QWidget* parent) : TWListWindow(parent), m_sessao(sessao)
{
    // Comes before the toolbar, menu and commands of the list are looked up and extended below.
    Configure(descritor(m_sessao));
    resize(980, 480);

    // Makes a named action whose handler runs inside GuardedCall. The window is its parent and so
    // deletes it; the object name is what it can be found by.
    auto novaAcao = [this](const QString& nome, const QString& texto, std::function<void()> f) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [f = std::move(f)] { GuardedCall(f); });
        return a;
    };
    acNovoVariavel = novaAcao(QStringLiteral("acNovoVariavel"), QStringLiteral("Novo Horário Variável"), [this] {
        m_sessao.Abrir(QStringLiteral("AbrirHorarioVariavel"), {{QStringLiteral("chave"), 0}});
    });
    QMenu* pmLista = PopupMenu();
    QAction* acExcluir = Command(QStringLiteral("acExcluir"));
    // Placed before the properties command on the toolbar and before the second entry of the menu.
    // If the menu has fewer than two entries, value(1) gives null and insertAction appends
    // instead.
    toolBar()->insertAction(Command(QStringLiteral("acPropriedades")), acNovoVariavel);
    pmLista->insertAction(pmLista->actions().value(1), acNovoVariavel);

    acCopiar = novaAcao(QStringLiteral("acCopiar"), QStringLiteral("Novo Copiado..."), [this] { acCopiarExecute(); });
    // The same action sits on the toolbar and in the menu, so atualizarCopia changes its text and
    // state in both at once.
    toolBar()->insertAction(acExcluir, acCopiar);
    pmLista->insertAction(acExcluir, acCopiar);

    QMenu* compensar = new QMenu(QStringLiteral("Compensação no Intervalo"), this);
    compensar->setObjectName(QStringLiteral("pmCompensar"));
    // The first argument of DefinirIntervalo picks the option, true for compensation in the
    // interval and false for the pre-marked interval; the second is the value to set.
    acCompensarSim = novaAcao(QStringLiteral("acCompensarSim"), QStringLiteral("Definir como 'Sim'"),
                              [this] { DefinirIntervalo(true, true); });
    acCompensarNao = novaAcao(QStringLiteral("acCompensarNao"), QStringLiteral("Definir como 'Não'"),
                              [this] { DefinirIntervalo(true, false); });
    compensar->addActions({acCompensarSim, acCompensarNao});
    QMenu* intervalo = new QMenu(QStringLiteral("Intervalo Pré-Assinalado"), this);
    intervalo->setObjectName(QStringLiteral("pmIntervalo"));
    acIntervaloSim = novaAcao(QStringLiteral("acIntervaloSim"), QStringLiteral("Definir como 'Sim'"),
                              [this] { DefinirIntervalo(false, true); });
    acIntervaloNao = novaAcao(QStringLiteral("acIntervaloNao"), QStringLiteral("Definir como 'Não'"),
                              [this] { DefinirIntervalo(false, false); });
    intervalo->addActions({acIntervaloSim, acIntervaloNao});
    QMenu* exibir = new QMenu(QStringLiteral("Exibir"), this);
    exibir->setObjectName(QStringLiteral("pmExibir"));
    acExibirDescricao =
        novaAcao(QStringLiteral("acExibirDescricao"), QStringLiteral("Descrição"), [this] { SetExibicao(0); });
    acExibirHorarios =
        novaAcao(QStringLiteral("acExibirHorarios"), QStringLiteral("Horários"), [this] { SetExibicao(1); });
    // An action group is exclusive by default, so checking one display mode unchecks the other.
    auto* grupo = new QActionGroup(this);
    for (QAction* a : {acExibirDescricao, acExibirHorarios}) {
        a->setCheckable(true);
        grupo->addAction(a);
    }
    (TipoExibicaoExpediente(m_sessao.Configuracoes()) == 1 ? acExibirHorarios : acExibirDescricao)->setChecked(true);
    exibir->addActions({acExibirDescricao, acExibirHorarios});
    // Each menu object serves twice, as a submenu of the list's menu and as the drop-down of a
    // toolbar button that opens at a click.
    for (QMenu* m : {compensar, intervalo, exibir}) {
        pmLista->addMenu(m);
        auto* b = new QToolButton(this);
        b->setText(m->title());
        b->setMenu(m);
        b->setPopupMode(QToolButton::InstantPopup);
        toolBar()->addWidget(b);
    }
    // The copy text and the enabled commands depend on the selection, so they follow each
    // selection change; the call after it sets the initial state.
    connect(Grid(), &TWStringGrid::OnAfterSelectRow, this, [this] { atualizarCopia(); });
    atualizarCopia();
}

void TfrmExpedientes::CarregarLista()
{
    // A reload can change which rows are selected, so the commands are brought up to date
    // afterwards.
    TWListWindow::CarregarLista();
    atualizarCopia();
}

void TfrmExpedientes::atualizarCopia()
{
    // Nothing to update until the constructor has created the copy action.
    if (!acCopiar)
        return;
    const QList<int> keys = SelectedKeys();
    acCopiar->setEnabled(!keys.isEmpty());
    for (QAction* a : {acCompensarSim, acCompensarNao, acIntervaloSim, acIntervaloNao})
        a->setEnabled(!keys.isEmpty());
    // Three selected rows give "Novos horários copiados de 3 selecionados"; these are copied
    // directly, without opening an editor.
    if (keys.size() > 1) {
        acCopiar->setText(QStringLiteral("Novos horários copiados de %1 selecionados").arg(keys.size()));
        return;
    }
    QString codigo;
    const TWStringGrid* sgLista = Grid();
    // Looks up the code of the single selected row for the caption. The size test inside the loop
    // condition makes it do nothing for an empty selection, and the row kind test passes over rows
    // that hold no data, such as group headings.
    for (int r = sgLista->FixedRows(); keys.size() == 1 && r < sgLista->RowCount(); ++r)
        if (sgLista->RowKind(r) == TWRowKind::Data && sgLista->RowKey(r, colChave) == keys.first())
            codigo = sgLista->Cells(colCodigo, r).trimmed();
    acCopiar->setText(codigo.isEmpty() ? QStringLiteral("Novo Copiado...")
                                       : QStringLiteral("Novo horário copiado de ") + codigo + QStringLiteral("..."));
}

void TfrmExpedientes::acCopiarExecute()
{
    const QList<int> keys = SelectedKeys();
    if (keys.isEmpty() || !m_sessao.Conexao())
        return;
    // A single copy opens in the editor and is stored only when the user confirms there, so this
    // path writes nothing itself.
    if (keys.size() == 1) {
        m_sessao.Abrir(QStringLiteral("AbrirExpediente"),
                       {{QStringLiteral("chave"), keys.first()}, {QStringLiteral("copia"), true}});
        return;
    }
    // Several copies are written at once from here, so the right is checked before the first one.
    checarEdicao();
    QList<int> novos;
    // On failure the list is reloaded before the same exception goes on to the caller, so it shows
    // what the database holds after the attempt.
    try {
        novos = CopiarExpedientes(*m_sessao.Conexao(), m_sessao.GrupoAtivo(), keys);
    } catch (...) {
        CarregarLista();
        throw;
    }
    // The new rows must be in the grid before they can be selected, and the selection is in place
    // before the announcement goes out.
    CarregarLista();
    SelectKeys(novos);
    anunciar();
}

// Writing schedules from the list asks for the editors' right, as the editors do.
void TfrmExpedientes::checarEdicao() const
{
    // Without a login there is nobody to check, and the command is refused instead of let through.
    if (!m_sessao.Login())
        throw WError(QStringLiteral("Não há um usuário para conferir o acesso a este comando."));
    m_sessao.Login()->CheckAccess(Descriptor().EditRight);
}

// The schedules changed (or how they show): the windows showing them reload, this one keeping its selection.
void TfrmExpedientes::anunciar() { m_sessao.Notificador().Alterado(QStringLiteral("dbo.expedientes")); }

void TfrmExpedientes::DefinirIntervalo(bool compensar, bool valor)
{
    const QList<int> keys = SelectedKeys();
    if (keys.isEmpty() || !m_sessao.Conexao())
        return;
    // The right is checked before the question, so a user without it is not asked to confirm
    // something that will be refused.
    checarEdicao();
    if (!ShowQuestion(QStringLiteral("Confirma a alteração?")))
        return;
    // One call covers all selected keys, and only the chosen option is passed, with its new value.
    DefinirOpcaoIntervalo(*m_sessao.Conexao(), keys,
                          compensar ? TOpcaoIntervalo::Compensar : TOpcaoIntervalo::PreAssinalado, valor);
    CarregarLista();
    anunciar();
}

void TfrmExpedientes::SetExibicao(int tipo)
{
    // The setting is stored before the announcement, because listeners such as the rotation editor
    // read it again while they refill their pickers. Type 1 shows the times; the other value in
    // use, 0, shows the description. No schedule row changes here.
    SetTipoExibicaoExpediente(m_sessao.Configuracoes(), tipo);
    (tipo == 1 ? acExibirHorarios : acExibirDescricao)->setChecked(true);
    CarregarLista();
    anunciar();
}

// Describes the list of rotations of the active group, one column for each of the fourteen cycle
// days. Deleting and editing ask for the same right.
TWListDescriptor DescritorEscalas(TWSessao& sessao)
{
    // Builds one expression per cycle day. arg() replaces both places of the marker, so for n = 3
    // the codes and the subquery test esc_dia3. A day whose value matches no schedule gives NULL
    // and an empty cell. Each piece ends in a comma, which is why esc_ind can follow directly in
    // the query.
    QString dias;
    for (int n = 1; n <= 14; ++n)
        dias +=
            QStringLiteral(
                "(CASE esc_dia%1 WHEN -990 THEN 'Folga' WHEN -999 THEN 'DSR' "
                "ELSE (SELECT lpad(x.int_cod::text, 3, '0') FROM dbo.expedientes x WHERE x.int_ind = esc_dia%1) END), ")
                .arg(n);
    TWListDescriptor d;
    d.Name = QStringLiteral("frmEscalas");
    d.Caption = QStringLiteral("Tabelas");
    d.Title = QStringLiteral("Escalas");
    d.GridName = QStringLiteral("sgEscalas");
    d.Conn = sessao.Conexao();
    d.Sql = QStringLiteral("SELECT esc_descricao, ") + dias +
            QStringLiteral("esc_ind FROM dbo.escalas WHERE esc_grupo = $1 ORDER BY esc_descricao");
    d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
    d.Columns = {{QStringLiteral("Descrição"), QStringLiteral("100%"), QStringLiteral("L")}};
    // Must run over the same fourteen days as the loop that builds the SELECT, as the key's index
    // rests on it.
    for (int n = 1; n <= 14; ++n)
        d.Columns.append({QStringLiteral("%1º").arg(n), QStringLiteral("42"), QStringLiteral("C")});
    d.Columns.append({QString(), QStringLiteral("0"), QStringLiteral("R")});
    // The description is column 0 and the days are 1 to 14, which puts esc_ind at 15.
    d.KeyColumn = 15;
    d.Table = QStringLiteral("dbo.escalas");
    d.KeyField = QStringLiteral("esc_ind");
    d.EditRight = Direito::EditarEscalas;
    d.DeleteRight = Direito::EditarEscalas;
    d.Login = sessao.Login();
    // the cycle days show the schedules' codes
    d.Notifier = &sessao.Notificador();
    d.RefreshTables = {QStringLiteral("dbo.escalas"), QStringLiteral("dbo.expedientes")};
    // An assigned rotation stays, dismissed employees' history included: their days would lose the
    // cycle they were computed from.
    d.BeforeDelete = [conn = sessao.Conexao()](const QList<int>& keys) {
        // Checked key by key before the deletion; the message names the rotation and lists who
        // uses it.
        for (int k : keys) {
            const QStringList usos = UsosEscala(*conn, k);
            if (!usos.isEmpty())
                recusarExclusao(
                    QStringLiteral("Os funcionários a seguir usam a escala, não é possível excluir"),
                    conn->scalar(QStringLiteral("SELECT rtrim(esc_descricao) FROM dbo.escalas WHERE esc_ind = $1"), {k})
                        .toString(),
                    usos);
        }
    };
    d.Edit = [&sessao](int chave) { sessao.Abrir(QStringLiteral("AbrirEscala"), {{QStringLiteral("chave"), chave}}); };
    d.NewCaption = QStringLiteral("Nova Escala");
    d.PrintTitle = QStringLiteral("Escalas");
    return d;
}

// Describes the history of schedules assigned to one employee for one kind of day, newest starting
// date first. Rows can be opened, added or deleted, but opening one shows the schedule it points
// to and not the assignment itself.
TWListDescriptor DescritorHorariosPeriodos(TWSessao& sessao, int funcionario, const QString& nome, int tipo)
{
    TWListDescriptor d;
    d.Name = QStringLiteral("frmHorariosPeriodos");
    d.Caption = QStringLiteral("Quadro de Utilização de Horários");
    // Types 1 to 7 are the weekdays from Sunday, so 2 takes index 1 and reads "Segunda-feira". Any
    // other type is titled as the main schedule, which also keeps the index within the list.
    d.Title = nome + QStringLiteral(" - ") +
              (tipo < 1 || tipo > 7
                   ? QStringLiteral("Horário Principal")
                   : QStringLiteral("Horário ") + QStringList{"Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira",
                                                              "Quinta-feira", "Sexta-feira", "Sábado"}[tipo - 1]);
    d.GridName = QStringLiteral("sgHorarios");
    d.Conn = sessao.Conexao();
    // The LEFT JOIN keeps assignments of a day off or DSR, whose negative codes have no schedule
    // row to join; the CASE names them.
    d.Sql = QStringLiteral(
        "SELECT (CASE h.hr_horario WHEN -990 THEN 'Folga' WHEN -999 THEN 'DSR' ELSE rtrim(e.int_descricao) END), "
        "lpad(e.int_cod::text, 3, '0'), "
        "(CASE e.int_tipotempo WHEN 'V' THEN btrim(e.int_hv) ELSE concat_ws(' ', to_char(e.int_hora1, 'FMHH24:MI'), "
        " to_char(e.int_hora2, 'FMHH24:MI'), to_char(e.int_hora3, 'FMHH24:MI'), to_char(e.int_hora4, 'FMHH24:MI')) "
        "END), "
        "to_char(h.hr_datainicial, 'DD/MM/YYYY'), h.hr_ind, e.int_ind, e.int_tipotempo "
        "FROM dbo.hora h LEFT JOIN dbo.expedientes e ON e.int_ind = h.hr_horario "
        "WHERE h.hr_func = $1 AND h.hr_tipo = $2 ORDER BY h.hr_datainicial DESC");
    // Fixed values, unlike the live group of the other two lists: this list stays with the
    // employee and type it was built for.
    d.Params = {funcionario, tipo};
    d.Columns = {{QStringLiteral("Expediente"), QStringLiteral("100%"), QStringLiteral("L")},
                 {QStringLiteral("Código"), QStringLiteral("50"), QStringLiteral("R")},
                 {QStringLiteral("Horários"), QStringLiteral("140"), QStringLiteral("L")},
                 {QStringLiteral("Data Inicial"), QStringLiteral("80"), QStringLiteral("C")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")},
                 {QString(), QStringLiteral("0"), QStringLiteral("R")},
                 {QString(), QStringLiteral("0"), QStringLiteral("L")}};
    // hr_ind, the key of the assignment, is the fifth column; the schedule's own key comes after
    // it, hidden too, and must not be taken for it.
    d.KeyColumn = 4;
    d.Table = QStringLiteral("dbo.hora");
    d.KeyField = QStringLiteral("hr_ind");
    d.SingularName = QStringLiteral("expediente");
    d.PluralName = QStringLiteral("expedientes");
    d.DeleteRight = Direito::AtribuirHorariosAosFuncionarios;
    d.Login = sessao.Login();
    d.Notifier = &sessao.Notificador();
    // Follows the schedules as well, because the rows show their descriptions, codes and times.
    d.RefreshTables = {QStringLiteral("dbo.hora"), QStringLiteral("dbo.expedientes")};
    PgConnection* conn = sessao.Conexao();
    d.Edit = [conn, &sessao](int chave) {
        if (!conn)
            return;
        // The list key identifies the assignment, so the schedule's key is looked up first.
        const int expediente =
            conn->scalar(QStringLiteral("SELECT hr_horario FROM dbo.hora WHERE hr_ind = $1"), {chave}).toInt();
        // A day off (-990) and DSR (-999) have no editor to open, and a row that is gone converts
        // to 0; in these cases nothing happens.
        if (expediente > 0)
            sessao.Abrir(QStringLiteral("AbrirExpediente"), {{QStringLiteral("chave"), expediente}});
    };
    d.NewCaption = QStringLiteral("Novo horário...");
    // The employee and type are captured by value, since they are parameters that end with this
    // call, while the command runs later.
    d.New = [&sessao, funcionario, tipo] {
        sessao.Abrir(QStringLiteral("AbrirNovoHorarioPeriodo"),
                     {{QStringLiteral("funcionario"), funcionario}, {QStringLiteral("tipo"), tipo}});
    };
    return d;
}
