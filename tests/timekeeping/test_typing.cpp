// Typing, disregarding and the other day edits of the punch grid, on the small company of the
// fixture: what each leaves in the day rows, what it refuses, and how it meets an import that
// holds the same employee.
#include "DayCalcSupport.h"
#include "EdicaoDia.h"
#include "TDescDsrBracket.h"
#include "WErrors.h"
#include "TestSessao.h"
#include "TfrmEdicaoDia.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWMemo.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <atomic>
#include <thread>

using namespace daycalc;
using testui::Controle;

namespace {
const QDate Jan1(2019, 1, 1), Jan31(2019, 1, 31);
const QDate Mon(2019, 1, 14), Tue(2019, 1, 15), Wed(2019, 1, 16);

bool contem(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

QDateTime at(const QDate& d, const char* hhmm)
{
    return QDateTime(d, QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm")));
}
}  // namespace

class Typing : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        sessao.Conn = &db();
        sessao.Grupo = Group;
        sessao.Ap1 = Jan1;
        sessao.Ap2 = Jan31;
        sessao.UsuarioId = 1;
    }
    void TearDown() override
    {
        if (!db().inTransaction()) {
            // a test that worked on committed rows leaves the company as the fixture made it
            if (!restaurar.isEmpty())
                db().exec(restaurar, restaurarValores);
            db().exec(
                QStringLiteral("DELETE FROM dbo.marcacoes; DELETE FROM dbo.aponta; DELETE FROM dbo.calculo; "
                               "DELETE FROM dbo.preaponta; DELETE FROM dbo.observacoes; DELETE FROM dbo.bcohoras"));
            db().begin();
        }
        DaySuite::TearDown();
    }
    // Leaves the test's transaction: what follows is committed, as on a workstation.
    void committed()
    {
        db().rollback();
        TDescDsrBracket b(db());
        build(E1, Jan1, Jan31);
        build(E2, Jan1, Jan31);
        b.close();
    }
    TEdicaoDia edicao() { return TEdicaoDia(sessao); }

    // The slots of the day row: "08:00I 12:00O - ...", the next day's moments with "+".
    QString marcas(int func, const QDate& d)
    {
        const TDiaMarcacoes x = edicao().LerDia(func, d);
        QStringList out;
        for (int i = 0; i < 8; ++i) {
            if (!x.Marcacao[i].isValid()) {
                out << QStringLiteral("-");
                continue;
            }
            const QString plus = x.Marcacao[i].date() > d ? QStringLiteral("+") : QString();
            out << plus + x.Marcacao[i].toString(QStringLiteral("HH:mm")) + x.Ocorrencia[i];
        }
        while (!out.isEmpty() && out.last() == QLatin1String("-"))
            out.removeLast();
        return out.join(QLatin1Char(' '));
    }
    int count(const QString& sql, const QVariantList& p = {}) { return db().scalar(sql, p).toInt(); }
    QString message(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const WError& e) {
            return e.message();
        }
        return QStringLiteral("(nothing raised)");
    }

    TTestSessao sessao;
    QString restaurar;  // undoes a committed change of the fixture's registers
    QVariantList restaurarValores;
};

// Typed punches give the day the clock would give it with the same punches.
TEST_F(Typing, TypedPunchesGiveTheDayOfTheSamePunchesImported)
{
    struct Case {
        const char* what;
        QList<const char*> times;
    };
    const QList<Case> cases{{"a full day", {"08:00", "12:00", "13:00", "17:00"}},
                            {"late entry and early exit", {"08:40", "12:00", "13:00", "16:10"}},
                            {"overtime both ends", {"07:00", "12:00", "13:00", "18:30"}},
                            {"the morning only", {"08:00", "12:00"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(E1, Mon, Mon);
        build(E2, Mon, Mon);
        QList<TMarcacaoDigitada> typed;
        for (int i = 0; i < c.times.size(); ++i) {
            typed << TMarcacaoDigitada{i + 1, at(Mon, c.times[i]), QStringLiteral("Esquecimento")};
            importBadge(502, Mon, QString::fromLatin1(c.times[i]));
        }
        edicao().Digitar(E1, Mon, typed);
        EXPECT_EQ(totals(E1, Mon), totals(E2, Mon));
        EXPECT_EQ(marcas(E1, Mon), QString(marcas(E2, Mon)).replace(QLatin1Char('O'), QLatin1Char('I')));
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_cracha IS NULL "
                                 "AND mrc_pis IS NULL AND mrc_obs = 'Esquecimento' AND mrc_obs_usuario = 1 "
                                 "AND mrc_status IN (1, 2)")),
            c.times.size());
        // the same day recreated from the stored punches is the same day
        const QString before = snapshot(E1);
        build(E1, Mon, Mon);
        EXPECT_EQ(snapshot(E1), before);
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
    }
}

