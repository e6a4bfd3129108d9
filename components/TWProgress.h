#pragma once
// Progress of a long operation run on the UI thread: title, subtitle, four detail lines, counts,
// bar, elapsed/estimated/remaining times and Cancel. The window is application-modal: events keep
// flowing inside each step, but no other window takes input, so no second command can start on the
// one connection meanwhile. Callers poll Cancelled() after each step (read it before Finish: closing
// the window sets it too).

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmProgressoForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressoForm(QWidget* parent = nullptr);

    QString pendingSubTitle;
    QString pendingDetail[4];
    QString appTitle;
    QElapsedTimer started;
    qint64 estimateMs = 0;

    // One refresh of the shown values (the timer calls it every second).
    void Timer1Timer();
    void refresh(qint64 elapsedMs);
    // Places the value labels 50 pixels right of the widest caption.
    void layoutDetails();

    void done(int r) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The controls it builds; TWProgress, which drives the window, sets them; tests reach them by name.
    QLabel* lbTitulo;
    QLabel* lbSubTitulo;
    QLabel* lbTitDetalhe[4];
    QLabel* lbDetalhe[4];
    QLabel* lbTempoTotal;
    QLabel* lbTempoDecorrido;
    QLabel* lbTempoRestante;
    QLabel* lbTotalRegistros;
    QLabel* lbRegistrosRestantes;
    QProgressBar* PB;
    QPushButton* btCancelar;
    QTimer* Timer1;

    void closing();
    bool m_closed = false;
    QWidget* m_detailsBox;
    friend class TWProgress;
};

class TWProgress : public QObject {
    Q_OBJECT
public:
    explicit TWProgress(QObject* parent = nullptr);
    ~TWProgress() override;

    QString SubTitle() const { return m_subTitle; }
    void setSubTitle(const QString& text);
    QString CaptionTitleDetail(int i) const;  // i = 1..4
    void setCaptionTitleDetail(int i, const QString& caption);
    void setDetail(int i, const QString& value);  // pending until the next refresh

    void Start(const QString& title, int total, const QStringList& detailCaptions = {}, const QString& subTitle = {});
    void ShowForm(const QString& title, int total);
    void Step();
    // Moves the bar, then takes up to four detail values (more raise "Apenas 4 campos de detalhe permitidos").
    void StepDetails(const QStringList& values);
    void Finish();
    static bool Cancelled();

    // The open window, if any.
    static TfrmProgressoForm* form();
    // A wait hook for long database calls: keeps events flowing and answers whether Cancel was pressed.
    std::function<bool()> cancelHook() const;

    // Texts of the refresh, kept apart so they can be checked on their own.
    static QString percentText(int position, int maximum);  // "50,00%"
    static QString timeText(qint64 ms);                     // "h:nn", whole days dropped

private:
    QString m_subTitle;
    QString m_captions[4];
};
