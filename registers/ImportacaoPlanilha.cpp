#include "ImportacaoPlanilha.h"

#include "Documentos.h"

#include "PgConnection.h"
#include "TWLogin.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WPlanilha.h"
#include "WUpdateRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

QString celula(const QStringList& l, int col) { return l.value(col).trimmed(); }
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The server's message, then the sheet line and the employee.
[[noreturn]] void erroLinha(const QString& message, int row, const QString& nome)
{
    throw WError(message + QStringLiteral("\n\nLinha: \n") + QString::number(row + 1) + QStringLiteral("\n\nNome: \n") +
                 nome);
}

QDate dataAdmissao(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(text);
    const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid())
        throw WError(QStringLiteral("Data de admissão inválida: \"%1\" (use dd/mm/aaaa)").arg(text));
    return d;
}

QVariant cracha(const QString& text, bool hexadecimal)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, hexadecimal ? 16 : 10);
    if (!ok && !hexadecimal)
        throw WError(QStringLiteral("Crachá inválido: \"%1\"").arg(text));
    // A hexadecimal text that does not convert counts as no badge, as does 0.
    if (!ok || n <= 0)
        return {};
    return n;
}

const QString SqlFuncionario = QStringLiteral(
    "SELECT dbo.importar_funcionarios(p_grupo => $1, p_empresa => $2, p_ignorar_registro_repetido => $3, "
    "p_registro => $4, p_nome => $5, p_cargo => $6, p_depto => $7, p_cnpj => $8, p_admissao => $9::timestamp, "
    "p_pis => $10, p_cracha => $11::bigint, "
    "p_hora1 => $12, p_hora2 => $13, p_hora3 => $14, p_hora4 => $15, "
    "p_sab_hora1 => $16, p_sab_hora2 => $17, p_sab_hora3 => $18, p_sab_hora4 => $19, "
    "p_dom_hora1 => $20, p_dom_hora2 => $21, p_dom_hora3 => $22, p_dom_hora4 => $23, "
    "p_faixa11 => $24, p_faixa12 => $25, p_faixa21 => $26, p_faixa22 => $27, "
    "p_faixa31 => $28, p_faixa32 => $29, p_faixa41 => $30, p_faixa42 => $31)");

const QString SqlBancoHoras =
    QStringLiteral("SELECT dbo.importar_banco_horas(p_grupo => $1, p_depto => $2, p_registro => $3, p_pis => $4, "
                   "p_data => $5::timestamp, p_valor => $6, p_descricao => $7)");
// The default registers. Events, bands and the parameter table refer to each other by the keys below;
// the rows get new keys and those references are mapped to them.
struct TEventoPadrao {
    int chave;
    int codigo;
    const char* descricao;
    int porcentagem;  // 0: none
};
// Overtime events carry the percentage their names state: the ACJEF writes it beside each piece.
const TEventoPadrao EventosPadrao[] = {{1, 1, "Horas Extras 50%", 50},
                                       {2, 2, "Atrasos", 0},
                                       {3, 3, "Faltas dias", 0},
                                       {4, 4, "Faltas horas", 0},
                                       {5, 5, "DDSR", 0},
                                       {6, 6, "Adicional Noturno", 0},
                                       {7, 7, "Horas Extras a 70%", 70},
                                       {8, 8, "Horas Extras 100%", 100},
                                       {9, 9, "Salário Normal", 0},
                                       {10, 10, "DSR", 0},
                                       {11, 11, "Auxilio Doença 1º 15 dias", 0},
                                       {12, 12, "Auxilio Doença", 0},
                                       {15, 13, "Licenca Remunerada", 0},
                                       {16, 14, "Licença amamentação", 0},
                                       {17, 15, "Salário Maternidade", 0},
                                       {19, 16, "Férias", 0}};

struct TFeriadoPadrao {
    int dia;
    int mes;
    const char* descricao;
};
// The national holidays of fixed date, every year.
const TFeriadoPadrao FeriadosPadrao[] = {{1, 1, "Confraternização Universal"},
                                         {21, 4, "Tiradentes"},
                                         {1, 5, "Dia do Trabalho"},
                                         {7, 9, "Independência"},
                                         {12, 10, "Nossa Sra. Aparecida"},
                                         {2, 11, "Finados"},
                                         {15, 11, "Proclamação da República"},
                                         {20, 11, "Consciência Negra"},
                                         {25, 12, "Natal"}};

// The movable ones, by their fn_holiday type (days from Easter), dated in each year asked.
struct TFeriadoMovel {
    int tipo;
    const char* descricao;
};
const TFeriadoMovel FeriadosMoveis[] = {{2, "Carnaval"}, {1, "Paixão"}, {0, "Páscoa"}, {3, "Corpus Christi"}};

// Every year the open period touches (a period from December to January has two), else this year.
QList<int> anosFeriadosMoveis(const QDate& inicio, const QDate& fim)
{
    if (!inicio.isValid())
        return {QDate::currentDate().year()};
    QList<int> anos;
    for (int ano = inicio.year(); ano <= (fim.isValid() ? fim.year() : inicio.year()); ++ano)
        anos << ano;
    return anos;
}

