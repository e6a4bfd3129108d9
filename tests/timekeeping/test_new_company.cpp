// A company set up as a new user sets it up, and its first month: two departments, job titles,
// events, overtime bands on events 150 and 200, one parameter table, a fixed schedule whose bands
// were made by "Definir Faixa Automaticamente" (an hour either side of each time), four employees
// typed in their window and six from the employee spreadsheet, the period of November 2020 started
// and processed, an AFD of that month read by the punch import, the payroll layout and the payroll
// file. Four overtime periods of the month reach the payroll only once the setup gives them a
// place: until then the import, the period run and the payroll export say why each is missing.
#include "Apontamento.h"
#include "EdicaoDia.h"
#include "ExportacaoFolha.h"
#include "ImportarMarcacoes.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWComboFile.h"
#include "TWCheckBox.h"
#include "TWStringGrid.h"
#include "TWWizard.h"
#include "TestDatabase.h"
#include "TestSessao.h"
#include "TfrmExpedienteDefinir.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmMarcacoes.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int G = 3000;

// A PIS: ten digits and the check digit.
QString pis(const QString& ten)
{
    static const int w[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int s = 0;
    for (int i = 0; i < 10; ++i)
        s += (ten[i].unicode() - '0') * w[i];
    const int r = 11 - s % 11;
    return ten + QString::number(r >= 10 ? 0 : r);
}

// The registers as their windows store them. The layout writes the company code, the register
// (both left-aligned), the event and the hours; it has no value field.
const char* Company = R"SQL(
INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (3000, 'Ferraz');
INSERT INTO dbo.config (cfg_grupo) VALUES (3000);
INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj, emp_codfolha) VALUES
  (3000, 3000, '001', 'Ferraz & Filhos Ltda', '11.222.333/0001-81', '10'),
  (3001, 3000, '001.001', 'Produção', NULL, NULL),
  (3002, 3000, '001.002', 'Escritório', NULL, NULL);
INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (3001, 3000, 'Operador'), (3002, 3000, 'Auxiliar');
INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao, eve_porcentagem) VALUES
  (3150, 3000, 150, 'Horas extras 50%', 50), (3200, 3000, 200, 'Horas extras 100%', 100),
  (3300, 3000, 300, 'Atrasos', NULL), (3400, 3000, 400, 'Faltas', NULL);
INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1, fai_ate2, fai_evento2)
VALUES (3000, 3000, 'Extras', '2:00', 3150, '99:00', 3200);
-- as the parameter window makes a table: daily bands, weekly rest paid on holidays
INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao, par_tipo_faixa_extra, par_pagar_dsr_em_feriados,
    par_eventoatr, par_eventofaltas, par_tipolancamentofaltas, par_extras_faixa)
VALUES (3000, 3000, 'Geral', 'D', 1, 3300, 3400, 'D', 3000);
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42, int_minext1, int_minatr1, int_minext2, int_minatr2,
    int_minext3, int_minatr3, int_minext4, int_minatr4, int_ativo) VALUES
 (3001, 3000, 1, 'Comercial', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
  '1900-01-01 07:00', '1900-01-01 09:00', '1900-01-01 11:00', '1900-01-01 13:00',
  '1900-01-01 12:00', '1900-01-01 14:00', '1900-01-01 16:00', '1900-01-01 18:00',
  '0:10', '0:05', '0:10', '0:05', '0:10', '0:05', '0:10', '0:05', 1);
INSERT INTO dbo.configvariaveis (lva_grupo, lva_iniemp, lva_tamemp, lva_aliemp, lva_zeremp,
    lva_inireg, lva_tamreg, lva_alireg, lva_zerreg, lva_inieve, lva_tameve, lva_alieve, lva_zereve,
    lva_inihoras, lva_tamhoras, lva_alihoras, lva_zerhoras, lva_inivalor, lva_tamvalor, lva_decimal, lva_horfordec)
VALUES (3000, 1, 4, 'E', 0, 5, 6, 'E', 0, 11, 3, 'D', 1, 14, 6, 'D', 1, 0, 0, ',', 1);
)SQL";

struct Employee {
    int key;
    const char* name;
    int dept;
    QString pis;
};

const QDate D1(2020, 11, 1), D2(2020, 11, 30);

// What the import, the period run and the punch list say counts the punches of a day without schedule.
const QString DayOffWay = QStringLiteral(
    "use no dia \"Definir Expediente Alternativo...\" da grade com o horário trabalhado e \"Hora Extra em "
    "Folga/Feriado\"");