// A slot filled, a minute taken or a day closed since the dialog read the day: nothing of the
// call is stored and the message says why.
TEST_F(Typing, RefusalsLeaveTheDayAsItWas)
{
    committed();
    importBadge(501, Mon, QStringLiteral("08:00"));
    const QString before = snapshot(E1);
    struct Case {
        const char* what;
        QList<TMarcacaoDigitada> typed;
        const char* says;
    };
    const QList<Case> cases{
        {"a minute a clock punch holds",
         {{2, at(Mon, "12:00"), "x"}, {3, at(Mon, "08:00"), "x"}},
         "Já existe uma marcação do funcionário em 14/01/2019 08:00"},
        {"a slot filled meanwhile",
         {{4, at(Mon, "17:00"), "x"}, {1, at(Mon, "07:55"), "x"}},
         "A 1ª marcação do dia 14/01/2019 já foi preenchida"},
        {"a moment two days away", {{2, at(Wed, "12:00"), "x"}}, "no dia do apontamento, no anterior ou no seguinte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_PRED2(contem, message([&] { edicao().Digitar(E1, Mon, c.typed); }), c.says);
        EXPECT_EQ(snapshot(E1), before);
    }
    // a closed day refuses typing and disregarding, and its overtime stays
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-14'"));
    const QString closed = snapshot(E1);
    const char* says = "O dia 14/01/2019 está marcado como apontado e não pode ser alterado";
    EXPECT_PRED2(contem, message([&] { edicao().Digitar(E1, Mon, {{2, at(Mon, "12:00"), "x"}}); }), says);
    EXPECT_PRED2(contem, message([&] { edicao().Desconsiderar(E1, Mon, {{1, at(Mon, "08:00"), "x"}}); }), says);
    EXPECT_EQ(edicao().DesconsiderarExtras({E1}, {Mon}, QStringLiteral("x")), 0);
    EXPECT_EQ(snapshot(E1), closed);
    // no day row: nothing to type into
    EXPECT_NO_THROW(edicao().Digitar(E1, QDate(2019, 3, 1), {{1, at(QDate(2019, 3, 1), "08:00"), "x"}}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_datahora::date = '2019-03-01'")), 0);
}

// A variable day stores no slot: a typed punch goes where a rebuild files it, by the day's band in
// time order, whatever slot it was typed into (a 6th typed with the 5th free takes the 5th); a slot
// the dialog showed free that a clock punch filled since still takes the punch, into the next free
// one; a punch outside the day's band is refused, as no rebuild would file it; a day with all eight
// filled says so. Nothing refused is kept.
TEST_F(Typing, VariableDayTakesTheTypedPunchWhileItHasAFreeSlot)
{
    testui::Messages box(QMessageBox::Ok);
    db().rollback();
    restaurar = QStringLiteral("UPDATE dbo.hora SET hr_horario = 1001 WHERE hr_func = 1001");
    db().exec(QStringLiteral("UPDATE dbo.hora SET hr_horario = 1008 WHERE hr_func = 1001"));
    db().begin();
    committed();
    for (const char* h : {"08:00", "12:00", "13:00", "17:00"})
        importBadge(501, Tue, QString::fromLatin1(h));
    edicao().Digitar(E1, Tue, {{6, at(Tue, "18:00"), QStringLiteral("Esquecimento")}});
    ASSERT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00O 17:00O 18:00I"));
    build(E1, Tue, Tue);
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00O 17:00O 18:00I"));
    TfrmMarcacoesDigitar w(sessao);
    w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Tue);
    ASSERT_TRUE(Controle<TWHour>(w, "edMarcacao6")->isEnabled());
    // a clock's punch takes the 6th slot while the dialog is open
    importBadge(501, Tue, QStringLiteral("18:30"));
    ASSERT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00O 17:00O 18:00I 18:30O"));
    Controle<TWHour>(w, "edMarcacao6")->setHour(QStringLiteral("19:00"));
    Controle<TWComboBox>(w, "edObs6")->setValue(QStringLiteral("Esquecimento"));
    bool ok = false;
    w.WButtonsDialog1Ok(ok);
    EXPECT_TRUE(ok) << box.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00O 17:00O 18:00I 18:30O 19:00I"));
    // before the day's band (05:00): no slot of the day, nor of the days beside it, takes it
    const QString seven = snapshot(E1);
    const QString early = message([&] { edicao().Digitar(E1, Tue, {{8, at(Tue, "04:30"), QStringLiteral("x")}}); });
    EXPECT_PRED2(contem, early, "A marcação de 15/01/2019 04:30 não pôde ser incluída");
    EXPECT_EQ(snapshot(E1), seven);
    edicao().Digitar(E1, Tue, {{8, at(Tue, "20:00"), QStringLiteral("x")}});
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00O 17:00O 18:00I 18:30O 19:00I 20:00I"));
    // eight punches: no slot is left, and nothing of the call is kept
    const QString full = snapshot(E1);
    const QString got = message([&] { edicao().Digitar(E1, Tue, {{8, at(Tue, "22:00"), QStringLiteral("x")}}); });
    EXPECT_PRED2(contem, got, "O dia 15/01/2019 já tem as 8 marcações; a de 15/01/2019 22:00 não cabe nele");
    EXPECT_FALSE(got.contains(QStringLiteral("enquanto a digitação estava aberta"))) << got.toStdString();
    EXPECT_EQ(snapshot(E1), full);
}

// A variable day's punches stay in time order as a rebuild files them, each with its letter and
// with the status of its slot (odd an entry, even an exit): a punch typed past a free slot takes
// that slot, and a later clock punch the next one (the disregarding dialog offers the clock's, not
// the typed one); a rebuild changes nothing.
TEST_F(Typing, VariableDayInOrderKeepsEachPunchsLetter)
{
    testui::Messages box(QMessageBox::Ok);
    db().rollback();
    restaurar = QStringLiteral("UPDATE dbo.hora SET hr_horario = 1001 WHERE hr_func = 1001");
    db().exec(QStringLiteral("UPDATE dbo.hora SET hr_horario = 1008 WHERE hr_func = 1001"));
    db().begin();
    committed();
    auto statuses = [&] {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(to_char(mrc_datahora, 'HH24:MI') || '=' || mrc_status, ' ' "
                                   "ORDER BY mrc_datahora) FROM dbo.marcacoes WHERE mrc_func = 1001"))
            .toString();
    };
    importBadge(501, Tue, QStringLiteral("08:00"));
    importBadge(501, Tue, QStringLiteral("12:00"));
    edicao().Digitar(E1, Tue, {{4, at(Tue, "13:00"), QStringLiteral("Esquecimento")}});
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00I"));
    importBadge(501, Tue, QStringLiteral("17:00"));
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00I 17:00O"));
    EXPECT_EQ(statuses(), QStringLiteral("08:00=1 12:00=2 13:00=1 17:00=2"));
    TfrmMarcacoesDesconsiderar w(sessao);
    w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Tue);
    EXPECT_EQ(Controle<TWCheckBox>(w, "cbMarcacao3")->text(), QStringLiteral("15/01/2019 13:00"));
    EXPECT_EQ(Controle<TWComboBox>(w, "edObs3")->value(), QStringLiteral("[ MARCAÇÃO INCLUÍDA ]"));
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbMarcacao3")->isEnabled());
    EXPECT_EQ(Controle<TWCheckBox>(w, "cbMarcacao4")->text(), QStringLiteral("15/01/2019 17:00"));
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbMarcacao4")->isEnabled());
    build(E1, Tue, Tue);
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00I 17:00O"));
    EXPECT_EQ(statuses(), QStringLiteral("08:00=1 12:00=2 13:00=1 17:00=2"));
}

