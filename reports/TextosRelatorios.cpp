#include "TextosRelatorios.h"

#include "StatusPonto.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

QVariant chaveOuNulo(int chave) { return chave > 0 ? QVariant(chave) : QVariant(); }

QDate inicio(const QDate& d) { return d.isValid() ? d : DataMinimaRelatorio(); }
QDate fim(const QDate& d) { return d.isValid() ? d : DataMaximaRelatorio(); }

// "SELECT a, b, ... FROM dbo.f(args)" with the listed date columns written as "dd/mm/yyyy" texts
// (a timestamp would print in the server's own format).
QString selecao(const QStringList& colunas, const QStringList& datas, const QString& origem)
{
    QStringList itens;
    for (const QString& c : colunas) {
        const QString nome = QLatin1Char('"') + c + QLatin1Char('"');
        itens << (datas.contains(c) ? QStringLiteral("dbo.fn_getdate(%1) AS %1").arg(nome) : nome);
    }
    return QStringLiteral("SELECT ") + itens.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + origem;
}

}  // namespace

QDate DataMinimaRelatorio() { return QDate(1900, 1, 1); }
QDate DataMaximaRelatorio() { return QDate(2050, 1, 1); }

QString LimparTituloRelatorio(const QString& titulo)
{
    QString t = titulo;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    t.remove(QLatin1Char('#'));
    while (t.contains(QLatin1String("/*")) || t.contains(QLatin1String("*/"))) {
        t.replace(QLatin1String("/*"), QLatin1String("/"));
        t.replace(QLatin1String("*/"), QLatin1String("/"));
    }
    return t;
}

// ---- period results -------------------------------------------------------------------------------

// The hour columns are 48 pixels: the report font (DejaVu Sans in place of Tahoma) needs that much for a
// department's total such as "1190:30".
const QVector<TCampoApontamento>& CamposApontamento()
{
    static const QVector<TCampoApontamento> campos{
        {"Expediente", 180, ""},
        {"Marcações", 180, ""},
        {"Horas Trabalhadas", 48, "p_trab"},
        {"Horas A Trabalhar", 48, "p_atrb"},
        {"Horas Extras Diurnas", 48, "p_extra"},
        {"Horas Extras Noturnas", 48, "p_extran"},
        {"Horas Extras em Folgas/Feriados", 48, "p_extraf"},
        {"Horas Extras Noturnas em Folgas/Feriados", 48, "p_extranf"},
        {"Descontos", 48, "p_desconto"},
        {"Faltas em Horas", 48, "p_faltahora"},
        {"Faltas em Dias", 48, "p_faltadia"},
        {"Abonos", 48, "p_abono"},
        {"Noturnos", 48, "p_noturno"},
        {"DSRs", 48, "p_dsr"},
        {"DSRs Descontados", 48, "p_ddsr"},
        {"Lacuna para Tipo Justificativa", 290, ""},
        {"Lacuna para Responsável", 290, ""},
    };
    return campos;
}

QVector<bool> CamposMarcadosApontamento(const TOpcoesApontamento& o)
{
    QVector<bool> c = o.Campos;
    c.resize(CamposApontamento().size());
    if (o.Totalizado) {
        c[0] = false;
        c[1] = false;
    }
    return c;
}

QString LargurasApontamento(const QVector<bool>& campos)
{
    QString s = QStringLiteral("0,300,");
    const QVector<TCampoApontamento>& itens = CamposApontamento();
    for (int i = 0; i < itens.size(); ++i)
        s += QString::number(i < campos.size() && campos[i] ? itens[i].Largura : 0) + QLatin1Char(',');
    s.chop(1);
    return s;
}

