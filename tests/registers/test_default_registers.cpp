// A company set up from the default registers ("Gerar registros de Eventos, Motivos, Feriados e
// Parâmetros") on the small company of fixture.sql: its week of January 2019 built from punches, then
// the payroll file and the ACJEF written by the program's own writers. Ana on S1 (08-12/13-17): a
// normal day, half an hour late, 3:00 of overtime, an absence, and a day to 23:30 (day and night
// overtime); Bruno one night on S4 (22:00-06:00).
#include "../timekeeping/DayCalcSupport.h"

#include "ArquivosPortaria.h"
#include "ExportacaoFolha.h"
#include "ImportacaoPlanilha.h"

#include <QTemporaryDir>

using namespace daycalc;

namespace {

class DefaultRegisters : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        GerarRegistrosPadrao(db(), Group, QDate(2019, 1, 1), QDate(2019, 1, 31));
        // the layout: register, event code, hours (h:mm) and value
        db().exec(QStringLiteral(
            "UPDATE dbo.funcionarios SET func_reg = CASE func_ind WHEN 1001 THEN '101' ELSE '102' END, "
            " func_descdsr = 1 WHERE func_ind IN (1001, 1002);"
            "UPDATE dbo.empresas SET emp_cnpj = '12.345.678/0001-95' WHERE emp_ind = 1000;"
            "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1002, 0, '2019-01-14', 1004);"
            "INSERT INTO dbo.configvariaveis (lva_grupo, lva_inireg, lva_tamreg, lva_alireg, lva_zerreg, "
            " lva_inieve, lva_tameve, lva_alieve, lva_zereve, lva_inihoras, lva_tamhoras, lva_alihoras, lva_zerhoras, "
            " lva_inivalor, lva_tamvalor, lva_alivalor, lva_zervalor, lva_decimal, lva_horfordec, lva_separadorhoras) "
            "VALUES (1000, 1, 6, 'E', 0, 7, 3, 'D', 1, 10, 7, 'D', 0, 17, 7, 'D', 0, ',', 0, ':')"));
        build(E1, QDate(2019, 1, 14), QDate(2019, 1, 20));
        build(E2, QDate(2019, 1, 14), QDate(2019, 1, 14));
        const struct {
            int dia;
            const char* marcacoes;
        } ana[] = {{14, "08:00 12:00 13:00 17:00"},
                   {15, "08:30 12:00 13:00 17:00"},
                   {16, "08:00 12:00 13:00 20:00"},
                   {18, "08:00 12:00 13:00 23:30"}};
        for (const auto& d : ana)
            for (const QString& t : QString::fromLatin1(d.marcacoes).split(u' '))
                importBadge(501, QDate(2019, 1, d.dia), t);
        importBadge(502, QDate(2019, 1, 14), QStringLiteral("22:00"));
        importBadge(502, QDate(2019, 1, 15), QStringLiteral("06:00"));
        closeBracket();
        openBracket();
    }

    // The event of a code of the payroll file, by its description.
    QString evento(const QString& codigo)
    {
        return db()
            .scalar(
                QStringLiteral("SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE eve_grupo = $1 AND eve_cod = $2"),
                {Group, codigo.toInt()})
            .toString();
    }

    QTemporaryDir dir;
};

// Each line of the payroll file carries the generated event of its meaning.
TEST_F(DefaultRegisters, PayrollLinesCarryTheEventOfTheirMeaning)
{
    const QString file = dir.filePath(QStringLiteral("folha.txt"));
    const TArquivoFolha r = GerarArquivoVariaveisFolha(db(), 1000, QDate(2019, 1, 1), QDate(2019, 1, 31), file);
    EXPECT_TRUE(r.Avisos.isEmpty()) << r.Avisos.join(u'\n').toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& l : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << l.left(6).trimmed() + u' ' + evento(l.mid(6, 3)) + u' ' + l.mid(9).simplified();
    EXPECT_EQ(lines,
              (QStringList{"101 Horas Extras 50% 5:42", "101 Atrasos 0:30", "101 Faltas dias 1,00", "101 DDSR 7:20",
                           "101 Adicional Noturno 1:42", "101 Horas Extras a 70% 4:00", "101 Salário Normal 30,00",
                           "102 Adicional Noturno 8:00", "102 Salário Normal 30,00"}))
        << lines.join(u'\n').toStdString();

    // and the parameter table names the event of each meaning, the weekly rest the payroll does not
    // post for monthly employees included
    const PgResult p =
        db().exec(QStringLiteral("SELECT rtrim(p.par_descricao), (SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE "
                                 "eve_ind = p.par_eventotrab), "
                                 "(SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE eve_ind = p.par_eventofaltas), "
                                 "(SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE eve_ind = p.par_eventoatr), "
                                 "(SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE eve_ind = p.par_eventonot1), "
                                 "(SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE eve_ind = p.par_eventodsr), "
                                 "(SELECT rtrim(eve_descricao) FROM dbo.eventos WHERE eve_ind = p.par_eventoddsr) "
                                 "FROM dbo.parametros p WHERE p.par_grupo = 1000"));
    ASSERT_EQ(p.rowCount(), 1);
    QStringList eventos;
    for (int c = 0; c < p.columnCount(); ++c)
        eventos << p.value(0, c).toString();
    EXPECT_EQ(eventos, (QStringList{"SINDICATO", "Salário Normal", "Faltas dias", "Atrasos", "Adicional Noturno", "DSR",
                                    "DDSR"}));
}

// The ACJEF of the week is complete: every overtime piece, day and night, with the percentage of its
// event, and nothing left in the log.
TEST_F(DefaultRegisters, AcjefWritesEveryOvertimeWithItsPercentage)
{
    db().exec(QStringLiteral("CREATE TEMP TABLE dbtfuncionarios (func integer); "
                             "INSERT INTO dbtfuncionarios VALUES (1001), (1002)"));
    GeracaoLegal g;
    g.tipo = ArquivoLegal::Acjef;
    g.departamento = 1000;
    g.grupo = Group;
    g.inicio = QDate(2019, 1, 14);
    g.fim = QDate(2019, 1, 20);
    g.pasta = dir.path();
    g.geracao = QDateTime(QDate(2019, 2, 7), QTime(14, 36));
    const ResultadoLegal r = GerarArquivoLegal(db(), g);
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_TRUE(r.log.isEmpty()) << r.log.join(u'\n').toStdString();
    EXPECT_EQ(r.diasIncompletos, 0);
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // the day records' overtime fields (positions 47-82), by PIS and day
    QStringList extras;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.size() > 90 && l[9] == '3')
            extras << QString::fromLatin1(l.mid(10, 12) + ' ' + l.mid(22, 4) + ' ' + l.mid(46, 36));
    const QString nenhuma = QStringLiteral("00000000D");
    EXPECT_EQ(extras, (QStringList{
                          "012345678901 1401 " + nenhuma.repeated(4),
                          "012345678901 1501 " + nenhuma.repeated(4),
                          "012345678901 1601 02000500D01000700D" + nenhuma.repeated(2),
                          "012345678901 1701 " + nenhuma.repeated(4),
                          "012345678901 1801 02000500D03000700D01420500N" + nenhuma,
                          "098765432100 1401 " + nenhuma.repeated(4),
                      }))
        << extras.join(u'\n').toStdString();
}

}  // namespace
