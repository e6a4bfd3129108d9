#pragma once
// Custom reports shared through the maker's site. The site's report folder holds one text file per
// report ("<description>.txt", its SQL with directives, CR LF), the list "arquivos.txt" and a manifest
// of their sizes and SHA-256 hashes with a detached Ed25519 signature. Reports are fetched over HTTPS
// (certificate checks, status 200 only), checked against the signed manifest, shown for review and
// stored in the active group; publishing writes every local report, the list and a newly signed
// manifest and uploads them over FTPS. The FTP password is never stored.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class PgConnection;
class QWidget;
class TWRegistry;
class TWSessao;

// The two commands of the custom reports window.
// "Localizar Novos Relatórios": the download window, modal; true when reports were stored (the caller
// then refreshes its lists and the main window's menu).
bool BaixarRelatoriosDoSite(TWSessao& sessao, QWidget* parent);
// "Publicar Relatórios": the publish window, modal.
void PublicarRelatorios(TWSessao& sessao, QWidget* parent);

// Where the exchange talks to, from the settings of "Relatorios" and the key built into the program.
struct TTrocaConfig {
    // The site (https only); the report folder is Servidor + "/suporte/programas/horvane4/relatorios/".
    QString Servidor;
    QString CaFile;           // authorities trusted instead of the system's ("" = the system's)
    QByteArray ChavePublica;  // raw 32-byte Ed25519 key; empty = the exchange is refused
    qint64 UltimoSerie = 0;   // serial of the last manifest accepted here; an older one is refused
    QString HostFtp;
    int PortaFtp = 21;
    QString PastaFtp = QStringLiteral("www/suporte/programas/horvane4/relatorios");
    bool FtpCertificadoProprio = false;  // an office FTP server's own certificate: not checked
    long TempoConexao = 10;              // seconds
    long TempoTotal = 60;

    static TTrocaConfig Ler(const TWRegistry* reg);
    QString PastaWeb() const;
    // The address of one file of the report folder, its name percent-encoded.
    QString Url(const QString& arquivo) const;
};

// The serial of the newest manifest accepted for the database (0 for none): kept in the database, so every
// user of it refuses an older set, whatever that user's own settings hold. Storing keeps the greater one.
qint64 UltimoSerieRelatorios(PgConnection& conn);
void GravarSerieRelatorios(PgConnection& conn, qint64 serie);

// The message shown when the program carries no key to check published reports with.
QString MensagemSemChave();

// Description to file name: "%", "/" and "\" removed, trimmed, ".txt" appended.
QString NomeArquivoRelatorio(const QString& descricao);
// A description beginning with "_": never exported, published or counted as present.
bool RelatorioPrivado(const QString& descricao);

// The published list, checked against the signed manifest.
struct TListaRelatoriosWeb {
    QStringList Nomes;  // file names of "arquivos.txt", in its order
    qint64 Serie = 0;   // the manifest's serial
    struct Entrada {
        QString Nome;
        qint64 Tamanho = 0;
        QByteArray Sha256;  // lower-case hex
    };
    QList<Entrada> Manifesto;
    const Entrada* Procurar(const QString& arquivo) const;
};

// Fetches and checks the manifest, its signature and "arquivos.txt". False with erro set when the site
// did not answer (erro empty then) or something failed the checks (erro says what).
bool BaixarListaRelatoriosWeb(const TTrocaConfig& cfg, TListaRelatoriosWeb& lista, QString* erro);
// Fetches one report file; false when it did not come (erro empty) or does not match the manifest
// (erro says so). Lines without their line ends.
bool BaixarRelatorioWeb(const TTrocaConfig& cfg, const TListaRelatoriosWeb& lista, const QString& arquivo,
                        QStringList& linhas, QString* erro);

// File names of the reports of every group as they are published (private ones left out).
QStringList NomesRelatoriosLocais(PgConnection& conn);
// The server's names without those present locally (exact, case-sensitive, whole names).
QStringList RelatoriosNovos(const QStringList& servidor, const QStringList& locais);
// Writes every non-private report of every group into pasta (its SQL trimmed, CR LF), adding each
// file name to nomes and its path to caminhos; a second report with the same file name is left out.
void ExportarRelatoriosArquivos(PgConnection& conn, const QString& pasta, QStringList& nomes, QStringList& caminhos);

// One downloaded report: its description and its SQL (each line followed by CR LF).
struct TRelatorioBaixado {
    QString Descricao;
    QString Sql;
};
// Inserts the reports into group grupo in one transaction, every value bound.
void GravarRelatoriosBaixados(PgConnection& conn, int grupo, const QList<TRelatorioBaixado>& relatorios);

// The manifest of the files of pasta named in nomes ("serial;<n>;<yyyy-mm-dd>", then "name;size;sha256").
QByteArray ManifestoRelatorios(const QString& pasta, const QStringList& nomes, qint64 serie, const QDate& validade);
// Signs text with the Ed25519 private key of the PEM file; refuses a key whose public half is not
// chavePublica. WError on failure.
QByteArray AssinarManifesto(const QString& arquivoChave, const QByteArray& chavePublica, const QByteArray& texto);

// The publishing steps after the login: every report, "arquivos.txt", the manifest and its signature
// written into a private folder and uploaded into the FTP folder. status hears "Publicando <name>"
// and the number of files sent so far out of the total. WError for any failure; what was sent stays.
struct TPublicacao {
    QString Login;
    QString Senha;  // used for this connection only
    QString ArquivoChave;
    std::function<void(const QString& texto, int feitos, int total)> Status;
};
void PublicarRelatoriosFtp(PgConnection& conn, const TTrocaConfig& cfg, const TPublicacao& p);
