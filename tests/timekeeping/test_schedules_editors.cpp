// The schedule editors, the schedule list and the rotation editor on the small company of
// fixture.sql, driven through their controls: a schedule made in an editor reads and computes as
// the same schedule written by the fixture, the checks before a save, copies, the delete refused
// while anything names a schedule, the bulk interval options and a rotation's cycle.
#include "DayCalcSupport.h"
#include "Expedientes.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWHour.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "TestSessao.h"
#include "TfrmEscalaEdicao.h"
#include "TfrmExpedientes.h"
#include "TfrmHorarioFixo.h"
#include "TfrmHorarioVariavel.h"
#include "TfrmHMovel.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmNovoHorarioPeriodo.h"
#include "WindowTestSupport.h"
#include "LancadoresHorarios.h"
#include "TWLancadores.h"
#include "WErrors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

using testui::Controle;

namespace {

using namespace daycalc;
using testui::Messages;

// The columns the day computation reads of a schedule, as one text.
const char* const kColunas =
    "int_tipotempo, int_periodo_unico, int_hv, int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, "
    "int_faixa21, int_faixa22, int_faixa31, int_faixa32, int_faixa41, int_faixa42, int_minext1, int_minatr1, "
    "int_minext2, "
    "int_minatr2, int_minext3, int_minatr3, int_minext4, int_minatr4, int_calcextra, int_calcextrafer, int_calcdsr, "
    "int_compensarintervalo, int_intervalo_auto, int_tolerancia_diaria, int_minext_diaria, int_minatr_diaria, "
    "int_noturno_extendido, int_ant_hora1, int_ant_hora2, int_ant_hora3, int_ant_hora4, int_ant_faixa11, "
    "int_ant_faixa12, "
    "int_ant_faixa21, int_ant_faixa22, int_ant_faixa31, int_ant_faixa32, int_ant_faixa41, int_ant_faixa42, "
    "int_faixa_extra, "
    "int_faixa_extraf";

// Puts an administrator's session with January 2019 as its open period on top of the day
// computation suite. The helpers type into an editor's controls by object name, press its OK and
// read the stored row back with plain SQL, so a test compares what reached the table and not what
// the window believes it saved.
class SchedulesEditors : public DaySuite {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the session then borrows the connection that db()
        // hands out.
        DaySuite::SetUp();
        sessao.Conn = &db();
        sessao.Grupo = Group;
        // The expected dates rest on this period: the assignment dialogs propose 01/01/2019 and
        // the previews are titled janeiro/2019 because of it.
        sessao.Ap1 = QDate(2019, 1, 1);
        sessao.Ap2 = QDate(2019, 1, 31);
        login.IsAdmin = true;
        // The session keeps the address, not a copy, so a test that later sets login.IsAdmin to
        // false changes the rights of windows that are already open.
        sessao.LoginUsuario = &login;
    }

    // Joins the kColunas values of one schedule with bars, so two schedules are compared with a
    // single EXPECT_EQ. Key, group, code and description are not in the list, which is why a copy
    // can equal its original. concat_ws leaves NULLs out together with their separator, so the
    // text is for comparing whole and not for picking a column by position.
    QString linha(int chave)
    {
        return db()
            .scalar(QStringLiteral("SELECT concat_ws('|', %1) FROM dbo.expedientes WHERE int_ind = $1")
                        .arg(QLatin1String(kColunas)),
                    {chave})
            .toString();
    }
    // Counts the rows of every group. Tests take it before a save and again after it, to show that
    // a refused save wrote nothing and an accepted one added exactly one row.
    int contar() { return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.expedientes")).toInt(); }
    // Codes are looked up together with the group, since the tests know the code they typed but
    // not the key the database gave the row.
    int chaveDoCodigo(int codigo)
    {
        return db()
            .scalar(QStringLiteral("SELECT int_ind FROM dbo.expedientes WHERE int_grupo = $1 AND int_cod = $2"),
                    {Group, codigo})
            .toInt();
    }
    // Fills whHora1 to whHora4. QStringList::value() gives an empty string past the end of the
    // list, so the two times of a single period, such as {"22:00", "6:00"}, also clear the third
    // and fourth fields.
    static void horas(TfrmHorarioFixo& w, const QStringList& h)
    {
        for (int i = 0; i < 4; ++i)
            Controle<TWHour>(w, QStringLiteral("whHora%1").arg(i + 1))->setHour(h.value(i));
    }
    // Eight values in the order start, end for entry, exit, second entry and second exit. The
    // index gives the control's two digits: i = 5 gives 5 / 2 + 1 = 3 and 5 % 2 + 1 = 2, so
    // whFaixa32. A shorter list clears the remaining fields.
    static void faixas(TfrmHorarioFixo& w, const QStringList& f)
    {
        for (int i = 0; i < 8; ++i)
            Controle<TWHour>(w, QStringLiteral("whFaixa%1%2").arg(i / 2 + 1).arg(i % 2 + 1))->setHour(f.value(i));
    }
    // Saves through the same button a user presses, so the checks before the save run too. The
    // dialog must contain a TWButtonsDialog, as the pointer is used without a test. A Messages
    // object has to be alive before the call for the texts to be collected.
    static void ok(QDialog& w) { w.findChild<TWButtonsDialog*>()->btOk()->click(); }

    // S1 of the fixture typed into a new fixed schedule.
    void digitarS1(TfrmHorarioFixo& w)
    {
        // Key 0 asks for a new schedule; any stored key opens that row instead.
        w.Abrir(0);
        Controle<TWEdit>(w, "edCodigo")->setText(QStringLiteral("21"));
        Controle<TWEdit>(w, "edDescricao")->setText(QStringLiteral("S1 digitado"));
        horas(w, {"8:00", "12:00", "13:00", "17:00"});
        faixas(w, {"5:00", "10:00", "10:01", "12:40", "12:41", "15:00", "15:01", "23:59"});
    }

    // Both members outlive the windows, which are locals of the test bodies and hold on to the
    // session.
    TTestSessao sessao;
    TWLogin login;
};

// Proves equality in two steps: first the stored columns match row 1001, then two employees with
// identical punches, one on each schedule, get identical totals. The second step would reveal a
// difference in a column that kColunas does not list.
TEST_F(SchedulesEditors, FixedScheduleTypedInTheEditorReadsAndComputesAsTheFixturesOwn)
{
    TfrmHorarioFixo w(sessao);
    digitarS1(w);
    EXPECT_EQ(w.HorasTrabalhar(), "08:00");
    // Collects the texts of message boxes from here on. It is declared after the typing and before
    // the click, so an empty list means that the save itself raised nothing.
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    // The key exists only after the save. The assertion stops the test if it is still 0, because
    // the statements below would otherwise assign a schedule that does not exist.
    const int chave = w.Chave();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(linha(chave), linha(1001));
    // The group is not among the compared columns, so it is checked apart: the editor has to take
    // it from the session, as nothing was typed for it.
    EXPECT_EQ(db().scalar("SELECT int_grupo FROM dbo.expedientes WHERE int_ind = $1", {chave}).toInt(), Group);

    // E2 on the typed schedule from the second week: its days resolve and compute as E1's on S1.
    db().exec("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES ($1, 0, '2019-01-07', $2)",
              {E2, chave});
    // 7 January 2019 is a Monday. The new row of dbo.hora starts on it, so that day resolves to
    // the typed schedule, while three days earlier, on the 4th, the fixture's assignment still
    // governs.
    const QDate seg(2019, 1, 7);
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, $2)", {E2, seg}).toInt(), chave);
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, $2)", {E2, seg.addDays(-3)}).toInt(),
              1001);  // the Friday before
    // Monday to Friday against 8:00-12:00 and 13:00-17:00: an exact day, late arrivals with a late
    // exit, an early arrival with an early exit, an absence, and a day with the morning's exit but
    // no afternoon and an entry one hour late.
    const QStringList batidas{"8:00 12:00 13:00 17:00", "8:10 12:00 13:05 17:30", "7:40 12:00 13:00 16:50", "",
                              "9:00 12:00"};
    for (int d = 0; d < 5; ++d) {
        // Both employees get the same text for the same date, which leaves the schedule as the
        // thing that differs.
        typePunches(E1, seg.addDays(d), batidas[d]);
        typePunches(E2, seg.addDays(d), batidas[d]);
    }
    // The range runs to Sunday although punches end on Friday, so the comparison also covers a
    // Saturday and a Sunday without punches.
    build(E1, seg, seg.addDays(6));
    build(E2, seg, seg.addDays(6));
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(totals(E2, seg.addDays(d)), totals(E1, seg.addDays(d))) << seg.addDays(d).toString().toStdString();
}

