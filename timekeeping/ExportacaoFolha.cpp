/*
 * Exports a department's payroll variables for a period to a Windows-1252 text file. The database
 * function rst_variaveis_texto supplies finished lines and warnings; the generator cleans and
 * encodes them in memory and replaces the target file only when at least one line came out. The
 * interactive command checks the connection, period and group layout, obtains a file name, runs
 * the generator, and then reports the warnings through a log before announcing the result. The two
 * halves share only the returned line count and warning list.
 */
#include "ExportacaoFolha.h"

#include "PgConnection.h"
#include "WCodec.h"
#include "TWLog.h"
#include "TWOpcao.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const TWOpcaoTexto OpPastaExportacao{"Opcoes", "Ultima pasta variaveis exportacao", ""};

}  // namespace

TArquivoFolha GerarArquivoVariaveisFolha(PgConnection& db, int departamento, const QDate& inicio, const QDate& fim,
                                         const QString& fileName)
{
    // A row may carry a line, a warning or both, so the two columns are tested for null
    // separately.
    const PgResult r = db.exec(QStringLiteral("SELECT \"TVAR_LINHA\", \"TVAR_AVISO\" FROM dbo.rst_variaveis_texto("
                                              "p_depto => $1, p_datainicial => $2, p_datafinal => $3)"),
                               {departamento, inicio, fim});
    TArquivoFolha out;
    QByteArray bytes;
    for (int i = 0; i < r.rowCount(); ++i) {
        const PgValue aviso = r.value(i, 1);
        // Taken before the line is looked at, so a row that has only a warning is still reported.
        if (!aviso.isNull())
            out.Avisos << aviso.toString();
        const PgValue linha = r.value(i, 0);
        if (linha.isNull())
            continue;
        QString text = linha.toString();
        // Only trailing blanks go; leading ones are part of the line's layout and stay. A line
        // made of blanks alone is still written, as an empty one, and counted.
        while (text.endsWith(u' '))
            text.chop(1);
        // the procedure leaves out a line whose field holds a control character; none reaches the file
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
            // Only this line is dropped. Tabs and line breaks fall in this category too, and a
            // break inside a field would split one record into two.
            out.Avisos << QStringLiteral("Linha com caractere de controle não gravada");
            continue;
        }
        // Decoding the result again shows whether a character was lost: one outside Windows-1252
        // does not come back the same. Such a line is still written, with a warning.
        const QByteArray encoded = Encode1252(text);
        if (Decode1252(encoded) != text)
            out.Avisos << QStringLiteral("Linha %1: caracteres fora do Windows-1252 gravados como \"?\": %2")
                              .arg(out.Linhas + 1)
                              .arg(text);
        bytes += encoded;
        bytes += "\r\n";
        ++out.Linhas;
    }
    // no line, no file: an older file of that name stays as it was
    if (out.Linhas == 0)
        return out;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
    // write leaves an existing file untouched.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw WError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                         .arg(QDir::toNativeSeparators(fileName), f.errorString()));
    return out;
}

void ExportarVariaveisFolha(TWSessao& sessao, QWidget* owner, TEscolherArquivoFolha escolher, const QString& pastaLog)
{
    PgConnection* db = sessao.Conexao();
    if (!db)
        return;
    if (!sessao.DataAp1().isValid())
        ShowError(QStringLiteral("Nenhum período de apontamento aberto."));
    // a group without layout gives no line: said before a file is chosen
    const PgResult grupo =
        db->exec(QStringLiteral("SELECT rtrim(g.gru_descricao), EXISTS (SELECT 1 FROM dbo.configvariaveis l "
                                "WHERE l.lva_grupo = e.emp_grupo) FROM dbo.empresas e "
                                "JOIN dbo.grupos g ON g.gru_ind = e.emp_grupo WHERE e.emp_ind = $1"),
                 {sessao.DepartamentoAtual()});
    // Only a group that was found and has no layout gets this message; a department that matches
    // no group passes this test.
    if (!grupo.isEmpty() && !grupo.value(0, 1).toBool())
        ShowError(
            QStringLiteral("O grupo %1 não tem configuração de exportação de variáveis. Configure em Utilitários > "
                           "Configuração Exportação de Variáveis.")
                .arg(grupo.value(0, 0).toString()));
    // The settings store is optional: without it the suggested folder is empty and the chosen one
    // is not kept.
    TWRegistry* reg = sessao.Configuracoes();
    const QString pasta = reg ? OpPastaExportacao.Ler(*reg) : QString();
    QString arquivo;
    // A supplied chooser replaces the dialog altogether. It receives the last folder, and an empty
    // answer from it cancels the export just as closing the dialog does.
    if (escolher) {
        arquivo = escolher(pasta);
    } else {
        // QFileDialog asks before overwriting and adds the default suffix
        QFileDialog dlg(owner, QStringLiteral("Exportar para Folha"), FileDialogFolder(pasta),
                        QtDialogFilter(QStringLiteral("Arquivos Txt|*.txt|Todos os Arquivos|*.*")));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("txt"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            arquivo = dlg.selectedFiles().first();
        RememberFileDialogFolder(arquivo);
    }
    if (arquivo.isEmpty())
        return;
    // Stored before the file is generated, so the folder is remembered even when the export fails.
    // For "C:/Folha/saida.txt" it keeps "C:/Folha/".
    if (reg)
        OpPastaExportacao.Gravar(*reg, QFileInfo(arquivo).absolutePath() + u'/');

    TArquivoFolha r;
    try {
        // The generator raises WError when the file cannot be written; the message is shown with
        // the file's path in front.
        r = GerarArquivoVariaveisFolha(*db, sessao.DepartamentoAtual(), sessao.DataAp1(), sessao.DataAp2(), arquivo);
    } catch (const WError& e) {
        ShowError(QStringLiteral("Erro na geração do arquivo ") + QDir::toNativeSeparators(arquivo) +
                  QStringLiteral("\n\n") + e.message());
    }
    // Comes before the test for zero lines, because the warnings may be what explains an export
    // without any.
    if (!r.Avisos.isEmpty()) {
        TWLog log;
        if (!pastaLog.isEmpty())
            log.setDirectory(pastaLog);
        log.setPrefixoFile(QStringLiteral("Exportacao Folha "));
        log.SetSection(QStringLiteral("Exportação para a folha: %1 (%2 linhas)")
                           .arg(QDir::toNativeSeparators(arquivo))
                           .arg(r.Linhas));
        for (const QString& a : r.Avisos)
            log.Add(a);
        // Saved before it is shown, since the question tells the user that the log has already
        // been written and names its file.
        log.Save();
        log.Show(
            QStringLiteral("%1 aviso(s) na exportação: valores cortados ao tamanho do campo, linhas não geradas ou "
                           "sem o número, horas sem evento na folha.\n\n"
                           "O log foi gravado em %2.\n\nDeseja ver o log?")
                .arg(r.Avisos.size())
                .arg(QDir::toNativeSeparators(log.FileName())));
    }
    // The generator did not touch the file in this case, so the offer to open it is skipped.
    if (r.Linhas == 0) {
        ShowMessageFocus(
            QStringLiteral("Nenhuma linha foi gerada para o departamento no período: o arquivo %1 não foi gravado.")
                .arg(QDir::toNativeSeparators(arquivo)));
        return;
    }
    if (AskYesNo(QStringLiteral("Aviso"), QStringLiteral("O arquivo ") + QDir::toNativeSeparators(arquivo) +
                                              QStringLiteral(" foi gerado com sucesso.\r\rDeseja visualiza-lo?")))
        OpenInNotepad(arquivo);
}
