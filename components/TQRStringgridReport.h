#pragma once
// Printing a string grid with its current content: a page header (title, subtitle, date and time,
// page number), a title row over a silver band, one band per grid row with its cells formatted by the
// column codes, group and total rows in 12 pt, laid out on pages that go to the preview.

#include "WReport.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;
class TWStringGrid;

class TQRStringgridReport {
public:
    QPointer<TWStringGrid> StringGrid;  // cleared when the grid goes away
    QString ReportTitle;
    bool ReportTitleDate = true;
    bool PrintGridLines = true;
    QDateTime Now;  // time printed in the header; empty = the current time

    // Builds the pages; false (nothing built) without a grid.
    bool BuildReport(const QString& subtitulo);
    const WReport& Report() const { return m_report; }
    WReport takeReport() { return std::move(m_report); }

    // Printed width of a column: its width, 0 for width 0 or code "-".
    int PrintedWidth(int col) const;
    // Sum of the printed widths.
    int CalcularLarguraStringGrid() const;
    // The widths the columns print with: each at least as wide as its title and, for a column of
    // figures (hours, numbers, dates), its widest figure. When the page is too narrow they are
    // narrowed in proportion to what they have beyond what they hold, then the titles give way, then
    // the texts; a figure is never cut.
    QVector<int> PrintedWidths() const;
    // The text a cell prints with a column code (with the blank the right-justified codes add).
    static QString PrintedText(QChar code, const QString& cell);
    // Height of the page-header band (titles row included).
    double HeaderHeight() const { return m_headerHeight; }

private:
    void newPage(const QString& subtitulo);
    int largura(int col) const { return col < m_larguras.size() ? m_larguras[col] : 0; }
    WReport m_report;
    QVector<int> m_larguras;
    double m_headerHeight = 0;
    double m_y = 0;
};

// Prints the grid with a title and a subtitle through the preview window (modal). False when there
// was nothing to print.
bool ImprimirGrade(TWStringGrid* grid, const QString& titulo, const QString& subtitulo, QWidget* parent = nullptr);
