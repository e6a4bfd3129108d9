#include "ArquivosPortaria.h"

#include "Documentos.h"
#include "PgConnection.h"
#include "WCodec.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// A value that cannot be written in its field (too wide, not digits where the layout wants digits, or
// holding a control character); names the field for the log.
struct CampoInvalido {
    QString campo;
    QString valor;
    bool controle = false;
};

bool temControle(const QString& v)
{
    return std::any_of(v.cbegin(), v.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Names as the log shows them: a control character there would break the log's own lines.
QString paraLog(QString v)
{
    for (QChar& c : v)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return v;
}

bool somenteDigitos(const QString& v)
{
    return std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// One fixed-width record: a line of blanks with fields written over it at 1-based positions.
class Registro {
public:
    explicit Registro(int tamanho) : m_linha(tamanho, ' ') {}

    // Text fields cut to their width, as the layout asks (names, reasons); never a control character.
    void texto(int inicio, int largura, const QString& valor, const QString& nome)
    {
        if (temControle(valor))
            throw CampoInvalido{nome, QString(), true};
        const QByteArray b = Encode1252(valor).left(largura);
        m_linha.replace(inicio - 1, b.size(), b);
    }
    // Letters and codes that must fit whole.
    void campo(int inicio, int largura, const QString& valor, const QString& nome)
    {
        if (temControle(valor))
            throw CampoInvalido{nome, QString(), true};
        const QByteArray b = Encode1252(valor);
        if (b.size() > largura)
            throw CampoInvalido{nome, valor};
        m_linha.replace(inicio - 1, b.size(), b);
    }
    // Numeric fields: digits only, right-aligned with leading zeros, zeros when there is no value.
    void numero(int inicio, int largura, const QString& valor, const QString& nome)
    {
        if (temControle(valor))
            throw CampoInvalido{nome, QString(), true};
        if (!somenteDigitos(valor) || valor.size() > largura)
            throw CampoInvalido{nome, valor};
        const QByteArray b = valor.toLatin1().rightJustified(largura, '0');
        m_linha.replace(inicio - 1, b.size(), b);
    }
    void nsr(int n) { numero(1, 9, QString::number(n), QStringLiteral("NSR")); }
    QByteArray linha() const { return m_linha + "\r\n"; }

private:
    QByteArray m_linha;
};

QString mensagem(const QString& quem, const CampoInvalido& c, const QString& efeito)
{
    return paraLog(quem) + QStringLiteral(": ") + c.campo +
           (c.controle ? QStringLiteral(" COM CARACTERE DE CONTROLE; ")
                       : QStringLiteral(" \"") + c.valor + QStringLiteral("\" NÃO CABE NO CAMPO; ")) +
           efeito;
}

QString ddmmyyyy(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

// The PIS as the files want it: 12 digits, an 11-digit number with a leading zero. Anything that is
// not 11 or 12 digits cannot be written.
QString pisArquivo(const QString& pis)
{
    const QString p = pis.trimmed();
    bool digits = !p.isEmpty();
    for (const QChar c : p)
        digits = digits && c.isDigit() && c.unicode() < 0x80;
    if (!digits || p.size() < 11 || p.size() > 12)
        throw CampoInvalido{QStringLiteral("PIS"), p};
    return p.rightJustified(12, QLatin1Char('0'));
}

QString semPontuacao(QString cnpj)
{
    cnpj.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return cnpj.trimmed();
}

// The employer's data of the header, checked before any employee is read: a field that cannot be
// written stops the file.
struct Empregador {
    QString cnpj;
    QString nome;
};

QByteArray cabecalho(const Empregador& e, const GeracaoLegal& g)
{
    Registro r(215);
    r.nsr(1);
    r.numero(10, 1, QStringLiteral("1"), QStringLiteral("tipo"));
    r.numero(11, 1, QStringLiteral("1"), QStringLiteral("tipo de identificador"));
    r.numero(12, 14, e.cnpj, QStringLiteral("CNPJ"));
    r.numero(26, 12, QString(), QStringLiteral("CEI"));
    r.texto(38, 150, e.nome.trimmed(), QStringLiteral("razão social"));
    r.numero(188, 8, ddmmyyyy(g.inicio), QStringLiteral("data inicial"));
    r.numero(196, 8, ddmmyyyy(g.fim), QStringLiteral("data final"));
    r.numero(204, 8, ddmmyyyy(g.geracao.date()), QStringLiteral("data de geração"));
    r.numero(212, 4, g.geracao.time().toString(QStringLiteral("HHmm")), QStringLiteral("hora de geração"));
    return r.linha();
}

// Records of one employee, numbered later: the NSR is written when the file is assembled.
using Linhas = QList<Registro>;

// The AFDT records of one employee from the rows [de, ate) of a result whose punch columns start at
// column c0 (the PIS first). Each record carries the REP its punch was made on, the group's (rep)
// where the punch does not say (typed, or stored without it); a punch that needs the group's and
// finds none is counted and not written.
void afdtRegistros(const PgResult& q, int de, int ate, int c0, const QString& nome, const QString& rep, Linhas& out,
                   ResultadoLegal& res)
{
    if (de >= ate)
        return;
    if (q.text(de, c0).trimmed().isEmpty()) {
        res.log << paraLog(nome) + QStringLiteral(": PIS NÃO INFORMADO");
        return;
    }
    // the fields every record of the employee shares, already checked by pisArquivo
    Registro modelo(155);
    modelo.numero(10, 1, QStringLiteral("2"), QStringLiteral("tipo"));
    modelo.numero(23, 12, pisArquivo(q.text(de, c0)), QStringLiteral("PIS"));
    Linhas linhas;
    int semRep = 0;
    QSet<QString> semMotivo;
    // a day's punches come together: its date is read and written once
    QString diaLido, diaTexto;
    QDate dia;
    for (int i = de; i < ate; ++i) {
        const QString proprio = q.text(i, c0 + 7).trimmed();
        const QString& repRegistro = proprio.isEmpty() ? rep : proprio;
        if (repRegistro.isEmpty()) {
            ++semRep;
            continue;
        }
        Registro r = modelo;
        r.numero(35, 17, repRegistro, QStringLiteral("número de fabricação do REP"));
        const QString d = q.text(i, c0 + 1);
        if (d != diaLido || i == de) {
            diaLido = d;
            dia = q.value(i, c0 + 1).toVariant().toDate();
            diaTexto = ddmmyyyy(dia);
        }
        r.numero(11, 8, diaTexto, QStringLiteral("data"));
        r.numero(19, 4, q.text(i, c0 + 3).remove(QLatin1Char(':')), QStringLiteral("hora"));
        const QString tipo = q.text(i, c0 + 4);
        r.campo(52, 1, tipo, QStringLiteral("tipo de marcação"));
        // a disregarded punch belongs to no pair: its pair number is zero
        r.numero(53, 2, q.text(i, c0 + 2), QStringLiteral("sequência"));
        const QString registro = q.text(i, c0 + 5);
        r.campo(55, 1, registro, QStringLiteral("tipo de registro"));
        const QString motivo = q.text(i, c0 + 6).trimmed();
        r.texto(56, 100, motivo, QStringLiteral("motivo"));
        if (motivo.isEmpty() && (tipo == QLatin1String("D") || registro == QLatin1String("I")))
            semMotivo << dia.toString(QStringLiteral("dd/MM/yyyy"));
        linhas << r;
    }
    for (const QString& d : [&] {
             QStringList l(semMotivo.begin(), semMotivo.end());
             l.sort();
             return l;
         }())
        res.log << paraLog(nome) + QStringLiteral(": ") + d + QStringLiteral(": MOTIVO NÃO INFORMADO");
    res.dias += ate - de;
    res.semNumeroRep += semRep;
    out += linhas;
}

void afdtFuncionario(PgConnection& db, int func, const QString& nome, const GeracaoLegal& g, const QString& rep,
                     Linhas& out, ResultadoLegal& res)
{
    const PgResult q = db.exec(
        QStringLiteral("SELECT \"FUNC_PIS\", \"APO_DATA\", \"APO_SEQUENCIA\", \"APO_MARCACAO\", \"APO_TIPOMARCACAO\", "
                       "\"APO_TIPOREGISTRO\", \"APO_MOTIVO\", \"APO_REPNSERIE\" FROM dbo.rst_afdt(p_func => $1, "
                       "p_datainicial => $2, "
                       "p_datafinal => $3)"),
        {func, g.inicio, g.fim});
    afdtRegistros(q, 0, q.rowCount(), 0, nome, rep, out, res);
}

// The punches of a batch of employees in one statement, their rows in the batch's order, each with
// the employee's place in the batch (from 1); empty when the statement failed (the batch is then read employee by employee, so that the log names
// whose rows failed).
PgResult afdtLote(PgConnection& db, const QList<int>& funcs, const GeracaoLegal& g, bool& falhou)
{
    QVariantList ids;
    for (int f : funcs)
        ids << f;
    falhou = false;
    try {
        // its own transaction, or a savepoint of the caller's: a failure leaves the caller's
        // transaction fit for the employee-by-employee reads
        PgTransaction t(db);
        PgResult r =
            db.exec(QStringLiteral("SELECT \"ORDEM\", \"FUNC_PIS\", \"APO_DATA\", \"APO_SEQUENCIA\", "
                                   "\"APO_MARCACAO\", \"APO_TIPOMARCACAO\", \"APO_TIPOREGISTRO\", \"APO_MOTIVO\", "
                                   "\"APO_REPNSERIE\" FROM dbo.rst_afdt_lote($1, $2, $3)"),
                    {PgArray(PgArray::Integer, ids), g.inicio, g.fim});
        t.commit();
        return r;
    } catch (const PgError& e) {
        if (e.isCancel())
            throw;
        falhou = true;
        return {};
    }
}

void acjefFuncionario(PgConnection& db, int func, const QString& nome, const GeracaoLegal& g, Linhas& out,
                      QSet<int>& codigos, QStringList& porcentagens, ResultadoLegal& res)
{
    const PgResult q =
        db.exec(QStringLiteral("SELECT * FROM dbo.rst_acjef(p_func => $1, p_datainicial => $2, p_datafinal => $3)"),
                {func, g.inicio, g.fim});
    if (q.isEmpty())
        return;
    if (q.value(0, 0).toString().trimmed().isEmpty()) {
        res.log << paraLog(nome) + QStringLiteral(": PIS NÃO INFORMADO");
        return;
    }
    const QString pis = pisArquivo(q.value(0, 0).toString());
    // Every field of the day record is numeric but the four modalities; a slot without overtime is
    // zeros with the day modality.
    struct Coluna {
        const char* nome;
        int inicio;
        int largura;
        const char* campo;
        bool numerico;
    };
    static const Coluna colunas[] = {{"DATA", 23, 8, "data", true},
                                     {"APO_PRIMEIRO_HORARIO", 31, 4, "primeiro horário", true},
                                     {"APO_HORARIO_CODIGO", 35, 4, "código do horário", true},
                                     {"APO_TRAB", 39, 4, "horas diurnas", true},
                                     {"APO_TRABN", 43, 4, "horas noturnas", true},
                                     {"APO_EXTRAS1", 47, 4, "horas extras 1", true},
                                     {"APO_EXTRAS1_PORCENTO", 51, 4, "percentual 1", true},
                                     {"APO_EXTRAS1_MODALIDADE", 55, 1, "modalidade 1", false},
                                     {"APO_EXTRAS2", 56, 4, "horas extras 2", true},
                                     {"APO_EXTRAS2_PORCENTO", 60, 4, "percentual 2", true},
                                     {"APO_EXTRAS2_MODALIDADE", 64, 1, "modalidade 2", false},
                                     {"APO_EXTRAS3", 65, 4, "horas extras 3", true},
                                     {"APO_EXTRAS3_PORCENTO", 69, 4, "percentual 3", true},
                                     {"APO_EXTRAS3_MODALIDADE", 73, 1, "modalidade 3", false},
                                     {"APO_EXTRAS4", 74, 4, "horas extras 4", true},
                                     {"APO_EXTRAS4_PORCENTO", 78, 4, "percentual 4", true},
                                     {"APO_EXTRAS4_MODALIDADE", 82, 1, "modalidade 4", false},
                                     {"APO_DESCONTO", 83, 4, "faltas e atrasos", true},
                                     {"APO_BCOHORAS_SINAL", 87, 1, "sinal do banco de horas", true},
                                     {"APO_BCOHORAS_SALDO_DIA", 88, 4, "saldo do banco de horas", true}};
    int idx[std::size(colunas)];
    for (size_t c = 0; c < std::size(colunas); ++c)
        idx[c] = q.columnIndex(QLatin1String(colunas[c].nome));
    int extras[4], porcento[4], evento[4];
    for (int k = 0; k < 4; ++k) {
        extras[k] = q.columnIndex(QStringLiteral("APO_EXTRAS%1").arg(k + 1));
        porcento[k] = q.columnIndex(QStringLiteral("APO_EXTRAS%1_PORCENTO").arg(k + 1));
        evento[k] = q.columnIndex(QStringLiteral("APO_EXTRAS%1_EVENTO").arg(k + 1));
    }
    const int codigo = q.columnIndex(QStringLiteral("APO_HORARIO_CODIGO"));
    const int naoInformadas = q.columnIndex(QStringLiteral("APO_EXTRAS_NAO_INFORMADAS"));
    const int orientacao = q.columnIndex(QStringLiteral("APO_EXTRAS_ORIENTACAO"));
    Linhas linhas;
    QSet<int> usados;
    QStringList avisos;
    int incompletos = 0;
    for (int i = 0; i < q.rowCount(); ++i) {
        for (int k = 0; k < 4; ++k) {
            if (!q.value(i, extras[k]).toString().isEmpty() && q.value(i, porcento[k]).toString().isEmpty()) {
                // written at 0%: the line says what to set
                const QString evt = paraLog(q.value(i, evento[k]).toString().trimmed());
                const QString t =
                    evt.isEmpty()
                        ? QStringLiteral(
                              "EVENTO NÃO INFORMADO: PORCENTAGEM NÃO INFORMADA (as horas extras de uma faixa "
                              "sem evento foram gravadas com 0%: informe o evento da faixa em Tabelas > "
                              "Faixas de Cálculo)")
                        : evt + QStringLiteral(": PORCENTAGEM NÃO INFORMADA (as horas extras do evento foram gravadas "
                                               "com 0%: informe o \"Percentual de Acréscimo %\" do evento em Tabelas > "
                                               "Eventos da Folha)");
                if (porcentagens.contains(t))
                    continue;
                porcentagens << t;
                if (evt.isEmpty())
                    res.faixaSemEvento = true;
                else
                    res.eventosSemPorcentagem << evt;
            }
        }
        Registro r(91);
        r.numero(10, 1, QStringLiteral("3"), QStringLiteral("tipo"));
        r.numero(11, 12, pis, QStringLiteral("PIS"));
        for (size_t c = 0; c < std::size(colunas); ++c) {
            const QString v = q.value(i, idx[c]).toString();
            const QString nomeCampo = QString::fromUtf8(colunas[c].campo);
            if (colunas[c].numerico)
                r.numero(colunas[c].inicio, colunas[c].largura, v, nomeCampo);
            else
                r.campo(colunas[c].inicio, colunas[c].largura, v.isEmpty() ? QStringLiteral("D") : v, nomeCampo);
        }
        const QString resto = q.value(i, naoInformadas).toString();
        if (!resto.isEmpty()) {
            // the day goes into the file without that overtime: the line says what to set to give it a piece
            const QString oQue = paraLog(q.value(i, orientacao).toString().trimmed());
            avisos << paraLog(nome) + QStringLiteral(": ") +
                          q.value(i, idx[0]).toString().insert(4, u'/').insert(2, u'/') + QStringLiteral(": ") + resto +
                          QStringLiteral(" DE HORAS EXTRAS FORA DAS QUATRO FAIXAS") +
                          (oQue.isEmpty() ? QString() : QStringLiteral(" (") + oQue + u')');
            ++incompletos;
        }
        usados << q.value(i, codigo).toInt();
        linhas << r;
    }
    res.log << avisos;
    res.diasIncompletos += incompletos;
    res.dias += q.rowCount();
    codigos += usados;
    out += linhas;
}

}  // namespace

QString MensagemSemNumeroRep(int marcacoes)
{
    return QStringLiteral("O número do REP deve ser informado em Utilitários/Configuração Arquivo de Marcações: "
                          "%1 marcação(ões) do período não trazem o número do REP em que foram feitas (digitadas, "
                          "de arquivo sem o cabeçalho do AFD ou importadas antes de cada marcação guardar o seu REP), "
                          "e o AFDT grava nelas o número da configuração.")
        .arg(marcacoes);
}

QString NomeArquivoLegal(ArquivoLegal tipo, const QDate& geracao)
{
    return (tipo == ArquivoLegal::Afdt ? QStringLiteral("afdt") : QStringLiteral("acjef")) +
           geracao.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

namespace {

// Why the file has no employer: the node chosen and, when so, the companies above it have no CNPJ;
// where it is typed, and the departments below it that have one.
QString mensagemSemCnpj(PgConnection& db, const GeracaoLegal& g)
{
    // the node chosen, whether it lies below a company, and the departments under it that hold a CNPJ
    const PgResult r =
        db.exec(QStringLiteral("SELECT rtrim(d.emp_nome), strpos(rtrim(d.emp_cod), '.') > 0, "
                               " (SELECT string_agg('\"' || rtrim(b.emp_nome) || '\"', ', ' ORDER BY b.emp_cod) "
                               "    FROM dbo.empresas b WHERE b.emp_grupo = d.emp_grupo "
                               "     AND rtrim(b.emp_cod) LIKE rtrim(d.emp_cod) || '.%' "
                               "     AND translate(btrim(b.emp_cnpj), './- ', '') <> '') "
                               "FROM dbo.empresas d WHERE d.emp_ind = $1"),
                {g.departamento});
    const QString arquivo = g.tipo == ArquivoLegal::Afdt ? QStringLiteral("AFDT") : QStringLiteral("ACJEF");
    const QString nome = r.isEmpty() ? QString() : r.value(0, 0).toString();
    const bool abaixo = !r.isEmpty() && r.value(0, 1).toBool();
    const QString comCnpj = r.isEmpty() ? QString() : r.value(0, 2).toString();
    QString m = QStringLiteral("O %1 leva o CNPJ do empregador, e \"%2\"%3 não tem CNPJ. Selecione \"%2\" na árvore "
                               "e informe o CNPJ em Empresa > Propriedades")
                    .arg(arquivo, nome, abaixo ? QStringLiteral(" (como as empresas acima dele)") : QString());
    if (!comCnpj.isEmpty())
        m += QStringLiteral(", ou selecione um dos departamentos abaixo dele que têm CNPJ (%1) e gere o %2 de cada um")
                 .arg(comCnpj, arquivo);
    return m + QStringLiteral(". Nenhum arquivo foi gerado.");
}

}  // namespace

ResultadoLegal GerarArquivoLegal(PgConnection& db, const GeracaoLegal& g)
{
    ResultadoLegal res;
    const bool afdt = g.tipo == ArquivoLegal::Afdt;
    // the group's REP number: the one of the punches that do not name their own (asked for only when
    // some punch of the file needs it)
    QString rep;
    if (afdt)
        rep = db.scalar(QStringLiteral("SELECT cfgp_numero_fabricacao_rep FROM dbo.configponto WHERE cfgp_grupo = $1 "
                                       "ORDER BY cfgp_ind LIMIT 1"),
                        {g.grupo})
                  .toString()
                  .trimmed();
    // The employer is the department's company: the nearest of the node and its ancestors that holds a CNPJ.
    const PgResult emp =
        db.exec(QStringLiteral(
                    "SELECT a.emp_cnpj, a.emp_nome FROM dbo.empresas d "
                    "CROSS JOIN LATERAL string_to_array(rtrim(d.emp_cod), '.') AS p(partes) "
                    "CROSS JOIN LATERAL generate_series(cardinality(p.partes), 1, -1) AS n(nivel) "
                    "JOIN dbo.empresas a ON a.emp_grupo = d.emp_grupo AND rtrim(a.emp_cod) = "
                    "array_to_string(p.partes[1:n.nivel], '.') "
                    "WHERE d.emp_ind = $1 AND nullif(btrim(a.emp_cnpj), '') IS NOT NULL ORDER BY n.nivel DESC LIMIT 1"),
                {g.departamento});
    const QString cnpj = emp.isEmpty() ? QString() : emp.value(0, 0).toString().trimmed();
    if (semPontuacao(cnpj).isEmpty()) {
        res.erro = mensagemSemCnpj(db, g);
        return res;
    }
    // a CNPJ stored before the company window checked it: the inspector would get a wrong employer
    if (const QString invalido = MensagemCnpjInvalido(cnpj); !invalido.isEmpty()) {
        const QString nome = emp.value(0, 1).toString().trimmed();
        res.erro =
            QStringLiteral("%1 Corrija o CNPJ do empregador na janela da empresa (Empresa > Propriedades de %2); "
                           "nenhum arquivo foi gerado.")
                .arg(invalido, nome);
        return res;
    }
    const Empregador empregador{semPontuacao(cnpj), emp.value(0, 1).toString()};
    QByteArray bytes;
    try {
        bytes = cabecalho(empregador, g);
        if (afdt && !rep.isEmpty())
            Registro(155).numero(35, 17, rep, QStringLiteral("número de fabricação do REP"));
    } catch (const CampoInvalido& c) {
        res.log << mensagem(QStringLiteral("Empregador"), c, QStringLiteral("ARQUIVO NÃO GERADO"));
        return res;
    }

    const PgResult funcs = db.exec(QStringLiteral("SELECT f.func_ind, f.func_nome FROM pg_temp.dbtfuncionarios t JOIN "
                                                  "dbo.funcionarios f ON f.func_ind = t.func "
                                                  "WHERE f.func_dt_adm <= $2 AND (f.func_dt_dem IS NULL OR "
                                                  "f.func_dt_dem >= $1) ORDER BY f.func_nome, f.func_ind"),
                                   {g.inicio, g.fim});
    Linhas corpo;
    QSet<int> codigos;
    QStringList porcentagens;
    const int porLote = std::max(1, g.lote);
    PgResult lote;  // the AFDT rows of the batch the current employee belongs to
    bool loteFalhou = false;
    int linhaLote = 0;
    for (int i = 0; i < funcs.rowCount(); ++i) {
        const int func = funcs.value(i, 0).toInt();
        const QString nome = funcs.value(i, 1).toString().trimmed();
        if (g.passo && !g.passo(i, funcs.rowCount(), nome)) {
            res.cancelado = true;
            return res;
        }
        try {
            if (afdt && porLote > 1) {
                if (i % porLote == 0) {
                    QList<int> ids;
                    for (int k = i; k < std::min<int>(i + porLote, funcs.rowCount()); ++k)
                        ids << funcs.value(k, 0).toInt();
                    lote = afdtLote(db, ids, g, loteFalhou);
                    linhaLote = 0;
                }
                if (!loteFalhou) {
                    const int ordem = i % porLote + 1;
                    const int de = linhaLote;
                    while (linhaLote < lote.rowCount() && lote.text(linhaLote, 0).toInt() == ordem)
                        ++linhaLote;
                    afdtRegistros(lote, de, linhaLote, 1, nome, rep, corpo, res);
                    continue;
                }
            }
            if (afdt) {
                try {
                    afdtFuncionario(db, func, nome, g, rep, corpo, res);
                } catch (const PgError& e) {
                    if (e.isCancel())
                        throw;
                    res.log << paraLog(nome) + QStringLiteral(": ") + e.message();
                }
            } else {
                try {
                    acjefFuncionario(db, func, nome, g, corpo, codigos, porcentagens, res);
                } catch (const PgError& e) {
                    if (e.isCancel())
                        throw;
                    res.erro = e.message();
                    return res;
                }
            }
        } catch (const CampoInvalido& c) {
            res.log << mensagem(nome, c, QStringLiteral("FUNCIONÁRIO NÃO INCLUÍDO"));
        }
    }
    if (g.passo && !g.passo(funcs.rowCount(), funcs.rowCount(), QString())) {
        res.cancelado = true;
        return res;
    }
    if (res.semNumeroRep > 0) {
        res.erro = MensagemSemNumeroRep(res.semNumeroRep) + QStringLiteral(" Nenhum arquivo foi gerado.");
        return res;
    }
    res.log << porcentagens;
    if (res.diasIncompletos > 0)
        res.log << QStringLiteral("%1 DIA(S) INCOMPLETO(S) NO ACJEF: AS HORAS EXTRAS FORA DAS QUATRO FAIXAS NÃO FORAM "
                                  "GRAVADAS (CADA LINHA ACIMA DIZ O QUE AJUSTAR; GERE O ARQUIVO DE NOVO DEPOIS)")
                       .arg(res.diasIncompletos);

    int nsr = 1;
    if (!afdt) {
        QVariantList lista;
        for (int c : codigos)
            lista << c;
        const PgResult h = db.exec(QStringLiteral("SELECT * FROM dbo.rst_acjef_horarios($1, $2)"),
                                   {g.grupo, PgArray(PgArray::Integer, lista)});
        for (int i = 0; i < h.rowCount(); ++i) {
            Registro r(30);
            r.numero(10, 1, QStringLiteral("2"), QStringLiteral("tipo"));
            try {
                r.numero(11, 4, h.value(i, 0).toString(), QStringLiteral("código do horário"));
                for (int k = 1; k <= 4; ++k)
                    r.numero(11 + 4 * k, 4, h.value(i, k).toString(), QStringLiteral("horário"));
            } catch (const CampoInvalido& c) {
                res.log << QStringLiteral("Horário ") + h.value(i, 0).toString() + QStringLiteral(": ") + c.campo +
                               QStringLiteral(" \"") + c.valor + QStringLiteral("\" NÃO CABE NO CAMPO");
                continue;
            }
            r.nsr(++nsr);
            bytes += r.linha();
        }
    }
    for (Registro& r : corpo) {
        r.nsr(++nsr);
        bytes += r.linha();
    }
    Registro fim(10);
    fim.nsr(++nsr);
    fim.numero(10, 1, QStringLiteral("9"), QStringLiteral("tipo"));
    bytes += fim.linha();

    if (!QDir().mkpath(g.pasta)) {
        res.erro = QStringLiteral("Não foi possível criar a pasta ") + g.pasta;
        return res;
    }
    const QString caminho = QDir(g.pasta).filePath(NomeArquivoLegal(g.tipo, g.geracao.date()));
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        res.erro = QStringLiteral("Erro ao gerar o arquivo ") + caminho;
        return res;
    }
    res.arquivo = caminho;
    res.registros = nsr;
    return res;
}
