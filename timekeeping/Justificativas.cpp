#include "Justificativas.h"

#include "Apontamento.h"
#include "PgConnection.h"
#include "TDescDsrBracket.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

PgConnection& conexao(const TWSessao& sessao)
{
    PgConnection* c = sessao.Conexao();
    if (!c)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

// The attachment as stored: contents, name (at most 50 characters) and extension (at most 5).
struct Anexo {
    QVariant dados, nome, extensao = QString();
};

Anexo lerAnexo(const QString& path)
{
    Anexo a;
    if (path.isEmpty())
        return a;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(path, f.errorString()));
    const QFileInfo info(path);
    a.dados = f.readAll();
    a.nome = info.fileName().left(50);
    a.extensao = info.suffix().left(5);
    return a;
}

int justificar(PgConnection& conn, int funcionario, const QDate& dia, const TJustificativa& j, int usuario,
               const Anexo& a)
{
    return conn
        .scalar(QStringLiteral("SELECT dbo.justificar(p_func => $1, p_data => $2, p_valor => $3, p_valornoturno => $4, "
                               "p_extran => $5, p_descricao => $6, p_tudo => $7, p_abonadopor => $8, "
                               "p_arquivo => $9, p_arquivo_nome => $10, p_arquivo_extensao => $11, "
                               "p_criar_apontamento => 1)"),
                {funcionario, dia, j.Tudo ? QStringLiteral("0:00") : j.Valor, j.ValorNoturno, j.ExtraNoturna,
                 j.Descricao, j.Tudo ? 1 : 0, usuario > 0 ? QVariant(usuario) : QVariant(), a.dados, a.nome,
                 a.extensao})
        .toInt();
}

}  // namespace

int JustificarDia(PgConnection& conn, int funcionario, const QDate& dia, const TJustificativa& j, int usuario)
{
    return justificar(conn, funcionario, dia, j, usuario, lerAnexo(j.Arquivo));
}

int Justificar(TWSessao& sessao, const QList<int>& funcionarios, const QList<QDate>& dias, const TJustificativa& j)
{
    PgConnection& conn = conexao(sessao);
    const Anexo a = lerAnexo(j.Arquivo);  // the same file goes with every day
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = 0;
        for (const int f : funcionarios)
            for (const QDate& d : dias)
                if (d.isValid() && justificar(conn, f, d, j, sessao.Usuario(), a) > 0)
                    ++n;
    });
    bracket.close();
    return n;
}

int AbonarPeriodo(TWSessao& sessao, const QList<int>& funcionarios, const QString& descricao)
{
    PgConnection& conn = conexao(sessao);
    const QDate d1 = sessao.DataAp1(), d2 = sessao.DataAp2();
    if (!d1.isValid() || !d2.isValid())
        throw WError(QStringLiteral("Não há um apontamento aberto."));
    int n = 0;
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        n = 0;
        for (const int f : funcionarios)
            for (QDate d = d1; d <= d2; d = d.addDays(1))
                if (conn.scalar(QStringLiteral("SELECT dbo.justificar(p_func => $1, p_data => $2, p_descricao => $3, "
                                               "p_tudo => 1, p_abonadopor => $4, p_ignorardescontozero => 1, "
                                               "p_criar_apontamento => 1)"),
                                {f, d, descricao, sessao.Usuario() > 0 ? QVariant(sessao.Usuario()) : QVariant()})
                        .toInt() > 0)
                    ++n;
    });
    bracket.close();
    return n;
}

void ExcluirJustificativasDias(TWSessao& sessao, const QList<int>& justificativas)
{
    PgConnection& conn = conexao(sessao);
    QList<int> funcionarios;
    for (const int k : justificativas) {
        const PgValue f =
            conn.scalar(QStringLiteral("SELECT jus_func FROM dbo.justificativas WHERE jus_ind = $1"), {k});
        if (!f.isNull())
            funcionarios << f.toInt();
    }
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        for (const int k : justificativas)  // one row per statement: the trigger recalculates each day
            conn.exec(QStringLiteral("DELETE FROM dbo.justificativas WHERE jus_ind = $1"), {k});
    });
    bracket.close();
}

const QStringList& TiposAnexoPermitidos()
{
    static const QStringList tipos = {"pdf", "jpg", "jpeg", "png",  "gif", "bmp", "tif",  "tiff",
                                      "txt", "rtf", "doc",  "docx", "odt", "xls", "xlsx", "ods"};
    return tipos;
}

QString AbrirArquivoJustificativa(PgConnection& conn, int justificativa)
{
    const PgResult r =
        conn.exec(QStringLiteral("SELECT jus_arquivo, btrim(jus_arquivo_nome), btrim(jus_arquivo_extensao) "
                                 "FROM dbo.justificativas WHERE jus_ind = $1"),
                  {justificativa});
    if (r.isEmpty() || r.value(0, 0).isNull()) {
        ShowError(QStringLiteral("A justificativa não tem arquivo anexado."));
        return {};
    }
    QString ext = r.value(0, 2).toString().trimmed().toLower();
    QString nome = QFileInfo(r.value(0, 1).toString().trimmed()).fileName();
    if (ext.isEmpty())
        ext = QFileInfo(nome).suffix().toLower();
    if (!TiposAnexoPermitidos().contains(ext)) {
        ShowError(QStringLiteral("O arquivo anexado (.%1) não é de um tipo de documento conhecido e não será aberto.")
                      .arg(ext.isEmpty() ? QStringLiteral("sem extensão") : ext));
        return {};
    }
    // only letters, digits, blanks, "-", "_" and "." of the stored name; never a folder of its own
    nome = QFileInfo(nome).completeBaseName();
    nome.replace(QRegularExpression(QStringLiteral("[^\\w \\-.]"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    while (nome.startsWith(u'.'))
        nome.remove(0, 1);
    if (nome.trimmed().isEmpty())
        nome = QStringLiteral("anexo");
    // one private folder per opened file, under the user's own temporary folder, kept until the
    // program ends so the viewer can still read it
    static std::vector<std::unique_ptr<QTemporaryDir>> pastas;
    MakePrivateFolder(GetTempFolder());
    auto dir = std::make_unique<QTemporaryDir>(GetTempFolder() + QStringLiteral("anexo-XXXXXX"));
    if (!dir->isValid())
        throw WError(QStringLiteral("Não foi possível criar a pasta temporária do anexo."));
    const QString path = dir->filePath(nome + QLatin1Char('.') + ext);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw WError(QStringLiteral("Não foi possível gravar o arquivo anexado: %1").arg(f.errorString()));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(r.value(0, 0).toBytes());
    f.close();
    pastas.push_back(std::move(dir));
    OpenDocument(path);
    return path;
}
