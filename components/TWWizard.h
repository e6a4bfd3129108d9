#pragma once
// The button bar of the step-by-step windows: "< Recuar" walks back the path actually taken,
// "Avançar >" validates the current page and goes on (notebook order or the Pages order),
// "Concluir" steps through the remaining pages and finishes, "Cancelar" cancels.
// A validation handler stops a step by throwing (WError shows its message, ShowError aborts quietly).

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;

class TWWizard : public QWidget {
    Q_OBJECT
public:
    explicit TWWizard(QWidget* parent = nullptr);

    QStackedWidget* Notebook() const { return m_notebook; }
    void setNotebook(QStackedWidget* notebook);
    int Page() const;
    void setPage(int page) { SetPage(page); }
    QStringList Pages() const { return m_pages; }
    void setPages(const QStringList& pages) { m_pages = pages; }

    bool NextEnabled() const;
    void setNextEnabled(bool v);
    bool PreviousEnabled() const;
    void setPreviousEnabled(bool v);
    bool FinishEnabled() const;
    void setFinishEnabled(bool v);

    QString CaptionAvancar() const;
    void setCaptionAvancar(const QString& caption);
    QString CaptionFinish() const;
    void setCaptionFinish(const QString& caption);
    QString CaptionCancel() const;
    void setCaptionCancel(const QString& caption);
    bool GotoEndOnFinish() const { return m_gotoEndOnFinish; }
    void setGotoEndOnFinish(bool v) { m_gotoEndOnFinish = v; }
    bool FormIsModal() const { return m_formIsModal; }
    void setFormIsModal(bool v) { m_formIsModal = v; }
    const QVector<int>& history() const { return m_history; }

    QPushButton* btRecuar() const { return m_prev; }
    QPushButton* btAvancar() const { return m_next; }
    QPushButton* btConcluir() const { return m_finish; }
    QPushButton* btCancelar() const { return m_cancel; }

    std::function<void(int& currentPage, int& nextPage)> OnValidatePage;
    std::function<void(int page)> OnPageChanged;
    std::function<void()> OnFinished;
    std::function<void()> OnCancel;

    // Shows page P and sets the enabled states.
    void SetPage(int page);
    // The window's own jump: the current page joins the back history unless already there.
    void GotoPage(int page);

    // What the buttons do; errors of the handlers propagate (the buttons' clicks catch them).
    void Next();
    void Previous();
    void Finish();
    void Cancel();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void layoutButtons();
    void captionWidth(QPushButton* b);

    QStackedWidget* m_notebook = nullptr;
    QStringList m_pages;
    QVector<int> m_history;
    bool m_gotoEndOnFinish = true;
    bool m_formIsModal = false;
    QPushButton* m_prev;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
};