const char* const MotivosPadrao[] = {"ATESTADO MEDICO",
                                     "ATRASO/SAIDA ABON. CHEFIA",
                                     "GREVE DE TRANSPORTES",
                                     "FALTA JUSTIFICADA",
                                     "LICENÇA PATERNIDADE",
                                     "LICENÇA CASAMENTO",
                                     "LICENÇA REMUNERADA",
                                     "FALECIMENTO",
                                     "DIA/HORA COMPENSADO",
                                     "DOAÇÃO DE SANGUE",
                                     "ALISTAMENTO MILITAR",
                                     "JUSTIÇA ELEITORAL",
                                     "EXAME VESTIBULAR",
                                     "ABORTO",
                                     "TESTEMUNHA/JURADO",
                                     "JUSTIÇA DO TRABALHO",
                                     "DISPENSA ESCOLAR",
                                     "SERVIÇO EXTERNO",
                                     "OMISSAO DE MARCAÇAO",
                                     "FOLGA",
                                     "TREINAMENTO",
                                     "SEM CRACHA",
                                     "TROCA PLANTAO",
                                     "COMPENSAÇAO",
                                     "VIAGEM A SERVIÇO",
                                     "ACOMPANHAR FILHO MENOR",
                                     "CONGRESSO/HOSPITALAR",
                                     "HOSPITALAR",
                                     "TROCA DE HORARIO",
                                     "INTERVALO 30 MIN AMAMENTA",
                                     "CONFRATERNIZAÇAO",
                                     "CURSO",
                                     "FALTA A COMPENSAR",
                                     "FALTA DE MARCAÇAO",
                                     "CONSULTA MEDICA",
                                     "HORA A COMPENSAR",
                                     "PROBL. RELOGIO DE PONTO",
                                     "SAIDA ANTECIPADA",
                                     "LUTO FAMILIAR",
                                     "EXAME DETRAN",
                                     "ABONADO PELA CHEFIA"};

// ---- layout checks

enum class TTipoColuna { Texto, Departamento, Data, Pis, Cracha, Hora, Saldo };

// One column of a sheet layout: its kind, what it holds (for the messages) and the words a title of
// that column begins with (accents and case ignored).
struct TColunaLayout {
    TTipoColuna tipo;
    QString espera;
    QStringList titulos;
    int largura = 0;  // the characters the register's column holds (0: the text is not stored)
};

const QStringList TitulosRegistro{QStringLiteral("registro"), QStringLiteral("matricula"), QStringLiteral("chapa")};
// "Funcionário" alone may title the register as well as the name: only "nome" tells.
const QStringList TitulosNome{QStringLiteral("nome")};
const QStringList TitulosPis{QStringLiteral("pis"), QStringLiteral("pasep")};
const QString EsperaPis = QStringLiteral("o PIS (só números, até 11 dígitos)");

QVector<TColunaLayout> layoutFuncionarios()
{
    // the widths of FUNC_REG, FUNC_NOME, CAR_DESCRICAO, EMP_NOME and EMP_CNPJ
    QVector<TColunaLayout> l{
        {TTipoColuna::Texto, QStringLiteral("o registro do funcionário"), TitulosRegistro, 15},
        {TTipoColuna::Texto, QStringLiteral("o nome do funcionário"), TitulosNome, 50},
        {TTipoColuna::Texto, QStringLiteral("o cargo"), {QStringLiteral("cargo"), QStringLiteral("funcao")}, 50},
        {TTipoColuna::Departamento,
         QStringLiteral("o nome do departamento (não o código)"),
         {QStringLiteral("departamento"), QStringLiteral("depto"), QStringLiteral("setor"), QStringLiteral("secao"),
          QStringLiteral("lotacao"), QStringLiteral("empresa")},
         100},
        {TTipoColuna::Texto, QStringLiteral("o CNPJ do departamento"), {QStringLiteral("cnpj")}, 20},
        {TTipoColuna::Data,
         QStringLiteral("a data de admissão (dd/mm/aaaa)"),
         {QStringLiteral("admissao"), QStringLiteral("admitido")}},
        {TTipoColuna::Pis, EsperaPis, TitulosPis},
        {TTipoColuna::Cracha,
         QStringLiteral("o número do crachá"),
         {QStringLiteral("cracha"), QStringLiteral("cartao")}},
    };
    const QStringList titulosHora{QStringLiteral("ent"),   QStringLiteral("sai"),    QStringLiteral("hor"),
                                  QStringLiteral("seg"),   QStringLiteral("sex"),    QStringLiteral("sab"),
                                  QStringLiteral("dom"),   QStringLiteral("interv"), QStringLiteral("period"),
                                  QStringLiteral("almoc"), QStringLiteral("turno")};
    for (const char* dias : {"de segunda a sexta", "de sábado", "de domingo"})
        for (int n = 1; n <= 4; ++n)
            l.push_back({TTipoColuna::Hora,
                         QStringLiteral("o %1º horário %2 (hh:mm)").arg(n).arg(QString::fromUtf8(dias)), titulosHora});
    return l;
}

QVector<TColunaLayout> layoutBancoHoras()
{
    return {{TTipoColuna::Texto, QStringLiteral("o registro do funcionário"), TitulosRegistro},
            {TTipoColuna::Pis, EsperaPis, TitulosPis},
            {TTipoColuna::Texto, QStringLiteral("o nome do funcionário"), TitulosNome},
            {TTipoColuna::Saldo,
             QStringLiteral("o saldo em horas (hh:mm, com \"-\" antes de um saldo negativo)"),
             {QStringLiteral("saldo"), QStringLiteral("banco"), QStringLiteral("horas"), QStringLiteral("valor"),
              QStringLiteral("credito"), QStringLiteral("debito")}}};
}