// A day without schedule (day off, holiday) has no slot to take a typed punch, nor would it count
// there: the typing refuses it, says what gives it a place, and the dialog shows it at once.
TEST_F(Typing, DayWithoutScheduleTakesNoTypedPunch)
{
    testui::Messages box(QMessageBox::Ok);
    db().rollback();
    restaurar = QStringLiteral("WITH h AS (DELETE FROM dbo.hmovel) DELETE FROM dbo.feriados WHERE fer_grupo = 1000");
    db().exec(QStringLiteral(
        "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-16', 'Aniversário')"));
    db().begin();
    committed();
    const char* lugar = "conte, use no dia \"Definir Expediente Alternativo...\" da grade com o horário trabalhado e "
                        "\"Hora Extra em Folga/Feriado\"";
    struct Case {
        const char* what;
        QDate day;
        const char* kind;
    };
    const QList<Case> cases{{"a day off", QDate(2019, 1, 19), "Folga"},
                            {"the weekly rest", QDate(2019, 1, 20), "DSR"},
                            {"a holiday", Wed, "Feriado"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sem = QStringLiteral("%1, sem expediente").arg(QString::fromUtf8(c.kind));
        const QString got = message([&] {
            edicao().Digitar(E1, c.day, {{1, at(c.day, "08:00"), QStringLiteral("x")}, {2, at(c.day, "12:00"), "x"}});
        });
        EXPECT_TRUE(got.startsWith(QStringLiteral("O dia %1 é %2: ").arg(dayText(c.day), sem))) << got.toStdString();
        EXPECT_PRED2(contem, got, "não tem posição de marcação que receba a digitada. Nada foi gravado");
        EXPECT_PRED2(contem, got, lugar);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_datahora::date = $1"), {c.day}),
                  0);
        EXPECT_EQ(marcas(E1, c.day), QString());

        TfrmMarcacoesDigitar w(sessao);
        w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), c.day);
        const QString label = Controle<QLabel>(w, "lbData")->text();
        EXPECT_TRUE(label.startsWith(dayText(c.day) + QStringLiteral(" - ") + sem +
                                     QStringLiteral(": nada pode ser "
                                                    "incluído")))
            << label.toStdString();
        EXPECT_PRED2(contem, label, lugar) << label.toStdString();
        for (int i = 1; i <= 4; ++i)
            EXPECT_FALSE(Controle<TWHour>(w, QStringLiteral("edMarcacao%1").arg(i))->isEnabled()) << i;
        EXPECT_FALSE(Controle<QPushButton>(w, "btPreencher")->isEnabled());
    }
    // the same day with an alternative schedule takes the punch
    db().exec(QStringLiteral("INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) "
                             "VALUES (1001, '2019-01-19', 1013, 'F')"));
    build(E1, QDate(2019, 1, 19), QDate(2019, 1, 19));
    edicao().Digitar(E1, QDate(2019, 1, 19), {{1, at(QDate(2019, 1, 19), "08:00"), QStringLiteral("x")}});
    EXPECT_EQ(marcas(E1, QDate(2019, 1, 19)), QStringLiteral("08:00I"));
}

