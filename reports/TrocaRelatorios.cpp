#include "TrocaRelatorios.h"

#include "PgConnection.h"
#include "TWSessao.h"
#include "TfrmRelatoriosDownload.h"
#include "TfrmRelatoriosPublicar.h"
#include "WDialogs.h"
#include "TWRegistry.h"
#include "UpdateCore.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WInternet.h"
#include "WUpdateRoutines.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

#ifndef TAVRINO_REPORTS_PUBLIC_KEY
#define TAVRINO_REPORTS_PUBLIC_KEY ""
#endif

namespace {

const QString kSecao = QStringLiteral("Relatorios");
const QString kLista = QStringLiteral("arquivos.txt");
const QString kManifesto = QStringLiteral("manifesto.sha256");
const QString kAssinatura = QStringLiteral("manifesto.sha256.sig");
constexpr qint64 kMaxRelatorio = 4ll << 20;

void setErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// A name the site may list: a report file (or the list itself) inside the folder.
bool NomePermitido(const QString& nome)
{
    if (!nome.endsWith(QStringLiteral(".txt")) || nome.size() <= 4 || nome.size() > 104)
        return false;
    for (const QChar c : nome)
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u'%' || c.unicode() == 0x7f)
            return false;
    return nome.trimmed() == nome;
}

// The text of a fetched file: UTF-8, else Latin-1; its lines without their ends, a last empty line dropped.
QStringList Linhas(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    QStringList linhas = texto.split(u'\n');
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QByteArray Texto(const QStringList& linhas)
{
    QByteArray out;
    for (const QString& l : linhas)
        out += l.toUtf8() + "\r\n";
    return out;
}

struct RelatorioLocal {
    QString arquivo;
    QString sql;
};

// Every non-private report of every group, in description order, one per file name.
QList<RelatorioLocal> RelatoriosLocais(PgConnection& conn)
{
    const PgResult r = conn.exec(QStringLiteral(
        "SELECT REPLACE(REPLACE(REPLACE(rel_descricao, '%', ''), '/', ''), '\\', '') AS rel_descricao, rel_sql "
        "FROM dbo.Relatorios WHERE SUBSTRING(rel_descricao, 1, 1) <> '_' ORDER BY rel_descricao"));
    QList<RelatorioLocal> out;
    QStringList vistos;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString arquivo = NomeArquivoRelatorio(r.value(i, 0).toString());
        if (arquivo == QStringLiteral(".txt") || vistos.contains(arquivo))
            continue;
        vistos << arquivo;
        out << RelatorioLocal{arquivo, r.value(i, 1).toString()};
    }
    return out;
}

}  // namespace

TTrocaConfig TTrocaConfig::Ler(const TWRegistry* reg)
{
    TTrocaConfig c;
    c.ChavePublica = upd::PublicKeyFromHex(QByteArrayLiteral(TAVRINO_REPORTS_PUBLIC_KEY));
    c.Servidor = UpdateServerDefault;
    if (reg) {
        c.Servidor = reg->ReadValue(kSecao, QStringLiteral("Servidor"), UpdateServerDefault, true).trimmed();
        c.CaFile = reg->ReadValue(kSecao, QStringLiteral("Certificados")).trimmed();
        c.UltimoSerie =
            reg->ReadValue(kSecao, QStringLiteral("Ultimo numero de serie"), QStringLiteral("0")).toLongLong();
        c.HostFtp = reg->ReadValue(kSecao, QStringLiteral("Servidor FTP")).trimmed();
        bool ok = false;
        const int porta = reg->ReadValue(kSecao, QStringLiteral("Porta FTP"), QStringLiteral("21")).toInt(&ok);
        c.PortaFtp = ok && porta > 0 && porta < 65536 ? porta : 21;
        c.FtpCertificadoProprio =
            reg->ReadValue(kSecao, QStringLiteral("Certificado proprio FTP"), QStringLiteral("0")).trimmed() == u"1";
    }
    if (c.HostFtp.isEmpty())
        c.HostFtp = QUrl(c.Servidor).host();
    return c;
}

QString TTrocaConfig::PastaWeb() const
{
    QString s = Servidor;
    while (s.endsWith(u'/'))
        s.chop(1);
    return s + QStringLiteral("/suporte/programas/horvane4/relatorios/");
}

QString TTrocaConfig::Url(const QString& arquivo) const
{
    return PastaWeb() + QString::fromLatin1(QUrl::toPercentEncoding(arquivo));
}

