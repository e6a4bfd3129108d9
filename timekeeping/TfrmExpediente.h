#pragma once
// What the fixed and the variable schedule editors share: the row of Expedientes bound by a form
// table, the header (code, description, hours to work), the next-day boxes of the times, the
// band pickers, the employees tab, new rows and copies, and Ok (checks, save, "dbo.expedientes" announced).

#include "BaseWindows.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QTabWidget;
class QWidget;
class TWComboBox;
class TWEdit;
class TWFormTable;
class TWHour;
class TWSessao;
class TWStringGrid;

class TfrmExpediente : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // Reads the schedule (0 = a new one). With copia the row is read, its key dropped and its
    // description becomes "Cópia de " + the old one: Ok inserts a new row.
    void Abrir(int chave, bool copia = false);
    int Chave() const;
    bool Copia() const { return m_copia; }
    // Ok: the checks (a message naming the field, nothing written), the next-day dates, the save
    // and the refresh; validate stays false when something stopped it.
    void WButtonsDialog1Ok(bool& validate);

protected:
    TWFormTable* ftExpediente = nullptr;
    TfrmExpediente(TWSessao& sessao, QWidget* parent);
    // After setupUi: the shared controls by name, the form table with its extra fields.
    void configurar(const QString& tipo, const QStringList& camposExtras);
    // A time with its next-day box.
    struct Horario {
        TWHour* hora;
        QCheckBox* proxDia;  // "+"
        QCheckBox* antDia;   // "-" (may be null)
    };
    void addHorario(TWHour* hora, QCheckBox* proxDia, QCheckBox* antDia);
    // The time as stored: 1900-01-02 with "+", else 1900-01-01; empty = 00:00.
    static QDateTime momento(const Horario& h);
    // The same moved a day back when its "-" box is set (for the ordering checks).
    static QDateTime momentoComparado(const Horario& h);
    static QString textoLongo(const QDateTime& t);

    virtual void validar() = 0;      // raises (after its message) to stop the save
    virtual void antesDeGravar() {}  // fields the window supplies
    virtual void aposLer() {}        // refreshes what follows the row

    // Stops Ok with the message and the field named; the field's tab is shown and it gets the focus.
    [[noreturn]] void recusar(const QString& mensagem, const QString& campo, QWidget* controle);

    TWSessao& m_sessao;
    QList<Horario> m_horarios;
    TWEdit* m_codigo = nullptr;
    TWEdit* m_descricao = nullptr;
    QLabel* m_horasTrab = nullptr;
    QTabWidget* m_abas = nullptr;
    TWStringGrid* m_funcionarios = nullptr;
    bool m_copia = false;

private:
    void carregarFuncionarios();
};