TTextoRelatorio TextoRelatorioApontamento(const TOpcoesApontamento& o)
{
    const QVector<bool> campos = CamposMarcadosApontamento(o);
    TTextoRelatorio t;
    t.Sql = QStringLiteral("--LARGURA#") + LargurasApontamento(campos) + QStringLiteral("#") +
            QStringLiteral("--ORIENTACAO#") + (o.Retrato ? QStringLiteral("retrato") : QStringLiteral("paisagem")) +
            QStringLiteral("#") + QStringLiteral("--TITULO#") + LimparTituloRelatorio(o.Titulo) + QStringLiteral("#") +
            QStringLiteral("--COLUNAGRUPO#0#") + QStringLiteral("--GRUPOQUEBRA#") + flag(o.QuebraFuncionario) +
            QStringLiteral("#") + CRLF;
    QString args = QStringLiteral("p_departamento => $1");
    const QVector<TCampoApontamento>& itens = CamposApontamento();
    for (int i = 2; i <= 14; ++i)
        args += QStringLiteral(", ") + QLatin1String(itens[i].Parametro) + QStringLiteral(" => ") + flag(campos[i]);
    args += QStringLiteral(", p_datainicial => $2, p_datafinal => $3, p_tipo_exibicao_funcionario => ") +
            QString::number(o.Exibicao);
    if (o.Totalizado) {
        t.Sql += QStringLiteral("SELECT * FROM dbo.rst_relatorio_apontamento_totais(") + args + QLatin1Char(')');
    } else {
        args += QStringLiteral(", p_exibir_cargo => ") + flag(o.ExibirCargo);
        t.Sql +=
            selecao({"Nome", "DATA", "EXPEDIENTE", "MARCACOES", "TRAB", "ATRB", "EXT", "EXTN", "EXTF", "EXTNF", "DESC",
                     "FALTAS", "FALTAS DIAS", "ABONOS", "NOTURNOS", "DSR", "DDSR", "Justificativa", "Responsável"},
                    {"DATA"}, QStringLiteral("dbo.rst_relatorio_apontamento_detalhes(") + args + QLatin1Char(')'));
    }
    t.Parametros = {chaveOuNulo(o.Departamento), o.DataInicial, o.DataFinal};
    return t;
}

// ---- justifications -------------------------------------------------------------------------------

TTextoRelatorio TextoRelatorioJustificativas(const TOpcoesJustificativas& o)
{
    TTextoRelatorio t;
    t.Sql = QStringLiteral("--COLUNAGRUPO#0#--LARGURA#0,90,80,100,200,400#--TITULO#") +
            LimparTituloRelatorio(o.Titulo) + QStringLiteral("#") + CRLF +
            QStringLiteral(
                "SELECT \"Nome\", \"Registro\", dbo.fn_getdate(\"Data\") AS \"Data\", \"Valor\", "
                "dbo.fn_getdatetime(\"Abonado em\") AS \"Abonado em\", \"Descrição\" "
                "FROM dbo.rst_relatorios_justificativas(p_datainicial => $1, p_datafinal => $2, p_motivo => $3)");
    t.Parametros = {inicio(o.DataInicial), fim(o.DataFinal),
                    o.Motivos.isEmpty() ? QVariant() : QVariant(o.Motivos.join(QLatin1Char(',')))};
    return t;
}

// ---- punches --------------------------------------------------------------------------------------

const QVector<TStatusMarcacao>& StatusMarcacoesRelatorio()
{
    static const QVector<TStatusMarcacao> itens{
        {"Marcação de Entrada", MARCACAO_STATUS_ENTRADA_OK},
        {"Marcação de Saída", MARCACAO_STATUS_SAIDA_OK},
        {"Fora da Faixa", MARCACAO_STATUS_FORA_FAIXA},
        {"Crachá Inválido", MARCACAO_STATUS_CRACHA_INVALIDO},
        {"Marcação Desconsiderada", MARCACAO_STATUS_DESCONSIDERADO},
        {"Marcação Pré-Assinalada", MARCACAO_STATUS_PREASSINALADO},
        {"Pis Inválido", MARCACAO_STATUS_PIS_INVALIDO},
        {"", 0},
    };
    return itens;
}

