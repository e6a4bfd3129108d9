#include "ImportarMarcacoes.h"

#include "PgConnection.h"
#include "TDescDsrBracket.h"
#include "WErrors.h"

#include <QHash>
#include <QSet>

#include <optional>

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

// A PIS the server can hold (MRC_PIS has 12 characters) and that names somebody.
bool pisUtilizavel(const QString& pis) { return !pis.isEmpty() && pis.size() <= 12; }

}  // namespace

int ImportarMarcacao(PgConnection& conn, int grupo, const QString& pis, const QDateTime& dataHora, qint64 cracha,
                     QString& nome)
{
    nome.clear();
    const QVariant vPis = cracha == -1 ? QVariant(pis) : QVariant();
    const QVariant vCracha = cracha == -1 ? QVariant() : QVariant(cracha);
    const PgResult r = conn.exec(
        QStringLiteral("SELECT ret, r_funcnome FROM dbo.importar_marcacao(p_grupo => $1, p_pis => $2, p_cracha => $3, "
                       "p_data => $4, p_hora => $5, p_digitado => 0)"),
        {grupo, vPis, vCracha, dataHora.date().toString(QStringLiteral("dd/MM/yyyy")),
         dataHora.time().toString(QStringLiteral("hh:mm"))});
    if (r.isEmpty())
        return MARCACAO_STATUS_ERRO;
    nome = r.value(0, 1).toString().trimmed();
    return r.value(0, 0).toInt();
}

QString LinhaResultado(const TMarcacao& m, const QString& texto)
{
    const QString id = m.Cracha == -1 ? m.Pis : QString::number(m.Cracha);
    return id.rightJustified(12, QLatin1Char(' ')) + QStringLiteral("   ") + m.DataHoraTexto() + QStringLiteral("    ") +
           texto;
}

QString TextoStatus(int status, const QString& nome, const QString& linha, const QString& erro)
{
    switch (status) {
    case MARCACAO_STATUS_ENTRADA_OK: return nome + QStringLiteral(": ENTRADA OK");
    case MARCACAO_STATUS_SAIDA_OK: return nome + QStringLiteral(": SAIDA OK");
    case MARCACAO_STATUS_FORA_FAIXA: return nome + QStringLiteral(": MARCAÇÃO FORA DA FAIXA");
    case MARCACAO_STATUS_CRACHA_INVALIDO: return QStringLiteral("CRACHÁ INVÁLIDO");
    case MARCACAO_STATUS_JAIMPORTADA: return nome + QStringLiteral(": MARCAÇÃO JÁ IMPORTADA");
    case MARCACAO_STATUS_PIS_INVALIDO: return QStringLiteral("PIS INVÁLIDO");
    case MARCACAO_STATUS_ERRO: return linhaVisivel(linha) + QStringLiteral(": ERRO>") + erro;
    default: return {};
    }
}

QStringList Conclusao(const TResultadoImportacao& r)
{
    QStringList out{QStringLiteral("TOTAL DE MARCAÇÕES: %1").arg(r.Validas + r.Ignoradas),
                    QStringLiteral("TOTAL DE MARCAÇÕES VÁLIDAS: %1").arg(r.Validas),
                    QStringLiteral("TOTAL DE MARCAÇÕES IGNORADAS: %1").arg(r.Ignoradas)};
    if (!r.Datas.isEmpty()) {
        out << QString() << QStringLiteral("DATAS IMPORTADAS:");
        out += r.Datas;
    }
    return out;
}