QString letraColuna(int col)
{
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// The words of a title, lower case and without accents.
QStringList palavrasTitulo(const QString& titulo)
{
    QString plano;
    for (const QChar c : titulo.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plano += c.toLower();
    static const QRegularExpression separador(QStringLiteral("[^a-z]+"));
    return plano.split(separador, Qt::SkipEmptyParts);
}

bool tituloDe(const QStringList& palavras, const TColunaLayout& coluna)
{
    for (const QString& p : palavras)
        for (const QString& t : coluna.titulos)
            if (p.startsWith(t))
                return true;
    return false;
}

[[noreturn]] void foraDoFormato(int col, int row, const QString& texto, const TColunaLayout& coluna, bool titulo)
{
    const QString mostrado = texto.size() > 40 ? texto.left(40) + QStringLiteral("...") : texto;
    throw WError(
        QStringLiteral("A planilha não está no formato da importação: a célula %1 traz %2\"%3\", mas a coluna %4 "
                       "deve trazer %5. Nada foi importado.")
            .arg(ReferenciaCelula(col, row), titulo ? QStringLiteral("o título ") : QString(), mostrado,
                 letraColuna(col), coluna.espera));
}

bool dataValida(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(text);
    return m.hasMatch() && QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

bool celulaCabe(const QString& t, TTipoColuna tipo, bool hexadecimal)
{
    static const QRegularExpression soNumeroDepto(QStringLiteral("^[0-9][0-9 .,/-]*$"));
    static const QRegularExpression pis(QStringLiteral("^[0-9]{1,11}$"));
    static const QRegularExpression separadoresPis(QStringLiteral("[ .-]"));
    static const QRegularExpression hora(QStringLiteral("^(([01]?[0-9]|2[0-3]):[0-5][0-9]|24:00)$"));
    static const QRegularExpression saldo(QStringLiteral("^-?[0-9]+:[0-5][0-9]$"));
    if (t.isEmpty())
        return true;
    switch (tipo) {
    case TTipoColuna::Texto:
        return true;
    case TTipoColuna::Departamento:
        return !soNumeroDepto.match(t).hasMatch();
    case TTipoColuna::Data:
        return dataValida(t);
    case TTipoColuna::Pis:
        return pis.match(QString(t).remove(separadoresPis)).hasMatch();
    case TTipoColuna::Cracha: {
        bool ok = false;
        (void)t.toLongLong(&ok, 10);
        return ok || hexadecimal;  // a hexadecimal text that does not convert counts as no badge
    }
    case TTipoColuna::Hora:
        return hora.match(t).hasMatch();
    case TTipoColuna::Saldo:
        return saldo.match(t).hasMatch();
    }
    return true;
}

// The title line (the row above the first imported one) and every row that would be sent, cell by
// cell from the left: a control character, then what the column must hold.
void verificarPlanilha(const QVector<QStringList>& linhas, int linhaInicial, const QVector<TColunaLayout>& layout,
                       bool hexadecimal, const std::function<bool(const QStringList&)>& enviada)
{
    const int inicio = std::max(0, linhaInicial);
    if (inicio > 0 && inicio - 1 < linhas.size()) {
        const QStringList& titulos = linhas[inicio - 1];
        for (int c = 0; c < layout.size(); ++c) {
            const QStringList palavras = palavrasTitulo(celula(titulos, c));
            if (palavras.isEmpty() || tituloDe(palavras, layout[c]))
                continue;
            for (int outra = 0; outra < layout.size(); ++outra)
                if (outra != c && layout[outra].titulos != layout[c].titulos && tituloDe(palavras, layout[outra]))
                    foraDoFormato(c, inicio - 1, celula(titulos, c), layout[c], true);
        }
    }
    for (int r = inicio; r < linhas.size(); ++r) {
        const QStringList& l = linhas[r];
        if (!enviada(l))
            continue;
        for (int c = 0; c < layout.size(); ++c) {
            const QString t = celula(l, c);
            if (TemCaractereControle(t))
                throw WError(
                    QStringLiteral("A célula %1 (linha %2, coluna %3: %4) traz uma quebra de linha, tabulação ou outro "
                                   "caractere de controle, que desalinharia os arquivos do ponto e da folha. Corrija a "
                                   "célula na planilha; nada foi importado.")
                        .arg(ReferenciaCelula(c, r))
                        .arg(r + 1)
                        .arg(letraColuna(c), layout[c].espera));
            if (!celulaCabe(t, layout[c].tipo, hexadecimal))
                foraDoFormato(c, r, t, layout[c], false);
            // a text longer than its column would stop the import on the server, or be cut
            if (layout[c].largura > 0 && t.size() > layout[c].largura)
                throw WError(QStringLiteral("A célula %1 (linha %2, coluna %3: %4) tem %5 caracteres, e o cadastro "
                                            "guarda até %6. Abrevie o texto na planilha; nada foi importado.")
                                 .arg(ReferenciaCelula(c, r))
                                 .arg(r + 1)
                                 .arg(letraColuna(c), layout[c].espera)
                                 .arg(t.size())
                                 .arg(layout[c].largura));
            // a PIS whose check digit is wrong would reach the legal files: the row is refused
            if (layout[c].tipo == TTipoColuna::Pis)
                if (const QString erro = MensagemPisInvalido(t); !erro.isEmpty())
                    throw WError(QStringLiteral("A célula %1 (linha %2, coluna %3, o PIS) não foi aceita: %4 Corrija a "
                                                "célula na planilha; nada foi importado.")
                                     .arg(ReferenciaCelula(c, r))
                                     .arg(r + 1)
                                     .arg(letraColuna(c), erro));
        }
    }
}

}  // namespace

QString ReferenciaCelula(int col, int row) { return letraColuna(col) + QString::number(row + 1); }

bool TemCaractereControle(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return true;
    return false;
}

void VerificarPlanilhaFuncionarios(const QVector<QStringList>& linhas, const TOpcoesImportacaoFuncionarios& o)
{
    static const QVector<TColunaLayout> layout = layoutFuncionarios();
    verificarPlanilha(linhas, o.LinhaInicial, layout, o.Hexadecimal,
                      [](const QStringList& l) { return !celula(l, 0).isEmpty(); });
}

void VerificarPlanilhaBancoHoras(const QVector<QStringList>& linhas, const TOpcoesImportacaoBancoHoras& o)
{
    static const QVector<TColunaLayout> layout = layoutBancoHoras();
    verificarPlanilha(linhas, o.LinhaInicial, layout, false, [](const QStringList& l) {
        return !celula(l, 3).isEmpty() && (!celula(l, 0).isEmpty() || !celula(l, 1).isEmpty());
    });
}

TPreviaFuncionarios PreviaImportacaoFuncionarios(PgConnection& conn, const QVector<QStringList>& linhas,
                                                 const TOpcoesImportacaoFuncionarios& o)
{
    TPreviaFuncionarios p;
    QStringList departamentos;
    for (int r = std::max(0, o.LinhaInicial); r < linhas.size(); ++r)
        if (!celula(linhas[r], 0).isEmpty() && !celula(linhas[r], 3).isEmpty())
            departamentos << celula(linhas[r], 3);
    auto json = [](const QStringList& l) {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(l)).toJson(QJsonDocument::Compact));
    };
    // New names in sheet order, each with its first spelling.
    auto novos = [&](const QString& chave, const QString& existe, const QStringList& valores) {
        QStringList out;
        const PgResult r = conn.exec(QStringLiteral("SELECT v FROM (SELECT DISTINCT ON (%1) x.v, x.n FROM "
                                                    "json_array_elements_text($2::json) WITH ORDINALITY AS x(v, n) "
                                                    "WHERE NOT EXISTS (%2) ORDER BY %1, x.n) d ORDER BY n")
                                         .arg(chave, existe),
                                     {o.Grupo, json(valores)});
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    };
    // The server compares as the import's procedure does (its lower(), blanks trimmed, within the group),
    // so a spelling it takes for the same name is counted once.
    p.NovosDepartamentos = novos(
        QStringLiteral("lower(x.v)"),
        QStringLiteral("SELECT 1 FROM dbo.empresas e WHERE e.emp_grupo = $1 AND lower(rtrim(e.emp_nome)) = lower(x.v)"),
        departamentos);
    // names of the group that only departments outside the session's subtree bear: the procedure
    // refuses their lines before it writes anything of them
    const QStringList semDentro = novos(QStringLiteral("lower(x.v)"),
                                        QStringLiteral("SELECT 1 FROM dbo.empresas e WHERE e.emp_grupo = $1 AND "
                                                       "lower(rtrim(e.emp_nome)) = lower(x.v) AND "
                                                       "dbo.fn_departamento_permitido(e.emp_ind)"),
                                        departamentos);
    QSet<QString> deFora;
    for (const QString& d : semDentro)
        if (!p.NovosDepartamentos.contains(d)) {
            p.DepartamentosDeFora << d;
            deFora.insert(d.toLower());
        }
    QStringList registros, cargos;
    for (int r = std::max(0, o.LinhaInicial); r < linhas.size(); ++r) {
        const QStringList& l = linhas[r];
        if (celula(l, 0).isEmpty())
            continue;
        if (deFora.contains(celula(l, 3).toLower())) {
            ++p.LinhasDeFora;
            continue;
        }
        registros << celula(l, 0);
        if (!celula(l, 2).isEmpty())
            cargos << celula(l, 2);
    }
    if (!o.IgnorarRepetidos) {
        p.Novos = int(registros.size());  // every row inserts an employee
    } else {
        // a register of the session's subtree is updated; one found only outside it refuses its row
        const PgResult r = conn.exec(
            QStringLiteral("SELECT count(*) FILTER (WHERE d.existe IS NULL), count(*) FILTER (WHERE d.existe), "
                           "count(*) FILTER (WHERE NOT d.existe) FROM ("
                           "SELECT DISTINCT lower(x.v) AS reg, (SELECT bool_or(dbo.fn_departamento_permitido("
                           "f.func_empresa)) FROM dbo.funcionarios f JOIN "
                           "dbo.empresas e ON e.emp_ind = f.func_empresa "
                           "WHERE e.emp_grupo = $1 AND lower(rtrim(f.func_reg)) = lower(x.v)) AS existe "
                           "FROM json_array_elements_text($2::json) AS x(v)) d"),
            {o.Grupo, json(registros)});
        p.Novos = r.value(0, 0).toInt();
        p.Existentes = r.value(0, 1).toInt();
        p.Recusados = r.value(0, 2).toInt();
    }
    // Job titles are stored as typed and looked up whatever their case, as the procedure does.
    p.NovosCargos = novos(QStringLiteral("lower(btrim(x.v))"),
                          QStringLiteral("SELECT 1 FROM dbo.cargos c WHERE c.car_grupo = $1 "
                                         "AND lower(rtrim(c.car_descricao)) = lower(btrim(x.v))"),
                          cargos);
    p.AcimaDoInicio = AvisoAcimaDoInicio(LinhasDeFora(linhas, o.LinhaInicial, TModeloPlanilha::Funcionarios));
    return p;
}