class NewCompany : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        // the suite's tests share one database: each starts from the registers alone
        db().exec(QStringLiteral(
            "TRUNCATE dbo.aponta, dbo.calculo, dbo.preaponta, dbo.bcohoras, dbo.bcohorasdesconsiderados, "
            "dbo.marcacoes, dbo.apontaimpressao, dbo.justificativas, dbo.apontamentomeses, dbo.config, dbo.hora, "
            "dbo.hmovel, dbo.crachas, dbo.funcionarios, dbo.expedientes, dbo.configvariaveis, dbo.parametros, "
            "dbo.faixas, dbo.eventos, dbo.cargos, dbo.empresas, dbo.feriados, dbo.grupos CASCADE"));
        db().exec(QString::fromUtf8(Company));
        s.Conn = &db();
        s.Grupo = G;
        s.Departamento = 3000;
    }

    // Every workday of November 08:00 12:00 13:00 17:00 within the tolerances, and the walk's days:
    // Ana to 19:05 on 17/11, Bruno to 18:30 on 05/11 and absent on 10/11, Carlos past midnight on
    // 24-25/11, Daniela on Saturday 21/11 (a day off) from 07:58 to 12:03, the sixth of the
    // spreadsheet 20 minutes late on 12/11.
    QString afd(const QStringList& people)
    {
        QByteArray out = QByteArray("0000000001") + "1" + "11222333000181" + QByteArray(12, '0') +
                         QByteArray("FERRAZ & FILHOS LTDA").leftJustified(150, ' ') + "01112020" + "30112020" +
                         "011220200800" + "\r\n";
        int nsr = 2;
        auto punch = [&](int e, const QDate& d, const QString& hhmm) {
            out += QStringLiteral("%1").arg(nsr++, 9, 10, QLatin1Char('0')).toLatin1() + "3" +
                   d.toString(QStringLiteral("ddMMyyyy")).toLatin1() + QString(hhmm).remove(u':').toLatin1() + "0" +
                   people[e].toLatin1() + "\r\n";
        };
        for (QDate d = D1; d <= D2; d = d.addDays(1)) {
            for (int e = 0; e < people.size(); ++e) {
                if (e == 3 && d == QDate(2020, 11, 21)) {
                    punch(e, d, QStringLiteral("07:58"));
                    punch(e, d, QStringLiteral("12:03"));
                }
                if (d.dayOfWeek() >= 6 || (e == 1 && d == QDate(2020, 11, 10)))
                    continue;
                const int j = (e * 7 + d.day() * 3) % 9 - 4;  // -4 .. +4 minutes
                QString exit = QTime(17, 0).addSecs(j * 60).toString(QStringLiteral("hh:mm"));
                if (e == 0 && d == QDate(2020, 11, 17))
                    exit = QStringLiteral("19:05");
                if (e == 1 && d == QDate(2020, 11, 5))
                    exit = QStringLiteral("18:30");
                punch(e, d,
                      e == 9 && d == QDate(2020, 11, 12)
                          ? QStringLiteral("08:20")
                          : QTime(8, 0).addSecs(j * 60).toString(QStringLiteral("hh:mm")));
                punch(e, d, QTime(12, 0).addSecs(-j * 60).toString(QStringLiteral("hh:mm")));
                punch(e, d, QTime(13, 0).addSecs(j * 30).toString(QStringLiteral("hh:mm")));
                if (e == 2 && d == QDate(2020, 11, 24))
                    punch(e, d.addDays(1), QStringLiteral("00:40"));
                else
                    punch(e, d, exit);
            }
        }
        out += "999999999000000000" + QByteArray::number(nsr - 2).rightJustified(9, '0') + "0000000000000000009\r\n";
        const QString file = dir.filePath(QStringLiteral("afd_novembro.txt"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out);
        return file;
    }

    QStringList payroll(QStringList* avisos)
    {
        const QString out = dir.filePath(QStringLiteral("folha.txt"));
        QFile::remove(out);
        const TArquivoFolha f = GerarArquivoVariaveisFolha(db(), 3000, D1, D2, out);
        if (avisos)
            *avisos = f.Avisos;
        QFile ff(out);
        if (!ff.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(ff.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The period run as the main window's "Reprocessar Todos" makes it, with its closing summary.
    TResultadoProcessamento process(QString* box = nullptr)
    {
        testui::OkMessages boxes;
        TApontamentoOpcoes op;
        const TResultadoProcessamento r = ProcessarApontamento(s, op);
        if (box)
            *box = boxes.texts.join(u'\n');
        return r;
    }

    // The lines of one register, its event and hours only.
    static QStringList of(const QStringList& lines, const QString& reg)
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.mid(4, 6).trimmed() == reg)
                out << l.mid(10).trimmed();
        return out;
    }

    // Ana alone on the company's schedule, the period of November 2020 started and processed; her PIS.
    // The group has no payroll layout: the period run names only what the punches leave out.
    QString ana()
    {
        db().exec(QStringLiteral("DELETE FROM dbo.configvariaveis"));
        const QString p1 = pis(QStringLiteral("1203456789"));
        db().exec(
            QStringLiteral("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, "
                           "func_pwd, func_tabparam, func_valordsr, func_pis) VALUES "
                           "(3001, 3001, 'Ana Ferraz', '101', '2020-10-01', '', 3000, '1900-01-01 07:20', $1)"),
            {p1});
        db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                                 "VALUES (3001, 0, '2020-10-01', 3001)"));
        TApontamentoOpcoes quiet;
        quiet.MostrarResumo = false;
        IniciarApontamento(s, quiet, 1, 11, 2020, true);
        return p1;
    }

    // An AFD of one PIS's punches, each "dd/MM/yyyy hh:mm".
    QString afdOf(const QString& p, const QStringList& punches)
    {
        QByteArray out = QByteArray("0000000001") + "1" + "11222333000181" + QByteArray(12, '0') +
                         QByteArray("FERRAZ & FILHOS LTDA").leftJustified(150, ' ') + "01112020" + "30112020" +
                         "011220200800" + "\r\n";
        int nsr = 2;
        for (const QString& t : punches) {
            const QDateTime m = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm"));
            EXPECT_TRUE(m.isValid()) << t.toStdString();
            out += QStringLiteral("%1").arg(nsr++, 9, 10, QLatin1Char('0')).toLatin1() + "3" +
                   m.toString(QStringLiteral("ddMMyyyyhhmm")).toLatin1() + "0" + p.toLatin1() + "\r\n";
        }
        out += "999999999000000000" + QByteArray::number(nsr - 2).rightJustified(9, '0') + "0000000000000000009\r\n";
        const QString file = dir.filePath(QStringLiteral("afd_dia.txt"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out);
        return file;
    }

    // The import as the wizard runs it: its log (each line from its date on) and its summary, as its
    // pages show them.
    void importInWindow(const QString& file, QStringList* log, QString* summary)
    {
        testui::Messages answers;
        QPointer<TfrmImportacaoMarcacoes> w = new TfrmImportacaoMarcacoes(s);
        testui::Controle<TWComboFile>(w, "edArquivo")->setFileName(file);
        testui::Controle<QCheckBox>(w, "cbIsAfd")->setChecked(true);
        w->show();
        testui::Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();
        testui::Controle<TWWizard>(w, "WWizard1")->btAvancar()->click();  // a clean check runs the import
        ASSERT_EQ(testui::Controle<QStackedWidget>(w, "Notebook")->currentIndex(), 4)
            << answers.texts.join(u'|').toStdString();
        for (const QString& l :
             testui::Controle<QPlainTextEdit>(w, "edResultadoImportacao")->toPlainText().split(u'\n'))
            *log << l.mid(15);
        *summary = testui::Controle<QPlainTextEdit>(w, "edResultadoConclusao")->toPlainText();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The slots of one of Ana's days ("08:00 O") and what stays out of it (status 3).
    QStringList slotsOf(const QDate& day)
    {
        const PgResult r = db().exec(
            QStringLiteral(
                "SELECT to_char(x.t, 'HH24:MI') || ' ' || x.o FROM dbo.aponta a CROSS JOIN LATERAL unnest("
                "ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5,"
                " a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8], ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2,"
                " a.apo_ocorrencia3, a.apo_ocorrencia4, a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7,"
                " a.apo_ocorrencia8]) WITH ORDINALITY x(t, o, k) WHERE a.apo_func = 3001 AND a.apo_data = $1"
                " AND x.t IS NOT NULL ORDER BY x.k"),
            {day});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        const PgResult fora =
            db().exec(QStringLiteral("SELECT to_char(mrc_datahora, 'HH24:MI') FROM dbo.marcacoes WHERE mrc_func = 3001 "
                                     "AND mrc_datahora::date = $1 AND mrc_status = 3 ORDER BY mrc_datahora"),
                      {day});
        for (int i = 0; i < fora.rowCount(); ++i)
            out << QStringLiteral("fora ") + fora.value(i, 0).toString();
        return out;
    }

    // One of Ana's day totals ("0:59"; "0:00" for none).
    QString total(const char* column, const QDate& day)
    {
        return db()
            .scalar(QStringLiteral("SELECT coalesce(dbo.fn_minutetohourlong(dbo.sdt_minutes(%1)), '0:00') "
                                   "FROM dbo.calculo WHERE cal_func = 3001 AND cal_data = $1")
                        .arg(QString::fromLatin1(column)),
                    {day})
            .toString();
    }

    TTestSessao s;
    QTemporaryDir dir;
};

TEST_F(NewCompany, FirstMonthSaysWhyOvertimeIsMissingThenPaysItOnceTheSetupGivesItAPlace)
{
    const QList<Employee> typed{{3001, "Ana Ferraz", 3001, pis("1203456789")},
                                {3002, "Bruno Lima", 3001, pis("1204567890")},
                                {3003, "Carlos Souza", 3001, pis("1205678901")},
                                {3004, "Daniela Rocha", 3002, pis("1206789012")}};
    QStringList people;
    for (const Employee& e : typed) {
        db().exec(
            QStringLiteral("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_cargo, "
                           "func_dt_adm, func_pwd, func_tabparam, func_valordsr, func_pis) VALUES "
                           "($1, $2, $3, $4, 3001, '2020-10-01', '', 3000, '1900-01-01 07:20', $5)"),
            {e.key, e.dept, QString::fromUtf8(e.name), QString::number(e.key - 2900), e.pis});
        db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                                 "VALUES ($1, 0, '2020-10-01', 3001)"),
                  {e.key});
        people << e.pis;
    }
    // the spreadsheet's six, on the schedule its times make (it finds the one above)
    for (int i = 0; i < 6; ++i) {
        people << pis(QStringLiteral("13%1").arg(i, 8, 10, QLatin1Char('0')));
        db().exec(QStringLiteral("SELECT dbo.importar_funcionarios(p_grupo => 3000, p_empresa => 3001, "
                                 "p_registro => $1, p_nome => $2, p_cargo => 'Operador', p_admissao => '2020-10-01', "
                                 "p_pis => $3, p_hora1 => '08:00', p_hora2 => '12:00', p_hora3 => '13:00', "
                                 "p_hora4 => '17:00')"),
                  {QString::number(200 + i), QStringLiteral("Planilha %1").arg(i + 1), people.last()});
    }
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT hr_horario) FROM dbo.hora")).toInt(), 1);
    // one of them left without a parameter table
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_tabparam = NULL WHERE func_reg = '205'"));

    TApontamentoOpcoes quiet;
    quiet.MostrarResumo = false;
    IniciarApontamento(s, quiet, 1, 11, 2020, true);
    ASSERT_EQ(s.Ap1, D1);
    ASSERT_EQ(s.Ap2, D2);

    // The import: the punches filed outside every band are counted and named with their day and bands.
    TParametrosImportacao p;
    p.Conn = &db();
    p.Grupo = G;
    p.Afd = true;
    p.Arquivo = afd(people);
    p.Inicio = D1;
    p.Termino = D2;
    QStringList log;
    const TResultadoImportacao imported = ImportarArquivo(p, [&](const QString& l) { log << l; });
    // 21 workdays of 10 employees, Bruno's day of absence, Daniela's Saturday
    EXPECT_EQ(imported.Validas + imported.Ignoradas, 21 * 10 * 4 - 4 + 2);
    EXPECT_EQ(imported.Ignoradas, 5);
    EXPECT_EQ(imported.ForaFaixa, 3);
    EXPECT_EQ(imported.SemExpediente, 2);
    const QStringList summary = Conclusao(imported);
    EXPECT_EQ(summary.mid(4, 3),
              (QStringList{"   3 fora das faixas dos dias, fora do cálculo (o log diz de cada uma o dia e as faixas: "
                           "amplie as faixas do expediente ou inclua a marcação no dia)",
                           "   2 em dias sem expediente (folga, DSR, feriado), fora do cálculo: para que contem, "
                           "use nesses dias \"Definir Expediente Alternativo...\" da grade com o horário trabalhado "
                           "e \"Hora Extra em Folga/Feriado\"",
                           "   0 ignoradas por outros motivos"}))
        << summary.join(u'\n').toStdString();
    QStringList outside;
    for (const QString& l : log)
        if (l.contains(QStringLiteral("FORA DA FAIXA")))
            outside << l.mid(15);
    const QString bands = QStringLiteral("07:00-09:00, 11:00-13:00, 12:00-14:00, 16:00-18:00");
    EXPECT_EQ(outside, (QStringList{
                           "05/11/2020 18:30    Bruno Lima: MARCAÇÃO FORA DA FAIXA (fora das faixas do expediente 001 "
                           "de 05/11/2020: " +
                               bands + ")",
                           "17/11/2020 19:05    Ana Ferraz: MARCAÇÃO FORA DA FAIXA (fora das faixas do expediente 001 "
                           "de 17/11/2020: " +
                               bands + ")",
                           "21/11/2020 07:58    Daniela Rocha: MARCAÇÃO FORA DA FAIXA (o dia 21/11/2020 é Folga, sem "
                           "expediente: para que a marcação conte, " +
                               DayOffWay + ")",
                           "21/11/2020 12:03    Daniela Rocha: MARCAÇÃO FORA DA FAIXA (o dia 21/11/2020 é Folga, sem "
                           "expediente: para que a marcação conte, " +
                               DayOffWay + ")",
                           "25/11/2020 00:40    Carlos Souza: MARCAÇÃO FORA DA FAIXA (depois das faixas do expediente "
                           "001 de 24/11/2020: " +
                               bands + ")",
                       }));

    // The period run's end names what the payroll will lack, and why.
    QString box;
    const TResultadoProcessamento run = process(&box);
    EXPECT_EQ(run.Processados, 10);
    const QStringList notices{
        "Funcionário 205 (Planilha 6): sem tabela de parâmetros, nada do período vai para a folha (0:20 de atrasos)",
        "Funcionário 101 (Ana Ferraz): 1 marcação(ões) fora das faixas dos dias, fora do cálculo: 17/11/2020 19:05",
        "Funcionário 102 (Bruno Lima): 1 marcação(ões) fora das faixas dos dias, fora do cálculo: 05/11/2020 18:30",
        "Funcionário 103 (Carlos Souza): 1 marcação(ões) fora das faixas dos dias, fora do cálculo: 25/11/2020 00:40",
        "Funcionário 104 (Daniela Rocha): 2 marcação(ões) fora das faixas dos dias, fora do cálculo: 21/11/2020 07:58, "
        "21/11/2020 12:03; em dia sem expediente (21/11/2020 Folga): para que contem, " +
            DayOffWay,
        "Funcionário 102 (Bruno Lima), evento 400: 1 dia(s) sem campo na configuração de exportação para a folha "
        "(Valor): a linha vai sem o número"};
    EXPECT_EQ(run.Avisos, notices);
    EXPECT_TRUE(box.contains(QStringLiteral("O que não vai para a folha de pagamento (6 aviso(s)):\n- ") + notices[0]))
        << box.toStdString();

    // The payroll file: no overtime line, the afternoons without their exit as lateness, the
    // absence line without its number; the export's log says what the period run said.
    QStringList avisos;
    QStringList lines = payroll(&avisos);
    EXPECT_EQ(of(lines, QStringLiteral("101")), (QStringList{"300004,00"}));
    EXPECT_EQ(of(lines, QStringLiteral("102")), (QStringList{"300004,00", "400"}));
    EXPECT_EQ(of(lines, QStringLiteral("103")), (QStringList{"300004,00"}));
    EXPECT_TRUE(of(lines, QStringLiteral("104")).isEmpty());
    EXPECT_TRUE(of(lines, QStringLiteral("205")).isEmpty());
    QStringList expected{"Funcionário 102 (Bruno Lima), evento 400: Dias \"1,00\" não escrito: a configuração não tem "
                         "campo de valor, a linha vai sem o número"};
    expected << notices.mid(0, 5);
    EXPECT_EQ(avisos, expected);

    // The setup gives each overtime a place: the afternoon exit's band to 01:00 of the next day,
    // Saturday 21/11 worked as a day of holiday overtime ("Definir Expediente Alternativo"), the
    // parameter table for the one without, a value field in the layout. Two kinds of hours then
    // reach no event, and both ends say so: night hours (no night event in the parameter table)
    // and overtime of a day off (no band table for it).
    db().exec(QStringLiteral(
        "UPDATE dbo.expedientes SET int_faixa42 = '1900-01-02 01:00' WHERE int_ind = 3001;"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) VALUES (3004, '2020-11-21', 3001, "
        "'F');"
        "UPDATE dbo.funcionarios SET func_tabparam = 3000 WHERE func_reg = '205';"
        "UPDATE dbo.configvariaveis SET lva_inivalor = 20, lva_tamvalor = 6, lva_alivalor = 'D', lva_zervalor = 1"));
    const QStringList noEvent{
        "Funcionário 103 (Carlos Souza): 3:02 de adicional noturno sem evento na folha: a tabela de parâmetros Geral "
        "não tem o evento de adicional noturno",
        "Funcionário 104 (Daniela Rocha): 4:05 de horas extras em folga ou feriado sem evento na folha (21/11/2020): a "
        "tabela de parâmetros Geral não tem tabela de faixas de horas extras em folgas e feriados"};
    EXPECT_EQ(process().Avisos, noEvent);
    payroll(&avisos);
    EXPECT_EQ(avisos, noEvent);

    // ... and their events: everything reaches the payroll
    db().exec(QStringLiteral(
        "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES (3250, 3000, 250, 'Noturno');"
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1) "
        "VALUES (3001, 3000, 'Extras folga', '99:00', 3200);"
        "UPDATE dbo.parametros SET par_eventonot1 = 3250, par_extrasf_faixa = 3001 WHERE par_ind = 3000"));
    const TResultadoProcessamento again = process();
    EXPECT_EQ(again.Avisos, QStringList());
    lines = payroll(&avisos);
    EXPECT_EQ(avisos, QStringList());
    // 17/11: 17:00-19:05 over the daily bands, 2:00 at 50% and 0:05 at 100% (hours in hundredths)
    EXPECT_EQ(of(lines, QStringLiteral("101")), (QStringList{"150002,00", "200000,08"}));
    // 05/11: 17:00-18:30; the absence of 10/11 with its number
    EXPECT_EQ(of(lines, QStringLiteral("102")), (QStringList{"150001,50", "400      001,00"}));
    // 24/11: 17:00-00:40, 5:00 by day and 2:40 by night (3:02 as night hours), over the bands
    EXPECT_EQ(of(lines, QStringLiteral("103")), (QStringList{"150002,00", "200006,03", "250003,03"}));
    // 21/11: the morning worked on the day off, at 100%
    EXPECT_EQ(of(lines, QStringLiteral("104")), (QStringList{"200004,08"}));
    EXPECT_EQ(of(lines, QStringLiteral("205")), (QStringList{"300000,33"}));
}

