#include "TfrmBackup.h"

#include "DatabaseAdmin.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWRegistry.h"
#include "TfrmLogin.h"
#include "WDialogs.h"
#include "WFileDialogs.h"
#include "WFiles.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("Backup");
}

TfrmBackup::TfrmBackup(PgConnection& conn, const TWRegistry& registry, const QString& server, const QString& database,
                       QWidget* parent)
    : TfrmDialogo_Parent(parent), m_conn(conn), m_registry(registry), m_database(database)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    lbTitulo->setText(QStringLiteral("Central de Backup"));
    auto* box = new QVBoxLayout(clientArea());
    auto* info = new QFormLayout;
    box->addLayout(info);
    lbServidor = new QLabel(server, clientArea());
    lbServidor->setObjectName(QStringLiteral("lbServidor"));
    lbServidor->setTextFormat(Qt::PlainText);
    lbDatabase = new QLabel(database, clientArea());
    lbDatabase->setObjectName(QStringLiteral("lbDatabase"));
    lbDatabase->setTextFormat(Qt::PlainText);
    lbEspaco = new QLabel(clientArea());
    lbEspaco->setObjectName(QStringLiteral("lbEspaco"));
    info->addRow(QStringLiteral("Servidor"), lbServidor);
    info->addRow(QStringLiteral("Database"), lbDatabase);
    info->addRow(QStringLiteral("Espaço usado"), lbEspaco);
    box->addWidget(new QLabel(QStringLiteral("Caminho do backup nesta máquina"), clientArea()));
    edCaminhoLocal = new QLineEdit(clientArea());
    edCaminhoLocal->setObjectName(QStringLiteral("edCaminhoLocal"));
    box->addWidget(edCaminhoLocal);
    lbSelecioneLocal = new TLinkLabel(QColor(0, 0, 200), clientArea());
    lbSelecioneLocal->setObjectName(QStringLiteral("lbSelecioneLocal"));
    lbSelecioneLocal->setText(QStringLiteral("Selecione o Local"));
    lbSelecioneLocal->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    box->addWidget(lbSelecioneLocal);
    btBackup = new QPushButton(QStringLiteral("Realizar Backup"), clientArea());
    btBackup->setObjectName(QStringLiteral("btBackup"));
    btRestaurar = new QPushButton(QStringLiteral("Restaurar Backup"), clientArea());
    btRestaurar->setObjectName(QStringLiteral("btRestaurar"));
    box->addWidget(btBackup);
    box->addWidget(btRestaurar);
    box->addStretch();
    WButtonsDialog1->setOkVisible(false);
    WButtonsDialog1->setCaptionCancel(QStringLiteral("Fechar"));
    resize(460, 380);

    edCaminhoLocal->setText(m_registry.ReadValue(Section, QStringLiteral("Caminho local")));
    if (m_conn.isOpen())
        lbEspaco->setText(m_conn.scalar(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))")).toString());

    OnSelectBackupFile = [this](const QString& folder) {
        QString file;
        if (!OpenFileDialog(folder, QStringLiteral("Localização do arquivo de backup"), QStringLiteral("bak"), file,
                            QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*"), this))
            return QString();
        return file;
    };
    connect(lbSelecioneLocal, &TLinkLabel::clicked, this, [this] {
        QString folder = edCaminhoLocal->text();
        if (BrowseForFolder(this, folder, QStringLiteral("Selecione o caminho")))
            edCaminhoLocal->setText(folder);
    });
    connect(btBackup, &QPushButton::clicked, this, [this] { GuardedCall([this] { btBackupClick(); }); });
    connect(btRestaurar, &QPushButton::clicked, this, [this] { GuardedCall([this] { btRestaurarClick(); }); });
}

TfrmBackup::~TfrmBackup()
{
    m_registry.WriteValue(Section, QStringLiteral("Local servidor sql"), QStringLiteral("0"));
    m_registry.WriteValue(Section, QStringLiteral("Caminho local"), edCaminhoLocal->text());
}

void TfrmBackup::btBackupClick()
{
    const QString folder = edCaminhoLocal->text().trimmed();
    if (folder.isEmpty())
        ShowErrorFocus(QStringLiteral("Caminho de backup não definido"), edCaminhoLocal);
    LastBackupFile = BackupDatabase(m_conn.params(), IncludeTrailingPathDelimiter(folder) + m_database + QStringLiteral(".bak"));
    ShowMessageFocus(QStringLiteral("Backup Finalizado"));
}

void TfrmBackup::btRestaurarClick()
{
    const QString path = edCaminhoLocal->text().trimmed();
    if (path.isEmpty())
        ShowErrorFocus(QStringLiteral("Caminho de backup não definido"), edCaminhoLocal);
    // A path that does not end in "/" names the file itself.
    QString file = path;
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        file = OnSelectBackupFile ? OnSelectBackupFile(IncludeTrailingPathDelimiter(path)) : QString();
    if (file.isEmpty())
        return;
    RestoreDatabase(&m_conn, m_conn.params(), file);
    ShowMessageFocus(QStringLiteral("Backup Restaurado"));
}

void ShowBackupDialog(PgConnection& conn, const TWRegistry& registry, const QString& server, const QString& database)
{
    TfrmBackup w(conn, registry, server, database, MainForm());
    w.exec();
}
