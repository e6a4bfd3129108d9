/*
 * Shows the state of a running download and carries the user's cancel back to the code that is
 * downloading. That code calls Progresso repeatedly; it times the current file, has Mostrar fill
 * the labels and returns false once reject has set the flag. Nothing here stops a transfer itself,
 * so the caller has to heed that result.
 */
#include "TfrmBaixando.h"

#include "ui_frmBaixando.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
// Units step by 1024 and the decimal mark is Brazilian: 1536 gives "1,5 KB", 500 gives "500
// bytes".
QString bytes(double n)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (n >= 1024.0 * 1024.0)
        return br.toString(n / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    if (n >= 1024.0)
        return br.toString(n / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return br.toString(qint64(n)) + QStringLiteral(" bytes");
}
// Hours are not wrapped at a day: 90061 seconds give "25:01:01".
QString duration(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

TfrmBaixando::TfrmBaixando(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmBaixando>())
{
    ui->setupUi(this);
    ui->barProgresso->setRange(0, 100);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &TfrmBaixando::reject);
}

TfrmBaixando::~TfrmBaixando() = default;

// Esc and closing the window also arrive here; QDialog::reject is not called, so they cancel
// without hiding it.
void TfrmBaixando::reject()
{
    // the window stays up until the download loop sees the cancel and the updater ends
    m_cancelado = true;
    ui->btnCancelar->setEnabled(false);
}

bool TfrmBaixando::Progresso(const QString& file, const QString& from, const QString& to, qint64 received, qint64 total)
{
    // A new file name restarts the clock, so rate and time left are averages over the current file
    // alone.
    if (file != m_arquivo || !m_relogio.isValid()) {
        m_arquivo = file;
        m_relogio.start();
    }
    Mostrar(file, from, to, received, total, m_relogio.elapsed());
    // Lets a click on the cancel button through while the caller's loop holds the thread, so the
    // flag is read after it.
    QCoreApplication::processEvents();
    return !m_cancelado;
}

void TfrmBaixando::Mostrar(const QString& file, const QString& from, const QString& to, qint64 received, qint64 total,
                           qint64 elapsedMs)
{
    ui->lblArquivo->setText(file);
    ui->lblDe->setText(from);
    ui->lblPara->setText(to);
    const bool known = total > 0;
    ui->barProgresso->setValue(known ? int(qMin<qint64>(100, received * 100 / total)) : 0);
    const double rate = elapsedMs > 0 ? double(received) * 1000.0 / double(elapsedMs) : 0.0;
    ui->lblTaxa->setText(rate > 0 ? bytes(rate) + QStringLiteral("/s") : QString());
    // The time left is rounded up by adding 0.999 before truncating: 1500 bytes left at 1000 per
    // second give 2 seconds.
    if (known && received >= total)
        ui->lblTempo->setText(duration(0));
    else if (known && rate > 0)
        ui->lblTempo->setText(duration(qint64(double(total - received) / rate + 0.999)));
    else
        ui->lblTempo->clear();
    ui->lblEstado->setText(known && received >= total ? QStringLiteral("Completo") : QStringLiteral("Baixando"));
}