// Without the next-day mark 6:00 is read on the same day as 22:00 and lies before it, so no hours
// can be given. With the mark the exit is 24 + 6 = 30 hours, and 30 - 22 = 8.
TEST_F(SchedulesEditors, NightScheduleNeedsItsNextDayMark)
{
    TfrmHorarioFixo w(sessao);
    w.Abrir(0);
    Controle<TWCheckBox>(w, "edPeriodoUnico")->setChecked(true);
    horas(w, {"22:00", "6:00"});
    faixas(w, {"20:00", "23:59", "4:00", "9:00"});
    EXPECT_EQ(w.HorasTrabalhar(), "??:??");
    {
        Messages m;
        const int antes = contar();
        ok(w);
        // Asserted rather than expected because the lines below read texts[0], which must exist.
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(
            m.texts[0].startsWith("O horário de saída deve ser maior que o horário de entrada (22:00:00, 06:00:00)"))
            << m.texts[0].toStdString();
        // The second part of the text names the control at fault; the first part quotes the two
        // times that conflict.
        EXPECT_TRUE(m.texts[0].contains("Campo: Saída (1° Período)"));
        EXPECT_EQ(contar(), antes);
    }
    Controle<QCheckBox>(w, "cbProxDiaHora2")->setChecked(true);    // exit
    // Both ends of the exit window lie after midnight, so each needs its own mark. With only the
    // end marked, the window would run from 4:00 on the first day to 9:00 on the second.
    Controle<QCheckBox>(w, "cbProxDiaFaixa21")->setChecked(true);  // exit window
    Controle<QCheckBox>(w, "cbProxDiaFaixa22")->setChecked(true);
    EXPECT_EQ(w.HorasTrabalhar(), "08:00");
    EXPECT_EQ(Controle<QLabel>(w, "lbHorasTrab")->text(), "Horas a Trabalhar: 08:00");
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    // Times are stored as timestamps on the base date 1900-01-01, and a next-day mark moves the
    // date to 1900-01-02. The entry window is left out here because it stays on the first day.
    EXPECT_EQ(db().scalar("SELECT concat_ws('|', int_hora1, int_hora2, int_faixa21, int_faixa22) FROM dbo.expedientes "
                          "WHERE int_ind = $1",
                          {w.Chave()})
                  .toString(),
              "1900-01-01 22:00:00|1900-01-02 06:00:00|1900-01-02 04:00:00|1900-01-02 09:00:00");
    // Read again, the marks come back from the stored dates.
    TfrmHorarioFixo w2(sessao);
    // A second window is opened so that the marks can come from nowhere but the stored row.
    w2.Abrir(w.Chave());
    EXPECT_FALSE(Controle<QCheckBox>(w2, "cbProxDiaHora1")->isChecked());
    EXPECT_TRUE(Controle<QCheckBox>(w2, "cbProxDiaHora2")->isChecked());
    EXPECT_EQ(w2.HorasTrabalhar(), "08:00");
}

// Runs a table of cases through a new editor each. A case with a message must be refused with
// exactly that text and leave the table alone; a case whose message is nullptr must save.
TEST_F(SchedulesEditors, ChecksBeforeSavingNameTheFieldAndWriteNothing)
{
    struct Caso {
        const char* nome;
        QStringList horas, faixas;
        const char* mensagem;
        const char* campo;
    };
    // S1's windows are shared by the cases that spoil only the times, so the one conflict in such
    // a case is the one its message names.
    const QStringList s1f{"5:00", "10:00", "10:01", "12:40", "12:41", "15:00", "15:01", "23:59"};
    // The pair in an ordering message is the value that sets the bound, then the value that breaks
    // it, as in (12:00:00, 11:00:00). Within a period the windows are compared start with start:
    // 4:00 fails against 5:00, while an entry window ending at 11:00 may overlap an exit window
    // starting at 10:01. Equal neighbours, such as an exit and a second entry both at 12:00, are
    // accepted.
    const QList<Caso> casos{
        {"exit before entry",
         {"12:00", "8:00", "13:00", "17:00"},
         s1f,
         "O horário de saída deve ser maior que o horário de entrada (12:00:00, 08:00:00)",
         "Saída (1° Período)"},
        {"second period before the first",
         {"8:00", "12:00", "11:00", "17:00"},
         s1f,
         "Os horários do 2º período devem ser maiores que os horários do 1º período (12:00:00, 11:00:00)",
         "Entrada (2° Período)"},
        {"window ending before it starts",
         {"8:00", "12:00", "13:00", "17:00"},
         {"10:00", "5:00", "10:01", "12:40", "12:41", "15:00", "15:01", "23:59"},
         "A faixas permitidas devem estar ordenadas (10:00:00, 05:00:00)",
         "Faixa Permitida da Entrada, fim (1° Período)"},
        {"exit window starting before the entry window",
         {"8:00", "12:00", "13:00", "17:00"},
         {"5:00", "10:00", "4:00", "12:40", "12:41", "15:00", "15:01", "23:59"},
         "A faixas permitidas devem estar ordenadas (05:00:00, 04:00:00)",
         "Faixa Permitida da Saída, início (1° Período)"},
        {"second period's exit window starting before its entry window",
         {"8:00", "12:00", "13:00", "17:00"},
         {"5:00", "10:00", "10:01", "12:40", "12:41", "15:00", "12:00", "23:59"},
         "A faixas permitidas devem estar ordenadas (12:41:00, 12:00:00)",
         "Faixa Permitida da Saída, início (2° Período)"},
        {"windows of neighbouring slots overlapping pass",
         {"8:00", "12:00", "13:00", "17:00"},
         {"5:00", "11:00", "10:01", "13:00", "12:00", "15:00", "14:00", "23:59"},
         nullptr,
         nullptr},
        {"an empty time", {"8:00", "", "13:00", "17:00"}, s1f, "Informe o horário.", "Saída (1° Período)"},
        {"equal values pass",
         {"8:00", "12:00", "12:00", "17:00"},
         {"5:00", "10:00", "10:00", "12:00", "12:00", "15:00", "15:00", "23:59"},
         nullptr,
         nullptr},
    };
    for (const Caso& c : casos) {
        // A new window for each case keeps times and messages of the previous case out of this
        // one.
        TfrmHorarioFixo w(sessao);
        w.Abrir(0);
        horas(w, c.horas);
        faixas(w, c.faixas);
        const int antes = contar();
        Messages m;
        ok(w);
        // The accepted cases end here: no text, and one row more than before.
        if (!c.mensagem) {
            EXPECT_TRUE(m.texts.isEmpty()) << c.nome;
            EXPECT_EQ(contar(), antes + 1) << c.nome;
            continue;
        }
        ASSERT_EQ(m.texts.size(), 1) << c.nome;
        // The whole text is compared, including the line break before the field name. Both parts
        // go through fromUtf8 because the table holds them as plain char literals with accents.
        EXPECT_EQ(m.texts[0],
                  QStringLiteral("%1\nCampo: %2").arg(QString::fromUtf8(c.mensagem), QString::fromUtf8(c.campo)))
            << c.nome;
        EXPECT_EQ(contar(), antes) << c.nome;
        // After a refusal the dialog must either still be showing or hold a result of 0, which is
        // what QDialog reports as long as nothing has accepted it.
        EXPECT_TRUE(w.isVisible() || !w.result()) << c.nome;
    }
}

