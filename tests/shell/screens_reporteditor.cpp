// Pictures of the custom report editor on both pages, with a report of the hours each department's
// employees worked in January, grouped by department.
#include "ScreenSupport.h"
#include "TestSessao.h"
#include "TfrmRelatorioEdicao.h"
#include "WindowTestSupport.h"

#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

using testui::Controle;

namespace {

const char* const HorasPorDepartamento = "--GRUPOQUEBRA#0#\r\n"
                                         "--GRUPONREGISTROS#1#\r\n"
                                         "--COLUNAGRUPO#0#\r\n"
                                         "--ALINHAMENTO#-,L,L,R,R#\r\n"
                                         "--LARGURA#0,90,260,90,90#\r\n"
                                         "--TITULO#Horas trabalhadas por departamento#\r\n"
                                         "--SUBTITULO#Janeiro de 2019#\r\n"
                                         "SELECT e.EMP_NOME AS \"Departamento\",\r\n"
                                         "       f.FUNC_REG AS \"Registro\",\r\n"
                                         "       f.FUNC_NOME AS \"Funcionário\",\r\n"
                                         "       sum(c.CAL_TRAB - timestamp '1900-01-01') AS \"Trabalhadas\",\r\n"
                                         "       sum(c.CAL_EXTRA - timestamp '1900-01-01') AS \"Extras\"\r\n"
                                         "  FROM dbo.Calculo c\r\n"
                                         "  JOIN dbo.Funcionarios f ON f.FUNC_IND = c.CAL_FUNC\r\n"
                                         "  JOIN dbo.Empresas e ON e.EMP_IND = f.FUNC_EMPRESA\r\n"
                                         " WHERE c.CAL_DATA BETWEEN '2019-01-01' AND '2019-01-31'\r\n"
                                         "   /* só quem está na empresa */\r\n"
                                         "   AND f.FUNC_DT_DEM IS NULL\r\n"
                                         " GROUP BY e.EMP_NOME, f.FUNC_REG, f.FUNC_NOME\r\n"
                                         " ORDER BY e.EMP_NOME, f.FUNC_NOME";

bool editor(const QString& file, bool opcoes)
{
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_reporteditor"));
    if (!screens::seedMonth(db.dm.Conn))
        return false;
    const int chave =
        db.dm.Conn
            .scalar(QStringLiteral("INSERT INTO dbo.Relatorios (REL_GRUPO, REL_DESCRICAO, REL_SQL) "
                                   "VALUES (1000, $1, $2) RETURNING REL_IND"),
                    {QStringLiteral("Horas trabalhadas por departamento"), QString::fromUtf8(HorasPorDepartamento)})
            .toInt();
    TTestSessao sessao;
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    TfrmRelatorioEdicao w(sessao);
    w.SetIndice(chave);
    if (opcoes) {
        Controle<QTabWidget>(w, "pcRelatorio")->setCurrentWidget(Controle<QWidget>(w, "tsOpcoes"));
    } else {
        // the employees' columns open beside the text
        auto* arvore = Controle<QTreeWidget>(w, "tvTabelas");
        const QList<QTreeWidgetItem*> f = arvore->findItems(QStringLiteral("funcionarios"), Qt::MatchExactly);
        if (!f.isEmpty()) {
            f[0]->setExpanded(true);
            arvore->scrollToItem(f[0], QAbstractItemView::PositionAtTop);
        }
    }
    return screens::save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("report-editor-sql", [](const QString& file) { return editor(file, false); });
TAVRINO_SCREEN("report-editor-options", [](const QString& file) { return editor(file, true); });
