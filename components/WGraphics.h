#pragma once
// Drawing routines of the owner-drawn controls (lines, dashes, cut texts, gradients, recoloured
// pictures) and helper routines of string grids (clearing, selecting, export as text).
// An invalid QColor stands for "no colour".

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class TWRegistry;
class TWStringGrid;

// Lines; the painter's pen is restored afterwards.
void DrawHLine(QPainter* p, int x1, int x2, Qt::PenStyle style, const QColor& color, int y);
void DrawVLine(QPainter* p, int x, int y1, Qt::PenStyle style, const QColor& color, int y2);
// Pixels with an odd x between the ends; the pen keeps the colour.
void DrawDottedHLine(QPainter* p, int x1, int x2, const QColor& color, int y);
// Positions every step pixels from the upper end; a dash at every step-th position.
void DrawDashedVLine(QPainter* p, int y1, int y2, int step, int dashLength, const QColor& color, int x);
// The text in the rectangle moved by (dx, dy), cut with an ellipsis; "&" hides its underline.
void DrawTextEllipsis(QPainter* p, const QRect& rect, int dx, const QString& text, int dy);
int CenterTextX(QPainter* p, const QRect& rect, const QString& text);
int RightTextX(QPainter* p, const QRect& rect, const QString& text);
int FontHeight(const QFont& font);

// The colour of each line of a gradient of the given size through the colours (at least two).
QVector<QColor> GradientLineColors(int size, const QList<QColor>& colors);
void GradientFill(QPainter* p, const QRect& rect, bool horizontal, const QColor& frameColor,
                  const QList<QColor>& colors);
void ReplaceColor(QImage& image, const QColor& oldColor, const QColor& newColor);
// Transparent colour invalid: the picture's bottom-left pixel. Those pixels take the brush colour.
void DrawImageWithColors(QPainter* p, int x, int y, const QColor& newColor, const QColor& oldColor,
                         const QColor& transparentColor, QImage& image);
void DrawImageListItem(QPainter* p, int x, int y, const QColor& newColor, const QColor& oldColor,
                       const QColor& transparentColor, int index, const QList<QImage>& images);

// Grids.
void GridClearRows(TWStringGrid* grid, int fromRow = -1, int keepCol1 = -1, int keepCol2 = -1);
void WGridClearRowsExcept(TWStringGrid* grid, const QStringList& keepColumns = {}, int fromRow = -1);
// Selects rows top..bottom; with scroll, a selection below the first page ends on the last visible line.
void GridSelectRange(TWStringGrid* grid, int left, int top, int right, int bottom, bool scroll);
int GridMaxCellLength(const TWStringGrid* grid, int col, int minimum);
// Every row (titles included) as a line of cells padded to their column's longest text + 1.
QStringList GridExportLines(const TWStringGrid* grid);
// Asks for a file ("Exportar Como"), writes the lines and opens the file; false on cancel.
bool GridExportToText(TWStringGrid* grid, TWRegistry* registry, const QString& section, const QString& valueName);