// The automatic bands of an ordinary schedule save as they are proposed, a band that crosses
// midnight with its day mark, and punches file into the first empty slot whose band holds them.
TEST_F(SchedulesEditors, AutomaticBandsOfOrdinarySchedulesSave)
{
    // Times and bands are written in a small notation so that one line of text holds the date
    // marks as well; the SQL further down produces the same notation from the stored columns.
    struct Caso {
        const char* nome;
        QStringList horas;   // "+" before a time of the next day
        const char* faixas;  // the stored bands 11..42, "-" after a band of the previous day
    };
    // With a width of one hour, 8:00 gives 07:00 09:00. Lunch from 12:00 to 13:00 gives 11:00
    // 13:00 and 12:00 14:00, which overlap and must still save. An entry at 0:30 starts its band
    // at 23:30 of the previous day, written "23:30-". An exit at midnight of the next day gives
    // 23:00 on the first day and +01:00 on the second.
    const QList<Caso> casos{
        {"day", {"8:00", "12:00", "13:00", "17:00"}, "07:00 09:00 11:00 13:00 12:00 14:00 16:00 18:00"},
        {"short lunch", {"7:00", "11:00", "11:15", "15:15"}, "06:00 08:00 10:00 12:00 10:15 12:15 14:15 16:15"},
        {"single period", {"8:00", "14:00"}, "07:00 09:00 13:00 15:00"},
        {"night", {"22:00", "+6:00"}, "21:00 23:00 +05:00 +07:00"},
        {"night in two periods",
         {"22:00", "+2:00", "+3:00", "+6:00"},
         "21:00 23:00 +01:00 +03:00 +02:00 +04:00 +05:00 +07:00"},
        {"from half past midnight",
         {"0:30", "4:30", "5:30", "9:30"},
         "23:30- 01:30 03:30 05:30 04:30 06:30 08:30 10:30"},
        {"until midnight", {"16:00", "20:00", "20:30", "+0:00"}, "15:00 17:00 19:00 21:00 19:30 21:30 23:00 +01:00"},
    };
    // Incremented before use, so the cases get codes 41 to 47, clear of the fixture's highest, 13.
    // The punches at the end find the first case again by code 41, so its place in the list
    // matters.
    int codigo = 40;
    for (const Caso& c : casos) {
        TfrmHorarioFixo w(sessao);
        w.Abrir(0);
        Controle<TWEdit>(w, "edCodigo")->setText(QString::number(++codigo));
        // Two times mean a single period; the check box, the second button and the number of bands
        // read back all follow from this.
        const bool unico = c.horas.size() == 2;
        Controle<TWCheckBox>(w, "edPeriodoUnico")->setChecked(unico);
        for (int i = 0; i < c.horas.size(); ++i) {
            // The plus sign becomes the check box and the remainder of the text, from mid(1), the
            // time: "+6:00" sets the mark and types 6:00.
            Controle<QCheckBox>(w, QStringLiteral("cbProxDiaHora%1").arg(i + 1))
                ->setChecked(c.horas[i].startsWith('+'));
            Controle<TWHour>(w, QStringLiteral("whHora%1").arg(i + 1))
                ->setHour(c.horas[i].startsWith('+') ? c.horas[i].mid(1) : c.horas[i]);
        }
        // The expected bands are worked out with the width the editor proposes, so a different
        // default would fail here with a clear cause before failing in the bands.
        EXPECT_EQ(Controle<TWHour>(w, "whAuto")->hour(), "1:00") << c.nome;
        Controle<QPushButton>(w, "btAuto")->click();
        if (!unico)
            Controle<QPushButton>(w, "btAuto2")->click();
        Messages m;
        const int antes = contar();
        ok(w);
        ASSERT_TRUE(m.texts.isEmpty()) << c.nome << ": " << m.texts.join(" / ").toStdString();
        ASSERT_EQ(contar(), antes + 1) << c.nome;
        // A single period uses the bands of slots 1 and 2, four values; the other two slots are
        // left out of the comparison.
        const int n = unico ? 4 : 8;
        // Builds one SQL expression for each end of a band, for example on int_faixa32 and
        // int_ant_faixa32 for slot 3 and end 2. A date of 1900-01-02 puts a plus in front, and the
        // previous-day column set to 1 puts a minus behind. The first arg() replaces every %1 and
        // the next every %2.
        QStringList colunas;
        for (int s = 1; s <= n / 2; ++s)
            for (int k = 1; k <= 2; ++k)
                colunas << QStringLiteral("CASE WHEN int_faixa%1%2::date = '1900-01-02' THEN '+' ELSE '' END || "
                                          "to_char(int_faixa%1%2, 'HH24:MI') || "
                                          "CASE WHEN int_ant_faixa%1%2 = 1 THEN '-' ELSE '' END")
                               .arg(s)
                               .arg(k);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT concat_ws(' ', %1) FROM dbo.expedientes WHERE int_ind = $1")
                                  .arg(colunas.join(QStringLiteral(", "))),
                              {w.Chave()})
                      .toString(),
                  QString::fromUtf8(c.faixas))
            << c.nome;
    }

    // E2 on the day schedule: the lunch punches are in both neighbouring bands and file in order.
    const int dia = chaveDoCodigo(41);
    db().exec("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES ($1, 0, '2019-01-07', $2)",
              {E2, dia});
    const QDate seg(2019, 1, 7);
    // 12:10 and 12:50 both lie in 11:00-13:00 and in 12:00-14:00. The first fills the exit slot,
    // so the second goes on to the second entry. On the next day 13:00 is the last minute of one
    // band and inside the other, and files the same way.
    typePunches(E2, seg, "8:00 12:10 12:50 17:00");
    typePunches(E2, seg.addDays(1), "8:00 12:30 13:00 17:00");
    build(E2, seg, seg.addDays(1));
    // Reads the four punch slots of a day in order, which shows where a punch was filed and not
    // merely that it was stored.
    const QString filaSql =
        QStringLiteral("SELECT concat_ws(' ', to_char(apo_marcacao1, 'HH24:MI'), to_char(apo_marcacao2, 'HH24:MI'), "
                       "to_char(apo_marcacao3, 'HH24:MI'), to_char(apo_marcacao4, 'HH24:MI')) "
                       "FROM dbo.aponta WHERE apo_func = $1 AND apo_data = $2");
    EXPECT_EQ(db().scalar(filaSql, {E2, seg}).toString(), "08:00 12:10 12:50 17:00");
    EXPECT_EQ(db().scalar(filaSql, {E2, seg.addDays(1)}).toString(), "08:00 12:30 13:00 17:00");
}

TEST_F(SchedulesEditors, NewScheduleTakesTheNextCodeAndACopyKeepsTheOriginal)
{
    {
        // This window is only read, never saved, and is gone at the end of the block. Code 14 is
        // therefore still free when the copy is made.
        TfrmHorarioFixo w(sessao);
        w.Abrir(0);
        EXPECT_EQ(Controle<TWEdit>(w, "edCodigo")->text(), "14");  // the fixture's highest is 13
        EXPECT_EQ(Controle<TWEdit>(w, "edDescricao")->text(), "Expediente 14");
    }
    // This text has 30 characters. With the 9 of "Cópia de " in front it would need 39; the first
    // 30 end in the space after "administrativo", which is not shown.
    db().exec("UPDATE dbo.expedientes SET int_descricao = 'Turno administrativo da matriz' WHERE int_ind = 1001");
    const QString original = linha(1001);
    TfrmHorarioFixo w(sessao);
    // The second argument opens the row as a copy: its values fill the editor, but the save must
    // insert and not update.
    w.Abrir(1001, true);
    EXPECT_TRUE(w.Copia());
    // "Cópia de " and a description of the column's full width: cut to the width, not refused.
    EXPECT_EQ(Controle<TWEdit>(w, "edDescricao")->text(), "Cópia de Turno administrativo");
    EXPECT_LE(Controle<TWEdit>(w, "edDescricao")->text().size(), TamanhoDescricaoExpediente);
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    // If the save had gone to the original, the comparisons below would compare row 1001 with
    // itself and pass, so a new key is required first.
    ASSERT_NE(w.Chave(), 1001);
    EXPECT_EQ(linha(w.Chave()), original);
    EXPECT_EQ(linha(1001), original);
    EXPECT_EQ(db().scalar("SELECT rtrim(int_descricao) FROM dbo.expedientes WHERE int_ind = 1001").toString(),
              "Turno administrativo da matriz");
}

// Follows the enabled and hidden state of controls while options are switched, without saving
// anything.
TEST_F(SchedulesEditors, OptionsThatExcludeEachOtherAndTheirPanels)
{
    TfrmHorarioFixo w(sessao);
    w.Abrir(0);
    // Each of the two interval options disables the other. It is cleared again before the opposite
    // direction is tried, since its counterpart cannot be chosen by a user while it is disabled.
    Controle<TWCheckBox>(w, "edIntervaloAuto")->setChecked(true);
    EXPECT_FALSE(Controle<TWCheckBox>(w, "edCompensarIntervalo")->isEnabled());
    Controle<TWCheckBox>(w, "edIntervaloAuto")->setChecked(false);
    EXPECT_TRUE(Controle<TWCheckBox>(w, "edCompensarIntervalo")->isEnabled());
    Controle<TWCheckBox>(w, "edCompensarIntervalo")->setChecked(true);
    EXPECT_FALSE(Controle<TWCheckBox>(w, "edIntervaloAuto")->isEnabled());
    // isHidden() reports the widget's own state. isVisible() would also require the window and all
    // parents to be showing, and would give false for a field that is merely in a window not
    // shown.
    EXPECT_TRUE(Controle<TWHour>(w, "edExtMin3")->isHidden());
    EXPECT_FALSE(Controle<TWHour>(w, "edExtMin4")->isHidden());
    Controle<TWCheckBox>(w, "edToleranciaDiaria")->setChecked(true);
    EXPECT_FALSE(Controle<QWidget>(w, "pnToleranciaDiaria")->isHidden());
    // With the daily tolerance on, its panel appears and the tolerance of the single punch can no
    // longer be typed.
    EXPECT_FALSE(Controle<TWHour>(w, "whMinAtr1")->isEnabled());
    Controle<TWCheckBox>(w, "edPeriodoUnico")->setChecked(true);
    // Tab index 1 holds the second period, which a single-period schedule does not have.
    EXPECT_FALSE(Controle<QTabWidget>(w, "pcExpediente")->isTabVisible(1));

    // The automatic windows: each time minus and plus the width.
    TfrmHorarioFixo a(sessao);
    // A second editor starts from the defaults, because the first is now set to a single period
    // with several options on.
    a.Abrir(0);
    horas(a, {"8:00", "12:00", "13:00", "17:00"});
    Controle<TWHour>(a, "whAuto")->setHour("1:30");
    Controle<QPushButton>(a, "btAuto")->click();
    // Only the first period's four values are read, as btAuto is the button pressed here: 8:00
    // less and plus 1:30 is 6:30 and 9:30, and 12:00 gives 10:30 and 13:30.
    QStringList f;
    for (int i = 0; i < 4; ++i)
        f << Controle<TWHour>(a, QStringLiteral("whFaixa%1%2").arg(i / 2 + 1).arg(i % 2 + 1))->hour();
    EXPECT_EQ(f.join(' '), "6:30 9:30 10:30 13:30");
}

