#include "TfrmBackup.h"
#include "ui_TfrmBackup.h"

#include "DatabaseAdmin.h"
#include "PgConnection.h"
#include "TLinkLabel.h"
#include "TWButtonsDialog.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "WDialogs.h"
#include "WFileDialogs.h"
#include "WFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("Backup");
}

TfrmBackup::TfrmBackup(PgConnection& conn, const TWRegistry& registry, const QString& server, const QString& database,
                       QWidget* parent)
    : TfrmDialogo_Parent(parent), m_conn(conn), m_registry(registry), m_database(database)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    setTitulo(QStringLiteral("Central de Backup"));
    ui.lbServidor->setText(server);
    ui.lbDatabase->setText(database);
    buttons()->setOkVisible(false);
    buttons()->setCaptionCancel(QStringLiteral("Fechar"));
    resize(460, 380);

    ui.edCaminhoLocal->setText(m_registry.ReadValue(Section, QStringLiteral("Caminho local")));
    if (m_conn.isOpen())
        ui.lbEspaco->setText(
            m_conn.scalar(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))")).toString());

    OnSelectBackupFile = [this](const QString& folder) {
        QString file;
        if (!OpenFileDialog(folder, QStringLiteral("Localização do arquivo de backup"), QStringLiteral("bak"), file,
                            QStringLiteral("Arquivos de Backup|*.bak|Todos os Arquivos|*.*"), this))
            return QString();
        return file;
    };
    connect(ui.lbSelecioneLocal, &TLinkLabel::clicked, this, [this] {
        QString folder = ui.edCaminhoLocal->text();
        if (BrowseForFolder(this, folder, QStringLiteral("Selecione o caminho")))
            ui.edCaminhoLocal->setText(folder);
    });
    connect(ui.btBackup, &QPushButton::clicked, this, [this] { GuardedCall([this] { btBackupClick(); }); });
    connect(ui.btRestaurar, &QPushButton::clicked, this, [this] { GuardedCall([this] { btRestaurarClick(); }); });
}

TfrmBackup::~TfrmBackup()
{
    m_registry.WriteValue(Section, QStringLiteral("Local servidor sql"), QStringLiteral("0"));
    m_registry.WriteValue(Section, QStringLiteral("Caminho local"), ui.edCaminhoLocal->text());
}

void TfrmBackup::btBackupClick()
{
    const QString folder = ui.edCaminhoLocal->text().trimmed();
    if (folder.isEmpty())
        ShowErrorFocus(QStringLiteral("Caminho de backup não definido"), ui.edCaminhoLocal);
    LastBackupFile =
        BackupDatabase(m_conn.params(), IncludeTrailingPathDelimiter(folder) + m_database + QStringLiteral(".bak"));
    // a second backup into the folder gets a numbered name: the clerk is told which one
    ShowMessageFocus(QStringLiteral("Backup Finalizado\n") + QDir::toNativeSeparators(LastBackupFile));
}

void TfrmBackup::btRestaurarClick()
{
    // the restore replaces every department's rows: not for a session bound to one
    bool vinculada = false;
    for (const auto& [nome, valor] : m_conn.params().sessionSettings)
        vinculada = vinculada || (nome == DepartamentoDaSessao && !valor.isEmpty());
    if (vinculada)
        ShowError(QStringLiteral("A restauração substitui os dados de todos os departamentos; um usuário vinculado a "
                                 "um departamento não pode executá-la."));
    const QString path = ui.edCaminhoLocal->text().trimmed();
    if (path.isEmpty())
        ShowErrorFocus(QStringLiteral("Caminho de backup não definido"), ui.edCaminhoLocal);
    // A path that does not end in "/" names the file itself.
    QString file = path;
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        file = OnSelectBackupFile ? OnSelectBackupFile(IncludeTrailingPathDelimiter(path)) : QString();
    if (file.isEmpty())
        return;
    // the live database is replaced: asked once (a missing file is refused by the restore itself)
    if (QFileInfo(file).isFile() && !ShowQuestion(PerguntaRestaurarBackup(file, m_database)))
        return;
    RestoreDatabase(&m_conn, m_conn.params(), file);
    ShowMessageFocus(QStringLiteral("Backup Restaurado"));
}

QString PerguntaRestaurarBackup(const QString& arquivo, const QString& banco)
{
    const QFileInfo f(arquivo);
    return QStringLiteral("Restaurar o backup %1 de %2 sobre o banco de dados %3? Os dados atuais serão substituídos.")
        .arg(f.fileName(), f.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm")), banco);
}

void ShowBackupDialog(PgConnection& conn, const TWRegistry& registry, const QString& server, const QString& database)
{
    TfrmBackup w(conn, registry, server, database, MainForm());
    w.exec();
}