QString TextoPreviaFuncionarios(const TPreviaFuncionarios& p, bool gerarRegistros)
{
    auto nomes = [](const QStringList& l) {
        constexpr int Mostrados = 10;
        QString s = l.mid(0, Mostrados).join(QStringLiteral(", "));
        if (l.size() > Mostrados)
            s += QStringLiteral(" e mais %1").arg(l.size() - Mostrados);
        return s;
    };
    QStringList itens;
    itens << QStringLiteral("%1 funcionário(s) novo(s)").arg(p.Novos);
    if (p.Existentes > 0)
        itens << QStringLiteral(
                     "%1 funcionário(s) já cadastrado(s) atualizado(s): os dados ficam como estão e cada um recebe só "
                     "os horários e o crachá que ainda não tiver")
                     .arg(p.Existentes);
    itens << (p.NovosDepartamentos.isEmpty() ? QStringLiteral("nenhum departamento novo")
                                             : QStringLiteral("%1 departamento(s) novo(s): %2")
                                                   .arg(p.NovosDepartamentos.size())
                                                   .arg(nomes(p.NovosDepartamentos)));
    if (!p.NovosCargos.isEmpty())
        itens << QStringLiteral("%1 cargo(s) novo(s): %2").arg(p.NovosCargos.size()).arg(nomes(p.NovosCargos));
    if (p.Recusados > 0)
        itens << QStringLiteral("nada para %1 registro(s) de funcionário(s) de departamentos que o usuário não pode "
                                "ver: as linhas deles são recusadas")
                     .arg(p.Recusados);
    if (!p.DepartamentosDeFora.isEmpty())
        itens << QStringLiteral("nada nos departamentos que o usuário não pode ver (%1): as %2 linha(s) deles são "
                                "recusadas")
                     .arg(nomes(p.DepartamentosDeFora))
                     .arg(p.LinhasDeFora);
    QString texto = QStringLiteral("A importação vai gravar:\n- ") + itens.join(QStringLiteral(";\n- ")) + u'.';
    if (gerarRegistros)
        texto += QStringLiteral(
            "\n\nOs eventos, faixas, feriados, parâmetros e motivos do grupo serão substituídos pelos padrões.");
    if (!p.AcimaDoInicio.isEmpty())
        texto += QStringLiteral("\n\n") + p.AcimaDoInicio;
    return texto + QStringLiteral("\n\nDeseja importar?");
}