// In this editor whHora1 takes an amount of hours to work, not a time of day. It is stored as text
// in int_hv, and the one window typed is copied to all four slots.
TEST_F(SchedulesEditors, VariableScheduleSharesItsWindowAndNeedsItsHours)
{
    TfrmHorarioVariavel w(sessao);
    w.Abrir(0);
    Controle<TWHour>(w, "whFaixa11")->setHour("5:00");
    Controle<TWHour>(w, "whFaixa12")->setHour("23:59");
    {
        // The window is already filled in, so the missing hours are the one thing left to refuse.
        Messages m;
        const int antes = contar();
        ok(w);
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_EQ(m.texts[0], "Informe o tempo a trabalhar, maior que zero.\nCampo: Tempo");
        EXPECT_EQ(contar(), antes);
    }
    Controle<TWHour>(w, "whHora1")->setHour("8:00");
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    // As V8 of the fixture, and every slot with the system window.
    const PgResult r =
        db().exec("SELECT int_tipotempo, btrim(int_hv), int_faixa11, int_faixa12, int_faixa21, int_faixa22, "
                  "int_faixa31, int_faixa32, int_faixa41, int_faixa42 FROM dbo.expedientes WHERE int_ind = $1",
                  {w.Chave()});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), "V");
    EXPECT_EQ(r.value(0, 1).toString(), "8:00");
    // Columns 2 to 9 of the result are four pairs of start and end; stepping by two checks each
    // pair against the single window typed.
    for (int c = 2; c < 10; c += 2) {
        EXPECT_EQ(r.value(0, c).toString(), "1900-01-01 05:00:00");
        EXPECT_EQ(r.value(0, c + 1).toString(), "1900-01-01 23:59:00");
    }
    // E1 gets the fixture's variable schedule, key 1008, and E2 the one just typed, both from the
    // same Monday. Equal totals for equal punches then show that the two schedules compute alike.
    db().exec("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES ($1, 0, '2019-01-07', 1008), "
              "($2, 0, '2019-01-07', $3)",
              {E1, E2, w.Chave()});
    const QDate d(2019, 1, 8);
    typePunches(E1, d, "7:00 11:00 12:00 17:30");
    typePunches(E2, d, "7:00 11:00 12:00 17:30");
    build(E1, d, d);
    build(E2, d, d);
    EXPECT_EQ(totals(E2, d), totals(E1, d));
}

// ---------------------------------------------------------------- the list

class SchedulesList : public SchedulesEditors {
protected:
    // What the list opened: the launcher, its key and whether a copy.
    QStringList abertos() const
    {
        // Abertos and Argumentos run in parallel, one entry for each opening. An opening reads as
        // "AbrirExpediente 1001 copia", with the last word only when the copy argument is true.
        QStringList out;
        for (int i = 0; i < sessao.Abertos.size(); ++i)
            out << QStringLiteral("%1 %2%3")
                       .arg(sessao.Abertos[i])
                       .arg(sessao.Argumentos[i].value("chave").toInt())
                       .arg(sessao.Argumentos[i].value("copia").toBool() ? " copia" : "");
        return out;
    }
};

TEST_F(SchedulesList, GroupsByKindAndShowsTimesAndOptions)
{
    TfrmExpedientes w(sessao);
    w.CarregarLista();
    const TWStringGrid* g = w.Grid();
    // Turns the grid into one text for each row. Group rows get a "# " in front and data rows join
    // code, description, times and options. Trimming removes the space left when there are no
    // options, and starting at FixedRows() skips the headings.
    QStringList linhas;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        linhas << (g->RowKind(r) == TWRowKind::Group
                       ? "# " + g->Cells(TfrmExpedientes::colGrupo, r)
                       : g->Cells(0, r) + " " + g->Cells(1, r) + " " + g->Cells(TfrmExpedientes::colHorarios, r) + " " +
                             g->Cells(TfrmExpedientes::colOpcoes, r))
                      .trimmed();
    EXPECT_EQ(linhas.first(), "# Expediente Fixo");
    EXPECT_TRUE(linhas.contains("001 S1 [08:00  12:00]   [13:00  17:00]")) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas.contains("013 SE [08:00  12:00] Extra")) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas.contains("# Expediente Variável"));
    // The variable group comes after the fixed one, so its schedule ends the list; it shows its
    // hours in brackets in place of times.
    EXPECT_EQ(linhas.last(), "008 V8 [8:00]");
}

TEST_F(SchedulesList, CopyingSeveralGivesConsecutiveCodesInOneGo)
{
    // Thirty digits fill the description. The suffix " (2)" takes four characters, so the copy has
    // to keep the first 26 digits to fit.
    db().exec("UPDATE dbo.expedientes SET int_descricao = '123456789012345678901234567890' WHERE int_ind = 1002");
    TfrmExpedientes w(sessao);
    w.CarregarLista();
    // With several rows selected the command writes the copies itself. With one row, as at the end
    // of this test, it opens the editor on a copy and writes nothing yet.
    w.SelectKeys({1001, 1002, 1008});
    EXPECT_EQ(Controle<QAction>(w, "acCopiar")->text(), "Novos horários copiados de 3 selecionados");
    Controle<QAction>(w, "acCopiar")->trigger();
    // 13 is the fixture's highest code, so rows above it are the copies. The order by code shows
    // that they follow the order of the selected schedules without a gap.
    const PgResult r = db().exec("SELECT int_cod, rtrim(int_descricao), int_tipotempo FROM dbo.expedientes "
                                 "WHERE int_cod > 13 ORDER BY int_cod");
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(0, 0).toInt(), 14);
    EXPECT_EQ(r.value(0, 1).toString(), "S1 (2)");
    EXPECT_EQ(r.value(1, 0).toInt(), 15);
    EXPECT_EQ(r.value(1, 1).toString(), "12345678901234567890123456 (2)");
    EXPECT_EQ(r.value(2, 0).toInt(), 16);
    EXPECT_EQ(r.value(2, 2).toString(), "V");
    EXPECT_EQ(linha(chaveDoCodigo(14)), linha(1001));
    EXPECT_EQ(linha(chaveDoCodigo(16)), linha(1008));
    EXPECT_EQ(w.SelectedKeys().size(), 3);

    // One selected: the editor on a copy.
    w.SelectKeys({1001});
    EXPECT_EQ(Controle<QAction>(w, "acCopiar")->text(), "Novo horário copiado de 001...");
    Controle<QAction>(w, "acCopiar")->trigger();
    EXPECT_EQ(abertos(), QStringList{"AbrirExpediente 1001 copia"});
}

TEST_F(SchedulesList, DeleteIsRefusedWhileAnythingNamesTheSchedule)
{
    // Schedule 1050 stays unused. The other three are each named from a different table below: a
    // main assignment, a per-day exception and a day of a rotation.
    db().exec("INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo) VALUES "
              "(1050, 1000, 50, 'Livre', 'F'), (1051, 1000, 51, 'Demitido', 'F'), (1052, 1000, 52, 'Movel', 'F'), "
              "(1053, 1000, 53, 'Escala', 'F')");
    // This employee left in 2018 and the assignment is from the same year, which shows that past
    // employees still hold a schedule back.
    db().exec("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, "
              "func_tabparam) "
              "VALUES (1009, 1000, 'Caio Saiu', '2018-01-01', '2018-06-30', '', 1000)");
    db().exec(
        "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1009, 0, '2018-01-01', 1051)");
    db().exec("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-05', 1052)");
    db().exec("INSERT INTO dbo.escalas (esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia2) "
              "VALUES (1000, '12x36', '2019-01-01', 2, 1053, -990)");
    struct Caso {
        int chave;
        const char* uso;
    };
    for (const Caso& c : {Caso{1001, "Principal: Ana Teste"}, Caso{1051, "Principal: Caio Saiu"},
                          Caso{1052, "Dia 05/01/2019: Ana Teste"}, Caso{1053, "Escala: 12x36"}}) {
        TfrmExpedientes w(sessao);
        w.CarregarLista();
        // The unused schedule is selected along with the used one. The refusal must cover the
        // whole selection: both rows are counted afterwards, so a delete that stopped halfway
        // would show.
        w.SelectKeys({1050, c.chave});
        Messages m;
        // The trigger runs through GuardedCall, and the refusal then arrives as one collected text
        // like any other message.
        GuardedCall([&] { w.Command("acExcluir")->trigger(); });
        ASSERT_EQ(m.texts.size(), 1) << c.uso;
        EXPECT_TRUE(m.texts[0].startsWith("Os funcionários a seguir usam o expediente, não é possível excluir"))
            << c.uso;
        EXPECT_TRUE(m.texts[0].contains(QString::fromUtf8(c.uso))) << m.texts[0].toStdString();
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.expedientes WHERE int_ind IN (1050, $1)", {c.chave}).toInt(), 2)
            << c.uso;
    }
    TfrmExpedientes w(sessao);
    w.CarregarLista();
    // Selected alone, the same schedule can be deleted. That shows it was kept above because of
    // its companion.
    w.SelectKeys({1050});
    Messages m;
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.expedientes WHERE int_ind = 1050").toInt(), 0);
}