// The edit waits for an import that holds the employee; a punch the import filed into the slot
// is kept and the typing refused, a free slot is typed beside it: never a lost or a doubled punch.
TEST_F(Typing, EditWaitsForAnImportOfTheSameEmployee)
{
    committed();
    for (const bool sameSlot : {true, false}) {
        SCOPED_TRACE(sameSlot ? "the slot the import fills" : "another slot");
        const QDate d = sameSlot ? Tue : Wed;
        PgConnection other;
        other.open(dbParams());
        other.begin();
        other.exec(
            QStringLiteral("SELECT ret FROM dbo.importar_marcacao(p_grupo => 1000, p_cracha => 501, p_data => $1, "
                           "p_hora => '07:58')"),
            {dayText(d)});
        std::atomic<bool> committedByOther{false};
        std::thread t([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            committedByOther = true;
            other.commit();
        });
        const int slot = sameSlot ? 1 : 2;
        const QString got = message([&] {
            edicao().Digitar(E1, d, {{slot, at(d, sameSlot ? "08:00" : "12:00"), "x"}});
        });
        t.join();
        EXPECT_TRUE(committedByOther.load());
        if (sameSlot) {
            EXPECT_PRED2(contem, got, "já foi preenchida");
            EXPECT_EQ(marcas(E1, d), QStringLiteral("07:58O"));
        } else {
            EXPECT_EQ(got, QStringLiteral("(nothing raised)"));
            EXPECT_EQ(marcas(E1, d), QStringLiteral("07:58O 12:00I"));
        }
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_datahora::date = $1"), {d}),
                  sameSlot ? 1 : 2);
    }
}

