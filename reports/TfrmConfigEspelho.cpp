#include "TfrmConfigEspelho.h"
#include "ui_TfrmConfigEspelho.h"

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWFormTable.h"

TfrmConfigEspelho::TfrmConfigEspelho(PgConnection& conn, int grupo, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_grupo(grupo)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmConfigEspelho"));
    setWindowTitle(QStringLiteral("Configuração"));
    setTituloVista(QStringLiteral("Espelho de Ponto"));
    resize(400, 300);

    // the layout column is no flag (1 or 2): the window reads and writes it itself
    ftConfig = new TWFormTable(this);
    ftConfig->setObjectName(QStringLiteral("ftConfig"));
    ftConfig->setConnection(&conn);
    ftConfig->setTable(QStringLiteral("Config"));
    ftConfig->setTagField(QStringLiteral("CFG_IND"));
    ftConfig->setFields({QStringLiteral("CFG_GRUPO"), QStringLiteral("CFG_ESPELHO_TIPO")});
    ftConfig->OnBeforeNew = [this] {
        ui.rbPortaria->setChecked(true);
        ui.ckExibirResultados->setChecked(true);
        ui.ckExibirVariaveis->setChecked(true);
        ui.ckDoisPorFolha->setChecked(false);
        AtualizarPagina();
    };
    ftConfig->OnAfterReadTable = [this] {
        if (ftConfig->GetFieldValue(QStringLiteral("CFG_ESPELHO_TIPO")).trimmed() == QLatin1String("2"))
            ui.rbHorvane->setChecked(true);
        else
            ui.rbPortaria->setChecked(true);
        AtualizarPagina();
    };
    ftConfig->OnBeforeSave = [this] {
        ftConfig->SetFieldValue(QStringLiteral("CFG_GRUPO"), QString::number(m_grupo));
        ftConfig->SetFieldValue(QStringLiteral("CFG_ESPELHO_TIPO"),
                                ui.rbHorvane->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
    };

    connect(ui.rbPortaria, &QAbstractButton::clicked, this, [this] { AtualizarPagina(); });
    connect(ui.rbHorvane, &QAbstractButton::clicked, this, [this] { AtualizarPagina(); });
    AtualizarPagina();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

int TfrmConfigEspelho::ChaveConfig(PgConnection& conn, int grupo)
{
    const PgValue v = conn.scalar(
        QStringLiteral("SELECT cfg_ind FROM dbo.config WHERE cfg_grupo = $1 ORDER BY cfg_ind LIMIT 1"), {grupo});
    return v.isNull() ? 0 : v.toInt();
}

void TfrmConfigEspelho::SetIndice(int key) { ftConfig->setIndice(key); }

void TfrmConfigEspelho::AtualizarPagina() { ui.pcTipo->setCurrentIndex(ui.rbHorvane->isChecked() ? 1 : 0); }

void TfrmConfigEspelho::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    ftConfig->Save();
    validate = true;
}