TEST_F(SchedulesList, IntervalOptionsChangeOnlyFixedTwoPeriodSchedules)
{
    TfrmExpedientes w(sessao);
    w.CarregarLista();
    // One of each kind: 1001 is fixed with two periods, 1002 fixed with one period and 1008
    // variable. Only the first has an interval between periods to set, so only it may change.
    w.SelectKeys({1001, 1002, 1008});
    Messages m;
    Controle<QAction>(w, "acCompensarSim")->trigger();
    EXPECT_EQ(m.texts, QStringList{"Confirma a alteração?"});
    EXPECT_EQ(db().scalar("SELECT string_agg(int_ind || '=' || int_compensarintervalo, ' ' ORDER BY int_ind) FROM "
                          "dbo.expedientes "
                          "WHERE int_ind IN (1001, 1002, 1008)")
                  .toString(),
              "1001=1 1002=0 1008=0");
    // The answer given to questions is switched from the collector's default to No. The value set
    // by the first command must then survive the second.
    m.answer = QMessageBox::No;
    Controle<QAction>(w, "acCompensarNao")->trigger();
    EXPECT_EQ(db().scalar("SELECT int_compensarintervalo FROM dbo.expedientes WHERE int_ind = 1001").toInt(), 1);
}

TEST_F(SchedulesList, WritingFromTheListAsksForTheEditRight)
{
    // One text of keys, codes and both interval options covers all three commands at once: changed
    // options would show in the last fields, new copies as extra entries.
    const QString antes =
        db().scalar(
                "SELECT string_agg(concat_ws(':', int_ind, int_cod, int_compensarintervalo, int_intervalo_auto), ' ' "
                "ORDER BY int_ind) FROM dbo.expedientes")
            .toString();
    TfrmExpedientes w(sessao);
    w.CarregarLista();
    // The right is withdrawn after the list has loaded, so the refusal has to come from the
    // command itself and not from opening the window.
    login.IsAdmin = false;  // sees the list, may not edit schedules
    for (const char* comando : {"acCompensarSim", "acIntervaloNao", "acCopiar"}) {
        SCOPED_TRACE(comando);
        // Two rows are selected so that the copy command takes its direct way and would insert
        // rows, not open an editor.
        w.SelectKeys({1001, 1002});
        Messages m;
        GuardedCall([&] { w.findChild<QAction*>(QLatin1String(comando))->trigger(); });
        ASSERT_EQ(m.texts.size(), 1);
        EXPECT_TRUE(m.texts[0].startsWith("Acesso Não Liberado: ")) << m.texts[0].toStdString();
    }
    EXPECT_EQ(
        db().scalar(
                "SELECT string_agg(concat_ws(':', int_ind, int_cod, int_compensarintervalo, int_intervalo_auto), ' ' "
                "ORDER BY int_ind) FROM dbo.expedientes")
            .toString(),
        antes);
}

// Every launcher of the schedule, band, parameter and variable windows opens by its name with plain
// inputs, and is refused without its right.
TEST_F(SchedulesEditors, LaunchersOpenByNameWithPlainInputs)
{
    // A static local runs its initializer once in the process, so repeating the test does not
    // register the same names again.
    static const bool registrados = [] {
        RegistrarLancadoresHorarios(Lancadores());
        return true;
    }();
    (void)registrados;
    const QStringList nomes = {"AbrirParametros",
                               "AbrirParametroEdicao",
                               "AbrirParametroEdicaoFuncionario",
                               "AbrirFaixas",
                               "AbrirFaixaEdicao",
                               "AbrirVariaveisFuncionario",
                               "AbrirVariaveisDepartamento",
                               "AbrirVariaveisDigitacao",
                               "AbrirConfigVariaveis",
                               "AbrirExpedientes",
                               "AbrirExpediente",
                               "AbrirHorarioFixo",
                               "AbrirHorarioVariavel",
                               "AbrirEscalas",
                               "AbrirEscala",
                               "AbrirNovoHorarioPeriodo",
                               "AbrirNovoHorarioPeriodoEscala",
                               "AbrirHorariosPeriodos",
                               "AbrirExpedienteDefinir",
                               "AbrirCalendarioHorarios"};
    // From here on Abrir() goes through the registered launchers and gives back a real window; the
    // list tests above rely on the session recording the call instead.
    sessao.UsarLancadores = true;
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        const TWLancador* l = Lancadores().Procurar(nome);
        ASSERT_NE(l, nullptr);
        // The refusal just below depends on the launcher declaring at least one right.
        EXPECT_FALSE(l->Direitos.isEmpty());
        login.IsAdmin = false;
        // Comparing the number of top-level widgets shows that a refused launcher leaves no
        // half-made window behind.
        const int antes = int(QApplication::topLevelWidgets().size());
        EXPECT_THROW(sessao.Abrir(nome, {{"chave", 0}}), WError);
        EXPECT_EQ(int(QApplication::topLevelWidgets().size()), antes);
        login.IsAdmin = true;
        // the parameter table of an employee: the first one's
        const QVariantMap args =
            nome == "AbrirParametroEdicaoFuncionario" ? QVariantMap{{"funcionario", E1}} : QVariantMap{{"chave", 0}};
        // QPointer turns null when the widget is destroyed, so the test can ask about the window
        // after closing it without touching freed memory.
        QPointer<QWidget> janela = sessao.Abrir(nome, args).Janela;
        ASSERT_TRUE(janela);
        EXPECT_TRUE(janela->isVisible());
        EXPECT_TRUE(janela->testAttribute(Qt::WA_DeleteOnClose));
        janela->close();
        // Closing a window with WA_DeleteOnClose only posts its deletion. No event loop runs in
        // the test, so the deferred deletes must be sent by hand before the pointer can be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull());
    }
    // A name that was never registered is an error too, and not a silent nothing, even for an
    // administrator.
    EXPECT_THROW(sessao.Abrir("AbrirNadaRegistrado", {}), WError);
}

TEST_F(SchedulesList, PickerShowsDescriptionsOrTimesAndFilters)
{
    TWComboBox c;
    // The true argument adds the entries for weekly rest and day off after the schedules, with the
    // negative values -999 and -990 that stand for them in the stored rows.
    CarregarComboExpedientes(db(), Group, &c, true);
    EXPECT_EQ(c.items().first(), "001 S1");
    EXPECT_EQ(c.items().mid(c.items().size() - 2), (QStringList{"DSR", "Folga"}));
    EXPECT_EQ(c.itemsValues().mid(c.itemsValues().size() - 2), (QStringList{"-999", "-990"}));
    // The final 1 labels the entries with their times instead of the description. A variable
    // schedule then shows its hours in brackets.
    CarregarComboExpedientes(db(), Group, &c, true, {}, 1);
    EXPECT_TRUE(c.items().contains("001 08:00 12:00 13:00 17:00"));
    EXPECT_TRUE(c.items().contains("008 [8:00]"));
    TFiltroHorarios f;
    // Range 0 applies to the first entry time. S1 and SE both start at 8:00 and pass; the variable
    // schedule and the two special entries have no such time and drop out even though they were
    // asked for.
    f.hora[0] = {QTime(7, 0), QTime(8, 30)};
    CarregarComboExpedientes(db(), Group, &c, true, f);
    EXPECT_EQ(c.items(), (QStringList{"001 S1", "013 SE"}));
}

// ---------------------------------------------------------------- rotations

TEST_F(SchedulesEditors, RotationCycleEndsAtTheFirstEmptyDay)
{
    TfrmEscalaEdicao w(sessao);
    w.Abrir(0);
    EXPECT_EQ(w.findChild<QLabel*>("lbTituloVista") ? Controle<QLabel>(w, "lbTituloVista")->text()
                                                    : Controle<QLabel>(w, "lbTituloVista")->text(),
              "Nova Escala");
    Controle<TWEdit>(w, "edDescricao")->setText("Revezamento 3x1");
    // 28 January 2019 is a Monday close to the end of the month, so the cycle has to continue into
    // February when it is resolved below.
    Controle<TWComboDate>(w, "edInicio")->setDate(QDate(2019, 1, 28));
    {
        // The description and start are filled in, which leaves the missing days as the reason for
        // the refusal.
        Messages m;
        ok(w);
        EXPECT_EQ(m.texts, QStringList{"Defina ao menos um dia para a escala"});
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.escalas").toInt(), 0);
    }
    // Three days in a row, then day 4 left empty. The cycle length is counted up to that gap, so
    // it is 3 although day 5 holds a schedule.
    Controle<TWComboBox>(w, "cbDia1")->setValue("1001");
    Controle<TWComboBox>(w, "cbDia2")->setValue("1003");
    Controle<TWComboBox>(w, "cbDia3")->setValue("-999");
    Controle<TWComboBox>(w, "cbDia5")->setValue("1002");  // after the gap: stored, not used
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    const PgResult r = db().exec(
        "SELECT esc_ndias, esc_grupo, esc_dia5, esc_sobreporfer FROM dbo.escalas WHERE esc_ind = $1", {w.Chave()});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toInt(), 3);
    EXPECT_EQ(r.value(0, 1).toInt(), Group);
    EXPECT_EQ(r.value(0, 2).toInt(), 1002);
    // The override of holidays was not touched in the editor; 1 is what a new rotation is saved
    // with.
    EXPECT_EQ(r.value(0, 3).toInt(), 1);

    // Assigned to E2 from mid-month, the cycle runs on over the month's end.
    db().exec("INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_escala) VALUES ($1, '2019-01-28', $2)",
              {E2, w.Chave()});
    // From the 28th the three values repeat: 1001 on the 28th, 1003 on the 29th, -999 on the 30th
    // and 1001 again on the 31st. The 1st of February continues with 1003, so the month's end does
    // not restart the cycle.
    QStringList dias;
    // Sunday 27/01 still on the main schedule (its weekly rest), then the cycle from 28/01.
    for (QDate d(2019, 1, 27); d <= QDate(2019, 2, 3); d = d.addDays(1))
        dias << QString::number(db().scalar("SELECT ret FROM dbo.expediente_dia($1, $2)", {E2, d}).toInt());
    EXPECT_EQ(dias.join(' '), "-999 1001 1003 -999 1001 1003 -999 1001");

    TfrmEscalaEdicao w2(sessao);
    w2.Abrir(w.Chave());
    EXPECT_EQ(Controle<QLabel>(w2, "lbTituloVista")->text(), "Revezamento 3x1");
    EXPECT_EQ(Controle<TWComboBox>(w2, "cbDia2")->value(), "1003");
    // The cycle length must be worked out again as 3 on reading, in spite of the stored day 5.
    EXPECT_EQ(w2.DiasCiclo(), 3);
}

