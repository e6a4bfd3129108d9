/*
 * Runs the file or folder dialog in place of a panel and takes the choice as the edit's text; an
 * empty choice changes nothing and signals nothing.
 */
#include "TWComboFile.h"

#include "TWFileDialogs.h"

#include <QFileInfo>

TWComboFile::TWComboFile(QWidget* parent) : TWComboEdit(parent) {}

void TWComboFile::openCombo()
{
    TWFileDialogRequest req;
    req.folder = m_type == dtDir;
    req.title = QStringLiteral("Selecione o Arquivo");
    req.fileName = fileName();
    req.filter = m_filter;
    req.defaultExt = m_defaultExt;
    // A file already named starts the dialog in its own folder.
    req.initialDir = (!req.folder && !fileName().isEmpty()) ? QFileInfo(fileName()).absolutePath() : m_initialDir;
    const QString choice = TWRunFileDialog(this, req);
    if (choice.isEmpty())
        return;
    setFileName(choice);
    markChangedByUser();
    emit OnAfterSelectFile();
}

QVariant TWComboFile::fieldValue() const
{
    const QString t = text();
    return t.isEmpty() ? QVariant() : QVariant(t);
}
