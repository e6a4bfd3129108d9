#include "TWFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
TWFileDialogHook& hookRef()
{
    static TWFileDialogHook hook;
    return hook;
}
}  // namespace

TWFileDialogHook SetFileDialogHook(TWFileDialogHook hook)
{
    TWFileDialogHook old = std::move(hookRef());
    hookRef() = std::move(hook);
    return old;
}

QString TWRunFileDialog(QWidget* parent, const TWFileDialogRequest& req)
{
    if (hookRef())
        return hookRef()(req);
    if (req.folder)
        return QFileDialog::getExistingDirectory(parent, req.title, req.fileName.isEmpty() ? req.initialDir : req.fileName);
    QFileDialog dlg(parent, req.title);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(req.filter);
    dlg.setDefaultSuffix(req.defaultExt);
    if (!req.initialDir.isEmpty())
        dlg.setDirectory(req.initialDir);
    if (!req.fileName.isEmpty())
        dlg.selectFile(QFileInfo(req.fileName).fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}
