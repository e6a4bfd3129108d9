#include "ImportarMarcacoes.h"

#include "Documentos.h"
#include "MotivosMarcacao.h"
#include "PgConnection.h"
#include "TDescDsrBracket.h"
#include "WErrors.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// What a message may show of a file line: a line can be megabytes long.
QString linhaVisivel(const QString& linha)
{
    constexpr int kMax = 200;
    return linha.size() > kMax ? linha.left(kMax) + QStringLiteral("...") : linha;
}

std::unique_ptr<TImportacaoMarcacoes> criarLayout(const TParametrosImportacao& p)
{
    if (p.Afd || !p.Layout)
        return std::make_unique<TImportacaoMarcacoes>(p.Afd, *p.Conn, p.Grupo);
    return std::make_unique<TImportacaoMarcacoes>(false, *p.Layout);
}

// The PIS as the server keeps and compares it (fn_pis_trim): without the dots and dash of its
// printed form and without leading zeros, so "123.45678.90-1" names the same worker as
// "012345678901". The log and the number filter keep the file's own text.
QString pisEnvio(const QString& pis)
{
    QString out = pis;
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char('-'));
    qsizetype zeros = 0;
    while (zeros + 1 < out.size() && out[zeros] == QLatin1Char('0'))
        ++zeros;
    return out.mid(zeros);
}

// A PIS the server can hold (MRC_PIS has 12 characters; a text parameter ends at a NUL, which
// would store another PIS) and that names somebody.
bool pisUtilizavel(const QString& pis)
{
    const QString p = pisEnvio(pis);
    return !p.isEmpty() && p.size() <= 12 && !p.contains(QChar(u'\0'));
}

// A whole PIS of digits whose check digit is right (the file's leading zeros, dots and dash aside).
bool pisComDigitoCerto(const TMarcacao& m)
{
    const QString p = pisEnvio(m.Pis.trimmed());
    return !m.PisCortado && !p.isEmpty() && p.size() <= 11 && PisValido(p.rightJustified(11, u'0'));
}

// The filing's plans are kept for the session. Statistics taken while the punch table was (nearly)
// empty make them scans that grow with every punch filed, until the server happens to analyse the
// table again; so the pass refreshes them itself, with those of the other tables filing grows (the
// pre-calculation rows and hour-bank entries), each time it has filed as many punches as they know
// of (at least 1,000). A table never analysed is planned by its real size and left alone.
class TEstatisticasMarcacoes {
public:
    explicit TEstatisticasMarcacoes(PgConnection& conn) : m_conn(conn)
    {
        const double n = linhas();
        m_ativo = n >= 0;
        m_proxima = std::max<qint64>(1000, qint64(n));
    }
    void Arquivadas(qint64 n)
    {
        m_feitas += n;
        if (!m_ativo || m_feitas < m_proxima)
            return;
        try {
            m_conn.exec(QStringLiteral("ANALYZE dbo.marcacoes, dbo.preaponta, dbo.bcohoras"));
            m_proxima = m_feitas + std::max<qint64>(1000, qint64(linhas()));
        } catch (const WError&) {
            m_ativo = false;  // not the table's owner: the server's own analysis has to do
        }
    }

private:
    double linhas()
    {
        return m_conn.scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = 'dbo.marcacoes'::regclass"))
            .toDouble(-1);
    }
    PgConnection& m_conn;
    bool m_ativo = false;
    qint64 m_feitas = 0;
    qint64 m_proxima = 0;
};

}  // namespace

int ImportarMarcacao(PgConnection& conn, int grupo, const QString& pis, const QDateTime& dataHora, qint64 cracha,
                     QString& nome, const QString& rep)
{
    nome.clear();
    const QVariant vPis = cracha == -1 ? QVariant(pisEnvio(pis)) : QVariant();
    const QVariant vCracha = cracha == -1 ? QVariant() : QVariant(cracha);
    const PgResult r = conn.exec(
        QStringLiteral("SELECT ret, r_funcnome FROM dbo.importar_marcacao(p_grupo => $1, p_pis => $2, p_cracha => $3, "
                       "p_momento => $4::timestamp, p_digitado => 0, p_rep_numero => $5)"),
        {grupo, vPis, vCracha, dataHora.isValid() ? QVariant(dataHora) : QVariant(),
         rep.isEmpty() ? QVariant() : QVariant(rep)});
    if (r.isEmpty())
        return MARCACAO_STATUS_ERRO;
    nome = r.value(0, 1).toString().trimmed();
    return r.value(0, 0).toInt();
}

QString LinhaResultado(const TMarcacao& m, const QString& texto)
{
    const QString id = m.Cracha == -1 ? m.Pis : QString::number(m.Cracha);
    return id.rightJustified(12, QLatin1Char(' ')) + QStringLiteral("   ") + m.DataHoraTexto() +
           QStringLiteral("    ") + texto;
}

QString TextoStatus(int status, const QString& nome, const QString& linha, const QString& erro)
{
    switch (status) {
    case MARCACAO_STATUS_ENTRADA_OK:
        return nome + QStringLiteral(": ENTRADA OK");
    case MARCACAO_STATUS_SAIDA_OK:
        return nome + QStringLiteral(": SAIDA OK");
    case MARCACAO_STATUS_FORA_FAIXA:
        return nome + QStringLiteral(": MARCAÇÃO FORA DA FAIXA");
    case MARCACAO_STATUS_CRACHA_INVALIDO:
        return ImportacaoTextos::CrachaInvalido;
    case MARCACAO_STATUS_JAIMPORTADA:
        return nome + QStringLiteral(": MARCAÇÃO JÁ IMPORTADA");
    case MARCACAO_STATUS_PIS_INVALIDO:
        return ImportacaoTextos::PisInvalido;
    case MARCACAO_STATUS_ERRO:
        return linhaVisivel(linha) + QStringLiteral(": ERRO>") + erro;
    default:
        return {};
    }
}

void TForaPeriodo::Contar(const QDate& dia)
{
    const bool fora = PeriodoInicio.isValid() && (dia < PeriodoInicio || dia > PeriodoFim);
    int& n = fora ? Quantidade : ForaDatas;
    QDate& de = fora ? De : DatasDe;
    QDate& ate = fora ? Ate : DatasAte;
    ++n;
    if (!de.isValid() || dia < de)
        de = dia;
    if (!ate.isValid() || dia > ate)
        ate = dia;
}

namespace {

QString textoForaDe(int n, const QString& de, const QDate& inicio, const QDate& fim, const QDate& d1, const QDate& d2)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    const QString dias = d1 == d2 ? QStringLiteral("em ") + d1.toString(f)
                                  : QStringLiteral("de %1 a %2").arg(d1.toString(f), d2.toString(f));
    return (n == 1 ? QStringLiteral("1 marcação fora ") : QStringLiteral("%1 marcações fora ").arg(n)) + de +
           QStringLiteral(" %1 a %2, %3").arg(inicio.toString(f), fim.toString(f), dias);
}

// The count of punches outside by date, with the open period and the dates chosen of p.
TForaPeriodo foraPeriodo(const TParametrosImportacao& p)
{
    TForaPeriodo f;
    if (p.PeriodoInicio.isValid() && p.PeriodoFim.isValid()) {
        f.PeriodoInicio = p.PeriodoInicio;
        f.PeriodoFim = p.PeriodoFim;
    }
    f.Inicio = p.Inicio;
    f.Termino = p.Termino;
    return f;
}

// The import leaves out a punch before the day before the first date or after two days past the
// last one (a night that began the day before, or ends after the last day, keeps its punches).
struct TJanelaImportacao {
    explicit TJanelaImportacao(const TParametrosImportacao& p)
        : Antes(p.Inicio.isValid() ? MinutoRelogio(p.Inicio.addDays(-1)) : QDateTime()),
          Depois(p.Termino.isValid() ? MinutoRelogio(p.Termino.addDays(2)) : QDateTime())
    {}
    bool Fora(const QDateTime& momento) const
    {
        return (Antes.isValid() && momento < Antes) || (Depois.isValid() && momento > Depois);
    }
    const QDateTime Antes, Depois;
};

bool passaFiltroNumero(const TParametrosImportacao& p, const TMarcacao& m)
{
    if (p.FiltroNumero == TParametrosImportacao::Cracha)
        return QString::number(m.Cracha) == p.Numero;
    if (p.FiltroNumero == TParametrosImportacao::Pis)
        return m.Pis == p.Numero;
    return true;
}

}  // namespace