TEST_F(SchedulesEditors, RotationListShowsTheCycleDays)
{
    db().exec("INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia2, "
              "esc_dia3) "
              "VALUES (1100, 1000, '12x36', '2019-01-01', 3, 1001, -990, -999)");
    TWListWindow w(DescritorEscalas(sessao));
    w.CarregarLista();
    // Two rows are the headings and the one rotation, so row 1 below is the inserted one.
    ASSERT_EQ(w.Grid()->RowCount(), 2);
    // Day n of the cycle appears in column n as a schedule code or as Folga or DSR for the special
    // values; column 15 carries the key.
    EXPECT_EQ(w.Grid()->Cells(0, 1) + "|" + w.Grid()->Cells(1, 1) + "|" + w.Grid()->Cells(2, 1) + "|" +
                  w.Grid()->Cells(3, 1) + "|" + w.Grid()->Cells(15, 1),
              "12x36|001|Folga|DSR|1100");
}

TEST_F(SchedulesEditors, RotationDeleteIsRefusedWhileEmployeesAreAssigned)
{
    // Rotation 1100 has no assignment. 1101 gets one without an end and 1102 one that ended in
    // 2018 with its employee, to show that a finished assignment also blocks the delete.
    db().exec("INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1) VALUES "
              "(1100, 1000, 'Livre', '2019-01-01', 1, 1001), (1101, 1000, 'Ativa', '2019-01-01', 1, 1001), "
              "(1102, 1000, 'Antiga', '2018-01-01', 1, 1001)");
    db().exec("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, "
              "func_tabparam) "
              "VALUES (1009, 1000, 'Caio Saiu', '2018-01-01', '2018-06-30', '', 1000)");
    db().exec("INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_datafinal, hre_escala) VALUES "
              "($1, '2019-01-28', NULL, 1101), (1009, '2018-01-01', '2018-06-30', 1102)",
              {E2});
    struct Caso {
        int chave;
        const char* uso;
    };
    // The two cases also fix the wording: an open assignment is listed as "Desde" with its start,
    // an ended one with both dates.
    for (const Caso& c : {Caso{1101, "Ativa:\nDesde 28/01/2019: Bruno Teste"},
                          Caso{1102, "Antiga:\n01/01/2018 a 30/06/2018: Caio Saiu"}}) {
        TWListWindow w(DescritorEscalas(sessao));
        w.CarregarLista();
        w.SelectKeys({1100, c.chave});
        Messages m;
        GuardedCall([&] { w.Command("acExcluir")->trigger(); });
        ASSERT_EQ(m.texts.size(), 1) << c.uso;
        EXPECT_TRUE(m.texts[0].startsWith("Os funcionários a seguir usam a escala, não é possível excluir")) << c.uso;
        EXPECT_TRUE(m.texts[0].contains(QString::fromUtf8(c.uso))) << m.texts[0].toStdString();
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.escalas WHERE esc_ind IN (1100, $1)", {c.chave}).toInt(), 2)
            << c.uso;
    }
    TWListWindow w(DescritorEscalas(sessao));
    w.CarregarLista();
    w.SelectKeys({1100});
    Messages m;
    w.Command("acExcluir")->trigger();
    EXPECT_EQ(m.texts, QStringList{"Excluir o registro selecionado?"});
    // Three rotations were inserted and one was free, so two remain.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.escalas").toInt(), 2);
}

// ---------------------------------------------------------------- assignments

TEST_F(SchedulesEditors, AssignmentFromMidPeriodReplacesTheSameKindAndDate)
{
    EXPECT_EQ(LegendaTipoHorario(0), "Horário Principal");
    EXPECT_EQ(LegendaTipoHorario(2), "Horário Segunda-feira");
    // The same kind and start date are assigned twice, first with 1003 and then with 1002. The
    // second save must replace the row of each employee and not add another.
    for (int horario : {1003, 1002}) {
        TfrmNovoHorarioPeriodo w(sessao);
        w.SetFuncionarios({E1, E2}, "2 funcionários selecionados", 0);
        EXPECT_EQ(Controle<QLabel>(w, "lbTipo")->text(), "Horário Principal");
        EXPECT_EQ(Controle<TWComboDate>(w, "edDataInicial")->date(), QDate(2019, 1, 1));  // the open period's start
        Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 14));
        Controle<TWComboBox>(w, "edHorario")->setValue(QString::number(horario));
        Messages m;
        ok(w);
        ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    }
    // Each pair is employee, then schedule. Exactly one pair for each employee proves the
    // replacement; a leftover row with 1003 would appear as a third.
    EXPECT_EQ(db().scalar("SELECT string_agg(hr_func || ':' || hr_horario, ' ' ORDER BY hr_func) FROM dbo.hora "
                          "WHERE hr_datainicial = '2019-01-14'")
                  .toString(),
              "1001:1002 1002:1002");
    // The 11th lies before the new start and keeps the earlier schedule, the 15th after it takes
    // the new one. Together they show that the assignment has not reached back.
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, '2019-01-11')", {E1}).toInt(), 1001);
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, '2019-01-15')", {E1}).toInt(), 1002);
    // The day built after the assignment works the new schedule (14:00 to 22:00, one period).
    typePunches(E1, QDate(2019, 1, 15), "14:00 22:00");
    build(E1, QDate(2019, 1, 15), QDate(2019, 1, 15));
    EXPECT_EQ(totals(E1, QDate(2019, 1, 15)), expected("TRAB=8:00"));

    // A weekday schedule for Saturdays, then the newest main row deleted in the history: the
    // previous one governs again from its own date.
    {
        TfrmNovoHorarioPeriodo w(sessao);
        // Kind 7 is Saturday, as kind 2 is Monday in the legend above; kind 0 is the main
        // schedule.
        w.SetFuncionarios({E1}, "Ana Teste", 7);
        Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 1));
        Controle<TWComboBox>(w, "edHorario")->setValue("-990");
        Messages m;
        ok(w);
    }
    // 19 January 2019 is a Saturday. The main row of the 14th would give 1002, so -990 shows that
    // the weekday's own row goes before the main one.
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, '2019-01-19')", {E1}).toInt(), -990);
    TWListWindow h(DescritorHorariosPeriodos(sessao, E1, "Ana Teste", 0));
    h.CarregarLista();
    // The headings, the new main row and at least one earlier row are needed, since deleting the
    // newest is only telling when another can take over. The newest row is the first below the
    // headings.
    ASSERT_GE(h.Grid()->RowCount(), 3);
    EXPECT_EQ(h.Grid()->Cells(0, 1) + "|" + h.Grid()->Cells(2, 1) + "|" + h.Grid()->Cells(3, 1),
              "S2|14:00 22:00|14/01/2019");
    h.Grid()->SelectRow(1);
    Messages m;
    h.Command("acExcluir")->trigger();
    EXPECT_EQ(m.texts, QStringList{"Excluir o expediente selecionado?"});
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, '2019-01-15')", {E1}).toInt(), 1001);
}