namespace {
const QString PastaModelos = QStringLiteral("Horvane/Arquivos/");
}

QString ColunasPlanilha(TModeloPlanilha modelo)
{
    // the same columns the layout checks read (layoutFuncionarios, layoutBancoHoras)
    if (modelo == TModeloPlanilha::BancoHoras)
        return QStringLiteral("Colunas da planilha, da coluna A em diante: A registro; B PIS (11 dígitos); C nome; "
                              "D saldo (hh:mm, com \"-\" antes de um saldo negativo).");
    return QStringLiteral(
        "Colunas da planilha, da coluna A em diante: A registro; B nome; C cargo; D departamento (o nome); E CNPJ do "
        "departamento; F admissão (dd/mm/aaaa); G PIS (11 dígitos); H crachá; I a L: entrada, saída, entrada e saída "
        "de segunda a sexta (hh:mm); M a P: as de sábado; Q a T: as de domingo.");
}

QString TextoLinhaInicial(int linhaInicial)
{
    const int n = std::max(1, linhaInicial);
    return QStringLiteral("Conta a partir dos títulos (1 = a primeira linha depois deles): com %1, importa da linha %2 "
                          "da planilha em diante; %3 (em cinza) %4 de fora.")
        .arg(n)
        .arg(n + 1)
        .arg(n == 1 ? QStringLiteral("a linha 1") : QStringLiteral("as linhas 1 a %1").arg(n))
        .arg(n == 1 ? QStringLiteral("fica") : QStringLiteral("ficam"));
}

namespace {

bool linhaVazia(const QStringList& l)
{
    return std::all_of(l.cbegin(), l.cend(), [](const QString& c) { return c.trimmed().isEmpty(); });
}

// A line whose cells read as titles of their columns (one is enough).
bool linhaDeTitulos(const QStringList& l, const QVector<TColunaLayout>& layout)
{
    for (int c = 0; c < layout.size() && c < l.size(); ++c) {
        const QStringList palavras = palavrasTitulo(celula(l, c));
        if (!palavras.isEmpty() && tituloDe(palavras, layout[c]))
            return true;
    }
    return false;
}

// "2", "2 e 5", "2, 5 e 9"; a long list ends with how many more.
QString listaLinhas(const QList<int>& l)
{
    constexpr int Mostradas = 20;
    QStringList t;
    for (int i = 0; i < std::min<qsizetype>(Mostradas, l.size()); ++i)
        t << QString::number(l[i]);
    QString s = t.size() > 1 ? t.mid(0, t.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + t.last()
                             : t.value(0);
    if (l.size() > Mostradas)
        s = t.join(QStringLiteral(", ")) + QStringLiteral(" e mais %1").arg(l.size() - Mostradas);
    return (l.size() == 1 ? QStringLiteral("linha ") : QStringLiteral("linhas ")) + s;
}

// What the line of an import holds, as the summary names it.
QString quemNaLinha(const QStringList& l, TModeloPlanilha modelo)
{
    if (modelo == TModeloPlanilha::BancoHoras) {
        const QString chave = !celula(l, 0).isEmpty() ? QStringLiteral("registro ") + celula(l, 0)
                                                      : QStringLiteral("PIS ") + celula(l, 1);
        return celula(l, 2).isEmpty() ? chave : chave + QStringLiteral(", ") + celula(l, 2);
    }
    return celula(l, 1).isEmpty() ? QStringLiteral("registro ") + celula(l, 0)
                                  : QStringLiteral("registro %1, %2").arg(celula(l, 0), celula(l, 1));
}

bool linhaEnviada(const QStringList& l, TModeloPlanilha modelo)
{
    if (modelo == TModeloPlanilha::BancoHoras)
        return !celula(l, 3).isEmpty() && (!celula(l, 0).isEmpty() || !celula(l, 1).isEmpty());
    return !celula(l, 0).isEmpty();
}

}  // namespace

TLinhasDeFora LinhasDeFora(const QVector<QStringList>& linhas, int linhaInicial, TModeloPlanilha modelo)
{
    static const QVector<TColunaLayout> funcionarios = layoutFuncionarios();
    static const QVector<TColunaLayout> banco = layoutBancoHoras();
    const QVector<TColunaLayout>& layout = modelo == TModeloPlanilha::BancoHoras ? banco : funcionarios;
    TLinhasDeFora d;
    const int inicio = std::max(0, linhaInicial);
    for (int r = 0; r < linhas.size(); ++r) {
        const QStringList& l = linhas[r];
        if (linhaVazia(l))
            continue;
        if (r >= inicio) {
            if (!linhaEnviada(l, modelo))
                d.Incompletas << r + 1;
        } else if (!linhaDeTitulos(l, layout) && linhaEnviada(l, modelo)) {
            d.AcimaDoInicio << r + 1;
            d.AcimaDoInicioQuem << quemNaLinha(l, modelo);
        } else {
            d.Titulos << r + 1;
        }
    }
    return d;
}

namespace {

// What the data lines above the start hold and the number that takes them in (the line above the
// first of them is the title line); the sheet's first line is always the titles.
QString comoImportarAcima(const TLinhasDeFora& d)
{
    const int primeira = d.AcimaDoInicio.first();
    QStringList quem = d.AcimaDoInicioQuem.mid(0, 5);
    if (d.AcimaDoInicioQuem.size() > 5)
        quem << QStringLiteral("e mais %1").arg(d.AcimaDoInicioQuem.size() - 5);
    const QString s = QStringLiteral("(%1): ").arg(quem.join(QStringLiteral("; ")));
    if (primeira == 1)
        return s + QStringLiteral("a linha 1 é sempre a dos títulos; insira os títulos das colunas acima dela");
    return s + QStringLiteral("para %1, use \"Importar Apartir da Linha\" = %2")
                   .arg(d.AcimaDoInicio.size() == 1 ? QStringLiteral("importá-la") : QStringLiteral("importá-las"))
                   .arg(primeira - 1);
}

}  // namespace

QString TextoLinhasDeFora(const TLinhasDeFora& d, TModeloPlanilha modelo)
{
    QStringList itens;
    // the one title line of a sheet is left out as the window says; more lines above the start are named
    if (!d.Titulos.isEmpty() && d.Titulos != QList<int>{1})
        itens << listaLinhas(d.Titulos) + QStringLiteral(": títulos, acima da linha de início");
    if (!d.AcimaDoInicio.isEmpty())
        itens << listaLinhas(d.AcimaDoInicio) + QStringLiteral(": acima da linha de início, com dados ") +
                     comoImportarAcima(d);
    if (!d.Incompletas.isEmpty())
        itens << listaLinhas(d.Incompletas) +
                     (modelo == TModeloPlanilha::BancoHoras
                          ? QStringLiteral(": sem saldo na coluna D, ou sem registro (A) e sem PIS (B)")
                          : QStringLiteral(": sem registro na coluna A"));
    if (itens.isEmpty())
        return {};
    return QStringLiteral("Linhas da planilha não importadas:\n- ") + itens.join(QStringLiteral(";\n- ")) + u'.';
}

QString AvisoAcimaDoInicio(const TLinhasDeFora& d)
{
    if (d.AcimaDoInicio.isEmpty())
        return {};
    const bool uma = d.AcimaDoInicio.size() == 1;
    return QStringLiteral("Atenção: %1 da planilha %2 acima da linha de início e não %3 importada%4 ")
               .arg(listaLinhas(d.AcimaDoInicio).replace(0, 1, u'L'),
                    uma ? QStringLiteral("fica") : QStringLiteral("ficam"),
                    uma ? QStringLiteral("será") : QStringLiteral("serão"), uma ? QString() : QStringLiteral("s")) +
           comoImportarAcima(d) + u'.';
}

QString EnderecoPlanilhaModelo(const QString& servidor, TModeloPlanilha modelo)
{
    QString s = servidor.trimmed();
    while (s.endsWith(u'/'))
        s.chop(1);
    return s + (modelo == TModeloPlanilha::Funcionarios
                    ? QStringLiteral("/suporte/arquivos/implantacao/modeloimplantacao.xlsx")
                    : QStringLiteral("/suporte/arquivos/implantacao/ModeloBancoHoras.xlsx"));
}

QString ArquivoPlanilhaModelo(TModeloPlanilha modelo)
{
    return IncludeTrailingPathDelimiter(GetMyDocumentsFolder()) + PastaModelos +
           (modelo == TModeloPlanilha::Funcionarios ? QStringLiteral("ModeloImplantacao.xlsx")
                                                    : QStringLiteral("ModeloBancoHoras.xlsx"));
}

void BaixarPlanilhaModelo(const QString& servidor, const QString& caFile, TModeloPlanilha modelo,
                          const QString& destino)
{
    const QString url = EnderecoPlanilhaModelo(servidor, modelo);
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw WError(
            QStringLiteral("O endereço do servidor de suporte (%1) não usa HTTPS: a planilha modelo não foi baixada.")
                .arg(servidor.trimmed()));
    const QFileInfo alvo(destino);
    if (!QDir().mkpath(alvo.absolutePath()))
        throw WError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(alvo.absolutePath()));
    // Fetched beside the target and put in its place only when whole and readable.
    const QString parcial = alvo.absoluteFilePath() + QStringLiteral(".parcial");
    const TFetchResult r = HttpsGet(url, caFile, nullptr, parcial, 15, 60, 50ll << 20);
    if (!r.ok) {
        QFile::remove(parcial);
        throw WError(QStringLiteral("Não foi possível baixar a planilha modelo de %1: %2.").arg(url, r.error));
    }
    try {
        LerPlanilha(parcial);
    } catch (const WError&) {
        QFile::remove(parcial);
        throw WError(
            QStringLiteral("O arquivo recebido de %1 não é uma planilha do Excel: a planilha modelo não foi gravada.")
                .arg(url));
    }
    if (std::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(alvo.absoluteFilePath()).constData()) !=
        0) {
        QFile::remove(parcial);
        throw WError(
            QStringLiteral("Não foi possível gravar a planilha modelo em \"%1\". Verifique se ela não está aberta "
                           "em outro programa.")
                .arg(alvo.absoluteFilePath()));
    }
}

