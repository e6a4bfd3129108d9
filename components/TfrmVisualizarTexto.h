#pragma once
// A text file shown in a window of the program, read-only, in a fixed-width font: the payroll file,
// the legal files and the run logs, when the desktop has no viewer for them. The encoding is read
// from the file's bytes: UTF-8 when they are valid UTF-8, else Windows-1252 (what the exchanged
// files use). Modeless; frees itself when closed.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <QByteArray>
#include <QString>

namespace Ui {
class frmVisualizarTexto;
}  // namespace Ui

// The text of a file's bytes as described above (a UTF-8 byte order mark dropped); CR LF and lone
// CR end lines as LF.
QString TextoArquivoTexto(const QByteArray& bytes);

class TfrmVisualizarTexto : public TWForm {
    Q_OBJECT
public:
    explicit TfrmVisualizarTexto(QWidget* parent = nullptr);

    // Reads the file; raises WError when it cannot be read.
    void Carregar(const QString& path);
    QString Arquivo() const { return m_arquivo; }

private:
    TUiForm<Ui::frmVisualizarTexto> m_uiForm;
    Ui::frmVisualizarTexto& ui = *m_uiForm;
    QString m_arquivo;
};

// Shows the file in a new viewer window and returns it. Without a parent, a dialog running modally
// becomes its parent, so the viewer can be used while that dialog stays open.
TfrmVisualizarTexto* MostrarArquivoTexto(const QString& path, QWidget* parent = nullptr);
// Opens the file with the desktop's viewer, or in the program's own when the desktop has none.
void AbrirArquivoTexto(const QString& path, QWidget* parent = nullptr);
// Makes the program's viewer the fallback of OpenInNotepad (run logs, exported files).
void InstallTextViewer();
