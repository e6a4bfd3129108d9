#pragma once
// Companies, departments and groups: the dialog of one company or department ("Departamento"),
// the group dialog ("Grupo"), the list of groups ("Grupos") and the choice of the active group
// ("Empresas").

#include "TWListWindow.h"
#include "TfrmCadastroEdicao.h"

#include <QLabel>
#include <QList>

#include <functional>

class PgConnection;
class QListWidget;
class TWSessao;

// The 27 state codes of the UF boxes.
const QStringList& CodigosUF();

// One node of the active group's tree: an existing one (SetDepartamento) or a new one below a parent
// (SetNovoDepartamento; 0 = a new top-level company). A new node gets the next free code below its
// parent; an existing one keeps its code.
class TfrmPropEmpresa : public TfrmCadastroEdicao {
    Q_OBJECT
public:
    explicit TfrmPropEmpresa(TWSessao& sessao, std::function<void()> departamentosAlterados = {},
                             QWidget* parent = nullptr);

    void SetDepartamento(int departamento);
    void SetNovoDepartamento(int pai);
    int Pai() const { return m_pai; }

private:
    QLabel* lbDepartamentoPai;
    QLabel* lbResponsavel;
    void MostrarPai(const QString& nome);
    int m_pai = 0;
};

// "Grupo": one group's name and address.
TWCadastroDescriptor DescritorGrupoEdicao(std::function<void()> alterado = {});

// "Grupos": the groups with their employee counts. New and Properties open "AbrirGrupoEdicao"; a new
// group gets its first department and is selected. Delete ("acExcluir") only while more than one group
// is listed: refused for the active group, and the users of the deleted groups move to the active group
// in the same transaction (their accounts would otherwise go with the group).
TWListWindow* NovaListaGrupos(TWSessao& sessao, QWidget* parent = nullptr);

// A group without departments gets one, named after the group, with the first top-level code.
void CriarDepartamentoInicial(PgConnection& conn, int grupo);

// Groups with their employee counts (dismissed and deleted ones included), by name.
struct TGrupoContagem {
    int Id = 0;
    QString Nome;
    int Funcionarios = 0;
};
QList<TGrupoContagem> GruposComContagem(PgConnection& conn);

// "Empresas" / "Selecione a Empresa": the active group preselected; Ok (or a double-click) writes the
// user's group for his next login, then GrupoSelecionado makes it active.
class TfrmSelecaoGrupo : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmSelecaoGrupo(TWSessao& sessao, std::function<void(int grupo)> grupoSelecionado, QWidget* parent = nullptr);
    int GrupoEscolhido() const;
    void WButtonsDialog1Ok(bool& validate);

private:
    QListWidget* lbGrupos;
    TWSessao& m_sessao;
    std::function<void(int)> m_selecionado;
    std::shared_ptr<void> m_form;
};