TEST_F(SchedulesEditors, RotationAssignmentWithoutEndAndItsPreview)
{
    db().exec("INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_sobreporfer, "
              "esc_dia1, esc_dia2) "
              "VALUES (1100, 1000, '12x36', '2019-01-01', 2, 0, 1007, -990)");
    db().exec("INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-25', 'Aniversário "
              "da cidade')");
    TfrmNovoHorarioPeriodoEscala w(sessao);
    w.SetFuncionarios({E2}, "Bruno Teste");
    EXPECT_TRUE(Controle<TWStringGrid>(w, "sgCalendario")->isHidden());
    Controle<TWComboBox>(w, "edEscala")->setValue("1100");
    w.DesenharCalendario();
    EXPECT_FALSE(Controle<TWStringGrid>(w, "sgCalendario")->isHidden());
    EXPECT_EQ(Controle<QLabel>(w, "lbCalendarioTitulo")->text(), "janeiro/2019");
    // Sunday 30/12/2018 first; the cycle from 01/01; the holiday shows FER (the rotation does not override it).
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgCalendario")->Cells(2, 1), " 1  007");
    // The cycle has two days, so 1 January shows code 007 and the 2nd the day off. Columns start
    // on Sunday, which puts Tuesday the 1st in column 2.
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgCalendario")->Cells(3, 1), " 2  FOL");
    // The 25th is 24 days after the start and would show 007 in a cycle of two. It is 26 days
    // after the first cell, hence column 26 % 7 = 5 and row 1 + 26 / 7 = 4.
    EXPECT_EQ(Controle<TWStringGrid>(w, "sgCalendario")->Cells(5, 4), "25  FER");
    Controle<TWComboDate>(w, "edDataInicial")->setDate(QDate(2019, 1, 10));
    Controle<TWComboDate>(w, "edDataFinal")->setDate(QDate(2019, 1, 5));
    {
        Messages m;
        ok(w);
        EXPECT_EQ(m.texts, QStringList{"A data final deve ser maior ou igual à data inicial."});
    }
    // An emptied end date means an assignment without end, stored as NULL; with the end gone, the
    // start on the 10th has nothing to conflict with.
    Controle<TWComboDate>(w, "edDataFinal")->setText(QString());
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    EXPECT_EQ(db().scalar("SELECT concat(hre_escala, ' ', coalesce(hre_datafinal::text, 'NULL')) FROM dbo.horaescala "
                          "WHERE hre_func = $1",
                          {E2})
                  .toString(),
              "1100 NULL");
}

TEST_F(SchedulesEditors, RotationPreviewFollowsTheStartTyped)
{
    db().exec("INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_sobreporfer, "
              "esc_dia1, esc_dia2) "
              "VALUES (1100, 1000, '12x36', '2018-10-01', 2, 1, 1007, -990)");
    // Both dialogs propose the open period's first day, whatever the month of today.
    TfrmNovoHorarioPeriodo horario(sessao);
    EXPECT_EQ(Controle<TWComboDate>(horario, "edDataInicial")->date(), QDate(2019, 1, 1));
    TfrmNovoHorarioPeriodoEscala w(sessao);
    w.SetFuncionarios({E2}, "Bruno Teste");
    EXPECT_EQ(Controle<TWComboDate>(w, "edDataInicial")->date(), QDate(2019, 1, 1));
    Controle<TWComboBox>(w, "edEscala")->setValue("1100");
    w.DesenharCalendario();
    // The two controls are looked up once and read after each change of date, which shows that the
    // same preview is redrawn in place.
    auto* titulo = Controle<QLabel>(w, "lbCalendarioTitulo");
    auto* calendario = Controle<TWStringGrid>(w, "sgCalendario");
    EXPECT_EQ(titulo->text(), "janeiro/2019");

    // The cycle from 01/10/2018: 007 on even days from it, FOL on odd ones.
    struct Caso {
        const char* digitada;
        const char* titulo;
        QDate domingo;  // the calendar's first cell
        const char* primeira;
        QDate dia;
        const char* celula;  // " ·": a day the assignment does not reach
    } casos[] = {
        // a start before the open period: its month is shown
        {"01/11/2018", "novembro/2018", QDate(2018, 10, 28), "28  FOL ·", QDate(2018, 11, 1), " 1  FOL"},
        // a start inside the period keeps the period; the days before the start are marked
        {"10/01/2019", "janeiro/2019", QDate(2018, 12, 30), "30  007 ·", QDate(2019, 1, 9), " 9  007 ·"},
        {"10/01/2019", "janeiro/2019", QDate(2018, 12, 30), "30  007 ·", QDate(2019, 1, 10), "10  FOL"},
        {"01/01/2019", "janeiro/2019", QDate(2018, 12, 30), "30  007 ·", QDate(2019, 1, 1), " 1  007"},
    };
    for (const Caso& c : casos) {
        // Setting the text stands for typing. DesenharCalendario() is not called again in the
        // loop, so the change of date itself has to redraw the preview.
        Controle<TWComboDate>(w, "edDataInicial")->setText(QString::fromLatin1(c.digitada));
        EXPECT_EQ(titulo->text(), QString::fromUtf8(c.titulo)) << c.digitada;
        EXPECT_EQ(calendario->Cells(0, 1), QString::fromUtf8(c.primeira)) << c.digitada;
        // Turns a date into a cell by its distance from the first Sunday. 9 January is 10 days
        // after 30 December: column 10 % 7 = 3, row 1 + 10 / 7 = 2, where row 0 holds the
        // headings.
        const int i = int(c.domingo.daysTo(c.dia));
        EXPECT_EQ(calendario->Cells(i % 7, 1 + i / 7), QString::fromUtf8(c.celula)) << c.digitada;
    }
    // A typed end marks the days after it.
    Controle<TWComboDate>(w, "edDataFinal")->setText("15/01/2019");
    // The start is still 01/01/2019 from the last case. The 16th is marked and the 15th is not, so
    // the end date itself belongs to the assignment.
    EXPECT_EQ(calendario->Cells(3, 3), "16  FOL ·");
    EXPECT_EQ(calendario->Cells(2, 3), "15  007");
}

TEST_F(SchedulesEditors, PerDayExceptionWritesOnlyWhatItIsGiven)
{
    // Shows the exception as schedule, overtime type in brackets and weekly-rest flag. string_agg
    // over no rows is NULL, which coalesce turns into "-", so a missing row differs from a row
    // with empty fields.
    auto linhaMovel = [this] {
        return db()
            .scalar("SELECT coalesce(string_agg(concat_ws('|', coalesce(hrm_horario::text, 'NULL'), '[' || "
                    "hrm_tipoextra || ']', hrm_dsr), ' '), '-') "
                    "FROM dbo.hmovel WHERE hrm_func = $1 AND hrm_data = '2019-01-09'",
                    {E1})
            .toString();
    };
    // A NULL argument means "leave this as it is". The calls below therefore build up one row step
    // by step, and their order matters: each expected text contains what the earlier calls stored.
    auto salvar = [this](const QVariantList& v) {
        db().exec("SELECT dbo.horario_movel_funcionario_salvar(p_func => $1, p_data => '2019-01-09', p_horario => $2, "
                  "p_tipoextra => $3, p_dsr => $4)",
                  QVariantList{E1} + v);
    };
    salvar({QVariant(), QVariant(), 1});
    EXPECT_EQ(linhaMovel(), "NULL|[]|1");  // a DSR-only exception
    salvar({1003, QVariant(), QVariant()});
    EXPECT_EQ(linhaMovel(), "1003|[]|1");  // "Dia Normal": the column's default
    salvar({QVariant(), "E", QVariant()});
    EXPECT_EQ(linhaMovel(), "1003|[E]|1");
    EXPECT_EQ(db().scalar("SELECT concat(ret, ' ', r_tipoextra, ' ', r_tipo_expediente) FROM dbo.expediente_dia($1, "
                          "'2019-01-09')",
                          {E1})
                  .toString(),
              "1003 E 2");
    // Schedule 0 is different from NULL: it removes the whole exception, overtime type and rest
    // flag included, and the day falls back to the main schedule.
    salvar({0, QVariant(), QVariant()});
    EXPECT_EQ(linhaMovel(), "-");
    EXPECT_EQ(db().scalar("SELECT ret FROM dbo.expediente_dia($1, '2019-01-09')", {E1}).toInt(), 1001);
}