// A file imported before the period was processed: its punches wait for their days, and the
// summary and the log say so instead of counting them as outside the bands.
TEST_F(NewCompany, PunchesOfDaysNotProcessedYetAreSaidToWaitForTheirDays)
{
    const QString p1 = pis(QStringLiteral("1203456789"));
    db().exec(QStringLiteral("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, "
                             "func_pwd, func_tabparam, func_valordsr, func_pis) VALUES "
                             "(3001, 3001, 'Ana Ferraz', '101', '2020-10-01', '', 3000, '1900-01-01 07:20', $1)"),
              {p1});
    db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                             "VALUES (3001, 0, '2020-10-01', 3001)"));
    TApontamentoOpcoes quiet;
    quiet.MostrarResumo = false;
    IniciarApontamento(s, quiet, 1, 11, 2020, false);  // "Abrir Apontamento": no day built yet
    TParametrosImportacao p;
    p.Conn = &db();
    p.Grupo = G;
    p.Afd = true;
    p.Arquivo = afd({p1});
    p.Inicio = D1;
    p.Termino = D2;
    QStringList log;
    const TResultadoImportacao r = ImportarArquivo(p, [&](const QString& l) { log << l; });
    EXPECT_EQ(r.Validas, 0);
    EXPECT_EQ(r.SemDia, 84);
    EXPECT_EQ(r.ForaFaixa, 0);
    EXPECT_EQ(Conclusao(r).mid(4, 2),
              (QStringList{"   84 em dias que o apontamento ainda não tem (entram nos dias quando o período for "
                           "processado)",
                           "   0 ignoradas por outros motivos"}));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().mid(15), QStringLiteral("02/11/2020 08:02    Ana Ferraz: MARCAÇÃO FORA DA FAIXA (o dia "
                                                  "02/11/2020 não está no apontamento: processe o período)"));
    // processing files them into their days; the one outside the bands is named then
    const TResultadoProcessamento run = process();
    EXPECT_EQ(run.Avisos, QStringList{"Funcionário 101 (Ana Ferraz): 1 marcação(ões) fora das faixas dos dias, fora do "
                                      "cálculo: 17/11/2020 19:05"});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_status IN (1, 2)")).toInt(), 83);
}

