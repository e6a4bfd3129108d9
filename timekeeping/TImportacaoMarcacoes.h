#pragma once
// Punch files of the time clocks: the AFD layout of the time-clock regulation (punch records of
// type "3" at fixed positions) and the group's own text layout (table ConfigPonto). The parser
// turns one line into a TMarcacao; the reader streams a file line by line; the exchange file
// "Ponto Eletronico" carries a layout between installations.

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class PgConnection;

// One parsed line. The caller keeps one record for a whole pass; LerLinha overwrites only the
// fields it reads (a non-punch AFD record leaves the badge as it was).
struct TMarcacao {
    enum Kind { NoPunch, Invalid, Punch };
    qint64 Cracha = -1;       // -1 = none or not a number
    QString Pis;              // as read; may be empty
    Kind Tipo = NoPunch;      // NoPunch: a record of another type; Invalid: date or time that does not exist
    QDateTime DataHora;       // valid only for Tipo == Punch; the clock's wall-clock minute (see MinutoRelogio)
    bool PisCortado = false;  // the line ends inside the PIS field: what was read is no whole PIS

    // The date column of the log: "dd/mm/yyyy hh:nn"; an unreadable date prints as the old
    // program's -1 day did.
    QString DataHoraTexto() const;
};

// A clock's minute as it was written: a zone-less date-time (Qt::UTC), so that no workstation
// zone moves it or makes it vanish (the first hour of a daylight-saving start day does not exist
// in local time). Punch times and the bounds they are compared with are all built here.
inline QDateTime MinutoRelogio(const QDate& dia, const QTime& hora = QTime(0, 0))
{
    return QDateTime(dia, hora, Qt::UTC);
}

// Start (1-based) and length of one field; start 0 with length 0 = the field is absent.
struct TCampoMarcacao {
    int Inicio = 0;
    int Tamanho = 0;
};

struct TLayoutMarcacao {
    TCampoMarcacao Cracha, Pis, Dia, Mes, Ano, Hora, Minuto, Tipo;

    static TLayoutMarcacao Afd();
    // The group's ConfigPonto row; all zero when the group has none.
    static TLayoutMarcacao DoGrupo(PgConnection& conn, int grupo);
};

class TImportacaoMarcacoes {
public:
    // afd = true: the fixed AFD layout; false: the group's configured layout.
    TImportacaoMarcacoes(bool afd, PgConnection& conn, int grupo);
    TImportacaoMarcacoes(bool afd, const TLayoutMarcacao& layout);

    bool IsAfd() const { return m_afd; }
    const TLayoutMarcacao& Layout() const { return m_layout; }
    // The configured layout locates the worker by badge (else by PIS). The badge field is there
    // when it has a length: LerLinha cuts a start of 0 from position 1, so it is read the same way.
    bool TemCracha() const { return m_layout.Cracha.Tamanho > 0; }

    // Never fails: every problem shows in the record's values.
    void LerLinha(const QString& linha, TMarcacao& m) const;

    // The cut of a field: from start (below 1 counts as 1) for length characters, trimmed of blanks
    // and control characters.
    static QString Cortar(const QString& linha, const TCampoMarcacao& campo);
    // An optional sign and decimal digits; -1 when empty, not a number or out of range.
    static qint64 ComoInteiro(const QString& texto);

    // A punch record of the newer AFD layout (ISO date-time at position 11, CPF), which this
    // parser does not read: such a file is refused as a whole.
    static bool LinhaAfdNova(const QString& linha);
    // A punch record (type 3) in the shape of the AFD: digits in positions 1-34, and nothing else
    // but the four-character CRC of the 595 variant.
    static bool RegistroMarcacaoAfd(const QString& linha);

private:
    bool m_afd;
    TLayoutMarcacao m_layout;
};

// Reads a punch file line by line without holding it: Windows-1252 (UTF-8 after a UTF-8 byte-order
// mark), lines ended by CR LF, LF or CR, the last one with or without an end. Only the first
// MaxLineChars characters of a line are kept: every field lies well inside them.
class TArquivoMarcacoes {
public:
    static constexpr int MaxLineChars = 4096;

    explicit TArquivoMarcacoes(const QString& fileName);  // raises WError when it cannot be opened
    ~TArquivoMarcacoes();

    bool LerLinha(QString& linha);                 // false at the end of the file
    qint64 Posicao() const { return m_consumed; }  // bytes read so far
    qint64 Tamanho() const { return m_size; }
    qint64 NumeroLinha() const { return m_lineNo; }  // 1-based number of the last line read
    bool LinhaCortada() const { return m_cut; }      // the last line was longer than MaxLineChars

private:
    bool fill();
    QFile m_file;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    qint64 m_size = 0;
    qint64 m_lineNo = 0;
    bool m_eof = false;
    bool m_utf8 = false;
    bool m_cut = false;
};

// The record structure of an AFD, fed every line the passes read (in file order): the header,
// NSR order, the trailer and its counts, and the lines that are no AFD record at all. The records
// of both layouts are known by type and length: the one of dates as ddmmaaaa and hhmm (with or
// without the CRC and the responsible's CPF of the later clocks) and the one of ISO date-times. Punch
// records are read by the parser whatever this says; the warnings only tell the clerk that the
// file is damaged or cut (a copy taken while the clock was writing has no trailer).
class TEstruturaAfd {
public:
    struct Aviso {
        qint64 Linha;
        QString Texto;
    };
    // numero: the 1-based line of the file. Returns false for a line that is no AFD record (it
    // is then neither read nor counted anywhere else).
    bool Linha(qint64 numero, const QString& linha);
    // After the last line: the trailer's presence and counts.
    void Fim(qint64 ultimaLinha);

    const QList<Aviso>& Avisos() const { return m_avisos; }
    qint64 NaoReconhecidas() const { return m_naoReconhecidas; }
    // The manufacturing number of the clock the header read so far names ("" without header, or
    // a header without it): every punch of the file was made there.
    const QString& NumeroRep() const { return m_numeroRep; }

private:
    void avisar(qint64 linha, const QString& texto);
    QList<Aviso> m_avisos;
    qint64 m_avisosDemais = 0;
    qint64 m_naoReconhecidas = 0;
    qint64 m_ultimoNsr = -1;
    QSet<qint64> m_nsrs;
    qint64 m_linhaCabecalho = 0;
    qint64 m_linhaTrailer = 0;
    bool m_registroAposTrailer = false;
    qint64 m_contagem[10] = {};  // records by type (index = type)
    QString m_totaisTrailer;
    QSet<QString> m_tiposDesconhecidos;  // the kinds of unknown line already warned about
    QString m_numeroRep;
};

// A line the passes skip: empty (blank after trimming control characters) or a comment (').
bool LinhaIgnorada(const QString& linha);

// The layout exchange file: section "Ponto Eletronico", pairs 1..8 of "Arquivo Posicao Inicial"n and
// "Arquivo Posicao Tamanho"n (2 badge, 3 day, 4 month, 5 year, 6 hour, 7 minute; 1 and 8 carry
// nothing). Reading leaves the PIS and the record type of the layout as they were.
void LerArquivoConfiguracao(const QString& fileName, TLayoutMarcacao& layout);
void SalvarArquivoConfiguracao(const QString& fileName, const TLayoutMarcacao& layout);