void GerarRegistrosPadrao(PgConnection& conn, int grupo, const QDate& inicio, const QDate& fim)
{
    PgTransaction tx(conn);
    // the group's registers, and every employee of the group re-pointed to the new parameter table,
    // whatever department the session is bound to (unmarked at the end: the sheet's rows that
    // follow in the same transaction keep to it)
    conn.exec(QStringLiteral("SELECT dbo.tk_trabalho_do_grupo()"));
    for (const char* sql :
         {"DELETE FROM dbo.eventos WHERE eve_grupo = $1", "DELETE FROM dbo.faixas WHERE fai_grupo = $1",
          "DELETE FROM dbo.feriados WHERE fer_grupo = $1", "DELETE FROM dbo.parametros WHERE par_grupo = $1",
          "DELETE FROM dbo.motivos WHERE mot_grupo = $1"})
        conn.exec(QString::fromUtf8(sql), {grupo});

    QHash<int, int> evento;
    for (const TEventoPadrao& e : EventosPadrao)
        evento[e.chave] =
            conn.scalar(QStringLiteral("INSERT INTO dbo.eventos (eve_grupo, eve_cod, eve_descricao, eve_porcentagem) "
                                       "VALUES ($1, $2, $3, $4) RETURNING eve_ind"),
                        {grupo, e.codigo, QString::fromUtf8(e.descricao),
                         e.porcentagem > 0 ? QVariant(e.porcentagem) : QVariant()})
                .toInt();

    // Night overtime has bands of its own, the day's limits and events: without them the ACJEF,
    // which splits night overtime by the night bands alone, would leave it out.
    const QString sqlFaixa = QStringLiteral(
        "INSERT INTO dbo.faixas (fai_grupo, fai_descricao, fai_ate1, fai_evento1, fai_ate2, fai_evento2, fai_ate3, "
        "fai_ate4, fai_not_ate1, fai_not_evento1, fai_not_ate2, fai_not_evento2, fai_not_ate3, fai_not_ate4) "
        "VALUES ($1, $2, $3, $4, $5, $6, '0:00', '0:00', $3, $4, $5, $6, '0:00', '0:00') RETURNING fai_ind");
    const int faixaSemana = conn.scalar(sqlFaixa, {grupo, QStringLiteral("Extras Seg a Sexta"), QStringLiteral("2:00"),
                                                   evento[1], QStringLiteral("999:01"), evento[7]})
                                .toInt();
    const int faixaDomingo =
        conn.scalar(sqlFaixa, {grupo, QStringLiteral("Extras Dom e Feriado"), QStringLiteral("990:00"), evento[8],
                               QStringLiteral("0:00"), QVariant()})
            .toInt();

    for (const TFeriadoPadrao& f : FeriadosPadrao)
        conn.exec(QStringLiteral(
                      "INSERT INTO dbo.feriados (fer_grupo, fer_dia, fer_mes, fer_descricao) VALUES ($1, $2, $3, $4)"),
                  {grupo, f.dia, f.mes, QString::fromUtf8(f.descricao)});
    for (const int ano : anosFeriadosMoveis(inicio, fim))
        for (const TFeriadoMovel& f : FeriadosMoveis)
            conn.exec(QStringLiteral("INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) "
                                     "VALUES ($1, dbo.fn_holiday($2::integer, $3::integer), $4)"),
                      {grupo, f.tipo, ano, QString::fromUtf8(f.descricao)});

    // Columns not named keep their defaults (several are required).
    const int parametro =
        conn.scalar(
                QStringLiteral(
                    "INSERT INTO dbo.parametros (par_grupo, par_descricao, par_cod_faixa_ext_mensal, par_minddsr, "
                    "par_minddsr_dias, "
                    "par_minnot, par_eventonot1, par_eventotrab, par_eventodsr, par_eventoatr, par_eventofaltas, "
                    "par_eventoddsr, "
                    "par_eventoferias, par_tipocompensacao, par_bco_tipo, par_bco_limite_ext, par_bco_limite_extn, "
                    "par_bco_limite_atr, "
                    "par_bco_max_ext, par_bco_max_extn, par_bco_max_atr, par_bco_naolancarfaltas, "
                    "par_bco_naolancarextraf, "
                    "par_bco_pcento_ext, par_bco_pcento_extn, par_bco_pcento_extf, par_bco_pcento_extnf, "
                    "par_tipolancamentofaltas, "
                    "par_horasfixaslancar, par_pagar_dsr_em_feriados, par_feriado_pagar_extfer, par_feriado_pagar_ext, "
                    "par_umamarcacaocomoatraso, par_gerarvardemitidos, par_fixolancardsr, par_extalemextn, "
                    "par_valor_dsr_feriado, "
                    "par_modo_calculo_ddsr, par_calculo_ddsr_em_dias, par_extras_faixa, par_extrasf_faixa, "
                    "par_pagar_noturno_intervalo, par_tipo_lancamento_trab, par_tipo_faixa_extra, "
                    "par_emp_usar_emp_grupo, "
                    "par_noturno_extendido, par_noturno_termino) "
                    "VALUES ($1, 'SINDICATO', NULL, '0:00', 1, '1900-01-01 00:00', $2, $3, $4, $5, $6, $7, NULL, 'N', "
                    "'N', "
                    "'0:00', '0:00', '0:00', '0:00', '0:00', '0:00', 0, 0, 0, 0, 0, 0, 'D', '0:00', 1, 1, 0, 0, 1, 0, "
                    "0, '07:20', "
                    "1, 1, $8, $9, 0, 'M', 'D', 0, 0, '1900-01-01 05:00') RETURNING par_ind"),
                {grupo, evento[6], evento[9], evento[10], evento[2], evento[3], evento[5], faixaSemana, faixaDomingo})
            .toInt();
    // The group's employees keep a parameter table that exists.
    conn.exec(QStringLiteral("UPDATE dbo.funcionarios f SET func_tabparam = $2 FROM dbo.empresas e "
                             "WHERE e.emp_ind = f.func_empresa AND e.emp_grupo = $1 AND f.func_tabparam IS NOT NULL "
                             "AND NOT EXISTS (SELECT 1 FROM dbo.parametros p WHERE p.par_ind = f.func_tabparam)"),
              {grupo, parametro});

    for (const char* m : MotivosPadrao)
        conn.exec(QStringLiteral("INSERT INTO dbo.motivos (mot_grupo, mot_descricao) VALUES ($1, $2)"),
                  {grupo, QString::fromUtf8(m)});
    conn.exec(QStringLiteral("SELECT dbo.tk_trabalho_do_grupo(false)"));
    tx.commit();
}