// Disregarding takes the punch out of its day until it is reconsidered; typed punches undone by
// deleting them give the day back.
TEST_F(Typing, DisregardReconsiderAndUndoTyping)
{
    committed();
    for (const char* h : {"08:00", "12:00", "13:00", "17:00"})
        importBadge(501, Mon, QString::fromLatin1(h));
    const QString fullTotals = totals(E1, Mon);
    edicao().Desconsiderar(E1, Mon, {{4, at(Mon, "17:00"), QStringLiteral("Saída errada")}});
    EXPECT_EQ(marcas(E1, Mon), QStringLiteral("08:00O 12:00O 13:00O"));
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_status = 5 AND mrc_obs = 'Saída errada' "
                             "AND mrc_obs_usuario = 1 AND mrc_datahora = '2019-01-14 17:00'")),
        1);
    EXPECT_NE(totals(E1, Mon), fullTotals);
    // disregarding what is no longer there says so
    EXPECT_PRED2(contem, message([&] {
                     edicao().Desconsiderar(E1, Mon, {{4, at(Mon, "17:00"), "x"}});
                 }),
                 "não está mais no dia 14/01/2019");
    const int key = count(QStringLiteral("SELECT mrc_ind FROM dbo.marcacoes WHERE mrc_status = 5"));
    EXPECT_EQ(edicao().Reconsiderar({key}, true), QList<int>{E1});
    EXPECT_EQ(marcas(E1, Mon), QStringLiteral("08:00O 12:00O 13:00O 17:00O"));
    EXPECT_EQ(totals(E1, Mon), fullTotals);

    // typing into the free slots of another day, then deleting what was typed
    importBadge(501, Tue, QStringLiteral("08:00"));
    importBadge(501, Tue, QStringLiteral("17:00"));
    const QString tuesday = totals(E1, Tue);
    edicao().Digitar(E1, Tue, {{2, at(Tue, "12:00"), "x"}, {3, at(Tue, "13:00"), "x"}});
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00I 13:00I 17:00O"));
    QList<int> keys;
    const PgResult r = db().exec(
        QStringLiteral("SELECT mrc_ind FROM dbo.marcacoes WHERE mrc_datahora::date = '2019-01-15' ORDER BY 1"));
    for (int i = 0; i < r.rowCount(); ++i)
        keys << r.value(i, 0).toInt();
    EXPECT_EQ(edicao().ExcluirDigitadas(keys), 2);  // the clock's punches stay
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O - - 17:00O"));
    EXPECT_EQ(totals(E1, Tue), tuesday);
}