TTextoRelatorio TextoRelatorioMarcacoes(const TOpcoesMarcacoes& o)
{
    const QString nome = QStringLiteral("(CASE WHEN func_nome IS NULL THEN 'Crachá Inválido' ELSE func_nome END)");
    QString sql = QStringLiteral("--LARGURA#%LARGURAS%#--TITULO#") + LimparTituloRelatorio(o.Titulo) +
                  QStringLiteral("#--COLUNAGRUPO#0#") + CRLF + QStringLiteral("SELECT ");
    if (o.PorFuncionario)
        sql += nome + QStringLiteral(" AS \"Nome\", dbo.fn_getdatetime(mrc_datahora) AS \"Marcação\", ");
    else
        sql += QStringLiteral("dbo.fn_getdate(mrc_datahora) AS \"Data\", ") + nome +
               QStringLiteral(" AS \"Nome\", dbo.fn_gettime(mrc_datahora) AS \"Marcação\", ");
    sql += QStringLiteral("(CASE WHEN mrc_cracha IS NOT NULL THEN CAST(mrc_cracha AS varchar(20)) "
                          "WHEN mrc_pis IS NOT NULL THEN mrc_pis ELSE 'Lançado' END) AS \"Crachá/PIS\", ");
    sql += QStringLiteral("CASE mrc_status ");
    for (const int s : {MARCACAO_STATUS_ENTRADA_OK, MARCACAO_STATUS_SAIDA_OK, MARCACAO_STATUS_FORA_FAIXA,
                        MARCACAO_STATUS_CRACHA_INVALIDO, MARCACAO_STATUS_DESCONSIDERADO, MARCACAO_STATUS_PREASSINALADO,
                        MARCACAO_STATUS_PIS_INVALIDO})
        sql += QStringLiteral("  WHEN %1 THEN '%2' ").arg(s).arg(TextoStatusMarcacao(s));
    sql += QStringLiteral("  END AS \"Status\", ");
    // the login is kept scrambled with factor 1; the grid filler shows it plain under "Responsável"
    sql += QStringLiteral("usu_login AS \"PASS_1#Responsável\", mrc_obs AS \"Justificativa\" "
                          "FROM dbo.marcacoes "
                          "LEFT JOIN dbo.funcionarios ON func_ind = mrc_func "
                          "LEFT JOIN dbo.usuarios ON usu_ind = mrc_obs_usuario "
                          "WHERE ");
    TTextoRelatorio t;
    // up to midnight of the next day, included
    t.Parametros = {o.DataInicial, o.DataFinal.addDays(1)};
    sql += QStringLiteral("(mrc_func IN (SELECT func FROM dbtfuncionarios) ");
    if (o.CrachasInvalidos) {
        t.Parametros << o.Grupo;
        sql += QStringLiteral("OR (mrc_func IS NULL AND mrc_grupo = $3) ");
    }
    sql += QStringLiteral(") AND mrc_datahora >= $1 AND mrc_datahora <= $2");
    if (o.Status > 0) {
        t.Parametros << o.Status;
        sql += QStringLiteral(" AND mrc_status = $%1").arg(t.Parametros.size());
    }
    if (o.PorFuncionario) {
        sql.replace(QLatin1String("%LARGURAS%"), QLatin1String("0,200,80,150,120,100%"));
        sql += QStringLiteral(" ORDER BY func_nome, mrc_datahora ");
    } else {
        sql.replace(QLatin1String("%LARGURAS%"), QLatin1String("0,270,50,90,150,120,100%"));
        sql += QStringLiteral(" ORDER BY mrc_datahora::date, func_nome, mrc_datahora ");
    }
    t.Sql = sql;
    return t;
}

// ---- payroll variables ----------------------------------------------------------------------------

TTextoRelatorio TextoRelatorioVariaveis(const TOpcoesVariaveis& o)
{
    TTextoRelatorio t;
    t.Sql = QStringLiteral("--LARGURA#0,185,100,100#--TITULO#") + LimparTituloRelatorio(o.Titulo) +
            QStringLiteral("#--COLUNAGRUPO#0#--ALINHAMENTO#-,L,L,L,L#") + CRLF +
            QStringLiteral("SELECT * FROM dbo.rst_relatorios_variaveis(p_datainicial => $1, p_datafinal => $2, "
                           "p_depto => $3, p_classificacao => ") +
            (o.PorNome ? QStringLiteral("0") : QStringLiteral("1")) + QLatin1Char(')');
    t.Parametros = {o.DataInicial, o.DataFinal, chaveOuNulo(o.Departamento)};
    return t;
}