const TListaRelatoriosWeb::Entrada* TListaRelatoriosWeb::Procurar(const QString& arquivo) const
{
    for (const Entrada& e : Manifesto)
        if (e.Nome == arquivo)
            return &e;
    return nullptr;
}

qint64 UltimoSerieRelatorios(PgConnection& conn)
{
    return conn.scalar(QStringLiteral("SELECT COALESCE(max(bd_relatorios_serie), 0) FROM dbo.bd")).toInt64();
}

void GravarSerieRelatorios(PgConnection& conn, qint64 serie)
{
    // Two workstations at once: each keeps the greater serial, never the one it read before.
    conn.exec(QStringLiteral("UPDATE dbo.bd SET bd_relatorios_serie = GREATEST(COALESCE(bd_relatorios_serie, 0), $1)"),
              {serie});
}

QString MensagemSemChave()
{
    return QStringLiteral("Esta cópia do programa não tem a chave de verificação dos relatórios publicados no site. "
                          "A troca de relatórios com o site está desativada.");
}

QString NomeArquivoRelatorio(const QString& descricao)
{
    QString nome = descricao;
    nome.remove(u'%').remove(u'/').remove(u'\\');
    return nome.trimmed() + QStringLiteral(".txt");
}

bool RelatorioPrivado(const QString& descricao) { return descricao.startsWith(u'_'); }

bool BaixarListaRelatoriosWeb(const TTrocaConfig& cfg, TListaRelatoriosWeb& lista, QString* erro)
{
    lista = {};
    setErro(erro, {});
    if (cfg.ChavePublica.size() != 32) {
        setErro(erro, MensagemSemChave());
        return false;
    }
    QByteArray manifesto, assinatura, arquivos;
    // the site could not be reached: nothing to offer, and why (a site that answers without the
    // list has nothing published)
    const auto semResposta = [&](const TFetchResult& r) {
        if (r.status == 0)
            setErro(erro, QStringLiteral("Não foi possível ler a lista de relatórios do site: %1.").arg(r.error));
        return false;
    };
    if (const TFetchResult r =
            HttpsGet(cfg.Url(kManifesto), cfg.CaFile, &manifesto, {}, cfg.TempoConexao, cfg.TempoTotal, 1 << 20);
        !r.ok)
        return semResposta(r);
    const TFetchResult sig =
        HttpsGet(cfg.Url(kAssinatura), cfg.CaFile, &assinatura, {}, cfg.TempoConexao, cfg.TempoTotal, 4096);
    if (!sig.ok && sig.status == 0)
        return semResposta(sig);
    if (!sig.ok || !upd::SignatureValid(manifesto, assinatura, cfg.ChavePublica)) {
        setErro(erro, QStringLiteral("A assinatura da lista de relatórios do site não confere. Nenhum relatório foi "
                                     "oferecido."));
        return false;
    }
    const std::optional<upd::Manifest> m = upd::ParseManifest(manifesto, NomePermitido);
    if (!m) {
        setErro(erro, QStringLiteral("A lista de relatórios recebida do site não é válida."));
        return false;
    }
    if (m->expires < QDate::currentDate()) {
        setErro(erro, QStringLiteral("A lista de relatórios do site venceu em %1.")
                          .arg(m->expires.toString(QStringLiteral("dd/MM/yyyy"))));
        return false;
    }
    if (m->serial < cfg.UltimoSerie) {
        setErro(erro, QStringLiteral("A lista de relatórios do site é mais antiga que a já recebida."));
        return false;
    }
    TListaRelatoriosWeb l;
    l.Serie = m->serial;
    for (const upd::ManifestEntry& e : m->entries)
        l.Manifesto << TListaRelatoriosWeb::Entrada{e.name, e.size, e.sha256};
    if (const TFetchResult r =
            HttpsGet(cfg.Url(kLista), cfg.CaFile, &arquivos, {}, cfg.TempoConexao, cfg.TempoTotal, 1 << 20);
        !r.ok)
        return semResposta(r);
    const TListaRelatoriosWeb::Entrada* e = l.Procurar(kLista);
    if (!e || e->Tamanho != arquivos.size() ||
        QCryptographicHash::hash(arquivos, QCryptographicHash::Sha256).toHex() != e->Sha256) {
        setErro(erro, QStringLiteral("A lista arquivos.txt do site não confere com a lista assinada. Nenhum relatório "
                                     "foi oferecido."));
        return false;
    }
    for (QString nome : Linhas(arquivos)) {
        nome = nome.trimmed();
        // Only names the signed manifest holds can be checked once fetched.
        if (nome.isEmpty() || nome == kLista || !l.Procurar(nome) || l.Nomes.contains(nome))
            continue;
        l.Nomes << nome;
    }
    lista = l;
    return true;
}