// The overtime of an early entry and a late exit goes: the punches stay, disregarded, and the
// schedule's times are typed in their place; a day without overtime is left alone.
TEST_F(Typing, DisregardingOvertimeTypesTheScheduleTimes)
{
    // overtime counts beyond 10 minutes at the entry and the exit
    const PgResult antes =
        db().exec(QStringLiteral("SELECT int_minext1, int_minext4 FROM dbo.expedientes WHERE int_ind = 1001"));
    db().rollback();
    restaurar = QStringLiteral("UPDATE dbo.expedientes SET int_minext1 = $1, int_minext4 = $2 WHERE int_ind = 1001");
    restaurarValores = {antes.value(0, 0).toVariant(), antes.value(0, 1).toVariant()};
    db().exec(
        QStringLiteral("UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minext4 = '0:10' WHERE int_ind = 1001"));
    db().begin();
    committed();
    for (const char* h : {"07:00", "12:00", "13:00", "18:30"})
        importBadge(501, Mon, QString::fromLatin1(h));
    for (const char* h : {"08:00", "12:00", "13:00", "17:00"})
        importBadge(501, Tue, QString::fromLatin1(h));
    ASSERT_EQ(totals(E1, Mon), expected(QStringLiteral("TRAB=8:00 EXTRA=2:30 MARCAS=10010000")));
    const QString tuesday = totals(E1, Tue);
    EXPECT_EQ(edicao().DesconsiderarExtras({E1}, {Mon, Tue}, QStringLiteral("Hora extra não autorizada")), 2);
    EXPECT_EQ(marcas(E1, Mon), QStringLiteral("08:00I 12:00O 13:00O 17:00I"));
    EXPECT_EQ(totals(E1, Mon), expected(QStringLiteral("TRAB=8:00")));
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM dbo.marcacoes WHERE mrc_status = 5 AND mrc_obs = 'Hora extra não autorizada' "
                  "AND mrc_datahora IN ('2019-01-14 07:00', '2019-01-14 18:30')")),
              2);
    EXPECT_EQ(
        count(QStringLiteral(
            "SELECT count(*) FROM dbo.marcacoes WHERE mrc_cracha IS NULL AND mrc_obs = 'Hora extra não autorizada'")),
        2);
    EXPECT_EQ(marcas(E1, Tue), QStringLiteral("08:00O 12:00O 13:00O 17:00O"));
    EXPECT_EQ(totals(E1, Tue), tuesday);
}

// An observation for two employees on three days creates or replaces six rows.
TEST_F(Typing, ObservationsForEmployeesAndDays)
{
    db().exec(QStringLiteral(
        "INSERT INTO dbo.observacoes (obs_func, obs_data, obs_descricao) VALUES (1001, '2019-01-15', 'antiga')"));
    edicao().GravarObservacoes({E1, E2}, {Mon, Tue, Wed}, QStringLiteral("Consulta médica"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.observacoes")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.observacoes WHERE obs_descricao = 'Consulta médica'")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT (obs_func, obs_data)) FROM dbo.observacoes")), 6);
    const int key =
        count(QStringLiteral("SELECT obs_ind FROM dbo.observacoes WHERE obs_func = 1001 AND obs_data = '2019-01-15'"));
    TfrmObservacaoEdicao w(sessao);
    w.SetObservacao(key);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Ana Teste"));
    EXPECT_EQ(Controle<QLabel>(w, "lbData")->text(), QStringLiteral("15/01/2019"));
    Controle<TWMemo>(w, "edDescricao")->setPlainText(QStringLiteral("Retorno"));
    bool ok = false;
    w.WButtonsDialog1Ok(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT obs_descricao FROM dbo.observacoes WHERE obs_ind = $1"), {key}).toString(),
        "Retorno");
}

// Without any reason registered, the message says where to register one.
TEST_F(Typing, TypedPunchWithoutRegisteredReasonsSaysWhereToRegisterThem)
{
    testui::Messages box(QMessageBox::Ok);
    db().exec(QStringLiteral("DELETE FROM dbo.motivos WHERE mot_grupo = 1000"));
    build(E1, Jan1, Jan31);
    TfrmMarcacoesDigitar w(sessao);
    w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Mon);
    Controle<QPushButton>(w, "btPreencher")->click();
    bool ok = true;
    w.WButtonsDialog1Ok(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(box.texts.value(0),
              QStringLiteral("Informe uma descrição para as marcações digitadas. Nenhum motivo cadastrado: "
                             "cadastre-os em Tabelas > Motivos de Justificativas."));
}

