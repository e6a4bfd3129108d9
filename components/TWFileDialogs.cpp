#include "TWFileDialogs.h"

#include "WFileDialogs.h"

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
    if (req.folder) {
        QString folder = req.fileName.isEmpty() ? req.initialDir : req.fileName;
        return BrowseForFolder(parent, folder, req.title) ? folder : QString();
    }
    QString name = req.fileName;
    return OpenFileDialog(req.initialDir, req.title, req.defaultExt, name, req.filter, parent) ? name : QString();
}
