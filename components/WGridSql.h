#pragma once
// Filling grids, combos and pictures from SQL, and deleting, marking or recovering the rows a user
// selected in a grid after a Yes/No question.

#include "PgConnection.h"
#include "SqlHelpers.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QLabel;
class QProgressBar;
class QObject;
class TWStringGrid;

// Fills the grid from the query (see the column-name prefixes of SqlHelpers.h). "##" is converted and
// "/* */" comments removed before params are bound. Group rows (ColGroup >= 0) are marked as such;
// the values of the grid's ColsData columns are kept as data of each data row (RowData).
// Errors are shown, not raised (raiseErrors: raised, so the command ends there); the grid keeps what
// was filled. Returns false after an error.
bool FillGridFromSql(PgConnection& conn, const QString& sql, TWStringGrid* grid, const QString& alignments = {},
                     const QString& widths = {}, bool withTitles = true, bool sizeColumns = true,
                     bool clearFirst = true, const QVariantList& params = {}, bool raiseErrors = false);
// The same rows from a result already read, for a grid that keeps what each row stands for beside its
// cells: returns the grid row of each result row (group rows come between them).
QVector<int> FillGridFromResult(const PgResult& r, TWStringGrid* grid, bool withTitles = true, bool sizeColumns = true,
                                bool clearFirst = true);

// FillListsFromQuery into the combo's Items, ItemsValues and ItemsWork properties (TWComboBox).
void FillComboFromQuery(PgConnection& conn, QObject* combo, const QString& tableOrSql, const QString& where,
                        const QString& orderBy, const QString& extraField, const QString& valueField,
                        const QString& displayField, const QVariantList& params = {});

// QueryToStringList with a bar: shown, its maximum the row count, one step per row, hidden at the end
// (also when the query fails).
QStringList QueryToStringList(PgConnection& conn, const QString& sql, QProgressBar* bar,
                              const QVariantList& params = {});

// The keys (above 0) in column keyCol of the selected rows, in selection order.
QList<int> SelectedKeys(const TWStringGrid* grid, int keyCol);
// "Excluir o <singular> selecionado?" / "Excluir os <n> <plural> selecionados?" (verb "Recuperar", ...).
QString SelectionQuestion(const QString& verb, int n, const QString& pluralName, const QString& singularName);

// Each asks its question (nothing when no key above 0 is selected); true when done.
bool DeleteSelectedGridRows(PgConnection& conn, TWStringGrid* grid, const QString& table, const QString& message,
                            const QString& pluralName, const QString& singularName, int keyCol,
                            const QString& keyField);
bool MarkSelectedGridRows(PgConnection& conn, TWStringGrid* grid, const QString& table, int markValue,
                          const QString& pluralName, const QString& singularName, int keyCol, const QString& markField,
                          const QString& keyField);
// The question is asked outside any transaction; `desfazer` clears the dates of the keys (the
// registers' writer, which moves the employees' days with them).
bool UndoDismissalSelected(TWStringGrid* grid, int keyCol, const std::function<void(const QList<int>&)>& desfazer);
bool DeleteListedRecords(PgConnection& conn, const QStringList& keys, const QString& table, const QString& message,
                         const QString& pluralName, const QString& singularName, const QString& keyField);

// The JPEG stored in the column (found after any header bytes); a null image when none or unreadable.
QImage JpegFromBytes(const QByteArray& bytes);
// Shows it in the label (emptied when there is none).
void LoadImageFromBlobField(PgConnection& conn, const QString& table, const QString& blobField, QLabel* image,
                            const QVariant& id, const QString& keyField);
