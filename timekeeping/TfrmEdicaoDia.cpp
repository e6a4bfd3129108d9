/*
 * Four dialogs that change an employee's days: typing punches into free slots, disregarding
 * punches, disregarding overtime and writing observations. The caller loads a dialog first
 * (CarregarMarcacoes, SetDias or SetObservacao), and its Ok handler works on what was stored then.
 * Each handler starts with validate false, writes through TEdicaoDia inside gravar, and sets
 * validate true and announces the changed tables only once no refusal came back. The two punch
 * dialogs keep eight slots in parallel arrays indexed from 0, while TEdicaoDia receives slot
 * numbers from 1.
 */
#include "TfrmEdicaoDia.h"
#include "ui_TfrmExtrasDesconsiderar.h"
#include "ui_TfrmMarcacoesDesconsiderar.h"
#include "ui_TfrmMarcacoesDigitar.h"
#include "ui_TfrmObservacaoEdicao.h"

#include <algorithm>

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWMemo.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QToolButton>

namespace {

// Punches written and their days recomputed: the punch lists and the main window's grid reload.
void anunciarDias(TWSessao& sessao)
{
    sessao.Notificador().Alterado(QStringLiteral("dbo.marcacoes"));
    sessao.Notificador().Alterado(QStringLiteral("dbo.aponta"));
}
const QString Dia = QStringLiteral("dd/MM/yyyy");
constexpr int TamanhoMotivo = 100;

// Hours carry no leading zero: five past eight gives "8:05". An invalid time gives an empty text.
QString hora(const QDateTime& t) { return t.time().toString(QStringLiteral("H:mm")); }

// Leaves every reason box closed; the dialogs open them slot by slot. Without a connection the
// list stays empty.
void prepararMotivos(TWSessao& sessao, const std::array<TWComboBox*, 8>& combos)
{
    QStringList motivos;
    if (PgConnection* conn = sessao.Conexao())
        motivos = MotivosGrupo(*conn, sessao.GrupoAtivo());
    for (TWComboBox* c : combos) {
        c->setItems(motivos);
        c->setMaxLength(TamanhoMotivo);
        c->setEnabled(false);
    }
}

// A refusal of the server (a slot filled meanwhile, a closed day, a busy employee) is shown and
// the dialog stays open with nothing written.
bool gravar(const std::function<void()>& f)
{
    // Only PgError is turned into a message and false; other exceptions pass through to the
    // caller. The false given to ShowError lets it return, so the Ok handler can leave with
    // validate still false.
    try {
        f();
        return true;
    } catch (const PgError& e) {
        ShowError(e.message(), false);
        return false;
    }
}
}  // namespace

