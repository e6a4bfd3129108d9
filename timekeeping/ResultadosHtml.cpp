#include "ResultadosHtml.h"

#include "PgConnection.h"
#include "StatusPonto.h"
#include "WErrors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

namespace {
const QStringList Jornada{"RES_ATRB", "RES_TRAB", "RES_TRABN", "RES_TRABNCONV"};
const QStringList ExtrasEntrada{"RES_EXTRA_ENTRADA", "RES_EXTRAN_ENTRADA"};
const QStringList ExtrasAlmoco{"RES_EXTRA_SAIDA1", "RES_EXTRAN_SAIDA1", "RES_EXTRA_ENTRADA2", "RES_EXTRAN_ENTRADA2"};
const QStringList ExtrasSaida{"RES_EXTRA_SAIDA", "RES_EXTRAN_SAIDA"};
const QStringList ExtrasIntervalo{"RES_EXTRA_INTERVALO", "RES_EXTRAN_INTERVALO"};
const QStringList ExtrasTotais{"RES_EXTRA", "RES_EXTRAF", "RES_EXTRAN", "RES_EXTRANF"};
const QStringList ExtrasEspaco{"RES_EXTRA", "RES_EXTRAN", "RES_EXTRAF"};
const QStringList Atrasos{"RES_ATRASO_ENTRADA",         "RES_SAIDA_ANTECIPADA1", "RES_ATRASO_ENTRADA2",
                          "RES_SAIDA_ANTECIPADA_SAIDA", "RES_ATRASO_INTERVALO",  "RES_AUSENCIA_PERIODO"};
const QStringList Descontos = Atrasos + QStringList{"RES_FALTAHORA", "RES_FALTADIA"};
const QStringList Noturno{"RES_NOTURNO"};
const QStringList Dsr{"RES_DSR", "RES_DDSR"};
const QStringList Banco{"RES_SALDOANTERIOR", "RES_CREDITO", "RES_DEBITO", "RES_SALDOATUAL"};

// Night hours come in two measures: the spans of each punch in clock time, the totals, the converted
// hours worked and the night premium in reduced hours of 52'30" (what payroll gets).
enum class Medida { Nenhuma, Relogio, Reduzida };

const QString Espaco330 = QStringLiteral("<tr><td width=\"330\" colspan=\"2\" height=\"10\"></td></tr>");

class Pagina {
public:
    explicit Pagina(const QMap<QString, QString>& r) : m_r(r) {}
    QString valor(const QString& campo) const { return m_r.value(campo).trimmed(); }
    int naoZero(const QStringList& campos) const
    {
        int n = 0;
        for (const QString& c : campos)
            n += ValorResultadoZero(valor(c)) ? 0 : 1;
        return n;
    }
    void titulo(const QString& texto, const QStringList& campos)
    {
        if (naoZero(campos) == 0)
            return;
        linhas << Espaco330
               << QStringLiteral(
                      "<tr><td width=\"330\" colspan=\"2\"><b><font color=\"#000080\">%1</font></b></td></tr>")
                      .arg(texto);
    }
    // medida: how a night figure is counted (Relogio, Reduzida), none for day hours
    void linha(const QString& legenda, const QString& campo, Medida medida = Medida::Nenhuma)
    {
        if (ValorResultadoZero(valor(campo)))
            return;
        linhas << linhaHtml(legenda, valor(campo), medida);
    }
    void espaco(const QStringList& campos)
    {
        if (naoZero(campos) > 0)
            linhas << QStringLiteral("<tr><td colspan=\"2\" height=\"10\">&nbsp;</td></tr>");
    }
    // The total of the lines above it, shown whenever one of them is.
    void total(const QString& legenda, const QString& campo, const QStringList& campos, Medida medida = Medida::Nenhuma)
    {
        if (ValorResultadoZero(valor(campo)) && naoZero(campos) == 0)
            return;
        linhas << linhaHtml(legenda, valor(campo).isEmpty() ? QStringLiteral("0:00") : valor(campo), medida);
        linhas << Espaco330;
    }
    void fechamento(const QStringList& campos)
    {
        if (naoZero(campos) > 0)
            linhas << Espaco330;
    }
    // The note under the table when some night figure says how it is counted.
    void nota()
    {
        if (!m_medidas)
            return;
        linhas << Espaco330
               << QStringLiteral("<tr><td colspan=\"3\" width=\"390\"><font color=\"#808080\" size=\"2\">"
                                 "Horas noturnas: \"relógio\" em horas de 60 minutos, como as marcações; "
                                 "\"reduzida\" em horas noturnas de 52'30\", como vão para a folha.</font>"
                                 "</td></tr>");
    }
    QStringList linhas;

private:
    QString linhaHtml(const QString& legenda, const QString& valor, Medida medida)
    {
        QString unidade;
        if (medida != Medida::Nenhuma) {
            m_medidas = true;
            unidade = medida == Medida::Relogio ? QStringLiteral("relógio") : QStringLiteral("reduzida");
        }
        // hour texts never wrap, "9999:59" included
        return QStringLiteral(
                   "<tr><td width=\"240\" style=\"white-space: nowrap\"><font color=\"#000000\">%1</font>"
                   "</td><td width=\"90\" align=\"right\" style=\"white-space: nowrap\"><b>%2</b></td>"
                   "<td width=\"60\" valign=\"bottom\" style=\"white-space: nowrap\"><font color=\"#808080\" "
                   "size=\"2\">&nbsp;%3</font></td></tr>")
            .arg(legenda, valor.toHtmlEscaped(), unidade);
    }
    const QMap<QString, QString>& m_r;
    bool m_medidas = false;
};

const QString Tabela =
    QStringLiteral("<table class=\"FONTE_NORMAL\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">");
}  // namespace

bool ValorResultadoZero(const QString& valor)
{
    const QString v = valor.trimmed();
    return v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("0:00");
}

QString DescricaoSemCodigo(const QString& codigo, const QString& descricao)
{
    const QString c = codigo.trimmed();
    QString d = descricao.trimmed();
    if (!c.isEmpty() && d.startsWith(c + u' '))
        d = d.mid(c.size() + 1).trimmed();
    return d;
}

QStringList PaginaResultadosHtml(const QMap<QString, QString>& resultados, const QList<TVariavelResultado>& variaveis)
{
    QStringList out;
    out << QStringLiteral("<style type=\"text/css\">"
                          ".FONTE_NORMAL { font-family: 'Segoe Ui', sans-serif; font-size: 10pt; color: #000000; } "
                          ".FONTE_TITULO { font-family: 'Segoe Ui Light', sans-serif; font-size: 18pt; color: #000000; "
                          "background-position: center; } "
                          ".FONTE_TITULOGRAY { font-family: 'Segoe Ui Light', sans-serif; font-size: 18pt; color: "
                          "#999999; background-position: center; } "
                          ".FONTE_LINKNORMAL { font-family: 'Segoe Ui', sans-serif; font-size: 10pt; text-decoration: "
                          "none; color: #000000; } "
                          ".FONTE_LINKNORMAL:hover { text-decoration: underline; } "
                          ".FONTE_LINKTITULO { font-family: 'Segoe Ui Light', sans-serif; font-size: 18pt; "
                          "text-decoration: none; color: #000000; } "
                          ".FONTE_LINKTITULO:hover { text-decoration: underline; } "
                          ".CABECALHO { background-image: url(titulocoluna.jpg); }"
                          "</style>")
        << QStringLiteral("<br>");
    out << QStringLiteral(
        "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"10\"></td><td valign=\"top\">");

    Pagina p(resultados);
    p.linhas << Tabela << QStringLiteral("<tr><td class=\"FONTE_TITULOGRAY\" colspan=\"4\">Resultados</td></tr>");
    p.titulo(QStringLiteral("Jornada"), Jornada);
    p.linha(QStringLiteral("Horas A Trabalhar"), QStringLiteral("RES_ATRB"));
    p.linha(QStringLiteral("Horas Trabalhadas"), QStringLiteral("RES_TRAB"));
    p.linha(QStringLiteral("Horas Trabalhadas Noturnas"), QStringLiteral("RES_TRABN"), Medida::Relogio);
    p.linha(QStringLiteral("Horas Trabalhadas Noturnas Convertidas"), QStringLiteral("RES_TRABNCONV"),
            Medida::Reduzida);
    p.titulo(QStringLiteral("Horas Extras"), ExtrasTotais);
    p.linha(QStringLiteral("Horas Extras na Entrada"), QStringLiteral("RES_EXTRA_ENTRADA"));
    p.linha(QStringLiteral("Horas Extras Noturnas na Entrada"), QStringLiteral("RES_EXTRAN_ENTRADA"), Medida::Relogio);
    p.espaco(ExtrasEntrada);
    p.linha(QStringLiteral("Horas Extras na Saída do 1° Período"), QStringLiteral("RES_EXTRA_SAIDA1"));
    p.linha(QStringLiteral("Horas Extras Noturnas na Saída do 1° Período"), QStringLiteral("RES_EXTRAN_SAIDA1"),
            Medida::Relogio);
    p.linha(QStringLiteral("Horas Extras na Entrada do 2° Período"), QStringLiteral("RES_EXTRA_ENTRADA2"));
    p.linha(QStringLiteral("Horas Extras Noturnas na Entrada do 2° Período"), QStringLiteral("RES_EXTRAN_ENTRADA2"),
            Medida::Relogio);
    p.espaco(ExtrasAlmoco);
    p.linha(QStringLiteral("Horas Extras na Saída"), QStringLiteral("RES_EXTRA_SAIDA"));
    p.linha(QStringLiteral("Horas Extras Noturnas na Saída"), QStringLiteral("RES_EXTRAN_SAIDA"), Medida::Relogio);
    p.espaco(ExtrasSaida);
    p.linha(QStringLiteral("Horas Extras Intervalo"), QStringLiteral("RES_EXTRA_INTERVALO"));
    p.linha(QStringLiteral("Horas Extras Noturnas Intervalo"), QStringLiteral("RES_EXTRAN_INTERVALO"), Medida::Relogio);
    p.espaco(ExtrasIntervalo);
    p.linha(QStringLiteral("Total Horas Extras Normais"), QStringLiteral("RES_EXTRA"));
    p.linha(QStringLiteral("Total Horas Extras em Folgas/Feriados"), QStringLiteral("RES_EXTRAF"));
    p.linha(QStringLiteral("Total Horas Extras Noturnas"), QStringLiteral("RES_EXTRAN"), Medida::Reduzida);
    p.espaco(ExtrasEspaco);
    p.linha(QStringLiteral("Horas Extras Noturnas em Folgas/Feriados"), QStringLiteral("RES_EXTRANF"),
            Medida::Reduzida);
    // the night overtime in it counted reduced
    p.total(QStringLiteral("TOTAL DE HORAS EXTRAS"), QStringLiteral("RES_EXTRATOTAL"), ExtrasTotais,
            p.naoZero({QStringLiteral("RES_EXTRAN"), QStringLiteral("RES_EXTRANF")}) > 0 ? Medida::Reduzida
                                                                                         : Medida::Nenhuma);
    p.titulo(QStringLiteral("Descontos"), Descontos);
    p.linha(QStringLiteral("Atrasos na Entrada"), QStringLiteral("RES_ATRASO_ENTRADA"));
    p.linha(QStringLiteral("Saídas Antecipadas do 1° Período"), QStringLiteral("RES_SAIDA_ANTECIPADA1"));
    p.linha(QStringLiteral("Atrasos na Entrada do 2° Período"), QStringLiteral("RES_ATRASO_ENTRADA2"));
    p.linha(QStringLiteral("Saídas Antecipadas"), QStringLiteral("RES_SAIDA_ANTECIPADA_SAIDA"));
    p.linha(QStringLiteral("Atrasos no Intervalo"), QStringLiteral("RES_ATRASO_INTERVALO"));
    p.linha(QStringLiteral("Períodos Ausentes"), QStringLiteral("RES_AUSENCIA_PERIODO"));
    // the discounts of the days worked; the absent days follow as days and hours of their own
    p.total(QStringLiteral("TOTAL DE DESCONTOS"), QStringLiteral("RES_DESCONTO"), Atrasos);
    p.linha(QStringLiteral("Faltas em Horas"), QStringLiteral("RES_FALTAHORA"));
    p.linha(QStringLiteral("Faltas em Dias"), QStringLiteral("RES_FALTADIA"));
    p.espaco({QStringLiteral("RES_FALTAHORA"), QStringLiteral("RES_FALTADIA")});
    p.linha(QStringLiteral("Horas Abonadas"), QStringLiteral("RES_ABONO"));
    p.titulo(QStringLiteral("Noturno"), Noturno);
    p.linha(QStringLiteral("Adicionais Noturnos"), QStringLiteral("RES_NOTURNO"), Medida::Reduzida);
    p.titulo(QStringLiteral("Descanso Semanal Remunerado"), Dsr);
    p.linha(QStringLiteral("DSR Pago"), QStringLiteral("RES_DSR"));
    p.linha(QStringLiteral("DSR Descontado"), QStringLiteral("RES_DDSR"));
    p.fechamento(Dsr);
    p.titulo(QStringLiteral("Banco de Horas"), Banco);
    p.linha(QStringLiteral("Saldo Anterior"), QStringLiteral("RES_SALDOANTERIOR"));
    p.linha(QStringLiteral("Créditos"), QStringLiteral("RES_CREDITO"));
    p.linha(QStringLiteral("Débitos"), QStringLiteral("RES_DEBITO"));
    p.linha(QStringLiteral("Saldo Final"), QStringLiteral("RES_SALDOATUAL"));
    p.fechamento(Banco);
    p.nota();
    p.linhas << QStringLiteral("</table>");
    out << p.linhas;

    out << QStringLiteral("</td><td width=\"40\"></td><td valign=\"top\">");
    if (!variaveis.isEmpty()) {
        out << Tabela << QStringLiteral("<tr><td class=\"FONTE_TITULOGRAY\" colspan=\"5\">Variáveis</td></tr>")
            << QStringLiteral("<tr><td colspan=\"5\" height=\"10\">&nbsp;</td></tr>");
        for (int i = 0; i < variaveis.size(); ++i) {
            const TVariavelResultado& v = variaveis[i];
            out << QStringLiteral("<tr height=\"22\" bgcolor=\"%1\"><td width=\"3\"></td><td width=\"30\">%2</td>"
                                  "<td width=\"230\">%3</td><td width=\"70\" align=\"right\" "
                                  "style=\"white-space: nowrap\"><b>%4</b></td><td width=\"3\"></td></tr>")
                       .arg(i % 2 == 0 ? QStringLiteral("#F7F7F7") : QStringLiteral("#FFFFFF"),
                            v.Codigo.trimmed().toHtmlEscaped(),
                            DescricaoSemCodigo(v.Codigo, v.Descricao).toHtmlEscaped(),
                            v.Valor.trimmed().toHtmlEscaped());
        }
        out << QStringLiteral("</table>");
    }
    out << QStringLiteral("</td></tr></table>");
    return out;
}

void ExibirResultadosHtml(QTextBrowser* viewer, PgConnection& conn, int funcionario, const QDate& inicio,
                          const QDate& fim)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restaurar {
        ~Restaurar() { QApplication::restoreOverrideCursor(); }
    } restaurar;
    QMap<QString, QString> resultados;
    const PgResult r =
        conn.exec(QStringLiteral("SELECT * FROM dbo.rst_resultados_detalhes($1, $2, $3)"), {funcionario, inicio, fim});
    if (!r.isEmpty())
        for (int c = 0; c < r.columnCount(); ++c)
            resultados.insert(r.columnName(c).toUpper(), r.value(0, c).toString());
    QList<TVariavelResultado> variaveis;
    const PgResult v =
        conn.exec(QStringLiteral("SELECT \"EVE_COD\", \"EVE_DESCRICAO\", \"VAR_HORAS\", \"VAR_VALOR\", \"VAR_DIAS\" "
                                 "FROM dbo.rst_variaveis(p_func => $1, p_datainicial => $2, p_datafinal => $3)"),
                  {funcionario, inicio, fim});
    for (int i = 0; i < v.rowCount(); ++i) {
        QString valor = v.value(i, 2).toString().trimmed();
        if (valor.isEmpty())
            valor = v.value(i, 3).toString().trimmed();
        if (valor.isEmpty())
            valor = v.value(i, 4).toString().trimmed();
        variaveis << TVariavelResultado{v.value(i, 0).toString(), v.value(i, 1).toString(), valor};
    }
    viewer->setHtml(PaginaResultadosHtml(resultados, variaveis).join(QLatin1Char('\n')));
}