// The typing dialog: which slots can be typed, the day buttons, the fill from the schedule, the
// reason check, and what OK stores.
TEST_F(Typing, TypingDialog)
{
    testui::Messages box(QMessageBox::Ok);
    db().exec(QStringLiteral(
        "INSERT INTO dbo.motivos (mot_grupo, mot_descricao) VALUES (1000, 'Esquecimento'), (1000, 'Atestado')"));
    build(E1, Jan1, Jan31);
    importBadge(501, Mon, QStringLiteral("08:02"));
    {
        TfrmMarcacoesDigitar w(sessao);
        w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Mon);
        EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), QStringLiteral("Ana Teste"));
        EXPECT_FALSE(Controle<TWHour>(w, "edMarcacao1")->isEnabled());
        EXPECT_EQ(Controle<TWHour>(w, "edMarcacao1")->hour(), QStringLiteral("8:02"));
        EXPECT_EQ(Controle<TWComboBox>(w, "edObs1")->value(), QStringLiteral("Marcação Apontada"));
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(Controle<TWHour>(w, QStringLiteral("edMarcacao%1").arg(i + 1))->isEnabled()) << i;
        EXPECT_TRUE(Controle<QGroupBox>(w, "pnPeriodo3")->isHidden());
        EXPECT_EQ(Controle<TWComboBox>(w, "edObs2")->items(), (QStringList{"Atestado", "Esquecimento"}));
        // the day buttons stop a day from the day
        for (int k = 0; k < 3; ++k)
            Controle<QToolButton>(w, "btMais2")->click();
        EXPECT_EQ(Controle<QLabel>(w, "lbDia2")->text(), QStringLiteral("15/01/2019"));
        for (int k = 0; k < 3; ++k)
            Controle<QToolButton>(w, "btMenos2")->click();
        EXPECT_EQ(Controle<QLabel>(w, "lbDia2")->text(), QStringLiteral("13/01/2019"));
        Controle<QToolButton>(w, "btMais2")->click();
        // the fill types the empty slots only
        EXPECT_FALSE(w.buttons()->btOk()->isEnabled());
        Controle<QPushButton>(w, "btPreencher")->click();
        EXPECT_TRUE(w.buttons()->btOk()->isEnabled());
        EXPECT_EQ(Controle<TWHour>(w, "edMarcacao1")->hour(), QStringLiteral("8:02"));
        EXPECT_EQ(Controle<TWHour>(w, "edMarcacao4")->hour(), QStringLiteral("17:00"));
        // a reason is required for every typed time
        bool ok = true;
        w.WButtonsDialog1Ok(ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(box.texts.value(0), QStringLiteral("Informe uma descrição para as marcações digitadas."));
        // the same reason for all
        Controle<TWCheckBox>(w, "cbMesmaDescricao")->click();
        Controle<TWComboBox>(w, "edObs2")->setValue(QStringLiteral("Esquecimento"));
        emit Controle<TWComboBox>(w, "edObs2")->OnUserChange();
        EXPECT_EQ(Controle<TWComboBox>(w, "edObs4")->value(), QStringLiteral("Esquecimento"));
        EXPECT_EQ(Controle<TWComboBox>(w, "edObs1")->value(), QStringLiteral("Marcação Apontada"));
        int saved = 0;
        QObject::connect(
            &sessao.Notificador(), &TWNotificador::alterado, &w,
            [&](const QString& tabela, const QVariant&) { saved += tabela == QLatin1String("dbo.marcacoes"); });
        w.WButtonsDialog1Ok(ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(saved, 1);
    }
    EXPECT_EQ(marcas(E1, Mon), QStringLiteral("08:02O 12:00I 13:00I 17:00I"));
    // automatic interval: slots 2 and 3 are pre-assigned and cannot be typed
    db().exec(QStringLiteral("UPDATE dbo.expedientes SET int_intervalo_auto = 1 WHERE int_ind = 1001"));
    build(E1, Tue, Tue);
    {
        TfrmMarcacoesDigitar w(sessao);
        w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Tue);
        for (int i : {1, 2}) {
            EXPECT_FALSE(Controle<TWHour>(w, QStringLiteral("edMarcacao%1").arg(i + 1))->isEnabled());
            EXPECT_EQ(Controle<TWComboBox>(w, QStringLiteral("edObs%1").arg(i + 1))->value(),
                      QStringLiteral("Pré-Assinalado"));
        }
        EXPECT_EQ(Controle<TWHour>(w, "edMarcacao2")->hour(), QStringLiteral("12:00"));
        Controle<QPushButton>(w, "btPreencher")->click();
        EXPECT_EQ(Controle<TWHour>(w, "edMarcacao1")->hour(), QStringLiteral("8:00"));
        EXPECT_EQ(Controle<TWHour>(w, "edMarcacao4")->hour(), QStringLiteral("17:00"));
    }
    // a night schedule: its last time is typed on the next day
    db().exec(QStringLiteral(
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        "int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22, "
        "int_faixa31, int_faixa32, int_faixa41, int_faixa42) VALUES (1020, 1000, 20, 'N', 'F', 0, "
        "'1900-01-01 18:00', '1900-01-01 22:00', '1900-01-01 23:00', '1900-01-02 02:00', '1900-01-01 16:00', "
        "'1900-01-01 20:00', "
        "'1900-01-01 20:01', '1900-01-01 22:30', '1900-01-01 22:31', '1900-01-02 00:30', '1900-01-02 00:31', "
        "'1900-01-02 06:00'); "
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario) VALUES (1001, '2019-01-16', 1020)"));
    build(E1, Wed, Wed);
    {
        TfrmMarcacoesDigitar w(sessao);
        w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Wed);
        Controle<QPushButton>(w, "btPreencher")->click();
        EXPECT_EQ(Controle<QLabel>(w, "lbDia4")->text(), QStringLiteral("17/01/2019"));
        EXPECT_EQ(Controle<QLabel>(w, "lbDia3")->text(), QStringLiteral("16/01/2019"));
        for (int i = 0; i < 4; ++i)
            Controle<TWComboBox>(w, QStringLiteral("edObs%1").arg(i + 1))->setValue(QStringLiteral("Noite"));
        bool ok = false;
        w.WButtonsDialog1Ok(ok);
        EXPECT_TRUE(ok) << box.texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(marcas(E1, Wed), QStringLiteral("18:00I 22:00I 23:00I +02:00I"));
}