// A double punch at lunch (12:00 and 12:01) on 12/11: the filing follows its bands, so 12:01 takes
// the return's band (12:00-14:00) and the real return, 12:59, stays out; the day shows 0:59 of
// overtime that is not there. On 13/11 the entry is punched twice and the second one stays out. The
// wizard's log names the band each punch belongs to and the double, its summary and the period
// run's box name the doubles, and disregarding the repeated punch files the return.
TEST_F(NewCompany, ADoublePunchIsNamedInTheLogTheSummaryAndThePeriodBox)
{
    const QString p1 = ana();
    const QDate d12(2020, 11, 12), d13(2020, 11, 13);
    const QString file =
        afdOf(p1, {"12/11/2020 08:00", "12/11/2020 12:00", "12/11/2020 12:01", "12/11/2020 12:59", "12/11/2020 17:00",
                   "13/11/2020 08:00", "13/11/2020 08:01", "13/11/2020 12:00", "13/11/2020 13:00", "13/11/2020 17:00"});
    QStringList log;
    QString summary;
    ASSERT_NO_FATAL_FAILURE(importInWindow(file, &log, &summary));

    // the filing as its bands give it
    EXPECT_EQ(slotsOf(d12), (QStringList{"08:00 O", "12:00 O", "12:01 O", "17:00 O", "fora 12:59"}));
    EXPECT_EQ(total("cal_extra", d12), QStringLiteral("0:59"));
    EXPECT_EQ(slotsOf(d13), (QStringList{"08:00 O", "12:00 O", "13:00 O", "17:00 O", "fora 08:01"}));

    EXPECT_EQ(log.value(3),
              QStringLiteral("12/11/2020 12:59    Ana Ferraz: MARCAÇÃO FORA DA FAIXA (a faixa 12:00-14:00 "
                             "de 12/11/2020 já tem a marcação de 12:01, 1 minuto depois da de 12:00: "
                             "provável marcação dupla; desconsidere a de 12:01 na grade com "
                             "\"Desconsiderar Marcações...\")"));
    EXPECT_EQ(log.value(6),
              QStringLiteral("13/11/2020 08:01    Ana Ferraz: MARCAÇÃO FORA DA FAIXA (a faixa 07:00-09:00 "
                             "de 13/11/2020 já tem a marcação de 08:00, 1 minuto antes desta: provável "
                             "marcação dupla, que pode ficar fora do cálculo)"));
    const QString doubles = QStringLiteral(
        "PROVÁVEIS MARCAÇÕES DUPLAS: 2 (duas marcações de um funcionário com um ou dois minutos entre elas: a "
        "repetida toma a faixa de outra marcação ou fica fora do cálculo; desconsidere-a na grade com "
        "\"Desconsiderar Marcações...\" quando estiver no dia)\n"
        "   Ana Ferraz: 12/11/2020 12:00 e 12:01\n"
        "   Ana Ferraz: 13/11/2020 08:00 e 08:01\n");
    EXPECT_TRUE(summary.contains(doubles)) << summary.toStdString();

    // the period run's box names them, and what the repeated punch took
    QString box;
    const QStringList notices{
        "Funcionário 101 (Ana Ferraz): 2 marcação(ões) fora das faixas dos dias, fora do cálculo: 12/11/2020 12:59, "
        "13/11/2020 08:01",
        "Funcionário 101 (Ana Ferraz): 2 provável(is) marcação(ões) dupla(s), duas marcações com um ou dois minutos "
        "entre elas: 12/11/2020 12:00 e 12:01, a de 12:01 tomou a faixa 12:00-14:00 e 12:59 ficou fora do cálculo; "
        "13/11/2020 08:00 e 08:01, a de 08:01 ficou fora do cálculo. Desconsidere a repetida que estiver no dia com "
        "\"Desconsiderar Marcações...\" da grade"};
    EXPECT_EQ(process(&box).Avisos, notices);
    EXPECT_TRUE(box.contains(QStringLiteral("\n- ") + notices[1])) << box.toStdString();

    // the clerk disregards the repeated punch: the return is filed and the overtime goes
    TEdicaoDia(s).Desconsiderar(3001, d12, {{3, QDateTime(d12, QTime(12, 1)), QStringLiteral("Marcação dupla")}});
    EXPECT_EQ(slotsOf(d12), (QStringList{"08:00 O", "12:00 O", "12:59 O", "17:00 O"}));
    EXPECT_EQ(total("cal_extra", d12), QStringLiteral("0:00"));
    EXPECT_EQ(process().Avisos,
              (QStringList{"Funcionário 101 (Ana Ferraz): 1 marcação(ões) fora das faixas dos dias, fora do cálculo: "
                           "13/11/2020 08:01",
                           "Funcionário 101 (Ana Ferraz): 1 provável(is) marcação(ões) dupla(s), duas marcações com um "
                           "ou dois minutos entre elas: 13/11/2020 08:00 e 08:01, a de 08:01 ficou fora do cálculo"}));
}