// ---- hour bank --------------------------------------------------------------------------------------

const QVector<int>& TiposLancamentoBanco()
{
    static const QVector<int> itens{BCO_EXTD,        BCO_EXTN,         BCO_EXTF,         BCO_EXTNF,
                                    BCO_FALTA,       BCO_DESC,         BCO_EXTD_MANUAL,  BCO_EXTN_MANUAL,
                                    BCO_EXTF_MANUAL, BCO_EXTNF_MANUAL, BCO_FALTA_MANUAL, BCO_DESC_MANUAL,
                                    BCO_PAGO,        BCO_DESCONTADO};
    return itens;
}

QString LargurasBancoHorasTotalizado(int exibicao)
{
    switch (exibicao) {
    case efNomeRegistro:
        return QStringLiteral("260,40,200,340,60,60,60");
    case efRegistroNome:
        return QStringLiteral("80,260,200,260,60");
    default:
        return QStringLiteral("260,200,340,60,60,60");
    }
}

TTextoRelatorio TextoRelatorioBancoHoras(const TOpcoesBancoHoras& o)
{
    TTextoRelatorio t;
    t.Parametros = {inicio(o.DataInicial), fim(o.DataFinal)};
    const QString titulo = LimparTituloRelatorio(o.Titulo);
    if (o.Totalizado) {
        // the function answers one fixed column set; the report takes the columns of the display kind
        QStringList colunas;
        switch (o.Exibicao) {
        case efNomeRegistro:
            colunas = {"Nome", "Registro", "Cargo", "Departamento", "Créditos", "Débitos", "Saldo"};
            break;
        case efRegistroNome:
            colunas = {"Registro", "Nome", "Cargo", "Departamento", "Créditos", "Débitos", "Saldo"};
            break;
        default:
            colunas = {"Nome", "Cargo", "Departamento", "Créditos", "Débitos", "Saldo"};
            break;
        }
        QString corpo = selecao(colunas, {},
                                QStringLiteral("dbo.rst_banco_horas_totalizado(p_datainicial => %DATA1%, "
                                               "p_datafinal => %DATA2%, p_tipo_exibicao_funcionario => "
                                               "%TIPOEXIBICAOFUNCIONARIO%)"));
        corpo.replace(QLatin1String("%DATA1%"), QLatin1String("$1"));
        corpo.replace(QLatin1String("%DATA2%"), QLatin1String("$2"));
        corpo.replace(QLatin1String("%TIPOEXIBICAOFUNCIONARIO%"), QString::number(o.Exibicao));
        QString cabeca = QStringLiteral("--LARGURA#%LARGURAS%#--ORIENTACAO#paisagem#--TITULO#");
        cabeca.replace(QLatin1String("%LARGURAS%"), LargurasBancoHorasTotalizado(o.Exibicao));
        t.Sql = cabeca + titulo + QStringLiteral("#") + CRLF + corpo;
        return t;
    }
    QStringList colunas{"Nome", "Data", "Crédito", "Débito", "Descrição", "Saldo", "Status", "BCO_IND"};
    QString larguras = QStringLiteral("0,120,110,110,240,110,0,0");
    if (o.ExibirMarcacoes) {
        colunas << QStringLiteral("Marcações");
        larguras += QStringLiteral(",140");
    }
    t.Parametros << (o.Status > 0 ? QVariant(o.Status) : QVariant());
    t.Sql = QStringLiteral("--LARGURA#") + larguras + QStringLiteral("#--ORIENTACAO#paisagem#--TITULO#") + titulo +
            QStringLiteral("#--COLUNAGRUPO#0#") + CRLF +
            selecao(colunas, {"Data"},
                    QStringLiteral("dbo.rst_banco_horas_detalhado(p_datainicial => $1, p_datafinal => $2, "
                                   "p_marcacoes => ") +
                        flag(o.ExibirMarcacoes) + QStringLiteral(", p_status => $3)"));
    return t;
}
