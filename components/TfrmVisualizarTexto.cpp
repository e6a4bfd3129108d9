#include "TfrmVisualizarTexto.h"
#include "ui_TfrmVisualizarTexto.h"

#include "WCodec.h"
#include "WErrors.h"
#include "WFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringDecoder>

QString TextoArquivoTexto(const QByteArray& bytes)
{
    // stateless: bytes cut at the end of the file count as an error too
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Decode1252(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

TfrmVisualizarTexto::TfrmVisualizarTexto(QWidget* parent) : TWForm(parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmVisualizarTexto"));
    resize(820, 560);
    // fixed-width records are read by their columns
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    ui.mmTexto->setFont(font);
    ui.mmTexto->setReadOnly(true);
    ui.mmTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(ui.btFechar, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmVisualizarTexto::Carregar(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString()));
    m_arquivo = QFileInfo(path).absoluteFilePath();
    ui.mmTexto->setPlainText(TextoArquivoTexto(f.readAll()));
    setWindowTitle(QFileInfo(path).fileName());
    ui.lbArquivo->setText(QDir::toNativeSeparators(m_arquivo));
}

TfrmVisualizarTexto* MostrarArquivoTexto(const QString& path, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeModalWidget();
    auto* w = new TfrmVisualizarTexto(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    try {
        w->Carregar(path);
    } catch (...) {
        delete w;
        throw;
    }
    w->show();
    w->raise();
    return w;
}

void AbrirArquivoTexto(const QString& path, QWidget* parent)
{
    if (!OpenDocument(path))
        MostrarArquivoTexto(path, parent);
}

void InstallTextViewer()
{
    SetTextViewerHandler([](const QString& path) { return MostrarArquivoTexto(path) != nullptr; });
}