bool BaixarRelatorioWeb(const TTrocaConfig& cfg, const TListaRelatoriosWeb& lista, const QString& arquivo,
                        QStringList& linhas, QString* erro)
{
    linhas.clear();
    setErro(erro, {});
    const TListaRelatoriosWeb::Entrada* e = lista.Procurar(arquivo);
    if (!e || arquivo == kLista) {
        setErro(erro, QStringLiteral("O relatório \"%1\" não consta da lista assinada do site e foi recusado.")
                          .arg(QFileInfo(arquivo).completeBaseName()));
        return false;
    }
    QByteArray corpo;
    if (const TFetchResult r =
            HttpsGet(cfg.Url(arquivo), cfg.CaFile, &corpo, {}, cfg.TempoConexao, cfg.TempoTotal, kMaxRelatorio);
        !r.ok) {
        // a report the site keeps to itself (401, 404) is skipped; one it could not send is said
        if (r.status == 0)
            setErro(erro, QStringLiteral("Não foi possível baixar o relatório \"%1\" do site: %2.")
                              .arg(QFileInfo(arquivo).completeBaseName(), r.error));
        return false;
    }
    if (corpo.size() != e->Tamanho ||
        QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex() != e->Sha256) {
        setErro(erro, QStringLiteral("O relatório \"%1\" baixado não confere com a lista assinada do site e foi "
                                     "recusado.")
                          .arg(arquivo.chopped(4)));
        return false;
    }
    linhas = Linhas(corpo);
    return true;
}

QStringList NomesRelatoriosLocais(PgConnection& conn)
{
    QStringList nomes;
    for (const RelatorioLocal& r : RelatoriosLocais(conn))
        nomes << r.arquivo;
    return nomes;
}

QStringList RelatoriosNovos(const QStringList& servidor, const QStringList& locais)
{
    QStringList out;
    for (const QString& n : servidor)
        if (!locais.contains(n, Qt::CaseSensitive))
            out << n;
    return out;
}

void ExportarRelatoriosArquivos(PgConnection& conn, const QString& pasta, QStringList& nomes, QStringList& caminhos)
{
    for (const RelatorioLocal& r : RelatoriosLocais(conn)) {
        const QString caminho = QDir(pasta).filePath(r.arquivo);
        QSaveFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(Texto(Linhas(r.sql.trimmed().toUtf8()))) < 0 || !f.commit())
            throw WError(QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(caminho));
        nomes << r.arquivo;
        caminhos << caminho;
    }
}

void GravarRelatoriosBaixados(PgConnection& conn, int grupo, const QList<TRelatorioBaixado>& relatorios)
{
    conn.begin();
    try {
        for (const TRelatorioBaixado& r : relatorios)
            conn.exec(
                QStringLiteral("INSERT INTO dbo.Relatorios (rel_grupo, rel_descricao, rel_sql) VALUES ($1, $2, $3)"),
                {grupo, r.Descricao, r.Sql});
        conn.commit();
    } catch (...) {
        conn.rollback();
        throw;
    }
}

QByteArray ManifestoRelatorios(const QString& pasta, const QStringList& nomes, qint64 serie, const QDate& validade)
{
    QByteArray out =
        "serial;" + QByteArray::number(serie) + ';' + validade.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '\n';
    for (const QString& n : nomes) {
        QFile f(QDir(pasta).filePath(n));
        QCryptographicHash h(QCryptographicHash::Sha256);
        if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
            throw WError(QStringLiteral("O arquivo %1 não pôde ser lido.").arg(f.fileName()));
        out += n.toUtf8() + ';' + QByteArray::number(f.size()) + ';' + h.result().toHex() + '\n';
    }
    return out;
}

