#pragma once
// The file and folder dialogs of the file pickers. Tests (and scripted runs) answer them through a hook.

#include <QString>

#include <functional>

class QWidget;

struct TWFileDialogRequest {
    bool folder = false;  // a folder browser instead of the open-file dialog
    QString title;
    QString initialDir;
    QString fileName;
    QString filter;  // "Texto|*.txt|Todos os Arquivos|*.*"
    QString defaultExt;
};

// Returns the choice, or an empty text when cancelled.
QString TWRunFileDialog(QWidget* parent, const TWFileDialogRequest& req);

using TWFileDialogHook = std::function<QString(const TWFileDialogRequest&)>;
// Returns the previous hook; an empty hook shows the real dialogs.
TWFileDialogHook SetFileDialogHook(TWFileDialogHook hook);
