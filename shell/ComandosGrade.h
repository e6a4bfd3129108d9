#pragma once
// The commands of the main window's punch grid: its context menu's and the grid's items of the menus
// and tool bars (typing and disregarding punches, day edits, observations, justifying, closing days,
// alternative schedules, the hour bank from the grid, reprocessing). The handler owns their actions,
// each with its right; a command reads only the selection (asked of the window when it runs) and the
// session, asks its question, writes through TComandosApontamento and TEdicaoDia or opens its window,
// and announces what it wrote through the session's notifier, on which the main window, like every
// other window, shows it again. The window places the actions by name.
#include "ItemFuncionario.h"
#include "Selecao.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class TWSessao;

class TComandosGrade : public QObject {
    Q_OBJECT
public:
    TComandosGrade(TWSessao& sessao, std::function<TSelecao()> selecao, QObject* parent = nullptr);

    // The commands' actions, in the order of their table, and one by its object name (nullptr: none of
    // them).
    const QList<QAction*>& Acoes() const { return m_acoes; }
    QAction* Acao(const QString& name) const { return m_porNome.value(name); }
    // Runs the command as its action does, after its rights (a refusal raises WAbort); false when the
    // name is no command of the grid.
    bool Executar(const QString& name);

    // The right the context menu needs to open at all: refused with the login's message (WAbort).
    void VerificarMenu() const;
    // The items of the context menu for the selection: shown, hidden and captioned.
    void PrepararMenu(const TSelecao& selecao);
    // The captions and visibility that follow the grid's selection (the observation and overtime
    // commands of the employee menu).
    void SelecaoAlterada(const TSelecao& selecao);
    // A grid just filled, nothing selected: the observation commands wait for a row.
    void SemSelecao();

    // The employees a command works on: date mode the grid's selected employees, employee mode the
    // selected employees of the list, or the employee shown when none is selected there.
    TListaFuncionarios FuncionariosComando(const TSelecao& selecao) const;

    // The text asked by the grid commands (a modal input box); tests replace it.
    std::function<QString(const QString& caption, const QString& message, const QString& defaultText)> PerguntarTexto;

private:
    struct TComando;
    void criar(const TComando& c);
    QAction* acao(const char* name) const;
    // Tells every window, the main one included, what a command wrote.
    void anunciar(const QStringList& tabelas) const;

    // The launcher's window for the command's employees on these days; nothing without either.
    void abrirDosDias(const char* launcher, const TSelecao& s, const QList<QDate>& dias);
    void abrirExpediente(const TSelecao& s);
    void excluirExpedienteAlternativo(const TSelecao& s);
    void marcarApontado(const TSelecao& s, bool apontado);
    void marcarApontadoAteHoje(const TSelecao& s);
    void abrirAnexo(const TSelecao& s);
    void excluirJustificativa(const TSelecao& s);
    void abrirDoDia(const char* launcher, const TSelecao& s, QVariantMap args = {});
    void marcacoesAutomaticas(const TSelecao& s, bool personalizada);
    void editarJustificativaMarcacao(const TSelecao& s);
    void desconsiderarBancoAutomatico(const TSelecao& s);
    void lancarTudoBanco(const TSelecao& s);
    void bancoHorasManual(const TSelecao& s, int status);
    void editarObservacao(const TSelecao& s);
    void excluirObservacao(const TSelecao& s);
    void desconsiderarExtras(const TSelecao& s, bool todosOsDias);
    void reprocessar(const TSelecao& s);

    TWSessao& m_sessao;
    std::function<TSelecao()> m_selecao;
    QList<QAction*> m_acoes;
    QHash<QString, QAction*> m_porNome;
    QHash<QString, std::function<void(const TSelecao&)>> m_execucoes;
};
