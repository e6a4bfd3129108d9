#pragma once
// The preview window of every report: the page view with zoom, a column of page thumbnails, page
// navigation, print and print set-up, saving as PDF or as the program's own report file, and opening
// a saved file. While pages are still being generated it refuses to close.

#include "WReport.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QStatusBar;
class QToolBar;

class TWPreview : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { FitPage, FitWidth, Percent };
    enum class SaveFormat { Pdf, Report };

    explicit TWPreview(QWidget* parent = nullptr);
    ~TWPreview() override;

    // Shows a finished report.
    void SetReport(WReport report);
    // Shows a report laid out page by page on demand: only the pages on screen are held, and
    // printing and saving lay the pages out again as they are written.
    void SetSource(std::shared_ptr<WReportSource> source);
    // The pages shown; a report laid out on demand is laid out in full for this (and kept).
    const WReport& Report() const;

    // Pages produced while the window is open: BeginGeneration, AddPage..., EndGeneration.
    void BeginGeneration(const QString& title);
    void AddPage(const WReportPage& page);
    void SetProgress(int percent);
    void EndGeneration();
    bool IsGenerating() const { return m_generating; }

    int PageCount() const { return m_source ? m_source->pageCount() : int(m_report.pages.size()); }
    int CurrentPage() const { return m_page; }
    int LastPage() const;
    void GoToPage(int page);
    void FirstPage() { GoToPage(1); }
    void PreviousPage() { GoToPage(m_page - 1); }
    void NextPage() { GoToPage(m_page + 1); }
    void LastPageGo() { GoToPage(LastPage()); }
    // The page box's Enter: its number, or 1 when not above 0 or beyond the last page.
    void GoToTypedPage(const QString& text);

    void SetZoom(Zoom mode, int percent = 100);
    Zoom ZoomMode() const { return m_zoomMode; }
    double Scale() const { return m_scale; }

    // The format the name asks for; a name without extension gets the one of the chosen filter
    // (the first filter means PDF; no filter, the report file).
    static SaveFormat SaveFormatFor(QString& fileName, int filterIndex);
    void SaveTo(const QString& fileName, int filterIndex = -1);
    void LoadFrom(const QString& fileName);
    bool LoadedFromFile() const { return m_loaded; }

    // Status texts.
    QString PageText() const;
    QString ProgressText() const;
    QString TitleText() const;

    // Commands of the toolbar (named as in the window's layout).
    QAction* action(const QString& name) const;

    static constexpr const char* ReportExtension = "hrp";

signals:
    void CancelRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;

private:
    void buildUi();
    void refresh();  // page view and status
    void rebuildThumbnails();
    void fillThumbnails();  // the icons of the thumbnails in sight
    QImage pageImage(int index, double scale) const;
    double thumbScale() const;
    QIcon blankThumbnail() const;
    void updateCommands();
    void updateStatus();
    void scrollStep(bool down);
    void printReport();
    void printSetup();
    void saveReport();
    void loadReport();
    bool handleKey(QKeyEvent* e);

    WReport m_report;
    std::shared_ptr<WReportSource> m_source;
    mutable std::unique_ptr<WReport> m_full;  // the source's pages, once Report() asked for them
    QPrinter m_printer;
    int m_page = 1;
    int m_lastProgress = 0;
    QString m_progressText;
    bool m_generating = false;
    bool m_loaded = false;
    bool m_syncing = false;
    Zoom m_zoomMode = Zoom::FitPage;
    int m_percent = 100;
    double m_scale = 1.0;

    QToolBar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageView = nullptr;
    QListWidget* m_thumbs = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_panelProgress = nullptr;
    QLabel* m_panelPage = nullptr;
    QLabel* m_panelTitle = nullptr;
    QLineEdit* m_edPagina = nullptr;
};
