#include "TfrmConfigEspelho.h"

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWFormTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmConfigEspelho::TfrmConfigEspelho(PgConnection& conn, int grupo, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_grupo(grupo)
{
    setObjectName(QStringLiteral("frmConfigEspelho"));
    setWindowTitle(QStringLiteral("Configuração"));
    lbTituloVista->setText(QStringLiteral("Espelho de Ponto"));

    QWidget* c = clientArea();
    auto* lay = new QVBoxLayout(c);
    lay->setContentsMargins(12, 8, 12, 8);
    gbTipo = new QGroupBox(QStringLiteral("Tipo do Espelho"), c);
    gbTipo->setObjectName(QStringLiteral("gbTipo"));
    auto* tl = new QHBoxLayout(gbTipo);
    // The layout column is no flag (1 or 2): the window reads and writes it itself.
    rbPortaria = new TWRadioButton(QStringLiteral("Portaria 1510"), gbTipo);
    rbPortaria->setObjectName(QStringLiteral("rbPortaria"));
    rbHorvane = new TWRadioButton(QStringLiteral("Horvane 3"), gbTipo);
    rbHorvane->setObjectName(QStringLiteral("rbHorvane"));
    tl->addWidget(rbPortaria);
    tl->addWidget(rbHorvane);
    tl->addStretch();
    lay->addWidget(gbTipo);

    pcTipo = new QStackedWidget(c);
    pcTipo->setObjectName(QStringLiteral("pcTipo"));
    auto* p1 = new QWidget(pcTipo);
    auto* l1 = new QVBoxLayout(p1);
    ckExibirResultados = new TWCheckBox(QStringLiteral("Exibir Resultados"), p1);
    ckExibirResultados->setObjectName(QStringLiteral("ckExibirResultados"));
    ckExibirResultados->setTagField(QStringLiteral("CFG_ESPELHO_EXIBIR_RESULTADOS"));
    ckExibirVariaveis = new TWCheckBox(QStringLiteral("Exibir Variáveis"), p1);
    ckExibirVariaveis->setObjectName(QStringLiteral("ckExibirVariaveis"));
    ckExibirVariaveis->setTagField(QStringLiteral("CFG_ESPELHO_EXIBIR_VARIAVEIS"));
    l1->addWidget(ckExibirResultados);
    l1->addWidget(ckExibirVariaveis);
    l1->addStretch();
    auto* p2 = new QWidget(pcTipo);
    auto* l2 = new QVBoxLayout(p2);
    ckDoisPorFolha = new TWCheckBox(QStringLiteral("Imprimir dois espelhos na mesma página"), p2);
    ckDoisPorFolha->setObjectName(QStringLiteral("ckDoisPorFolha"));
    ckDoisPorFolha->setTagField(QStringLiteral("CFG_ESPELHO_DOIS_POR_FOLHA"));
    l2->addWidget(ckDoisPorFolha);
    l2->addStretch();
    pcTipo->addWidget(p1);
    pcTipo->addWidget(p2);
    lay->addWidget(pcTipo);
    lay->addStretch();
    resize(400, 300);

    ftConfig = new TWFormTable(this);
    ftConfig->setObjectName(QStringLiteral("ftConfig"));
    ftConfig->setConnection(&conn);
    ftConfig->setTable(QStringLiteral("Config"));
    ftConfig->setTagField(QStringLiteral("CFG_IND"));
    ftConfig->setFields({QStringLiteral("CFG_GRUPO"), QStringLiteral("CFG_ESPELHO_TIPO")});
    ftConfig->OnBeforeNew = [this] {
        rbPortaria->setChecked(true);
        ckExibirResultados->setChecked(true);
        ckExibirVariaveis->setChecked(true);
        ckDoisPorFolha->setChecked(false);
        AtualizarPagina();
    };
    ftConfig->OnAfterReadTable = [this] {
        if (ftConfig->GetFieldValue(QStringLiteral("CFG_ESPELHO_TIPO")).trimmed() == QLatin1String("2"))
            rbHorvane->setChecked(true);
        else
            rbPortaria->setChecked(true);
        AtualizarPagina();
    };
    ftConfig->OnBeforeSave = [this] {
        ftConfig->SetFieldValue(QStringLiteral("CFG_GRUPO"), QString::number(m_grupo));
        ftConfig->SetFieldValue(QStringLiteral("CFG_ESPELHO_TIPO"), rbHorvane->isChecked() ? QStringLiteral("2")
                                                                                         : QStringLiteral("1"));
    };

    connect(rbPortaria, &QAbstractButton::clicked, this, [this] { AtualizarPagina(); });
    connect(rbHorvane, &QAbstractButton::clicked, this, [this] { AtualizarPagina(); });
    rbPortaria->setChecked(true);
    AtualizarPagina();
    WButtonsDialog1->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

int TfrmConfigEspelho::ChaveConfig(PgConnection& conn, int grupo)
{
    const PgValue v = conn.scalar(QStringLiteral("SELECT cfg_ind FROM dbo.config WHERE cfg_grupo = $1 ORDER BY cfg_ind LIMIT 1"),
                                  {grupo});
    return v.isNull() ? 0 : v.toInt();
}

void TfrmConfigEspelho::SetIndice(int key) { ftConfig->setIndice(key); }

void TfrmConfigEspelho::AtualizarPagina() { pcTipo->setCurrentIndex(rbHorvane->isChecked() ? 1 : 0); }

void TfrmConfigEspelho::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    ftConfig->Save();
    validate = true;
}
