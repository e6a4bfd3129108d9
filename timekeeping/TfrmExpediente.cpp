/*
 * Carries out the work common to the schedule editors on top of a form that the derived window has
 * already set up. The derived window calls configurar, which finds the controls by object name and
 * hooks the form table, and registers its times with addHorario; Abrir then reads, starts or
 * copies a row. The date part of each time holds the next-day mark: it is turned into the "+" box
 * after a read and back into a date at Ok. Ok runs the common checks, then the window's validar
 * and antesDeGravar, and only then saves and announces.
 */
#include "TfrmExpediente.h"

#include "Cadastros.h"
#include "Expedientes.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWHour.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WGridSql.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QTabWidget>

TfrmExpediente::TfrmExpediente(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao) {}

// The form must hold these controls under exactly these names, since they are used afterwards
// without a null test.
void TfrmExpediente::configurar(const QString& tipo, const QStringList& camposExtras)
{
    m_codigo = findChild<TWEdit*>(QStringLiteral("edCodigo"));
    m_descricao = findChild<TWEdit*>(QStringLiteral("edDescricao"));
    m_horasTrab = findChild<QLabel*>(QStringLiteral("lbHorasTrab"));
    m_abas = findChild<QTabWidget*>(QStringLiteral("pcExpediente"));
    m_funcionarios = findChild<TWStringGrid*>(QStringLiteral("sgFuncionarios"));
    m_abas->setCurrentIndex(0);

    ftExpediente = new TWFormTable(this);
    ftExpediente->setObjectName(QStringLiteral("ftExpediente"));
    ftExpediente->setConnection(m_sessao.Conexao());
    ftExpediente->setTable(QStringLiteral("dbo.expedientes"));
    ftExpediente->setTagField(QStringLiteral("INT_IND"));
    // The type letter goes in together with its field; the schedules list reads F as fixed and V
    // as variable.
    ftExpediente->setFields(QStringList{QStringLiteral("INT_GRUPO"), QStringLiteral("INT_TIPOTEMPO=") + tipo} +
                            camposExtras);
    ftExpediente->setSaveOnlyChanged(false);
    // Defaults of a new row: the next code of the group, or 1 without a connection, and a
    // description made from it, so code 12 gives "Expediente 12".
    ftExpediente->OnBeforeNew = [this] {
        const int codigo = m_sessao.Conexao() ? ProximoCodigoExpediente(*m_sessao.Conexao(), m_sessao.GrupoAtivo()) : 1;
        m_codigo->setText(QString::number(codigo));
        m_descricao->setText(QStringLiteral("Expediente ") + QString::number(codigo));
        // The date would otherwise keep the next-day mark of whatever was shown before.
        for (const Horario& h : m_horarios)
            h.hora->setDate(QDate(1900, 1, 1));
        // Found by the prefix of the field name, so the tolerances a derived window adds get their
        // default without being listed here.
        for (TWHour* h : findChildren<TWHour*>())
            if (h->tagField().startsWith(QLatin1String("INT_MIN")))
                h->setHour(QStringLiteral("0:00"));
        aposLer();
    };
    // The reverse of what Ok does with the dates: a time stored on 1900-01-02 checks its "+" box.
    // The box is set before a missing date is replaced by the first day.
    ftExpediente->OnAfterReadTable = [this] {
        for (const Horario& h : m_horarios) {
            if (h.proxDia)
                h.proxDia->setChecked(h.hora->date() == QDate(1900, 1, 2));
            if (!h.hora->date().isValid())
                h.hora->setDate(QDate(1900, 1, 1));
        }
        aposLer();
    };
    ftExpediente->OnBeforeSave = [this] {
        ftExpediente->SetFieldValue(QStringLiteral("INT_GRUPO"), QString::number(m_sessao.GrupoAtivo()));
    };

    // A form may lack either picker; the one not found is skipped.
    for (const char* nome : {"edFaixaExtras", "edFaixaExtrasF"}) {
        if (auto* c = findChild<TWComboBox*>(QString::fromLatin1(nome)); c && m_sessao.Conexao())
            CarregarComboFaixas(*m_sessao.Conexao(), m_sessao.GrupoAtivo(), c);
    }
    // The employees are queried when their tab comes to the front, and again at each return to it,
    // not when the schedule is opened.
    connect(m_abas, &QTabWidget::currentChanged, this, [this](int) {
        if (m_abas->currentWidget() == findChild<QWidget*>(QStringLiteral("tsFuncionarios")))
            GuardedCall([this] { carregarFuncionarios(); });
    });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Only times registered here have their "+" box synchronised after a read and their date rewritten
// at Ok, so register them before Abrir.
void TfrmExpediente::addHorario(TWHour* hora, QCheckBox* proxDia, QCheckBox* antDia)
{
    hora->setHourFormat(TWHour::hfDateHour);
    hora->setDate(QDate(1900, 1, 1));
    m_horarios.append({hora, proxDia, antDia});
}

QDateTime TfrmExpediente::momento(const Horario& h)
{
    // The day comes from the box alone and not from the control's own date: 06:00 with "+" checked
    // becomes 1900-01-02 06:00.
    const QDate dia(1900, 1, h.proxDia && h.proxDia->isChecked() ? 2 : 1);
    const QDateTime t = h.hora->dateHour();
    return QDateTime(dia, t.isValid() ? t.time() : QTime(0, 0));
}

QDateTime TfrmExpediente::momentoComparado(const Horario& h)
{
    const QDateTime t = momento(h);
    // 23:50 with "-" becomes 1899-12-31 23:50 and so sorts before 00:10 of the first day. Ok
    // stores the date from momento, so this shift serves comparisons only.
    return h.antDia && h.antDia->isChecked() ? t.addDays(-1) : t;
}

QString TfrmExpediente::textoLongo(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }

void TfrmExpediente::recusar(const QString& mensagem, const QString& campo, QWidget* controle)
{
    // Climbs from the control through its parents until one of them is a page of the tabs. A
    // control outside the tabs, such as one in a header, leaves the current tab alone. The page is
    // shown before the focus is asked for, as a control on a hidden page cannot take it.
    for (QWidget* w = controle; w; w = w->parentWidget()) {
        const int i = m_abas->indexOf(w);
        if (i >= 0) {
            m_abas->setCurrentIndex(i);
            break;
        }
    }
    ShowErrorFocus(mensagem + QStringLiteral("\nCampo: ") + campo, controle);
    // Control must not return from here: the method is declared noreturn and its callers go on as
    // if the check had passed.
    Abort();
}

void TfrmExpediente::Abrir(int chave, bool copia)
{
    // Copying key 0 has nothing to copy and counts as a plain new schedule.
    m_copia = copia && chave > 0;
    ftExpediente->setIndice(chave);
    if (m_copia) {
        // The key is dropped without a read, so the fields just read stay in the controls. The
        // copy then takes a code of its own, the next of the group.
        ftExpediente->SetIndiceNoRead(0);
        m_descricao->setText(DescricaoCopiaExpediente(m_descricao->text()));
        if (m_sessao.Conexao())
            m_codigo->setText(QString::number(ProximoCodigoExpediente(*m_sessao.Conexao(), m_sessao.GrupoAtivo())));
    }
    // A copy has key 0 by now and is titled as a new schedule.
    setTituloVista(ftExpediente->Indice() > 0 ? m_descricao->text().trimmed() : QStringLiteral("Novo Expediente"));
}

int TfrmExpediente::Chave() const { return ftExpediente->Indice(); }

void TfrmExpediente::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (!m_sessao.Conexao())
        return;
    bool ok = false;
    m_codigo->setText(m_codigo->text().trimmed());
    // toInt gives 0 for text that is not a number, so "abc", "0" and "-5" are all refused.
    if (m_codigo->text().toInt(&ok) <= 0 || !ok)
        recusar(QStringLiteral("Informe um código numérico maior que zero."), QStringLiteral("Código"), m_codigo);
    if (m_descricao->text().trimmed().isEmpty())
        recusar(QStringLiteral("Informe a descrição do expediente."), QStringLiteral("Descrição"), m_descricao);
    // Raises to stop the save, so it runs before anything below changes the controls.
    validar();
    // Tolerances left empty are no tolerance.
    for (TWHour* h : findChildren<TWHour*>())
        if (h->tagField().startsWith(QLatin1String("INT_MIN")) && h->hour().isEmpty())
            h->setHour(QStringLiteral("0:00"));
    // Moves the "+" boxes into the dates that get stored. momento takes only the time of day from
    // the control, so a second Ok after a failed save does not shift the date again.
    for (const Horario& h : m_horarios)
        h.hora->setDate(momento(h).date());
    // Runs last before the save, so the window sees the final times and tolerances.
    antesDeGravar();
    ftExpediente->Save();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.expedientes"), ftExpediente->Indice());
    validate = true;
}

void TfrmExpediente::carregarFuncionarios()
{
    // Cleared before the test, so a new schedule or a copy shows no employees left from an earlier
    // row.
    m_funcionarios->ClearRows();
    if (!m_sessao.Conexao() || Chave() <= 0)
        return;
    FillGridFromSql(*m_sessao.Conexao(), QStringLiteral("SELECT * FROM dbo.rst_expediente_funcionarios($1)"),
                    m_funcionarios, QStringLiteral("L,L"), QStringLiteral("120,100%"), true, true, true, {Chave()});
    if (m_funcionarios->FixedRows() > 0 && m_funcionarios->ColCount() >= 2) {
        m_funcionarios->setCells(0, 0, QStringLiteral("Horário"));
        m_funcionarios->setCells(1, 0, QStringLiteral("Funcionário"));
    }
}