QString TotaisCalculoDia(PgConnection& conn, int funcionario, int status, const QDate& dia)
{
    QString coluna;
    switch (status) {
    case BCO_EXTD:
    case BCO_EXTD_MANUAL:
        coluna = QStringLiteral("cal_extra");
        break;
    case BCO_EXTN:
    case BCO_EXTN_MANUAL:
        coluna = QStringLiteral("cal_extran");
        break;
    case BCO_EXTF:
    case BCO_EXTF_MANUAL:
        coluna = QStringLiteral("cal_extraf");
        break;
    case BCO_EXTNF:
    case BCO_EXTNF_MANUAL:
        coluna = QStringLiteral("cal_extranf");
        break;
    case BCO_FALTA:
    case BCO_FALTA_MANUAL:
        coluna = QStringLiteral("cal_faltahora");
        break;
    case BCO_DESC:
    case BCO_DESC_MANUAL:
        coluna = QStringLiteral("cal_desconto");
        break;
    default:
        return {};
    }
    // the column is one of the fixed names above
    const PgResult r = conn.exec(QStringLiteral("SELECT dbo.fn_minutetohourlong(coalesce(dbo.sdt_minutes(%1), 0)) "
                                                "FROM dbo.calculo WHERE cal_func = $1 AND cal_data = $2")
                                     .arg(coluna),
                                 {funcionario, dia});
    return r.isEmpty() ? QString() : r.value(0, 0).toString().trimmed();
}