// The disregarding dialog: the captions of each kind of slot, and OK disregards what is ticked.
TEST_F(Typing, DisregardingDialog)
{
    testui::Messages box(QMessageBox::Ok);
    build(E1, Jan1, Jan31);
    importBadge(501, Mon, QStringLiteral("08:00"));
    importBadge(501, Mon, QStringLiteral("12:00"));
    edicao().Digitar(E1, Mon, {{3, at(Mon, "13:00"), "x"}});
    TfrmMarcacoesDesconsiderar w(sessao);
    w.CarregarMarcacoes(E1, QStringLiteral("Ana Teste"), Mon);
    EXPECT_EQ(Controle<TWCheckBox>(w, "cbMarcacao1")->text(), QStringLiteral("14/01/2019 08:00"));
    EXPECT_TRUE(Controle<TWCheckBox>(w, "cbMarcacao1")->isEnabled());
    EXPECT_FALSE(Controle<TWComboBox>(w, "edObs1")->isEnabled());
    EXPECT_EQ(Controle<TWComboBox>(w, "edObs3")->value(), QStringLiteral("[ MARCAÇÃO INCLUÍDA ]"));
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbMarcacao3")->isEnabled());
    EXPECT_EQ(Controle<TWCheckBox>(w, "cbMarcacao4")->text(), QStringLiteral("[ SEM MARCAÇÃO ]"));
    EXPECT_FALSE(Controle<TWCheckBox>(w, "cbMarcacao4")->isEnabled());
    EXPECT_TRUE(Controle<QGroupBox>(w, "pnPeriodo3")->isHidden());
    Controle<TWCheckBox>(w, "cbMarcacao2")->click();
    EXPECT_TRUE(Controle<TWComboBox>(w, "edObs2")->isEnabled());
    EXPECT_TRUE(w.buttons()->btOk()->isEnabled());
    Controle<TWComboBox>(w, "edObs2")->setValue(QStringLiteral("Saída errada"));
    bool ok = false;
    w.WButtonsDialog1Ok(ok);
    EXPECT_TRUE(ok) << box.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(marcas(E1, Mon), QStringLiteral("08:00O - 13:00I"));
    EXPECT_EQ(count(QStringLiteral("SELECT mrc_status FROM dbo.marcacoes WHERE mrc_datahora = '2019-01-14 12:00'")), 5);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