QByteArray AssinarManifesto(const QString& arquivoChave, const QByteArray& chavePublica, const QByteArray& texto)
{
    QFile f(arquivoChave);
    if (arquivoChave.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("O arquivo da chave de assinatura não pôde ser lido."));
    const QByteArray pem = f.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    // No pass phrase prompt: a protected key simply fails to load.
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(
                              bio, nullptr, [](char*, int, int, void*) { return 0; }, nullptr)
                        : nullptr;
    BIO_free(bio);
    QByteArray publica(32, 0);
    size_t n = 32;
    const bool ed25519 = key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519 &&
                         EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(publica.data()), &n) == 1;
    if (!ed25519) {
        EVP_PKEY_free(key);
        throw WError(QStringLiteral("O arquivo indicado não é uma chave de assinatura Ed25519."));
    }
    if (publica != chavePublica) {
        EVP_PKEY_free(key);
        throw WError(QStringLiteral("A chave de assinatura não corresponde à chave de verificação deste programa: "
                                    "nenhuma instalação aceitaria os relatórios publicados."));
    }
    QByteArray assinatura(64, 0);
    size_t tamanho = 64;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok =
        ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(texto.constData()), size_t(texto.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok || tamanho != 64)
        throw WError(QStringLiteral("O manifesto dos relatórios não pôde ser assinado."));
    return assinatura;
}

void PublicarRelatoriosFtp(PgConnection& conn, const TTrocaConfig& cfg, const TPublicacao& p)
{
    if (cfg.ChavePublica.size() != 32)
        throw WError(MensagemSemChave());
    QTemporaryDir pasta(IncludeTrailingPathDelimiter(GetTempFolder()) + QStringLiteral("publicar-XXXXXX"));
    if (!pasta.isValid())
        throw WError(QStringLiteral("Não foi possível preparar a pasta temporária."));
    QStringList nomes, caminhos;
    ExportarRelatoriosArquivos(conn, pasta.path(), nomes, caminhos);
    if (nomes.contains(kLista))
        throw WError(QStringLiteral("O relatório \"arquivos\" tem o nome da lista de relatórios do site. Mude a "
                                    "descrição dele antes de publicar."));
    const QString lista = pasta.filePath(kLista);
    {
        QSaveFile f(lista);
        if (!f.open(QIODevice::WriteOnly) || f.write(Texto(nomes)) < 0 || !f.commit())
            throw WError(QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(lista));
    }
    // Signed before anything is sent, so a wrong key publishes nothing.
    const QByteArray manifesto =
        ManifestoRelatorios(pasta.path(), QStringList(nomes) << kLista, QDateTime::currentSecsSinceEpoch(),
                            QDate::currentDate().addDays(365));
    const QByteArray assinatura = AssinarManifesto(p.ArquivoChave, cfg.ChavePublica, manifesto);
    for (const auto& [nome, dados] : {std::pair{kManifesto, manifesto}, std::pair{kAssinatura, assinatura}}) {
        QSaveFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(dados) < 0 || !f.commit())
            throw WError(QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(f.fileName()));
    }

    TWFtp ftp;
    ftp.Host = cfg.HostFtp;
    ftp.Port = cfg.PortaFtp;
    ftp.UserName = p.Login;
    ftp.Password = p.Senha;
    ftp.Folder = cfg.PastaFtp;
    ftp.CaFile = cfg.CaFile;
    ftp.AllowSelfSigned = cfg.FtpCertificadoProprio;
    ftp.Connect();
    const int total = int(caminhos.size()) + 3;
    int feitos = 0;
    auto status = [&](const QString& texto) {
        if (p.Status)
            p.Status(texto, feitos, total);
        ++feitos;
    };
    FtpPublishFiles(ftp, caminhos, status, true);
    // The list and then the manifest last: an installation sees the new manifest only once the files are there.
    QStringList resto{lista, pasta.filePath(kManifesto), pasta.filePath(kAssinatura)};
    FtpPublishFiles(ftp, resto, status, true);
    if (p.Status)
        p.Status(QString(), feitos, total);
    ftp.Disconnect();
}

bool BaixarRelatoriosDoSite(TWSessao& sessao, QWidget* parent)
{
    const TTrocaConfig cfg = TTrocaConfig::Ler(sessao.Configuracoes());
    if (cfg.ChavePublica.size() != 32) {
        ShowMessageFocus(MensagemSemChave(), nullptr, QMessageBox::Warning);
        return false;
    }
    TfrmRelatoriosDownload w(sessao, cfg, parent);
    w.exec();
    return w.Gravados() > 0;
}

void PublicarRelatorios(TWSessao& sessao, QWidget* parent)
{
    const TTrocaConfig cfg = TTrocaConfig::Ler(sessao.Configuracoes());
    if (cfg.ChavePublica.size() != 32) {
        ShowMessageFocus(MensagemSemChave(), nullptr, QMessageBox::Warning);
        return;
    }
    TfrmRelatoriosPublicar w(sessao, cfg, parent);
    w.exec();
}