void VerificarUsuarioImportacao(const TWLogin* login)
{
    if (login && !login->SupportUserName.isEmpty() && login->UserName == login->SupportUserName)
        throw WError(QStringLiteral("Para importar é necessário logar com um usuário válido."));
}

int GrupoImportacao(PgConnection& conn, int grupo)
{
    if (grupo != 0)
        return grupo;
    return conn.scalar(QStringLiteral("SELECT gru_ind FROM dbo.grupos ORDER BY gru_ind LIMIT 1")).toInt();
}

int DepartamentoImportacao(PgConnection& conn, int grupo, int depto, int departamentoUsuario)
{
    if (depto != 0)
        return depto;
    if (departamentoUsuario > 0)
        return departamentoUsuario;
    return conn
        .scalar(
            QStringLiteral("SELECT emp_ind FROM dbo.empresas WHERE emp_grupo = $1 ORDER BY emp_cod, emp_ind LIMIT 1"),
            {grupo})
        .toInt();
}

void ReescreverHorasPlanilha(TWStringGrid& grid)
{
    static const QRegularExpression numero(QStringLiteral("^-?\\d+(,\\d+)?$"));
    grid.BeginUpdate();
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 8; c <= 19 && c < grid.ColCount(); ++c) {
            const QString t = grid.Cells(c, r).trimmed();
            if (t.isEmpty() || t.contains(u':') || !numero.match(t).hasMatch())
                continue;
            grid.setCells(c, r, PlanilhaTextoHora(QString(t).replace(u',', u'.').toDouble()));
        }
    grid.EndUpdate();
}