// A double punch across two files (two clocks, or the same clock's file taken twice over an overlap):
// the second import names the pair its punch makes with the one stored by the first; a file imported
// again (every punch already stored) names none, and the first import's own pair is named once.
TEST_F(NewCompany, ADoublePunchWithAStoredPunchIsNamedByTheImportThatMakesIt)
{
    const QString p1 = ana();
    auto importar = [&](const QString& arquivo) {
        TParametrosImportacao p;
        p.Conn = &db();
        p.Grupo = G;
        p.Afd = true;
        p.Arquivo = arquivo;
        return ImportarArquivo(p, [](const QString&) {});
    };
    const TResultadoImportacao primeiro =
        importar(afdOf(p1, {"12/11/2020 08:00", "12/11/2020 12:00", "12/11/2020 13:00", "12/11/2020 17:00",
                            "13/11/2020 08:00", "13/11/2020 08:02"}));
    EXPECT_EQ(primeiro.Duplas, 1);
    EXPECT_EQ(primeiro.DuplasTextos, QStringList{"Ana Ferraz: 13/11/2020 08:00 e 08:02"});

    const QString segundo = afdOf(p1, {"12/11/2020 11:59", "12/11/2020 16:57", "13/11/2020 12:00"});
    const TResultadoImportacao r = importar(segundo);
    EXPECT_EQ(r.Duplas, 1);
    EXPECT_EQ(r.DuplasTextos, QStringList{"Ana Ferraz: 12/11/2020 11:59 e 12:00"});

    const TResultadoImportacao denovo = importar(segundo);
    EXPECT_EQ(denovo.JaImportadas, 3);
    EXPECT_EQ(denovo.Duplas, 0);
    EXPECT_TRUE(denovo.DuplasTextos.isEmpty());
}