QString ExtensaoAnexo(const QString& nomeArquivo)
{
    const QString nome = nomeArquivo.trimmed();
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    if (ponto < 0)
        return {};
    const QString ext = nome.mid(ponto + 1).trimmed();
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    return ok.match(ext).hasMatch() ? ext : QString();
}

bool ExtensaoDocumento(const QString& extensao)
{
    static const QStringList documentos{"pdf",  "txt", "rtf", "csv", "doc", "docx", "xls",
                                        "xlsx", "odt", "ods", "odp", "ppt", "pptx", "jpg",
                                        "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp"};
    return documentos.contains(extensao.toLower());
}

TAnexoAberto AbrirArquivoJustificativa(PgConnection& conn, int justificativa,
                                       const std::function<bool(const QUrl&)>& abrir)
{
    TAnexoAberto out;
    const PgResult r = conn.exec(QStringLiteral("SELECT jus_arquivo_nome, jus_arquivo FROM dbo.justificativas "
                                                "WHERE jus_ind = $1 AND jus_arquivo IS NOT NULL"),
                                 {justificativa});
    if (r.isEmpty())
        return out;
    const QString ext = ExtensaoAnexo(r.value(0, 0).toString());
    // a folder of its own, readable by the user only, kept for the viewer after this returns
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/tavrino-anexo-XXXXXX"));
    if (!pasta.isValid())
        throw WError(QStringLiteral("Não foi possível criar a pasta temporária do arquivo anexo."));
    pasta.setAutoRemove(false);
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    out.Arquivo = pasta.filePath(ext.isEmpty() ? QStringLiteral("anexo") : QStringLiteral("anexo.") + ext);
    QFile f(out.Arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw WError(QStringLiteral("Não foi possível gravar o arquivo anexo em ") + out.Arquivo + QStringLiteral("."));
    f.write(r.value(0, 1).toBytes());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!ExtensaoDocumento(ext))
        return out;
    const QUrl url = QUrl::fromLocalFile(out.Arquivo);
    out.Aberto = abrir ? abrir(url) : QDesktopServices::openUrl(url);
    return out;
}