QString RecusaArquivo(const TParametrosImportacao& p)
{
    auto layout = criarLayout(p);
    TArquivoMarcacoes arq(p.Arquivo);
    QString linha;
    TMarcacao m;
    bool algumaLinha = false;
    while (arq.LerLinha(linha)) {
        if (LinhaIgnorada(linha))
            continue;
        algumaLinha = true;
        if (p.Afd && TImportacaoMarcacoes::LinhaAfdNova(linha))
            return ImportacaoTextos::AfdNovo;
        layout->LerLinha(linha, m);
        // one punch record is enough for the old layout; keep looking only for the newer one
        if (m.Tipo != TMarcacao::NoPunch && !p.Afd)
            return {};
        if (m.Tipo != TMarcacao::NoPunch && p.Afd) {
            // a whole AFD is small next to its filing: read it to its end for newer records
            while (arq.LerLinha(linha))
                if (TImportacaoMarcacoes::LinhaAfdNova(linha))
                    return ImportacaoTextos::AfdNovo;
            return {};
        }
    }
    if (p.Afd)
        return ImportacaoTextos::SemMarcacaoAfd;
    return algumaLinha ? QString() : ImportacaoTextos::SemMarcacao;
}

TResultadoVerificacao VerificarArquivo(const TParametrosImportacao& p)
{
    TResultadoVerificacao r;
    QSet<QString> vistas;
    auto adicionar = [&](const QString& msg) {
        if (!vistas.contains(msg)) {
            vistas.insert(msg);
            r.Mensagens << msg;
        }
    };

    r.Recusa = RecusaArquivo(p);
    if (!r.Recusa.isEmpty()) {
        adicionar(r.Recusa);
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
                adicionar(ImportacaoTextos::CrachaOuPisIncorreto);
                r.LayoutIncorreto = true;
            }
            if (pm.Tipo == TMarcacao::Invalid) {
                adicionar(ImportacaoTextos::MarcacaoIncorreta);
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
    const QDateTime limiteInicio = p.Inicio.isValid() ? QDateTime(p.Inicio, QTime(0, 0)) : QDateTime();
    const QDateTime limiteFim = p.Termino.isValid() ? QDateTime(p.Termino.addDays(2), QTime(0, 0)) : QDateTime();

    while (arq.LerLinha(linha)) {
        if (!LinhaIgnorada(linha)) {
            layout->LerLinha(linha, m);
            if (m.Tipo == TMarcacao::Invalid) {
                ++r.Registros;
                adicionar(ImportacaoTextos::DataHoraInvalidaCheck + linhaVisivel(linha));
            } else if (m.Tipo == TMarcacao::Punch) {
                ++r.Registros;
                const bool naJanela = (!limiteInicio.isValid() || limiteInicio <= m.DataHora) &&
                                      (!limiteFim.isValid() || m.DataHora <= limiteFim);
                if (naJanela && porPis) {
                    auto it = pisConhecido.find(m.Pis);
                    if (it == pisConhecido.end()) {
                        bool conhecido = false;
                        if (pisUtilizavel(m.Pis))
                            conhecido = p.Conn->scalar(QStringLiteral("SELECT dbo.fn_funcionario_pis($1, $2)"),
                                                       {p.Grupo, m.Pis}).toInt(-1) > 0;
                        it = pisConhecido.insert(m.Pis, conhecido);
                    }
                    if (!it.value())
                        adicionar(ImportacaoTextos::PisInvalidoCheck + linhaVisivel(m.Pis));
                } else if (naJanela) {
                    const auto key = qMakePair(m.Cracha, m.DataHora.date());
                    auto it = crachaConhecido.find(key);
                    if (it == crachaConhecido.end()) {
                        bool conhecido = false;
                        if (m.Cracha != -1)
                            conhecido = p.Conn->scalar(QStringLiteral("SELECT dbo.fn_funcionario_cracha($1, $2, $3)"),
                                                       {p.Grupo, m.Cracha, m.DataHora.date()}).toInt(-1) > 0;
                        it = crachaConhecido.insert(key, conhecido);
                    }
                    if (!it.value())
                        adicionar(ImportacaoTextos::CrachaInvalidoCheck + QString::number(m.Cracha));
                }
            }
        }
        if (p.Progresso && !p.Progresso(arq.Posicao(), arq.Tamanho(), linha)) {
            r.Interrompida = true;
            return r;
        }
    }
    r.ReferenciasInvalidas = !r.Mensagens.isEmpty();
    return r;
}

TResultadoImportacao ImportarArquivo(const TParametrosImportacao& p, const std::function<void(const QString&)>& registrar)
{
    const QString recusa = RecusaArquivo(p);
    if (!recusa.isEmpty())
        throw WError(recusa);

    TResultadoImportacao r;
    auto layout = criarLayout(p);
    TArquivoMarcacoes arq(p.Arquivo);
    QSet<QString> datas;
    auto log = [&](const TMarcacao& m, const QString& texto) {
        if (registrar)
            registrar(LinhaResultado(m, texto));
    };
    const QDateTime antesInicio = p.Inicio.isValid() ? QDateTime(p.Inicio.addDays(-1), QTime(0, 0)) : QDateTime();
    const QDateTime inicio = p.Inicio.isValid() ? QDateTime(p.Inicio, QTime(0, 0)) : QDateTime();
    const QDateTime fim = p.Termino.isValid() ? QDateTime(p.Termino.addDays(2), QTime(0, 0)) : QDateTime();

    TDescDsrBracket bracket(*p.Conn);
    TMarcacao m;
    QString linha;
    while (arq.LerLinha(linha)) {
        if (!LinhaIgnorada(linha)) {
            layout->LerLinha(linha, m);
            if (m.Tipo == TMarcacao::Invalid) {
                log(m, linhaVisivel(linha) + ImportacaoTextos::DataHoraInvalida);
            } else if (m.Tipo == TMarcacao::Punch) {
                bool passaFiltro = true;
                if (p.FiltroNumero == TParametrosImportacao::Cracha)
                    passaFiltro = QString::number(m.Cracha) == p.Numero;
                else if (p.FiltroNumero == TParametrosImportacao::Pis)
                    passaFiltro = m.Pis == p.Numero;
                const bool foraJanela = (antesInicio.isValid() && m.DataHora < antesInicio) ||
                                        (fim.isValid() && m.DataHora > fim);
                if (foraJanela || !passaFiltro) {
                    if ((inicio.isValid() && m.DataHora < inicio) || (fim.isValid() && m.DataHora > fim))
                        log(m, ImportacaoTextos::DataForaPeriodo);
                    if (!passaFiltro)
                        log(m, ImportacaoTextos::CrachaForaFiltro);
                } else {
                    int status = MARCACAO_STATUS_ERRO;
                    QString nome, erro;
                    if (m.Cracha == -1 && !pisUtilizavel(m.Pis)) {
                        // nobody to file it for: a row without badge nor PIS would pass for a typed punch
                        status = p.Afd || !layout->TemCracha() ? MARCACAO_STATUS_PIS_INVALIDO
                                                               : MARCACAO_STATUS_CRACHA_INVALIDO;
                    } else {
                        try {
                            status = ImportarMarcacao(*p.Conn, p.Grupo, m.Pis, m.DataHora, m.Cracha, nome);
                        } catch (const WError& e) {
                            if (!p.Conn->isOpen())
                                throw;  // the connection is gone: every further punch would fail too
                            erro = e.message();
                        }
                    }
                    if (status == MARCACAO_STATUS_ENTRADA_OK || status == MARCACAO_STATUS_SAIDA_OK) {
                        ++r.Validas;
                        const QString d = m.DataHora.toString(QStringLiteral("dd/MM/yyyy"));
                        if (!datas.contains(d)) {
                            datas.insert(d);
                            r.Datas << d;
                        }
                    } else {
                        ++r.Ignoradas;
                    }
                    const QString texto = TextoStatus(status, nome, linha, erro);
                    if (!texto.isEmpty())
                        log(m, texto);
                }
            }
        }
        if (p.Progresso && !p.Progresso(arq.Posicao(), arq.Tamanho(), linha)) {
            r.Interrompida = true;
            break;
        }
    }
    bracket.close();
    return r;
}