QVector<QStringList> LinhasDaGrade(const TWStringGrid& grid)
{
    QVector<QStringList> out;
    out.reserve(grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList l;
        for (int c = 0; c < grid.ColCount(); ++c)
            l << grid.Cells(c, r);
        out << l;
    }
    return out;
}

TResultadoPlanilha ImportarFuncionariosPlanilha(PgConnection& conn, const QVector<QStringList>& linhas,
                                                const TOpcoesImportacaoFuncionarios& o,
                                                const TProgressoImportacao& progresso)
{
    VerificarPlanilhaFuncionarios(linhas, o);
    TResultadoPlanilha result;
    QVariantList faixas;
    for (int f : o.Faixas)
        faixas << QStringLiteral("%1:00").arg(f);
    const int total = std::max(0, int(linhas.size()) - o.LinhaInicial);
    int row = -1;
    QString nome;
    try {
        PgTransaction tx(conn);
        // Sheets of one group are stored one at a time: a second workstation with the same sheet waits
        // for the first (at most the bound of every lock wait) and then finds its employees, departments
        // and job titles. A wait that ends unserved names the sheet's first employee.
        row = std::max(0, o.LinhaInicial);
        nome = row < linhas.size() ? celula(linhas[row], 1) : QString();
        conn.exec(QStringLiteral(
            "SELECT set_config('lock_timeout', '8s', true) WHERE current_setting('lock_timeout') = '0'"));
        conn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(dbo.trava_planilha_grupo(), $1)"), {o.Grupo});
        if (o.GerarRegistros)
            GerarRegistrosPadrao(conn, o.Grupo, o.PeriodoInicial, o.PeriodoFinal);
        for (row = std::max(0, o.LinhaInicial); row < linhas.size(); ++row) {
            const QStringList& l = linhas[row];
            nome = celula(l, 1);
            if (progresso)
                progresso(row - o.LinhaInicial + 1, total);
            const QString registro = celula(l, 0);
            if (registro.isEmpty())
                continue;
            const QString admissao = celula(l, 5);
            QVariantList p{o.Grupo,
                           o.Empresa,
                           o.IgnorarRepetidos ? 1 : 0,
                           registro,
                           nome,
                           textoOuNulo(celula(l, 2)),
                           textoOuNulo(celula(l, 3)),
                           textoOuNulo(celula(l, 4)),
                           admissao.isEmpty() ? QVariant() : QVariant(dataAdmissao(admissao)),
                           celula(l, 6),
                           cracha(celula(l, 7), o.Hexadecimal)};
            for (int c = 8; c <= 19; ++c)
                p << textoOuNulo(celula(l, c));
            p << faixas;
            // -1: a register or department found only outside the user's subtree, nothing written
            if (conn.scalar(SqlFuncionario, p).toInt() == -1)
                result.Recusadas << row + 1;
            else
                ++result.Importadas;
        }
        tx.commit();
        result.DeFora = LinhasDeFora(linhas, o.LinhaInicial, TModeloPlanilha::Funcionarios);
    } catch (const PgError& e) {
        if (row < 0 || !conn.isOpen())
            throw;
        // Another session importing or registering the same employees at once.
        if (e.sqlState() == QLatin1String("55P03") || e.sqlState() == QLatin1String("23505") ||
            e.sqlState() == QLatin1String("40P01"))
            erroLinha(
                QStringLiteral("O funcionário %1 está sendo importado ou cadastrado por outra sessão neste momento "
                               "(outra estação importando a mesma planilha?). Nada foi importado; tente novamente "
                               "em instantes.")
                    .arg(nome),
                row, nome);
        erroLinha(e.message(), row, nome);
    } catch (const WError& e) {
        if (row < 0)
            throw;
        erroLinha(e.message(), row, nome);
    }
    return result;
}

TResultadoPlanilha ImportarBancoHorasPlanilha(PgConnection& conn, const QVector<QStringList>& linhas,
                                              const TOpcoesImportacaoBancoHoras& o,
                                              const TProgressoImportacao& progresso)
{
    if (!o.Data.isValid())
        throw WError(QStringLiteral("Informe a data do lançamento"));
    if (o.Descricao.trimmed().isEmpty())
        throw WError(QStringLiteral("Informe a descrição do lançamento"));
    VerificarPlanilhaBancoHoras(linhas, o);
    TResultadoPlanilha result;
    const int total = std::max(0, int(linhas.size()) - o.LinhaInicial);
    int row = -1;
    QString nome;
    try {
        PgTransaction tx(conn);
        for (row = std::max(0, o.LinhaInicial); row < linhas.size(); ++row) {
            const QStringList& l = linhas[row];
            nome = celula(l, 2);
            if (progresso)
                progresso(row - o.LinhaInicial + 1, total);
            const QString registro = celula(l, 0), pis = celula(l, 1), valor = celula(l, 3);
            if (valor.isEmpty() || (registro.isEmpty() && pis.isEmpty()))
                continue;
            const int func = conn.scalar(SqlBancoHoras, {o.Grupo, o.Depto, textoOuNulo(registro), textoOuNulo(pis),
                                                         o.Data, valor, o.Descricao.trimmed()})
                                 .toInt();
            if (func > 0)
                ++result.Importadas;
            else if (func == -1)
                result.Recusadas << row + 1;  // only an employee outside the user's subtree matched
            else
                result.NaoEncontradas << row + 1;
        }
        tx.commit();
        result.DeFora = LinhasDeFora(linhas, o.LinhaInicial, TModeloPlanilha::BancoHoras);
    } catch (const WError& e) {
        if (row < 0)
            throw;
        erroLinha(e.message(), row, nome);
    }
    return result;
}
