#pragma once
// The updater's download window: the file being fetched, where from and where to, the progress, the
// transfer rate and the time left, and "Cancelar", which stops the update before anything is installed.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <memory>

namespace Ui {
class frmBaixando;
}

class TfrmBaixando : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaixando(QWidget* parent = nullptr);
    ~TfrmBaixando() override;

    // Shows the state of a download, timed from its first report; false once "Cancelar" was pressed.
    // Fits upd::TDownloadProgress.
    bool Progresso(const QString& file, const QString& from, const QString& to, qint64 received, qint64 total);
    // The same with the time since the file's download began, in milliseconds.
    void Mostrar(const QString& file, const QString& from, const QString& to, qint64 received, qint64 total,
                 qint64 elapsedMs);
    bool Cancelado() const { return m_cancelado; }

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::frmBaixando> ui;
    QElapsedTimer m_relogio;
    QString m_arquivo;
    bool m_cancelado = false;
};