// Punches on a day off (Saturday 21/11): no band to widen and nothing to type them into. The
// parameter table's band table for overtime on days off and holidays, and its "holiday punches are
// holiday overtime", only share out or type overtime a day with a schedule has: they file nothing.
// What counts them is "Definir Expediente Alternativo..." with the schedule worked and "Hora Extra em
// Folga/Feriado", as the log, the period run's box and the punch list say.
TEST_F(NewCompany, DayOffPunchesNameTheWayThatCountsThem)
{
    const QString p1 = ana();
    const QDate sat(2020, 11, 21);
    QStringList log;
    const TResultadoImportacao r = ImportarArquivo(
        [&] {
            TParametrosImportacao p;
            p.Conn = &db();
            p.Grupo = G;
            p.Afd = true;
            p.Arquivo = afdOf(p1, {"21/11/2020 07:58", "21/11/2020 12:03"});
            return p;
        }(),
        [&](const QString& l) { log << l.mid(15); });
    EXPECT_EQ(r.SemExpediente, 2);
    EXPECT_EQ(r.ForaFaixa, 0);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0],
              "21/11/2020 07:58    Ana Ferraz: MARCAÇÃO FORA DA FAIXA (o dia 21/11/2020 é Folga, sem expediente: "
              "para que a marcação conte, " +
                  DayOffWay + ")");

    db().exec(QStringLiteral(
        "INSERT INTO dbo.faixas (fai_ind, fai_grupo, fai_descricao, fai_ate1, fai_evento1) "
        "VALUES (3001, 3000, 'Extras folga', '99:00', 3200);"
        "UPDATE dbo.parametros SET par_extrasf_faixa = 3001, par_feriado_pagar_extfer = 1 WHERE par_ind = 3000"));
    const QString notice = "Funcionário 101 (Ana Ferraz): 2 marcação(ões) fora das faixas dos dias, fora do cálculo: "
                           "21/11/2020 07:58, 21/11/2020 12:03; em dia sem expediente (21/11/2020 Folga): para que "
                           "contem, " +
                           DayOffWay;
    QString box;
    EXPECT_EQ(process(&box).Avisos, QStringList{notice});
    EXPECT_TRUE(box.contains(notice)) << box.toStdString();
    EXPECT_EQ(slotsOf(sat), (QStringList{"fora 07:58", "fora 12:03"}));

    // the punch list: each one's reason
    {
        TfrmMarcacoes lista(s);
        lista.SetFiltro(3001, QStringLiteral("Ana Ferraz"), 100, sat);
        lista.CarregarLista();
        QStringList motivos;
        for (int row = lista.Grid()->FixedRows(); row < lista.Grid()->RowCount(); ++row)
            if (!lista.Grid()->Cells(TfrmMarcacoes::colInd, row).trimmed().isEmpty())
                motivos << lista.Grid()->Cells(TfrmMarcacoes::colStatus, row).trimmed() + " | " +
                               lista.Grid()->Cells(TfrmMarcacoes::colMotivo, row).trimmed();
        const QString why = "Fora do Intervalo Permitido | o dia 21/11/2020 é Folga, sem expediente: para que a "
                            "marcação conte, " +
                            DayOffWay;
        EXPECT_EQ(motivos, (QStringList{why, why}));
    }

    // the way they name: the schedule worked and holiday overtime on the day
    {
        TfrmExpedienteDefinir w(s);
        w.SetDias({3001}, QStringLiteral("Ana Ferraz"), {sat});
        testui::Controle<TWComboBox>(w, "edHorario")->setValue(QStringLiteral("3001"));
        auto* feriado = testui::Controle<TWRadioButton>(w, "rbHoraExtraFeriado");
        EXPECT_EQ(feriado->text(), QStringLiteral("Hora Extra em Folga/Feriado"));
        feriado->setChecked(true);
        testui::Messages m;
        w.findChild<TWButtonsDialog*>()->btOk()->click();
        EXPECT_TRUE(m.texts.isEmpty()) << m.texts.join(u'|').toStdString();
    }
    EXPECT_EQ(slotsOf(sat), (QStringList{"07:58 O", "12:03 O"}));
    EXPECT_EQ(total("cal_extraf", sat), QStringLiteral("4:05"));
    EXPECT_EQ(process().Avisos, QStringList());
}