TEST_F(SchedulesEditors, PerDayDefinitionRebuildsTheDaysAndLeavesClosedOnesAlone)
{
    const QList<QDate> dias{QDate(2019, 1, 8), QDate(2019, 1, 9), QDate(2019, 1, 10)};
    for (int f : {E1, E2})
        for (const QDate& d : dias)
            typePunches(f, d, "8:00 12:00 13:00 17:00");
    // The whole month is built first, so that there is a computed row for the 10th to close and
    // there are old totals that a rebuild can change.
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
    // Closes one day of one employee. E1's same day stays open, so the selection mixes open and
    // closed days.
    db().exec("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = $1 AND cal_data = '2019-01-10'", {E2});
    // Taken after the day is closed and before the window runs; the comparison at the end needs
    // the totals as they stood then.
    const QString fechado = totals(E2, QDate(2019, 1, 10));
    closeBracket();  // the window opens its own bracket

    {
        TfrmExpedienteDefinir w(sessao);
        w.SetDias({E1, E2}, "2 funcionários selecionados", dias);
        EXPECT_EQ(Controle<QLabel>(w, "lbNDiasSelecionados")->text(), "3 Dias Selecionados");
        Messages m;
        ok(w);
        EXPECT_EQ(m.texts, QStringList{"Informe o horário a definir no dia"});
        EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.hmovel").toInt(), 0);
        Controle<QCheckBox>(w, "edFolga")->setChecked(true);
        EXPECT_FALSE(Controle<QGroupBox>(w, "gbDefinicao")->isEnabled());
        // The same collector serves both attempts, so the refusal's text has to be cleared or the
        // check for no messages would fail.
        m.texts.clear();
        ok(w);
        ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    }
    // Two employees times three days give six rows, and E2's closed 10th is among them: the
    // exception is stored there too, while the totals of that day must not move.
    EXPECT_EQ(db().scalar("SELECT string_agg(hrm_func || '@' || to_char(hrm_data, 'DD') || '=' || hrm_horario || '[' "
                          "|| hrm_tipoextra || ']', ' ' "
                          "ORDER BY hrm_func, hrm_data) FROM dbo.hmovel")
                  .toString(),
              "1001@08=-990[] 1001@09=-990[] 1001@10=-990[] 1002@08=-990[] 1002@09=-990[] 1002@10=-990[]");
    // Rebuilt at once: the worked day off is overtime now; the closed day is as it was.
    EXPECT_NE(totals(E1, QDate(2019, 1, 9)), expected(""));
    EXPECT_EQ(db().scalar("SELECT r_tipo_expediente FROM dbo.expediente_dia($1, '2019-01-09')", {E1}).toInt(), 2);
    EXPECT_EQ(totals(E2, QDate(2019, 1, 10)), fechado);
    // E2's open 9th must match E1's rebuilt one, which shows that the closed 10th did not keep the
    // other days of E2 from being rebuilt.
    EXPECT_EQ(totals(E2, QDate(2019, 1, 9)), totals(E1, QDate(2019, 1, 9)));

    // Only the weekly-rest flag: the schedule stays as it is.
    TfrmExpedienteDefinir w(sessao);
    w.SetDias({E1}, "Ana Teste", {QDate(2019, 1, 11)});
    // A single day is named by its date, where several are given as a number of days.
    EXPECT_EQ(Controle<QLabel>(w, "lbNDiasSelecionados")->text(), "11/01/2019");
    Controle<QCheckBox>(w, "edDsr")->setChecked(true);
    Messages m;
    ok(w);
    ASSERT_TRUE(m.texts.isEmpty()) << m.texts.join(" / ").toStdString();
    // The schedule stays NULL, so the day keeps the one it already had. The overtime column reads
    // P here, where the day-off save above left it empty.
    EXPECT_EQ(db().scalar("SELECT concat_ws('|', coalesce(hrm_horario::text, 'NULL'), '[' || hrm_tipoextra || ']', "
                          "hrm_dsr) FROM dbo.hmovel "
                          "WHERE hrm_func = $1 AND hrm_data = '2019-01-11'",
                          {E1})
                  .toString(),
              "NULL|[P]|1");
    // Pairs with the closeBracket() above, so the suite goes on with its own bracket open as it
    // was.
    openBracket();
}

// The time filter of the per-day windows narrows their picker to the fixed schedules whose
// entry falls in the range typed, and keeps the chosen schedule when it still passes.
TEST_F(SchedulesEditors, PerDayWindowsFilterTheirPickerByTimes)
{
    TfrmExpedienteDefinir w(sessao);
    // The unfiltered list is kept to show later that an emptied filter brings back the same
    // entries in the same order.
    const QStringList todos = Controle<TWComboBox>(w, "edHorario")->items();
    EXPECT_GT(todos.size(), 2);
    EXPECT_FALSE(todos.contains("DSR"));
    EXPECT_TRUE(Controle<QGroupBox>(w, "gbFiltro")->isHidden());
    Controle<QPushButton>(w, "btFiltragem")->click();
    EXPECT_FALSE(Controle<QGroupBox>(w, "gbFiltro")->isHidden());
    EXPECT_EQ(w.height(), 585);
    // Chosen before filtering. S1 starts at 8:00, inside 7:00 to 8:30, so it must still be the
    // selected value after the list is rebuilt.
    Controle<TWComboBox>(w, "edHorario")->setValue("1001");
    Controle<TWHour>(w, "edHora11")->setHour("7:00");
    Controle<TWHour>(w, "edHora12")->setHour("8:30");
    Controle<QPushButton>(w, "btAplicarFiltro")->click();
    EXPECT_EQ(Controle<TWComboBox>(w, "edHorario")->items(), (QStringList{"001 S1", "013 SE"}));
    EXPECT_EQ(Controle<TWComboBox>(w, "edHorario")->value(), "1001");
    // Both ends are emptied, since a range with one end left would still be a filter.
    Controle<TWHour>(w, "edHora11")->setHour("");
    Controle<TWHour>(w, "edHora12")->setHour("");
    Controle<QPushButton>(w, "btAplicarFiltro")->click();
    EXPECT_EQ(Controle<TWComboBox>(w, "edHorario")->items(), todos);

    TfrmHMovel c(sessao);
    const QStringList comDias = Controle<TWComboBox>(c, "edHorario")->items();
    EXPECT_TRUE(comDias.contains("Folga"));
    // Measured before the filter box first opens; the last line compares with it to show that
    // hiding the box gives back all the height it took.
    const int altura = c.height();
    EXPECT_TRUE(Controle<QGroupBox>(c, "gbFiltro")->isHidden());
    Controle<QPushButton>(c, "btFiltragem")->click();
    EXPECT_FALSE(Controle<QGroupBox>(c, "gbFiltro")->isHidden());
    EXPECT_EQ(Controle<QPushButton>(c, "btFiltragem")->text(), "Ocultar filtro de horários");
    EXPECT_GT(c.height(), altura);
    Controle<TWHour>(c, "edHora11")->setHour("7:00");
    Controle<TWHour>(c, "edHora12")->setHour("8:30");
    Controle<QPushButton>(c, "btAplicarFiltro")->click();
    // The day off offered at first has no entry time, so the filter removes it along with the
    // schedules outside the range.
    EXPECT_EQ(Controle<TWComboBox>(c, "edHorario")->items(), (QStringList{"001 S1", "013 SE"}));
    Controle<QPushButton>(c, "btFiltragem")->click();
    EXPECT_TRUE(Controle<QGroupBox>(c, "gbFiltro")->isHidden());
    EXPECT_EQ(Controle<QPushButton>(c, "btFiltragem")->text(), "Exibir filtro de horários");
    EXPECT_EQ(c.height(), altura);
}

TEST_F(SchedulesEditors, CalendarMergesEmployeesAndEditsDaysWithoutRebuildingThem)
{
    // From the 14th the two employees are on different schedules, which gives the merged calendar
    // both kinds of day: equal before that date and mixed after it.
    db().exec("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES ($1, 0, '2019-01-14', 1002)",
              {E2});
    typePunches(E1, QDate(2019, 1, 16), "8:00 12:00 13:00 17:00");
    build(E1, QDate(2019, 1, 16), QDate(2019, 1, 16));
    const QString antes = totals(E1, QDate(2019, 1, 16));
    TfrmHMovel w(sessao);
    w.SetFuncionarios({E1, E2}, "2 funcionários selecionados");
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(), "01 à 31/jan");
    EXPECT_EQ(w.DiaCelula(0, 0), QDate(2018, 12, 30));
    // Cell of 10/01 (row 1, Thursday) both on S1; 15/01 (row 2, Tuesday) S1 and S2.
    EXPECT_EQ(w.TextoCelula(1, 4), "10/01/2019;1;;0;1");
    EXPECT_EQ(w.TextoCelula(2, 2), "15/01/2019;???;;0;1");
    EXPECT_TRUE(Controle<QTableWidget>(w, "sgCal")->item(2, 2)->text().contains("???"));

    // Two days chosen: a schedule, then overtime; the day row stays until the period is processed.
    Controle<QTableWidget>(w, "sgCal")->setCurrentCell(2, 3, QItemSelectionModel::ClearAndSelect);
    // Select adds this cell to the one chosen just before with ClearAndSelect. Row 2 begins on
    // Sunday the 13th, so columns 3 and 4 are the 16th and 17th.
    Controle<QTableWidget>(w, "sgCal")->setCurrentCell(2, 4, QItemSelectionModel::Select);
    ASSERT_EQ(w.DiasSelecionados(), (QList<QDate>{QDate(2019, 1, 16), QDate(2019, 1, 17)}));
    w.AssociarHorario(1003);
    EXPECT_EQ(w.TextoCelula(2, 3), "16/01/2019;3;;0;2");
    w.DefinirTipoExtra("E");
    EXPECT_EQ(w.TextoCelula(2, 3), "16/01/2019;3;E;0;2");
    // Two employees times two days make four rows. All of them hold the schedule and the overtime
    // type, so the second command kept what the first one wrote.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.hmovel WHERE hrm_horario = 1003 AND hrm_tipoextra = 'E'").toInt(),
              4);
    // Unlike the per-day definition window, the calendar leaves computed days alone; the totals
    // stay old until the period is processed.
    EXPECT_EQ(totals(E1, QDate(2019, 1, 16)), antes);
    Messages m;
    // The question is answered by the collector's default, which lets the delete go ahead. Without
    // their exceptions the days show the two different main schedules again.
    w.ExcluirHorarios();
    EXPECT_EQ(m.texts, QStringList{"Excluir os horários móveis definidos nos dias selecionados?"});
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.hmovel").toInt(), 0);
    EXPECT_EQ(w.TextoCelula(2, 3), "16/01/2019;???;;0;1");
    EXPECT_EQ(totals(E1, QDate(2019, 1, 16)), antes);
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object must exist before a test creates its first widget. Qt takes its own
    // options out of the arguments here, and the test library then reads what is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