QString TextoForaPeriodo(const TForaPeriodo& f)
{
    if (f.Quantidade == 0)
        return {};
    return textoForaDe(f.Quantidade, QStringLiteral("do período aberto"), f.PeriodoInicio, f.PeriodoFim, f.De, f.Ate);
}

QString TextoForaDatas(const TForaPeriodo& f)
{
    if (f.ForaDatas == 0)
        return {};
    return textoForaDe(f.ForaDatas, QStringLiteral("das datas escolhidas"), f.Inicio, f.Termino, f.DatasDe, f.DatasAte);
}

QStringList Conclusao(const TResultadoImportacao& r)
{
    QStringList out{ImportacaoTextos::ComoFicaram,
                    QStringLiteral("TOTAL DE MARCAÇÕES: %1").arg(r.Validas + r.Ignoradas),
                    QStringLiteral("TOTAL DE MARCAÇÕES VÁLIDAS: %1").arg(r.Validas),
                    QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: %1").arg(r.Ignoradas)};
    // what the clerk can act on, only when there is something
    if (r.JaImportadas > 0)
        out << QStringLiteral("   %1 já importadas").arg(r.JaImportadas);
    if (r.ForaFaixa > 0)
        out << QStringLiteral("   %1 fora das faixas dos dias, fora do cálculo (o log diz de cada uma o dia e as "
                              "faixas: amplie as faixas do expediente ou inclua a marcação no dia)")
                   .arg(r.ForaFaixa);
    // a day without schedule has no band to widen nor slot to type into
    if (r.SemExpediente > 0)
        out << QStringLiteral("   %1 em dias sem expediente (folga, DSR, feriado), fora do cálculo: para que contem, "
                              "use nesses dias \"Definir Expediente Alternativo...\" da grade com o horário "
                              "trabalhado e \"Hora Extra em Folga/Feriado\"")
                   .arg(r.SemExpediente);
    if (r.SemDia > 0)
        out << QStringLiteral("   %1 em dias que o apontamento ainda não tem (entram nos dias quando o período for "
                              "processado)")
                   .arg(r.SemDia);
    // no day to widen nor type into: the employee was not under contract that day
    if (r.ForaDoContrato > 0)
        out << QStringLiteral("   %1 em dias depois da demissão ou antes da admissão do funcionário, fora do cálculo")
                   .arg(r.ForaDoContrato);
    // the punches of nobody, in the check page's words
    if (r.ComPisSemFuncionario > 0)
        out << QStringLiteral("   %1 de PIS sem funcionário cadastrado").arg(r.ComPisSemFuncionario);
    if (r.ComPisInvalido > 0)
        out << QStringLiteral("   %1 de PIS inválido").arg(r.ComPisInvalido);
    if (r.ComCrachaSemFuncionario > 0)
        out << QStringLiteral("   %1 de crachá inválido").arg(r.ComCrachaSemFuncionario);
    if (r.Repetidas > 0)
        out << QStringLiteral("   %1 repetem, no mesmo minuto, outra marcação do funcionário (digitada ou de outro "
                              "relógio), que conta no lugar delas: o log diz de cada uma qual")
                   .arg(r.Repetidas);
    const int explicadas = r.JaImportadas + r.ForaFaixa + r.SemExpediente + r.SemDia + r.ForaDoContrato + r.Repetidas +
                           r.ComPisSemFuncionario + r.ComPisInvalido + r.ComCrachaSemFuncionario;
    if (explicadas > 0)
        out << QStringLiteral("   %1 ignoradas por outros motivos").arg(r.Ignoradas - explicadas);
    if (r.PisSemFuncionario > 0)
        out << ImportacaoTextos::PisSemFuncionarioCheck +
                   QStringLiteral("%1 (cadastre o PIS no funcionário e importe o arquivo novamente)")
                       .arg(r.PisSemFuncionario);
    if (r.PisInvalidos > 0)
        out << ImportacaoTextos::PisInvalidoCheck +
                   QStringLiteral("%1 (dígito verificador errado, PIS cortado ou ilegível: confira o PIS cadastrado no "
                                  "relógio)")
                       .arg(r.PisInvalidos);
    if (r.CrachasSemFuncionario > 0)
        out << ImportacaoTextos::CrachaInvalidoCheck +
                   QStringLiteral("%1 (associe o crachá ao funcionário e importe o arquivo novamente)")
                       .arg(r.CrachasSemFuncionario);
    if (r.NaoImportadas > 0)
        out << QStringLiteral("NÃO IMPORTADAS: %1 (a importação parou antes delas: importe o arquivo novamente)")
                   .arg(r.NaoImportadas);
    // left out by their date: not in the totals, which count what the import considered
    if (r.ForaPeriodo.Quantidade > 0)
        out << QStringLiteral("NÃO IMPORTADAS: ") + TextoForaPeriodo(r.ForaPeriodo) + QStringLiteral(" (") +
                   ComoTrazerForaPeriodo + QLatin1Char(')');
    if (r.ForaPeriodo.ForaDatas > 0)
        out << QStringLiteral("NÃO IMPORTADAS: ") + TextoForaDatas(r.ForaPeriodo) +
                   QStringLiteral(" (para trazê-las, importe o arquivo novamente com as datas delas)");
    if (r.LinhasNaoLidas > 0)
        out << QStringLiteral("LINHAS NÃO LIDAS: %1 (veja a verificação do arquivo)").arg(r.LinhasNaoLidas);
    if (r.AnterioresEntraram + r.AnterioresSairam > 0) {
        out << QString()
            << QStringLiteral("MARCAÇÕES DE IMPORTAÇÕES ANTERIORES QUE ESTA IMPORTAÇÃO REFEZ: %1 (%2 entraram no "
                              "cálculo, %3 saíram; os dias delas foram refeitos com as marcações deste arquivo)")
                   .arg(r.AnterioresEntraram + r.AnterioresSairam)
                   .arg(r.AnterioresEntraram)
                   .arg(r.AnterioresSairam);
        for (const QString& t : r.AnterioresTextos)
            out << t;
        if (r.AnterioresEntraram + r.AnterioresSairam > r.AnterioresTextos.size())
            out << QStringLiteral("   ... e mais %1 (veja o log)")
                       .arg(r.AnterioresEntraram + r.AnterioresSairam - r.AnterioresTextos.size());
    }
    if (r.Duplas > 0) {
        out << QStringLiteral("PROVÁVEIS MARCAÇÕES DUPLAS: %1 (duas marcações de um funcionário com um ou dois minutos "
                              "entre elas: a repetida toma a faixa de outra marcação ou fica fora do cálculo; "
                              "desconsidere-a na grade com \"Desconsiderar Marcações...\" quando estiver no dia)")
                   .arg(r.Duplas);
        for (const QString& d : r.DuplasTextos)
            out << QStringLiteral("   ") + d;
        if (r.Duplas > r.DuplasTextos.size())
            out << QStringLiteral("   ... e mais %1").arg(r.Duplas - r.DuplasTextos.size());
    }
    if (!r.Datas.isEmpty()) {
        out << QString() << QStringLiteral("DATAS IMPORTADAS:");
        out += r.Datas;
    }
    return out;
}

QString RecusaArquivo(const TParametrosImportacao& p)
{
    const TImportacaoMarcacoes afd(true, TLayoutMarcacao{});
    TArquivoMarcacoes arq(p.Arquivo);
    QString linha;
    TMarcacao m;
    bool algumaLinha = false;
    bool marcacao = false;  // a type-3 record
    bool formaAfd = false;  // one in the AFD's shape
    while (arq.LerLinha(linha)) {
        if (LinhaIgnorada(linha))
            continue;
        algumaLinha = true;
        // the newer layout is known by its records, whatever the AFD flag says
        if (TImportacaoMarcacoes::LinhaAfdNova(linha))
            return ImportacaoTextos::AfdNovo;
        if (p.Afd && !formaAfd) {
            afd.LerLinha(linha, m);
            marcacao = marcacao || m.Tipo != TMarcacao::NoPunch;
            formaAfd = TImportacaoMarcacoes::RegistroMarcacaoAfd(linha);
        }
    }
    if (p.Afd)
        return formaAfd ? QString() : marcacao ? ImportacaoTextos::NaoAfd : ImportacaoTextos::SemMarcacaoAfd;
    return algumaLinha ? QString() : ImportacaoTextos::SemMarcacao;
}

bool ArquivoPareceAfd(const QString& arquivo)
{
    // the first records decide; a configured layout seldom has the AFD's digits and record types
    constexpr int kAmostra = 20;
    TArquivoMarcacoes arq(arquivo);
    TEstruturaAfd estrutura;
    QString linha;
    int lidas = 0;
    bool marcacao = false;
    while (lidas < kAmostra && arq.LerLinha(linha)) {
        if (LinhaIgnorada(linha))
            continue;
        ++lidas;
        if (TImportacaoMarcacoes::RegistroMarcacaoAfd(linha))
            marcacao = true;
        else if (linha.size() >= 10 && linha[9] == QLatin1Char('3'))
            return false;
        if (!estrutura.Linha(arq.NumeroLinha(), linha))
            return false;
    }
    return marcacao;
}

TResultadoVerificacao VerificarArquivo(const TParametrosImportacao& p)
{
    TResultadoVerificacao r;
    QSet<QString> vistas;
    auto adicionar = [&](const QString& msg, qint64 numero) {
        if (!vistas.contains(msg)) {
            vistas.insert(msg);
            r.Mensagens << msg;
            r.Linhas << numero;
        }
    };

    r.Recusa = RecusaArquivo(p);
    if (!r.Recusa.isEmpty()) {
        adicionar(r.Recusa, 0);
        return r;
    }

    auto layout = criarLayout(p);
    TArquivoMarcacoes arq(p.Arquivo);
    TMarcacao m;
    QString linha;

    // First-line check of a configured layout: the first line that is not empty nor a comment.
    if (!p.Afd) {
        TArquivoMarcacoes primeiro(p.Arquivo);
        while (primeiro.LerLinha(linha)) {
            if (LinhaIgnorada(linha))
                continue;
            TMarcacao pm;
            layout->LerLinha(linha, pm);
            if (pm.Cracha == -1 && pm.Pis.isEmpty()) {
                adicionar(ImportacaoTextos::CrachaOuPisIncorreto, primeiro.NumeroLinha());
                r.LayoutIncorreto = true;
            }
            if (pm.Tipo == TMarcacao::Invalid) {
                adicionar(ImportacaoTextos::MarcacaoIncorreta, primeiro.NumeroLinha());
                r.LayoutIncorreto = true;
            }
            break;
        }
        if (r.LayoutIncorreto)
            return r;
    }

    const bool porPis = p.Afd || !layout->TemCracha();
    QHash<QString, bool> pisConhecido;
    QHash<QPair<qint64, QDate>, bool> crachaConhecido;
    const QDateTime limiteInicio = p.Inicio.isValid() ? MinutoRelogio(p.Inicio) : QDateTime();
    const QDateTime limiteFim = p.Termino.isValid() ? MinutoRelogio(p.Termino.addDays(2)) : QDateTime();
    TEstruturaAfd estrutura;
    qsizetype avisosVistos = 0;
    auto novosAvisos = [&] {
        for (; avisosVistos < estrutura.Avisos().size(); ++avisosVistos) {
            const TEstruturaAfd::Aviso& a = estrutura.Avisos()[avisosVistos];
            if (!vistas.contains(a.Texto))
                ++r.Avisos;
            adicionar(a.Texto, a.Linha);
        }
    };
    qint64 mensagens = 0;  // other than the warnings
    r.ForaPeriodo = foraPeriodo(p);
    const TJanelaImportacao janela(p);
    qsizetype foraPeriodoEm = -1;  // where its message goes in the list, once the count is known
    qint64 foraPeriodoLinha = 0;

    while (arq.LerLinha(linha)) {
        const qint64 numero = arq.NumeroLinha();
        if (!LinhaIgnorada(linha)) {
            const bool registro = !p.Afd || estrutura.Linha(numero, linha);
            novosAvisos();
            if (!registro) {
                ++r.LinhasNaoLidas;
            } else {
                layout->LerLinha(linha, m);
            }
            const qsizetype antes = r.Mensagens.size();
            if (!registro) {
                // listed by the structure warnings
            } else if (m.Tipo == TMarcacao::Invalid) {
                ++r.Registros;
                ++r.LinhasNaoLidas;
                adicionar(ImportacaoTextos::DataHoraInvalidaCheck + linhaVisivel(linha), numero);
            } else if (m.Tipo == TMarcacao::Punch) {
                ++r.Registros;
                if (janela.Fora(m.DataHora) && passaFiltroNumero(p, m)) {
                    r.ForaPeriodo.Contar(m.DataHora.date());
                    if (foraPeriodoEm < 0 && r.ForaPeriodo.Quantidade > 0) {
                        foraPeriodoEm = r.Mensagens.size();
                        foraPeriodoLinha = numero;
                    }
                }
                const bool naJanela = (!limiteInicio.isValid() || limiteInicio <= m.DataHora) &&
                                      (!limiteFim.isValid() || m.DataHora <= limiteFim);
                if (naJanela && porPis) {
                    // a cut PIS is no PIS: not looked up (a shorter one may belong to somebody)
                    const QString chave = m.PisCortado ? QStringLiteral("\x01") + m.Pis : m.Pis;
                    auto it = pisConhecido.find(chave);
                    if (it == pisConhecido.end()) {
                        bool conhecido = false;
                        if (!m.PisCortado && pisUtilizavel(m.Pis))
                            conhecido = p.Conn
                                            ->scalar(QStringLiteral("SELECT dbo.fn_funcionario_pis($1, $2)"),
                                                     {p.Grupo, pisEnvio(m.Pis)})
                                            .toInt(-1) > 0;
                        it = pisConhecido.insert(chave, conhecido);
                    }
                    // a PIS with right check digits is only missing from the register
                    if (!it.value())
                        adicionar((pisComDigitoCerto(m) ? ImportacaoTextos::PisSemFuncionarioCheck
                                                        : ImportacaoTextos::PisInvalidoCheck) +
                                      linhaVisivel(m.Pis),
                                  numero);
                } else if (naJanela) {
                    const auto key = qMakePair(m.Cracha, m.DataHora.date());
                    auto it = crachaConhecido.find(key);
                    if (it == crachaConhecido.end()) {
                        bool conhecido = false;
                        if (m.Cracha != -1)
                            conhecido = p.Conn
                                            ->scalar(QStringLiteral("SELECT dbo.fn_funcionario_cracha($1, $2, $3)"),
                                                     {p.Grupo, m.Cracha, m.DataHora.date()})
                                            .toInt(-1) > 0;
                        it = crachaConhecido.insert(key, conhecido);
                    }
                    if (!it.value())
                        adicionar(ImportacaoTextos::CrachaInvalidoCheck + QString::number(m.Cracha), numero);
                }
            }
            mensagens += r.Mensagens.size() - antes;
        }
        if (p.Progresso && !p.Progresso(arq.Posicao(), arq.Tamanho(), linha)) {
            r.Interrompida = true;
            return r;
        }
    }
    if (p.Afd) {
        estrutura.Fim(arq.NumeroLinha());
        novosAvisos();
    }
    r.ReferenciasInvalidas = mensagens > 0;
    if (foraPeriodoEm >= 0) {
        r.Mensagens.insert(foraPeriodoEm, TextoForaPeriodo(r.ForaPeriodo) + QStringLiteral(": não serão importadas (") +
                                              ComoTrazerForaPeriodo + QLatin1Char(')'));
        r.Linhas.insert(foraPeriodoEm, foraPeriodoLinha);
    }
    return r;
}

namespace {

// One considered line of the import pass as the reading gives it.
struct TLinhaImportacao {
    TMarcacao Marcacao;
    QStringList Textos;   // log texts known without the server (skips, unreadable dates)
    bool Conta = false;   // a punch that counts as valid or ignored
    bool Enviar = false;  // filed on the server
    QString Linha;        // what an error's log text shows of the file line
    QString Rep;          // the manufacturing number of the clock the file's header names ("" none)
    int Status = MARCACAO_STATUS_ERRO;
};

// A punch the import sends, kept from the reading to the report: who and when (the PIS as the
// server takes it), the employee it names, and what it ended as.
struct TEnvio {
    QString Pis;         // sent form (pisEnvio); empty for a badge's punch
    qint64 Cracha = -1;  // -1: a PIS's punch
    QDateTime Momento;
    int Func = 0;    // its employee as the filing looks him up (0 nobody or not known yet)
    int MrcInd = 0;  // its stored row (0 none: a duplicate, an error, not filed)
    QString Rep;     // the manufacturing number of the clock the file's header names ("" none)
    int Status = MARCACAO_STATUS_ERRO;
    bool Enviado = false;  // its run was filed
    QString Nome, Erro;
    QString Motivo, TipoMotivo;  // filed into no day: why, and the kind of why
};

// The punches of a run as the typed arrays the server takes: PIS (text; NULL for a badge's punch),
// badge (bigint; NULL for a PIS's), the clock's minute (timestamp) and the clock's manufacturing
// number (text; NULL when the file names none).
struct TLoteMarcacoes {
    QVariantList Pis, Cracha, Momento, Rep;
    explicit TLoteMarcacoes(const QList<TEnvio*>& envios)
    {
        for (const TEnvio* e : envios) {
            Pis << (e->Cracha == -1 ? QVariant(e->Pis) : QVariant());
            Cracha << (e->Cracha == -1 ? QVariant() : QVariant(e->Cracha));
            Momento << (e->Momento.isValid() ? QVariant(e->Momento) : QVariant());
            Rep << (e->Rep.isEmpty() ? QVariant() : QVariant(e->Rep));
        }
    }
};

// A punch stored before the import that a run's rebuilt days moved into or out of the
// calculation: its row, and its status and day before the import.
struct TMovida {
    int MrcInd = 0;
    int Antes = 0;
    QDate DiaAntes;
};

// The likely double punches of the import: two punches of one employee a minute or two apart,
// neither disregarded, one of them filed by this import (a row newer than ultimaAntes, the last
// punch row before it started) and the other filed by it too or stored before. One pass over the
// punches of the employees it filed, within the moments it brought; the first ones are named for the
// summary.
void duplasProvaveis(PgConnection& conn, int grupo, qint64 ultimaAntes, const QDateTime& de, const QDateTime& ate,
                     TResultadoImportacao& resultado)
{
    constexpr int kNomeadas = 50;
    if (!de.isValid() || !ate.isValid())
        return;
    try {
        const PgResult r = conn.exec(
            QStringLiteral(
                "SELECT s.f, coalesce(rtrim(fu.func_nome), ''), s.tp, s.t FROM ("
                "  SELECT y.mrc_func AS f, y.mrc_datahora AS t, y.mrc_ind > $2 AS nova,"
                "         lag(y.mrc_datahora) OVER w AS tp, lag(y.mrc_ind) OVER w > $2 AS nova_antes"
                "    FROM dbo.marcacoes y"
                "   WHERE y.mrc_func IN (SELECT DISTINCT n.mrc_func FROM dbo.marcacoes n"
                "                         WHERE n.mrc_ind > $2 AND n.mrc_grupo = $1 AND n.mrc_func IS NOT NULL)"
                "     AND y.mrc_datahora BETWEEN $3::timestamp - interval '2 minutes'"
                "                            AND $4::timestamp + interval '2 minutes'"
                "     AND y.mrc_status IN (dbo.tk_mrc_entrada(), dbo.tk_mrc_saida(), dbo.tk_mrc_fora_das_faixas())"
                "  WINDOW w AS (PARTITION BY y.mrc_func ORDER BY y.mrc_datahora, y.mrc_ind)) s"
                " JOIN dbo.funcionarios fu ON fu.func_ind = s.f"
                " WHERE s.t > s.tp AND s.t <= s.tp + interval '2 minutes' AND (s.nova OR s.nova_antes)"
                " ORDER BY s.tp, fu.func_nome, s.f"),
            {grupo, ultimaAntes, de, ate});
        resultado.Duplas = r.rowCount();
        for (int k = 0; k < r.rowCount() && k < kNomeadas; ++k) {
            const QDateTime t1 = r.value(k, 2).toDateTime();
            const QDateTime t2 = r.value(k, 3).toDateTime();
            resultado.DuplasTextos << r.value(k, 1).toString() + QStringLiteral(": ") +
                                          t1.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral(" e ") +
                                          t2.toString(t2.date() == t1.date() ? QStringLiteral("hh:mm")
                                                                             : QStringLiteral("dd/MM/yyyy hh:mm"));
        }
    } catch (const WError&) {
        if (!conn.isOpen())
            throw;
        // the summary then names no double punch
    }
}

// The server's answer when another import of the group keeps the group's turn past the bound.
bool outraImportacao(const PgError& e)
{
    return e.sqlState() == QLatin1String("55P03") && e.message().startsWith(ImportacaoTextos::OutraImportacao);
}

// Files the punches of the run (one transaction on the server, importar_marcacoes_lote). A run the
// server ends early because of a deadlock with other work is sent again without the punches it
// reported; when that keeps happening, or the run as a whole fails, its punches are filed one call
// each. grupoBloqueado: the caller holds the group's import turn for this connection's runs.
// antesDe: the last punch row stored before the import; the punches stored before it that the run's
// rebuilt days moved are added to movidas.
void arquivarLote(PgConnection& conn, int grupo, const QList<TEnvio*>& lote, qint64 antesDe,
                  std::vector<TMovida>& movidas, bool grupoBloqueado = false)
{
    QList<TEnvio*> resto = lote;
    int vazias = 0;
    while (!resto.isEmpty() && vazias < 5) {
        const TLoteMarcacoes a(resto);
        PgResult r;
        try {
            r = conn.exec(QStringLiteral("SELECT ordem, ret, r_funcnome, erro, r_mrc_ind, r_antes, r_dia_antes "
                                         "FROM dbo.importar_marcacoes_lote($1, $2, $3, $4, $5, $6, $7) ORDER BY ordem"),
                          {grupo, PgArray(PgArray::Text, a.Pis), PgArray(PgArray::Bigint, a.Cracha),
                           PgArray(PgArray::Timestamp, a.Momento), grupoBloqueado, antesDe,
                           PgArray(PgArray::Text, a.Rep)});
        } catch (const PgError& e) {
            // another import of the group is running: this one stops, what it filed stays
            if (!conn.isOpen() || outraImportacao(e))
                throw;
            break;  // e.g. a PIS the server cannot take as text: each punch alone says which
        } catch (const WError&) {
            if (!conn.isOpen())
                throw;
            break;
        }
        if (r.rowCount() == 0)
            ++vazias;
        QList<bool> feito(resto.size(), false);
        for (int k = 0; k < r.rowCount(); ++k) {
            const int i = r.value(k, 0).toInt(0) - 1;
            if (i == -1) {
                // a punch stored before the import that the run moved (ordem 0)
                movidas.push_back({r.value(k, 4).toInt(0), r.value(k, 5).toInt(0), r.value(k, 6).toDate()});
                continue;
            }
            if (i < 0 || i >= resto.size())
                continue;
            TEnvio* e = resto[i];
            e->Status = r.value(k, 1).toInt(MARCACAO_STATUS_ERRO);
            e->Nome = r.value(k, 2).toString().trimmed();
            e->Erro = r.value(k, 3).toString();
            e->MrcInd = r.value(k, 4).toInt(0);
            feito[i] = true;
        }
        QList<TEnvio*> falta;
        for (qsizetype i = 0; i < resto.size(); ++i)
            if (!feito[i])
                falta << resto[i];
        resto.swap(falta);
    }
    for (TEnvio* e : resto) {
        try {
            const QVariant vPis = e->Cracha == -1 ? QVariant(e->Pis) : QVariant();
            const QVariant vCracha = e->Cracha == -1 ? QVariant() : QVariant(e->Cracha);
            const PgResult r =
                conn.exec(QStringLiteral("SELECT ret, r_funcnome, r_mrc_ind FROM dbo.importar_marcacao(p_grupo => $1, "
                                         "p_pis => $2, p_cracha => $3, p_momento => $4::timestamp, p_digitado => 0, "
                                         "p_rep_numero => $5)"),
                          {grupo, vPis, vCracha, e->Momento.isValid() ? QVariant(e->Momento) : QVariant(),
                           e->Rep.isEmpty() ? QVariant() : QVariant(e->Rep)});
            e->Status = r.isEmpty() ? MARCACAO_STATUS_ERRO : r.value(0, 0).toInt();
            e->Nome = r.isEmpty() ? QString() : r.value(0, 1).toString().trimmed();
            e->MrcInd = r.isEmpty() ? 0 : r.value(0, 2).toInt(0);
        } catch (const WError& err) {
            if (!conn.isOpen())
                throw;  // the connection is gone: every further punch would fail too
            e->Status = MARCACAO_STATUS_ERRO;
            e->Erro = err.message();
        }
    }
    for (TEnvio* e : lote)
        e->Enviado = true;
}

// The employee of each punch as the filing looks it up, from the server's one answer of who a punch
// is and whether it is stored (tk_marcacoes_conhecidas): 0 = nobody; Arquivada: already stored,
// its status and name set as the filing would give them. False when the look-up fails.
constexpr int Arquivada = -2;

bool funcionariosDe(PgConnection& conn, int grupo, const QList<TEnvio*>& envios)
{
    if (grupo == 0)
        return false;
    const TLoteMarcacoes a(envios);
    try {
        const PgResult r = conn.exec(QStringLiteral("SELECT c.i, c.func, c.guardada, c.nome FROM "
                                                    "dbo.tk_marcacoes_conhecidas($1, $2, $3, $4) c"),
                                     {grupo, PgArray(PgArray::Text, a.Pis), PgArray(PgArray::Bigint, a.Cracha),
                                      PgArray(PgArray::Timestamp, a.Momento)});
        std::vector<bool> visto(size_t(envios.size()), false);
        std::vector<int> func(size_t(envios.size()), 0);
        std::vector<QString> nome(size_t(envios.size()));
        for (int k = 0; k < r.rowCount(); ++k) {
            const int i = r.value(k, 0).toInt(0) - 1;
            if (i < 0 || i >= int(func.size()))
                continue;
            visto[size_t(i)] = true;
            if (r.value(k, 2).toBool()) {
                func[size_t(i)] = Arquivada;
                nome[size_t(i)] = r.value(k, 3).toString();
            } else {
                func[size_t(i)] = std::max(0, r.value(k, 1).toInt(0));
            }
        }
        if (!std::all_of(visto.begin(), visto.end(), [](bool v) { return v; }))
            return false;
        for (qsizetype i = 0; i < envios.size(); ++i) {
            envios[i]->Func = func[size_t(i)];
            if (func[size_t(i)] == Arquivada) {
                envios[i]->Status = MARCACAO_STATUS_JAIMPORTADA;
                envios[i]->Nome = nome[size_t(i)];
                envios[i]->Enviado = true;
            }
        }
        return true;
    } catch (const WError&) {
        if (!conn.isOpen())
            throw;
        return false;
    }
}

// The run's punches still to file, each employee's on connection (employee % n), nobody's on the
// import's own (0).
std::vector<QList<TEnvio*>> repartir(const QList<TEnvio*>& lote, int n)
{
    std::vector<QList<TEnvio*>> partes(static_cast<size_t>(n));
    for (TEnvio* e : lote)
        if (e->Func != Arquivada)
            partes[size_t(e->Func > 0 ? e->Func % n : 0)] << e;
    return partes;
}

// The import's other connections: each one files the runs of its share of the employees, with a
// weekly-rest bracket of its own, while the import's connection holds the group's import turn
// (the advisory lock the runs of one connection take each for itself), so two workstations still
// take turns and the connections of one import never wait for each other. An employee's punches
// all go to one connection: filing touches only the employee's rows, so sharing them this way files
// what one connection would.
class TConexoesImportacao {
public:
    static constexpr int MaximoConexoes = 8;

    // The other connections open with the look-up of a long file or with the first run that has
    // punches to send.
    TConexoesImportacao(PgConnection& conn, int grupo, int n, qint64 antesDe)
        : m_conn(conn), m_grupo(grupo), m_desejadas(std::max(1, n)), m_antesDe(antesDe)
    {}
    ~TConexoesImportacao()
    {
        // brackets still open settle here; the connections close after them
        m_brackets.clear();
    }
    int Total() const { return m_abertas ? int(m_extras.size()) + 1 : m_desejadas; }

    // Closes the brackets of the other connections (their last runs settled their weeks already).
    void Fechar()
    {
        for (auto& b : m_brackets)
            b->close();
    }

    // The import's connection and the others, opened: the look-up of a long file shares its parts
    // among them.
    std::vector<PgConnection*> Todas()
    {
        abrir();
        std::vector<PgConnection*> todas{&m_conn};
        for (const auto& c : m_extras)
            todas.push_back(c.get());
        return todas;
    }

    // Files the run on all connections at once (its employees known: TEnvio::Func), or on the
    // import's connection alone when they are not.
    void Arquivar(const QList<TEnvio*>& lote, bool conhecidos, std::vector<TMovida>& movidas)
    {
        if (!conhecidos) {
            arquivarLote(m_conn, m_grupo, lote, m_antesDe, movidas);
            return;
        }
        abrir();
        arquivarPartes(repartir(lote, Total()), movidas);
    }

private:
    void abrir()
    {
        if (m_abertas)
            return;
        m_abertas = true;
        for (int i = 1; i < m_desejadas; ++i) {
            auto c = std::make_unique<PgConnection>();
            try {
                c->open(m_conn.params());
                auto b = std::make_unique<TDescDsrBracket>(*c);
                m_extras.push_back(std::move(c));
                m_brackets.push_back(std::move(b));
            } catch (const std::exception&) {
                break;  // fewer connections: the others take the share
            }
        }
    }

    // Each part on its connection (part 0 on the import's), all at once, under the group's turn;
    // the first failure is raised once every connection has finished.
    void arquivarPartes(const std::vector<QList<TEnvio*>>& partes, std::vector<TMovida>& movidas)
    {
        const size_t n = partes.size();
        // the group's turn, waited for as long as every writer waits
        m_conn.exec(QStringLiteral("SELECT dbo.tk_bloquear_importacao_grupo($1, true)"), {m_grupo});
        std::vector<std::exception_ptr> falhas(n);
        std::vector<std::vector<TMovida>> movidasDe(n);
        {
            std::vector<std::thread> threads;
            for (size_t w = 1; w < n; ++w)
                if (!partes[w].isEmpty())
                    threads.emplace_back([&, w] {
                        try {
                            arquivarLote(*m_extras[w - 1], m_grupo, partes[w], m_antesDe, movidasDe[w], true);
                        } catch (...) {
                            falhas[w] = std::current_exception();
                        }
                    });
            try {
                if (!partes[0].isEmpty())
                    arquivarLote(m_conn, m_grupo, partes[0], m_antesDe, movidasDe[0], true);
            } catch (...) {
                falhas[0] = std::current_exception();
            }
            for (std::thread& t : threads)
                t.join();
        }
        for (const std::vector<TMovida>& m : movidasDe)
            movidas.insert(movidas.end(), m.begin(), m.end());
        if (m_conn.isOpen())
            m_conn.exec(QStringLiteral("SELECT pg_advisory_unlock(dbo.trava_importacao_grupo(), $1)"), {m_grupo});
        for (const std::exception_ptr& f : falhas)
            if (f)
                std::rethrow_exception(f);
    }

    PgConnection& m_conn;
    int m_grupo;
    int m_desejadas;
    qint64 m_antesDe;
    bool m_abertas = false;
    std::vector<std::unique_ptr<PgConnection>> m_extras;
    std::vector<std::unique_ptr<TDescDsrBracket>> m_brackets;
};

// Reading the file for the import: each line as the import considers it, one at a time. A punch
// outside the period's window or the number filter is logged and not counted; one that names
// nobody (no badge and a PIS the server cannot hold) is counted as ignored without being sent.
class TLeituraImportacao {
public:
    explicit TLeituraImportacao(const TParametrosImportacao& p)
        : m_p(p), m_layout(criarLayout(p)), m_arq(p.Arquivo), m_foraPeriodo(foraPeriodo(p)),
          m_antesInicio(p.Inicio.isValid() ? MinutoRelogio(p.Inicio.addDays(-1)) : QDateTime()),
          m_inicio(p.Inicio.isValid() ? MinutoRelogio(p.Inicio) : QDateTime()),
          m_fim(p.Termino.isValid() ? MinutoRelogio(p.Termino.addDays(2)) : QDateTime())
    {}

    // Reads the next line (false at the end of the file); what it gives the import, if anything,
    // goes to linha.
    bool Ler(std::optional<TLinhaImportacao>& linha)
    {
        linha.reset();
        if (!m_arq.LerLinha(m_texto))
            return false;
        if (LinhaIgnorada(m_texto))
            return true;
        if (m_p.Afd && !m_estrutura.Linha(m_arq.NumeroLinha(), m_texto)) {
            ++m_naoLidas;  // no AFD record: the check lists it
            return true;
        }
        m_layout->LerLinha(m_texto, m_marcacao);
        if (m_marcacao.Tipo == TMarcacao::Invalid) {
            ++m_naoLidas;
            linha.emplace();
            linha->Marcacao = m_marcacao;
            linha->Textos << linhaVisivel(m_texto) + ImportacaoTextos::DataHoraInvalida;
        } else if (m_marcacao.Tipo == TMarcacao::Punch) {
            linha.emplace();
            considerar(*linha);
        }
        return true;
    }

    const QString& Texto() const { return m_texto; }  // the line read last
    qint64 Posicao() const { return m_arq.Posicao(); }
    qint64 Tamanho() const { return m_arq.Tamanho(); }
    qint64 LinhasNaoLidas() const { return m_naoLidas; }
    const TForaPeriodo& ForaPeriodo() const { return m_foraPeriodo; }

private:
    // The punch just read: logged as outside the window or filter, or counted, and sent when it
    // names somebody.
    void considerar(TLinhaImportacao& l)
    {
        const TMarcacao& m = m_marcacao;
        l.Marcacao = m;
        const bool passaFiltro = passaFiltroNumero(m_p, m);
        const bool foraJanela =
            (m_antesInicio.isValid() && m.DataHora < m_antesInicio) || (m_fim.isValid() && m.DataHora > m_fim);
        if (foraJanela || !passaFiltro) {
            if ((m_inicio.isValid() && m.DataHora < m_inicio) || (m_fim.isValid() && m.DataHora > m_fim))
                l.Textos << ImportacaoTextos::DataForaPeriodo;
            if (!passaFiltro)
                l.Textos << ImportacaoTextos::CrachaForaFiltro;
            else
                m_foraPeriodo.Contar(m.DataHora.date());
            return;
        }
        l.Conta = true;
        l.Linha = linhaVisivel(m_texto);
        if (m_p.Afd)
            l.Rep = m_estrutura.NumeroRep();
        if (m.Cracha == -1 && (!pisUtilizavel(m.Pis) || m.PisCortado)) {
            // nobody to file it for: a row without badge nor PIS would pass for a typed punch
            l.Status =
                m_p.Afd || !m_layout->TemCracha() ? MARCACAO_STATUS_PIS_INVALIDO : MARCACAO_STATUS_CRACHA_INVALIDO;
        } else {
            l.Enviar = true;
        }
    }

    const TParametrosImportacao& m_p;
    std::unique_ptr<TImportacaoMarcacoes> m_layout;
    TArquivoMarcacoes m_arq;
    TForaPeriodo m_foraPeriodo;
    const QDateTime m_antesInicio, m_inicio, m_fim;
    TEstruturaAfd m_estrutura;
    TMarcacao m_marcacao;
    QString m_texto;
    qint64 m_naoLidas = 0;
};

// The punches to send, in the order of the file, gathered by the reading.
TEnvio envioDe(const TLinhaImportacao& l)
{
    const TMarcacao& m = l.Marcacao;
    TEnvio e;
    e.Cracha = m.Cracha;
    if (m.Cracha == -1)
        e.Pis = pisEnvio(m.Pis);
    e.Momento = m.DataHora;
    e.Rep = l.Rep;
    return e;
}

// Filing the punches. They go each employee's together (the employees looked up first, in parts of
// kConsulta) and in the order of their moments, so a file's own order, or two clocks' files joined,
// never makes a day wait for a rebuild, and an employee's days are built again at most once; in
// runs of kLote, never splitting an employee unless he alone fills one. When more
// than one run is to be sent, the employees are shared among connections of their own
// (TConexoesImportacao), in runs that grow to kLoteConexao per connection, unless the import runs
// inside an open transaction or weekly-rest bracket, which belong to its one connection.
class TArquivamentoImportacao {
public:
    TArquivamentoImportacao(const TParametrosImportacao& p, qint64 antesDe)
        : m_conn(*p.Conn), m_grupo(p.Grupo), m_conexoes(conexoes(p)), m_antesDe(antesDe)
    {}

    // Puts the punches in the order they are sent: each employee's together, in the order of their
    // moments; the punches already stored are known here and not sent.
    void Ordenar(std::vector<TEnvio>& envios)
    {
        QList<TEnvio*> todos;
        todos.reserve(qsizetype(envios.size()));
        for (TEnvio& e : envios)
            todos << &e;
        consultar(todos);
        // a punch of nobody, or of an employee not looked up, goes with its badge or PIS
        auto chave = [this](const TEnvio* e) {
            return std::make_tuple(m_conhecidos && e->Func > 0 ? 0 : 1, m_conhecidos ? e->Func : 0, e->Cracha, e->Pis);
        };
        std::stable_sort(todos.begin(), todos.end(), [&](const TEnvio* a, const TEnvio* b) {
            const auto ka = chave(a), kb = chave(b);
            if (ka != kb)
                return ka < kb;
            return a->Momento < b->Momento;
        });
        m_fila.clear();
        for (TEnvio* e : todos)
            if (!e->Enviado)
                m_fila << e;
        m_total = m_fila.size();
        // more than one run to send: the connections share it from the first run on (a clock read
        // again sends a few punches, each of which may build its days again); the first runs stay
        // small, to keep a stop close
        if (!m_paralelo && m_conexoes > 1 && m_total > kLote)
            m_paralelo.emplace(m_conn, m_grupo, m_conexoes, m_antesDe);
    }

    bool Vazio() const { return m_proximo >= m_fila.size(); }
    qsizetype Total() const { return m_total; }
    qsizetype Enviados() const { return m_proximo; }

    // Files the next run: whole employees up to the run's size.
    void Proximo(std::vector<TMovida>& movidas)
    {
        const qsizetype de = m_proximo;
        qsizetype ate = de;
        while (ate < m_fila.size()) {
            qsizetype fim = ate + 1;
            while (fim < m_fila.size() && mesmo(m_fila[fim], m_fila[ate]))
                ++fim;
            if (ate > de && fim - de > m_rodada)
                break;
            ate = fim;
            if (ate - de >= m_rodada)
                break;
        }
        // an employee alone longer than the run goes in several, in the order of his moments
        ate = std::min(ate, de + std::max<qsizetype>(m_rodada, kLoteConexao * 4));
        const QList<TEnvio*> lote = m_fila.mid(de, ate - de);
        m_proximo = ate;
        if (m_paralelo)
            m_paralelo->Arquivar(lote, m_conhecidos, movidas);
        else
            arquivarLote(m_conn, m_grupo, lote, m_antesDe, movidas);
        cheia();
    }

    // Settles the brackets of the other connections.
    void Fechar()
    {
        if (m_paralelo)
            m_paralelo->Fechar();
    }

private:
    static constexpr int kLote = 200;
    static constexpr int kLoteConexao = 1000;
    static constexpr int kConsulta = 5000;

    static int conexoes(const TParametrosImportacao& p)
    {
        if (p.Conn->inTransaction() || TDescDsrBracket::tableExists(*p.Conn))
            return 1;
        return p.Conexoes > 0 ? std::min(p.Conexoes, 16)
                              : std::clamp(QThread::idealThreadCount(), 1, TConexoesImportacao::MaximoConexoes);
    }

    // Who each punch is and whether it is stored, in parts of kConsulta; a file of several parts
    // shares them among the import's connections, each part on one of them (a part writes only its
    // own punches). A lost connection ends the import once every part is back.
    void consultar(const QList<TEnvio*>& todos)
    {
        const qsizetype partes = (todos.size() + kConsulta - 1) / kConsulta;
        if (!m_paralelo && m_conexoes > 1 && partes > 1)
            m_paralelo.emplace(m_conn, m_grupo, m_conexoes, m_antesDe);
        const std::vector<PgConnection*> conexoes =
            m_paralelo && partes > 1 ? m_paralelo->Todas() : std::vector<PgConnection*>{&m_conn};
        const size_t n = conexoes.size();
        std::vector<char> conhecidos(n, 1);
        std::vector<std::exception_ptr> falhas(n);
        const auto consultarDe = [&](size_t w) {
            try {
                for (qsizetype k = qsizetype(w); k < partes; k += qsizetype(n))
                    if (!funcionariosDe(*conexoes[w], m_grupo, todos.mid(k * kConsulta, kConsulta)))
                        conhecidos[w] = 0;
            } catch (...) {
                falhas[w] = std::current_exception();
            }
        };
        {
            std::vector<std::thread> threads;
            for (size_t w = 1; w < n; ++w)
                threads.emplace_back(consultarDe, w);
            consultarDe(0);
            for (std::thread& t : threads)
                t.join();
        }
        for (const std::exception_ptr& f : falhas)
            if (f)
                std::rethrow_exception(f);
        m_conhecidos = std::all_of(conhecidos.begin(), conhecidos.end(), [](char c) { return c != 0; });
    }

    bool mesmo(const TEnvio* a, const TEnvio* b) const
    {
        if (m_conhecidos && a->Func > 0)
            return a->Func == b->Func;
        return !(m_conhecidos && b->Func > 0) && a->Cracha == b->Cracha && a->Pis == b->Pis;
    }

    // A run was filed: the other connections join from here on when more runs follow; later, runs
    // grow to their size (the first ones keep a stop close).
    void cheia()
    {
        if (Vazio())
            return;
        if (!m_paralelo && m_conexoes > 1) {
            m_paralelo.emplace(m_conn, m_grupo, m_conexoes, m_antesDe);
            m_rodada = kLote * m_paralelo->Total();
        } else if (m_paralelo) {
            m_rodada = std::min(2 * m_rodada, kLoteConexao * m_paralelo->Total());
        }
    }

    PgConnection& m_conn;
    const int m_grupo;
    const int m_conexoes;
    const qint64 m_antesDe;
    bool m_conhecidos = false;
    QList<TEnvio*> m_fila;
    qsizetype m_proximo = 0;
    qsizetype m_total = 0;
    int m_rodada = kLote;
    std::optional<TConexoesImportacao> m_paralelo;
};

// What the punches ended as, once every run is in: the status of each one's row (a later run's
// rebuild may have moved it) and, for one filed into no day, why (fn_marcacao_motivo_fora), in one
// look-up per part of the punches.
void situacaoFinal(PgConnection& conn, std::vector<TEnvio>& envios)
{
    constexpr size_t kParte = 5000;
    std::vector<TEnvio*> comLinha;
    for (TEnvio& e : envios)
        if (e.MrcInd > 0)
            comLinha.push_back(&e);
    for (size_t i = 0; i < comLinha.size(); i += kParte) {
        const size_t n = std::min(kParte, comLinha.size() - i);
        QVariantList chaves;
        for (size_t k = 0; k < n; ++k)
            chaves << comLinha[i + k]->MrcInd;
        try {
            const PgResult r =
                // the why is asked only of a punch outside the bands (a call per row costs more
                // than the rest of the look-up); OFFSET 0 keeps the test a gate before the call
                conn.exec(QStringLiteral("SELECT u.n, m.mrc_status, w.r_tipo, w.r_motivo"
                                         " FROM unnest($1::integer[]) WITH ORDINALITY AS u(ind, n)"
                                         " JOIN dbo.marcacoes m ON m.mrc_ind = u.ind"
                                         " LEFT JOIN LATERAL (SELECT * FROM dbo.fn_marcacao_motivo_fora(m.mrc_ind)"
                                         " WHERE m.mrc_status = dbo.tk_mrc_fora_das_faixas() OFFSET 0) w ON true"),
                          {PgArray(PgArray::Integer, chaves)});
            for (int k = 0; k < r.rowCount(); ++k) {
                const qint64 j = r.value(k, 0).toInt64() - 1;
                if (j < 0 || j >= qint64(n))
                    continue;
                TEnvio* e = comLinha[i + size_t(j)];
                e->Status = r.value(k, 1).toInt(e->Status);
                e->TipoMotivo = r.value(k, 2).toString();
                e->Motivo = r.value(k, 3).toString();
            }
        } catch (const WError&) {
            if (!conn.isOpen())
                throw;
            // the log then says what the filing said, without the why
        }
    }
}

// Reporting the import, once every run is in: each considered line counted into the result and
// logged in the order of the file, with the status its punch ended with; then the punches stored
// before the import that its rebuilt days moved into or out of the calculation; at the end the
// distinct numbers that named nobody and the likely double punches.
class TRelatorioImportacao {
public:
    TRelatorioImportacao(PgConnection& conn, int grupo, qint64 ultimaAntes,
                         const std::function<void(const QString&)>& registrar)
        : m_conn(conn), m_grupo(grupo), m_registrar(registrar), m_ultimaAntes(ultimaAntes)
    {}

    // Counts and logs one line; e: its punch, when it was to be sent.
    void Registrar(const TLinhaImportacao& l, const TEnvio* e)
    {
        for (const QString& t : l.Textos)
            registrar(l.Marcacao, t);
        if (!l.Conta)
            return;
        if (e && !e->Enviado) {
            ++m_r.NaoImportadas;
            registrar(l.Marcacao, ImportacaoTextos::NaoImportada);
            return;
        }
        const int status = e ? e->Status : l.Status;
        contar(l.Marcacao, status, e);
        if (e) {
            if (!m_enviadasDe.isValid() || e->Momento < m_enviadasDe)
                m_enviadasDe = e->Momento;
            if (!m_enviadasAte.isValid() || e->Momento > m_enviadasAte)
                m_enviadasAte = e->Momento;
        }
        // a right PIS nobody holds is named as the check page names it
        QString texto = status == MARCACAO_STATUS_PIS_INVALIDO && pisComDigitoCerto(l.Marcacao)
                            ? ImportacaoTextos::PisSemFuncionario
                            : TextoStatus(status, e ? e->Nome : QString(), l.Linha, e ? e->Erro : QString());
        if (e && status == MARCACAO_STATUS_FORA_FAIXA && !e->Motivo.isEmpty())
            texto += QStringLiteral(" (") + e->Motivo + QLatin1Char(')');
        if (!texto.isEmpty())
            registrar(l.Marcacao, texto);
    }

    // The punches of earlier imports the runs moved (each once, as it was before the import), as
    // they stand now: only those whose place in the calculation changed.
    void Anteriores(const std::vector<TMovida>& movidas)
    {
        constexpr int kNomeadas = 50;
        QHash<int, TMovida> primeira;
        QVariantList chaves, antes, dias;
        for (const TMovida& m : movidas)
            if (m.MrcInd > 0 && !primeira.contains(m.MrcInd)) {
                primeira.insert(m.MrcInd, m);
                chaves << m.MrcInd;
                antes << m.Antes;
                dias << (m.DiaAntes.isValid() ? QVariant(m.DiaAntes) : QVariant());
            }
        if (chaves.isEmpty())
            return;
        try {
            const PgResult r = m_conn.exec(
                QStringLiteral(
                    "SELECT coalesce(m.mrc_cracha::text, rtrim(m.mrc_pis), ''), m.mrc_cracha IS NOT NULL,"
                    "       to_char(m.mrc_datahora, 'DD/MM/YYYY HH24:MI'), coalesce(rtrim(f.func_nome), ''),"
                    "       u.st, to_char(u.dia, 'DD/MM/YYYY'), m.mrc_status, to_char(m.mrc_dataap, 'DD/MM/YYYY'),"
                    "       w.r_motivo, dbo.tk_mrc_no_dia(m.mrc_status)"
                    "  FROM unnest($1::integer[], $2::integer[], $3::date[]) AS u(ind, st, dia)"
                    "  JOIN dbo.marcacoes m ON m.mrc_ind = u.ind"
                    "  LEFT JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func"
                    "  LEFT JOIN LATERAL dbo.fn_marcacao_motivo_fora(m.mrc_ind) w ON true"
                    " WHERE dbo.tk_mrc_no_dia(m.mrc_status) IS DISTINCT FROM dbo.tk_mrc_no_dia(u.st)"
                    " ORDER BY f.func_nome, m.mrc_func, m.mrc_datahora, m.mrc_ind"),
                {PgArray(PgArray::Integer, chaves), PgArray(PgArray::Integer, antes), PgArray(PgArray::Date, dias)});
            for (int k = 0; k < r.rowCount(); ++k) {
                const bool entrou = r.value(k, 9).toBool();
                ++(entrou ? m_r.AnterioresEntraram : m_r.AnterioresSairam);
                const QString id = r.value(k, 0).toString();
                const QString nome = r.value(k, 3).toString();
                const QString era = descricao(r.value(k, 4).toInt(), r.value(k, 5).toString(), QString());
                const QString ficou =
                    descricao(r.value(k, 6).toInt(), r.value(k, 7).toString(), r.value(k, 8).toString());
                const QString texto =
                    QStringLiteral("%1: %2 (era %3; agora %4)")
                        .arg(nome, entrou ? QStringLiteral("ENTROU NO CÁLCULO") : QStringLiteral("SAIU DO CÁLCULO"),
                             era, ficou);
                const QString linha = id.rightJustified(12, QLatin1Char(' ')) + QStringLiteral("   ") +
                                      r.value(k, 2).toString() + QStringLiteral("    ") + texto;
                if (m_r.AnterioresTextos.size() < kNomeadas)
                    m_r.AnterioresTextos << linha;
                if (m_registrar) {
                    if (k == 0)
                        m_registrar(ImportacaoTextos::AnterioresTitulo);
                    m_registrar(linha);
                }
            }
        } catch (const WError&) {
            if (!m_conn.isOpen())
                throw;
            // the summary then names none of them
        }
    }

    // The result, once every line is logged and every bracket settled.
    TResultadoImportacao Concluir(bool interrompida, qint64 linhasNaoLidas)
    {
        m_r.Interrompida = interrompida;
        m_r.LinhasNaoLidas = linhasNaoLidas;
        duplasProvaveis(m_conn, m_grupo, m_ultimaAntes, m_enviadasDe, m_enviadasAte, m_r);
        m_r.PisSemFuncionario = int(m_pisSemFuncionario.size());
        m_r.PisInvalidos = int(m_pisInvalidos.size());
        m_r.CrachasSemFuncionario = int(m_crachasSemFuncionario.size());
        return m_r;
    }

private:
    // A stored punch's place as the log says it: "ENTRADA OK no dia 09/01/2019", "MARCAÇÃO FORA DA
    // FAIXA: why".
    static QString descricao(int status, const QString& dia, const QString& motivo)
    {
        QString t = TextoStatus(status, QString(), QString());
        if (t.startsWith(QStringLiteral(": ")))
            t = t.mid(2);
        if (t.isEmpty())
            t = QString::number(status);
        if (!dia.isEmpty() && (status == MARCACAO_STATUS_ENTRADA_OK || status == MARCACAO_STATUS_SAIDA_OK))
            t += QStringLiteral(" no dia ") + dia;
        if (!motivo.isEmpty())
            t += QStringLiteral(": ") + motivo;
        return t;
    }

    // the log line is made only when somebody reads it
    void registrar(const TMarcacao& m, const QString& texto) const
    {
        if (m_registrar)
            m_registrar(LinhaResultado(m, texto));
    }

    void contar(const TMarcacao& m, int status, const TEnvio* e)
    {
        if (status == MARCACAO_STATUS_ENTRADA_OK || status == MARCACAO_STATUS_SAIDA_OK) {
            ++m_r.Validas;
            const QString d = m.DataHora.toString(QStringLiteral("dd/MM/yyyy"));
            if (!m_datas.contains(d)) {
                m_datas.insert(d);
                m_r.Datas << d;
            }
            return;
        }
        ++m_r.Ignoradas;
        const QString tipo = e ? e->TipoMotivo : QString();
        if (status == MARCACAO_STATUS_JAIMPORTADA)
            ++m_r.JaImportadas;
        else if (status == MARCACAO_STATUS_FORA_FAIXA)
            ++(tipo == MotivoMarcacao::SemDia                                                ? m_r.SemDia
               : tipo == MotivoMarcacao::Demitido || tipo == MotivoMarcacao::AntesDaAdmissao ? m_r.ForaDoContrato
               : tipo == MotivoMarcacao::SemExpediente                                       ? m_r.SemExpediente
               : tipo == MotivoMarcacao::Repetida                                            ? m_r.Repetidas
                                                                                             : m_r.ForaFaixa);
        else if (status == MARCACAO_STATUS_PIS_INVALIDO && pisComDigitoCerto(m)) {
            ++m_r.ComPisSemFuncionario;
            m_pisSemFuncionario.insert(pisEnvio(m.Pis));
        } else if (status == MARCACAO_STATUS_PIS_INVALIDO) {
            ++m_r.ComPisInvalido;
            m_pisInvalidos.insert(m.Pis);  // as the check page lists them
        } else if (status == MARCACAO_STATUS_CRACHA_INVALIDO) {
            ++m_r.ComCrachaSemFuncionario;
            m_crachasSemFuncionario.insert(m.Cracha);
        }
    }

    PgConnection& m_conn;
    const int m_grupo;
    const std::function<void(const QString&)>& m_registrar;
    const qint64 m_ultimaAntes;
    TResultadoImportacao m_r;
    QSet<QString> m_datas;
    QSet<QString> m_pisSemFuncionario, m_pisInvalidos;
    QSet<qint64> m_crachasSemFuncionario;
    QDateTime m_enviadasDe, m_enviadasAte;
};

// Progress of the pass: the reading takes the first tenth of the bar, the filing the rest; false:
// the clerk stops the pass.
constexpr qint64 kParteLeitura = 10;

bool progressoLeitura(const TParametrosImportacao& p, const TLeituraImportacao& leitura)
{
    return !p.Progresso ||
           p.Progresso(leitura.Posicao() / kParteLeitura, std::max<qint64>(1, leitura.Tamanho()), leitura.Texto());
}

bool progressoArquivamento(const TParametrosImportacao& p, qint64 tamanho, qsizetype feitos, qsizetype total)
{
    if (!p.Progresso)
        return true;
    tamanho = std::max<qint64>(1, tamanho);
    const qint64 lida = tamanho / kParteLeitura;
    const qint64 pos = lida + (total > 0 ? qint64(double(tamanho - lida) * double(feitos) / double(total)) : 0);
    return p.Progresso(pos, tamanho, QString());
}

}  // namespace

TResultadoImportacao ImportarArquivo(const TParametrosImportacao& p,
                                     const std::function<void(const QString&)>& registrar)
{
    const QString recusa = RecusaArquivo(p);
    if (!recusa.isEmpty())
        throw WError(recusa);

    // the import's own punch rows are those after the last one stored before it
    const qint64 ultimaAntes =
        p.Conn->scalar(QStringLiteral("SELECT coalesce(max(mrc_ind), 0) FROM dbo.marcacoes")).toInt64();
    TArquivamentoImportacao arquivamento(p, ultimaAntes);
    TDescDsrBracket bracket(*p.Conn);
    TEstatisticasMarcacoes estatisticas(*p.Conn);

    // 1. The whole file read: the punches to send, in the order of the file.
    bool interrompida = false;
    std::vector<TEnvio> envios;
    qint64 linhas = 0;  // the lines the report reads again (a stop reads no further)
    qint64 tamanho = 0;
    qint64 naoLidas = 0;
    TForaPeriodo foraPeriodo;
    {
        TLeituraImportacao leitura(p);
        tamanho = leitura.Tamanho();
        std::optional<TLinhaImportacao> linha;
        while (leitura.Ler(linha)) {
            ++linhas;
            if (linha && linha->Enviar)
                envios.push_back(envioDe(*linha));
            // a stop files what was read up to this line, then ends the pass
            if (!progressoLeitura(p, leitura)) {
                interrompida = true;
                break;
            }
        }
        naoLidas = leitura.LinhasNaoLidas();
        foraPeriodo = leitura.ForaPeriodo();
    }

    // 2. Filed, each employee's punches together in the order of their moments; a stop ends the
    // pass once the run being filed is in.
    std::vector<TMovida> movidas;
    arquivamento.Ordenar(envios);
    bool parada = false;
    while (!parada && !arquivamento.Vazio()) {
        const qsizetype antes = arquivamento.Enviados();
        arquivamento.Proximo(movidas);
        estatisticas.Arquivadas(arquivamento.Enviados() - antes);
        parada = !progressoArquivamento(p, tamanho, arquivamento.Enviados(), arquivamento.Total());
    }
    interrompida = interrompida || parada;
    arquivamento.Fechar();
    bracket.close();

    // 3. What each punch ended as, then the log in the order of the file: the file read again up to
    // where the first reading stopped, its punches met in the same order.
    situacaoFinal(*p.Conn, envios);
    TRelatorioImportacao relatorio(*p.Conn, p.Grupo, ultimaAntes, registrar);
    {
        TLeituraImportacao leitura(p);
        std::optional<TLinhaImportacao> linha;
        size_t k = 0;
        for (qint64 n = 0; n < linhas && leitura.Ler(linha); ++n) {
            if (!linha)
                continue;
            const TEnvio* e = nullptr;
            if (linha->Enviar) {
                // the file changed under the import: what is left of it is not told
                if (k >= envios.size() ||
                    !(envios[k].Momento == linha->Marcacao.DataHora && envios[k].Cracha == linha->Marcacao.Cracha))
                    break;
                e = &envios[k++];
            }
            relatorio.Registrar(*linha, e);
        }
    }
    relatorio.Anteriores(movidas);
    TResultadoImportacao r = relatorio.Concluir(interrompida, naoLidas);
    r.ForaPeriodo = foraPeriodo;
    return r;
}