// A night's exit after the night's exit band, on a workday or on the holiday after the night, names
// the night and its band: widening it counts the punch. Work on the holiday itself names the way a
// day without schedule counts it.
TEST_F(NewCompany, ANightsLateExitNamesTheNightAndItsBandAlsoOnAHoliday)
{
    const QString p1 = ana();
    db().exec(QStringLiteral(
        "INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, "
        "int_hora1, int_hora2, int_faixa11, int_faixa12, int_faixa21, int_faixa22, int_ativo) VALUES "
        "(3002, 3000, 2, 'Noturno', 'F', 1, '1900-01-01 22:00', '1900-01-02 06:00', '1900-01-01 20:00', "
        "'1900-01-01 23:59', '1900-01-02 04:00', '1900-01-02 06:20', 1);"
        "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (3000, '2020-11-20', 'Consciência "
        "Negra');"
        "UPDATE dbo.hora SET hr_horario = 3002 WHERE hr_func = 3001"));
    process();
    const QString night17 =
        QStringLiteral("depois das faixas do expediente 002 de 17/11/2020: 20:00-23:59, 04:00 (18/11)-06:20 (18/11)");
    const QString night19 = QStringLiteral(
        "depois da faixa 04:00 (20/11)-06:20 (20/11), a última das faixas do expediente 002 da noite de 19/11/2020, a "
        "que a marcação pertence (o dia 20/11/2020 é Feriado): para que ela conte, amplie essa faixa no expediente");
    const QString holiday =
        QStringLiteral("o dia 20/11/2020 é Feriado, sem expediente: para que a marcação conte, ") + DayOffWay;
    struct Case {
        const char* punch;  // the one left out, after the night's entry at 22:00 of the day before
        QString why;
        bool dayOff;  // counted as on a day without schedule
    };
    const QList<Case> cases{{"18/11/2020 07:30", night17, false},
                            {"20/11/2020 07:30", night19, false},
                            {"20/11/2020 14:00", holiday, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.punch);
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
        process();
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(c.punch), QStringLiteral("dd/MM/yyyy hh:mm"));
        const QString entry = t.date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 22:00");
        QStringList log;
        TParametrosImportacao p;
        p.Conn = &db();
        p.Grupo = G;
        p.Afd = true;
        p.Arquivo = afdOf(p1, {entry, QString::fromLatin1(c.punch)});
        const TResultadoImportacao r = ImportarArquivo(p, [&](const QString& l) { log << l.mid(15); });
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0], entry + QStringLiteral("    Ana Ferraz: ENTRADA OK"));
        EXPECT_EQ(log[1], QString::fromLatin1(c.punch) + QStringLiteral("    Ana Ferraz: MARCAÇÃO FORA DA FAIXA (") +
                              c.why + QLatin1Char(')'));
        EXPECT_EQ(r.ForaFaixa, c.dayOff ? 0 : 1);
        EXPECT_EQ(r.SemExpediente, c.dayOff ? 1 : 0);
        // the period run's box names a day without schedule only for the holiday's own work
        QString box;
        process(&box);
        EXPECT_TRUE(
            box.contains(QStringLiteral("fora das faixas dos dias, fora do cálculo: ") + QString::fromLatin1(c.punch)))
            << box.toStdString();
        EXPECT_EQ(box.contains(QStringLiteral("em dia sem expediente (20/11/2020 Feriado)")), c.dayOff)
            << box.toStdString();
        // the punch list's reason, and what forcing the punch says to do
        const PgResult motivo =
            db().exec(QStringLiteral("SELECT w.r_motivo, w.r_tipo FROM dbo.marcacoes m, "
                                     "dbo.fn_marcacao_motivo_fora(m.mrc_ind) w WHERE m.mrc_status = 3"));
        ASSERT_EQ(motivo.rowCount(), 1);
        EXPECT_EQ(motivo.value(0, 0).toString(), c.why);
        EXPECT_EQ(motivo.value(0, 1).toString(), c.dayOff ? "sem_expediente" : "faixas");
        TfrmMarcacoes lista(s);
        lista.SetFiltro(3001, QStringLiteral("Ana Ferraz"), 3, t.date());
        lista.CarregarLista();
        TWStringGrid* g = lista.Grid();
        for (int row = g->FixedRows(); row < g->RowCount(); ++row)
            if (!g->Cells(TfrmMarcacoes::colInd, row).trimmed().isEmpty())
                g->AddRowToSelection(row);
        lista.AtualizarComandos();
        testui::OkMessages caixas;
        lista.findChild<QAction*>(QStringLiteral("acForcarImportacao"))->trigger();
        ASSERT_FALSE(caixas.texts.isEmpty());
        const QString aviso = caixas.texts.last();
        EXPECT_TRUE(aviso.contains(c.why)) << aviso.toStdString();
        EXPECT_EQ(aviso.contains(QStringLiteral("Definido o expediente do dia")), c.dayOff) << aviso.toStdString();
        EXPECT_EQ(aviso.contains(QStringLiteral("Fora das faixas: amplie as faixas")), !c.dayOff)
            << aviso.toStdString();
    }
    // the night's band widened: the late exit closes the night
    db().exec(QStringLiteral("DELETE FROM dbo.marcacoes;"
                             "UPDATE dbo.expedientes SET int_faixa22 = '1900-01-02 08:00' WHERE int_ind = 3002"));
    process();
    TParametrosImportacao p;
    p.Conn = &db();
    p.Grupo = G;
    p.Afd = true;
    p.Arquivo = afdOf(p1, {"19/11/2020 22:00", "20/11/2020 07:30"});
    EXPECT_EQ(ImportarArquivo(p, {}).Validas, 2);
    EXPECT_EQ(slotsOf(QDate(2020, 11, 19)), (QStringList{"22:00 O", "07:30 O"}));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