// Returns the group's reasons in alphabetical order with trailing blanks cut. Null or blank
// descriptions are left out, so a group may yield an empty list.
QStringList MotivosGrupo(PgConnection& conn, int grupo)
{
    const PgResult r = conn.exec(QStringLiteral("SELECT rtrim(mot_descricao) FROM dbo.motivos WHERE mot_grupo = $1 "
                                                "AND coalesce(rtrim(mot_descricao), '') <> '' ORDER BY mot_descricao"),
                                 {grupo});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

// ------------------------------------------------------------------ typing

TfrmMarcacoesDigitar::TfrmMarcacoesDigitar(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmMarcacoesDigitar"));
    setWindowTitle(QStringLiteral("Apontamento"));
    setTituloVista(QStringLiteral("Digitação de Marcações"));
    // The same index must mean the same slot in all five arrays, since the handlers below reach
    // the hour, reason, date label and buttons of a slot through one i.
    edMarcacao = {ui.edMarcacao1, ui.edMarcacao2, ui.edMarcacao3, ui.edMarcacao4,
                  ui.edMarcacao5, ui.edMarcacao6, ui.edMarcacao7, ui.edMarcacao8};
    edObs = {ui.edObs1, ui.edObs2, ui.edObs3, ui.edObs4, ui.edObs5, ui.edObs6, ui.edObs7, ui.edObs8};
    lbDia = {ui.lbDia1, ui.lbDia2, ui.lbDia3, ui.lbDia4, ui.lbDia5, ui.lbDia6, ui.lbDia7, ui.lbDia8};
    btMenos = {ui.btMenos1, ui.btMenos2, ui.btMenos3, ui.btMenos4, ui.btMenos5, ui.btMenos6, ui.btMenos7, ui.btMenos8};
    btMais = {ui.btMais1, ui.btMais2, ui.btMais3, ui.btMais4, ui.btMais5, ui.btMais6, ui.btMais7, ui.btMais8};
    prepararMotivos(m_sessao, edObs);
    for (int i = 0; i < 8; ++i) {
        edMarcacao[i]->setEnabled(false);
        btMenos[i]->setEnabled(false);
        btMais[i]->setEnabled(false);
        // MoverDia counts slots from 1, whereas alterado and mesmaDescricao take the array index.
        connect(btMenos[i], &QToolButton::clicked, this, [this, i] { MoverDia(i + 1, -1); });
        connect(btMais[i], &QToolButton::clicked, this, [this, i] { MoverDia(i + 1, 1); });
        connect(edMarcacao[i], &TWHour::OnUserChange, this, [this, i] { alterado(i); });
        connect(edObs[i], &TWComboBox::OnUserChange, this, [this, i] { mesmaDescricao(i); });
        connect(edObs[i], &TWComboBox::OnUserSelectItem, this, [this, i] { mesmaDescricao(i); });
    }
    connect(ui.cbMesmaDescricao, &QCheckBox::clicked, this, [this] {
        if (ui.cbMesmaDescricao->isChecked())
            mesmaDescricao(0);
    });
    connect(ui.btPreencher, &QPushButton::clicked, this, [this] { GuardedCall([this] { PreencherExpediente(); }); });
    ui.btPreencher->setEnabled(false);
    ui.pnPeriodo3->hide();
    ui.pnPeriodo4->hide();
    // Ok opens with the first typed hour or with PreencherExpediente; a changed reason alone does
    // not open it.
    buttons()->setOkEnabled(false);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Shows the day and opens the slots that are still free. A day that does not exist, is closed or
// has no working hours returns early and leaves the slots as the constructor set them, all
// disabled, so the method counts on a freshly built dialog.
void TfrmMarcacoesDigitar::CarregarMarcacoes(int funcionario, const QString& nome, const QDate& dia)
{
    m_funcionario = funcionario;
    m_dia = dia;
    m_digitado.fill(false);
    setTituloVista(nome);
    ui.lbData->setText(dia.toString(Dia));
    for (int i = 0; i < 8; ++i) {
        // Each slot starts on the day itself, so an hour typed without touching the day buttons
        // belongs to that day.
        Datas[i] = dia;
        lbDia[i]->setText(dia.toString(Dia));
    }
    const TDiaMarcacoes d = TEdicaoDia(m_sessao).LerDia(funcionario, dia);
    if (!d.Existe)
        return;
    if (d.Fechado) {
        ui.lbData->setText(dia.toString(Dia) + QStringLiteral(" - dia marcado como apontado: nada pode ser incluído"));
        return;
    }
    if (!d.SemExpediente.isEmpty()) {
        ui.lbData->setText(dia.toString(Dia) + QStringLiteral(" - ") + d.SemExpediente);
        return;
    }
    ui.pnPeriodo2->setVisible(!d.PeriodoUnico);
    ui.pnPeriodo3->setVisible(d.Variavel);
    ui.pnPeriodo4->setVisible(d.Variavel);
    ui.btPreencher->setEnabled(!d.Variavel);
    for (int i = 0; i < 8; ++i) {
        QDateTime fixo;
        QString motivo;
        // With an automatic break, slots 2 and 3 show the day's Hora2 and Hora3 and stay closed.
        // This is tested before the recorded punches, so a punch stored in one of these slots does
        // not replace the pre-set hour on screen.
        if (d.IntervaloAutomatico && (i == 1 || i == 2)) {
            fixo = i == 1 ? d.Hora2 : d.Hora3;
            motivo = QStringLiteral("Pré-Assinalado");
        } else if (d.Marcacao[i].isValid()) {
            fixo = d.Marcacao[i];
            motivo = QStringLiteral("Marcação Apontada");
        }
        // The text decides, not the hour: an automatic break whose Hora2 is invalid shows no hour,
        // yet its slot stays closed.
        const bool livre = motivo.isEmpty();
        if (!livre) {
            if (fixo.isValid()) {
                edMarcacao[i]->setHour(hora(fixo));
                // A recorded punch may lie on a neighbouring date, as after midnight, so its own
                // date replaces the default.
                Datas[i] = fixo.date();
                lbDia[i]->setText(fixo.date().toString(Dia));
            }
            edObs[i]->setValue(motivo);
        }
        edMarcacao[i]->setEnabled(livre);
        edObs[i]->setEnabled(livre);
        btMenos[i]->setEnabled(livre);
        btMais[i]->setEnabled(livre);
    }
}

// Moves a slot's date by delta but keeps it within one day of the dialog's day. For the 10th, a
// slot on the 11th with +1 gives offset 2, clamped to 1, and stays on the 11th; with -1 it returns
// to the 10th.
void TfrmMarcacoesDigitar::MoverDia(int slot, int delta)
{
    const int i = slot - 1;
    if (i < 0 || i >= 8 || !m_dia.isValid())
        return;
    const qint64 offset = std::clamp<qint64>(m_dia.daysTo(Datas[i]) + delta, -1, 1);
    Datas[i] = m_dia.addDays(offset);
    lbDia[i]->setText(Datas[i].toString(Dia));
}

// Copies the scheduled times into the first four slots, skipping closed slots and missing times.
// An hour already typed in an open slot is overwritten. Reasons are not filled in, so Ok still
// asks for them.
void TfrmMarcacoesDigitar::PreencherExpediente()
{
    const std::array<QDateTime, 4> h = TEdicaoDia(m_sessao).HorariosExpediente(m_funcionario, m_dia);
    for (int i = 0; i < 4; ++i) {
        if (!h[i].isValid() || !edMarcacao[i]->isEnabled())
            continue;
        edMarcacao[i]->setHour(hora(h[i]));
        // The date comes from the schedule, so a shift that ends after midnight puts its last slot
        // on the next day.
        Datas[i] = h[i].date();
        lbDia[i]->setText(Datas[i].toString(Dia));
        m_digitado[i] = true;
    }
    buttons()->setOkEnabled(true);
}

void TfrmMarcacoesDigitar::alterado(int slot)
{
    m_digitado[slot] = true;
    buttons()->setOkEnabled(true);
}

// Copies the reason of one slot to the other open slots while the box is ticked. m_copiando stops
// the copies from starting another round should setValue raise the combos' change events.
void TfrmMarcacoesDigitar::mesmaDescricao(int origem)
{
    if (m_copiando || !ui.cbMesmaDescricao->isChecked())
        return;
    m_copiando = true;
    const QString texto = edObs[origem]->value();
    for (int i = 0; i < 8; ++i) {
        QWidget* painel = edObs[i]->parentWidget();
        // isHidden reports only an explicit hide, so the test also works while the dialog itself
        // is not yet shown. It needs each combo to be a direct child of its period panel.
        if (i != origem && edObs[i]->isEnabled() && painel && !painel->isHidden())
            edObs[i]->setValue(texto);
    }
    m_copiando = false;
}

// Collects the open slots that have an hour and writes them in one call. The first missing reason
// or invalid hour ends the run before anything is sent, so a mistake in slot 4 also holds back
// slots 1 to 3.
void TfrmMarcacoesDigitar::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    QList<TMarcacaoDigitada> marcacoes;
    for (int i = 0; i < 8; ++i) {
        // An enabled slot can sit in a hidden panel, for example in period 2 of a single-period
        // day, and PreencherExpediente may have filled it; such hours are not written.
        if (!edMarcacao[i]->isEnabled() || edMarcacao[i]->parentWidget()->isHidden())
            continue;
        const QString h = edMarcacao[i]->hour();
        // A reason without an hour is ignored.
        if (h.isEmpty())
            continue;
        const QString motivo = edObs[i]->value().trimmed();
        if (motivo.isEmpty()) {
            const QStringList motivos = edObs[i]->items();
            // all_of is true for an empty list, so a group with no reasons gets the message that
            // says where to register them.
            const bool nenhum =
                std::all_of(motivos.begin(), motivos.end(), [](const QString& m) { return m.trimmed().isEmpty(); });
            ShowError(
                nenhum ? QStringLiteral("Informe uma descrição para as marcações digitadas. Nenhum motivo cadastrado: "
                                        "cadastre-os em Tabelas > Motivos de Justificativas.")
                       : QStringLiteral("Informe uma descrição para as marcações digitadas."),
                false);
            return;
        }
        // The date must be set before dateHour joins it with the typed hour: 1:30 in a slot moved
        // to the 11th becomes the 11th at 01:30.
        edMarcacao[i]->setDate(Datas[i]);
        const QDateTime momento = edMarcacao[i]->dateHour();
        if (!momento.isValid()) {
            ShowError(QStringLiteral("A %1ª marcação (%2) não é uma hora do dia.").arg(i + 1).arg(h), false);
            return;
        }
        marcacoes << TMarcacaoDigitada{i + 1, momento, motivo.left(TamanhoMotivo)};
    }
    // With no hours to write the server is not called and the dialog still closes.
    if (!marcacoes.isEmpty() && !gravar([&] { TEdicaoDia(m_sessao).Digitar(m_funcionario, m_dia, marcacoes); }))
        return;
    validate = true;
    anunciarDias(m_sessao);
}

// ------------------------------------------------------------------ disregarding

TfrmMarcacoesDesconsiderar::TfrmMarcacoesDesconsiderar(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmMarcacoesDesconsiderar"));
    setWindowTitle(QStringLiteral("Apontamento"));
    setTituloVista(QStringLiteral("Desconsiderar Marcações"));
    cbMarcacao = {ui.cbMarcacao1, ui.cbMarcacao2, ui.cbMarcacao3, ui.cbMarcacao4,
                  ui.cbMarcacao5, ui.cbMarcacao6, ui.cbMarcacao7, ui.cbMarcacao8};
    edObs = {ui.edObs1, ui.edObs2, ui.edObs3, ui.edObs4, ui.edObs5, ui.edObs6, ui.edObs7, ui.edObs8};
    prepararMotivos(m_sessao, edObs);
    for (int i = 0; i < 8; ++i) {
        cbMarcacao[i]->setEnabled(false);
        // A reason can be entered only while its punch is ticked. Ok opens at the first click and
        // stays open even if the tick is taken back.
        connect(cbMarcacao[i], &QCheckBox::clicked, this, [this, i] {
            edObs[i]->setEnabled(cbMarcacao[i]->isChecked());
            buttons()->setOkEnabled(true);
        });
    }
    ui.pnPeriodo3->hide();
    ui.pnPeriodo4->hide();
    buttons()->setOkEnabled(false);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Lists the day's punches and decides which can be ticked. The day read is kept in m_lido because
// Ok sends its moments back. Unlike the typing dialog, a closed day still shows its punches, with
// every box disabled.
void TfrmMarcacoesDesconsiderar::CarregarMarcacoes(int funcionario, const QString& nome, const QDate& dia)
{
    m_funcionario = funcionario;
    m_dia = dia;
    setTituloVista(nome);
    ui.lbData->setText(dia.toString(Dia));
    m_lido = TEdicaoDia(m_sessao).LerDia(funcionario, dia);
    if (!m_lido.Existe)
        return;
    if (m_lido.Fechado)
        ui.lbData->setText(dia.toString(Dia) +
                           QStringLiteral(" - dia marcado como apontado: nada pode ser desconsiderado"));
    ui.pnPeriodo3->setVisible(m_lido.Variavel);
    ui.pnPeriodo4->setVisible(m_lido.Variavel);
    for (int i = 0; i < 8; ++i) {
        const QDateTime& m = m_lido.Marcacao[i];
        const QString& ocorrencia = m_lido.Ocorrencia[i];
        bool pode = !m_lido.Fechado;
        if (!m.isValid()) {
            cbMarcacao[i]->setText(QStringLiteral("[ SEM MARCAÇÃO ]"));
            edObs[i]->setValue(QStringLiteral("[ SEM MARCAÇÃO ]"));
            pode = false;
        } else {
            cbMarcacao[i]->setText(m.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            // Punches with occurrence "P" or "I" show a fixed note in place of a reason and cannot
            // be ticked; other occurrences leave the box open unless the day is closed.
            if (ocorrencia == QLatin1String("P")) {
                edObs[i]->setValue(QStringLiteral("[ MARCAÇÃO PRÉ-ASSINALADA ]"));
                pode = false;
            } else if (ocorrencia == QLatin1String("I")) {
                edObs[i]->setValue(QStringLiteral("[ MARCAÇÃO INCLUÍDA ]"));
                pode = false;
            }
        }
        // setChecked does not emit clicked, so the handler that opens and closes the reason box
        // does not run and the box is closed here by hand.
        cbMarcacao[i]->setChecked(false);
        cbMarcacao[i]->setEnabled(pode);
        edObs[i]->setEnabled(false);
    }
}

// Sends each ticked slot with the moment read at load time, so the request names the punch the
// user saw. An empty reason is not stopped here, unlike in the typing dialog. With nothing ticked
// the server is not called.
void TfrmMarcacoesDesconsiderar::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    QList<TMarcacaoDesconsiderada> marcacoes;
    for (int i = 0; i < 8; ++i)
        if (cbMarcacao[i]->isChecked() && cbMarcacao[i]->isEnabled() && !cbMarcacao[i]->parentWidget()->isHidden())
            marcacoes << TMarcacaoDesconsiderada{i + 1, m_lido.Marcacao[i],
                                                 edObs[i]->value().trimmed().left(TamanhoMotivo)};
    if (!marcacoes.isEmpty() && !gravar([&] { TEdicaoDia(m_sessao).Desconsiderar(m_funcionario, m_dia, marcacoes); }))
        return;
    validate = true;
    anunciarDias(m_sessao);
}

// ------------------------------------------------------------------ overtime

TfrmExtrasDesconsiderar::TfrmExtrasDesconsiderar(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmExtrasDesconsiderar"));
    setWindowTitle(QStringLiteral("Desconsiderar Horas Extras"));
    setTituloVista(QStringLiteral("Desconsiderar Horas Extras"));
    if (PgConnection* conn = m_sessao.Conexao())
        ui.edMotivo->setItems(MotivosGrupo(*conn, m_sessao.GrupoAtivo()));
    ui.edMotivo->setMaxLength(TamanhoMotivo);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Must run before Ok, which writes for the employees and days stored here; the two captions are
// only displayed.
void TfrmExtrasDesconsiderar::SetDias(const QList<int>& funcionarios, const QString& legenda, const QList<QDate>& dias,
                                      const QString& legendaDias)
{
    m_funcionarios = funcionarios;
    m_dias = dias;
    setTituloVista(legenda);
    ui.lbData->setText(legendaDias);
}

void TfrmExtrasDesconsiderar::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    const QString motivo = ui.edMotivo->value().trimmed();
    // The reason goes on as typed, even empty, and one call covers all the employees and days.
    if (!gravar([&] { TEdicaoDia(m_sessao).DesconsiderarExtras(m_funcionarios, m_dias, motivo); }))
        return;
    validate = true;
    anunciarDias(m_sessao);
}

// ------------------------------------------------------------------ observation

TfrmObservacaoEdicao::TfrmObservacaoEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmObservacaoEdicao"));
    setWindowTitle(QStringLiteral("Observações"));
    setTituloVista(QStringLiteral("Observações"));
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Puts the dialog in editing mode: an m_observacao above 0 makes Ok change that row. The inner
// join means an observation whose employee is missing gives no result, and the fields then stay as
// they were.
void TfrmObservacaoEdicao::SetObservacao(int observacao)
{
    m_observacao = observacao;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const PgResult r =
        conn->exec(QStringLiteral("SELECT rtrim(f.func_nome), o.obs_data, o.obs_descricao FROM dbo.observacoes o "
                                  "JOIN dbo.funcionarios f ON f.func_ind = o.obs_func WHERE o.obs_ind = $1"),
                   {observacao});
    if (r.isEmpty())
        return;
    setTituloVista(r.value(0, 0).toString());
    ui.lbData->setText(r.value(0, 1).toDate().toString(Dia));
    ui.edDescricao->setPlainText(r.value(0, 2).toString());
}

void TfrmObservacaoEdicao::SetDias(const QList<int>& funcionarios, const QString& legenda, const QList<QDate>& dias,
                                   const QString& legendaDias)
{
    // Back to writing new observations; a number left by SetObservacao would make Ok change that
    // row and ignore the lists.
    m_observacao = 0;
    m_funcionarios = funcionarios;
    m_dias = dias;
    setTituloVista(legenda);
    ui.lbData->setText(legendaDias);
}

void TfrmObservacaoEdicao::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    const QString texto = ui.edDescricao->toPlainText().trimmed();
    // Tested after trimming and in both modes, so an existing observation cannot be blanked from
    // here.
    if (texto.isEmpty()) {
        ShowError(QStringLiteral("Informe a observação a ser lançada no dia."), false);
        return;
    }
    const bool ok = gravar([&] {
        if (m_observacao > 0)
            TEdicaoDia(m_sessao).AlterarObservacao(m_observacao, texto);
        else
            TEdicaoDia(m_sessao).GravarObservacoes(m_funcionarios, m_dias, texto);
    });
    if (!ok)
        return;
    validate = true;
    // Punches and computed days are untouched by an observation, so anunciarDias is not used.
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.observacoes"));
}
