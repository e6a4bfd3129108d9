#pragma once
// The day-edit dialogs of the punch grid: typing the punches the clock missed, disregarding
// punches, disregarding the overtime of first entries and last exits, and a day's observation.
// They read the day when they load and write through TEdicaoDia, which refuses what changed
// meanwhile; a save is announced to the session's notifier ("dbo.marcacoes" and "dbo.aponta", or
// "dbo.observacoes").

#include "BaseWindows.h"
#include "EdicaoDia.h"
#include "TUiForm.h"

#include <QDate>
#include <QList>

#include <array>
#include <functional>

class QToolButton;
class TWCheckBox;
class TWComboBox;
class TWHour;

namespace Ui {
class frmMarcacoesDigitar;
class frmMarcacoesDesconsiderar;
class frmExtrasDesconsiderar;
class frmObservacaoEdicao;
}  // namespace Ui

class TWSessao;

// The reasons of the group's "Motivos", by description, for the reason combos.
QStringList MotivosGrupo(PgConnection& conn, int grupo);

class TfrmMarcacoesDigitar : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmMarcacoesDigitar(TWSessao& sessao, QWidget* parent = nullptr);

    // Reads the day row and enables the empty slots; nothing can be typed without a day row or on
    // a closed day.
    void CarregarMarcacoes(int funcionario, const QString& nome, const QDate& dia);
    // The slot's date one day back (-1) or forward (+1), never further than a day from the day.
    void MoverDia(int slot, int delta);
    void PreencherExpediente();
    void WButtonsDialog1Ok(bool& validate);

    std::array<QDate, 8> Datas;

private:
    TUiForm<Ui::frmMarcacoesDigitar> m_uiForm;
    Ui::frmMarcacoesDigitar& ui = *m_uiForm;
    // The form's slots gathered in order; tests reach them by name (edMarcacao1 ... edMarcacao8, ...).
    std::array<TWHour*, 8> edMarcacao;
    std::array<TWComboBox*, 8> edObs;
    std::array<QLabel*, 8> lbDia;
    std::array<QToolButton*, 8> btMenos;
    std::array<QToolButton*, 8> btMais;
    void mesmaDescricao(int origem);
    void alterado(int slot);
    TWSessao& m_sessao;
    int m_funcionario = 0;
    QDate m_dia;
    std::array<bool, 8> m_digitado{};
    bool m_copiando = false;
};

class TfrmMarcacoesDesconsiderar : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmMarcacoesDesconsiderar(TWSessao& sessao, QWidget* parent = nullptr);

    void CarregarMarcacoes(int funcionario, const QString& nome, const QDate& dia);
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmMarcacoesDesconsiderar> m_uiForm;
    Ui::frmMarcacoesDesconsiderar& ui = *m_uiForm;
    // The form's slots gathered in order; tests reach them by name (cbMarcacao1 ..., edObs1 ...).
    std::array<TWCheckBox*, 8> cbMarcacao;
    std::array<TWComboBox*, 8> edObs;
    TWSessao& m_sessao;
    int m_funcionario = 0;
    QDate m_dia;
    TDiaMarcacoes m_lido;
};

class TfrmExtrasDesconsiderar : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmExtrasDesconsiderar(TWSessao& sessao, QWidget* parent = nullptr);

    void SetDias(const QList<int>& funcionarios, const QString& legenda, const QList<QDate>& dias,
                 const QString& legendaDias);
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmExtrasDesconsiderar> m_uiForm;
    Ui::frmExtrasDesconsiderar& ui = *m_uiForm;
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    QList<QDate> m_dias;
};

class TfrmObservacaoEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmObservacaoEdicao(TWSessao& sessao, QWidget* parent = nullptr);

    // A stored observation (its key) or a new one for lists of employees and days.
    void SetObservacao(int observacao);
    void SetDias(const QList<int>& funcionarios, const QString& legenda, const QList<QDate>& dias,
                 const QString& legendaDias);
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmObservacaoEdicao> m_uiForm;
    Ui::frmObservacaoEdicao& ui = *m_uiForm;
    TWSessao& m_sessao;
    int m_observacao = 0;
    QList<int> m_funcionarios;
    QList<QDate> m_dias;
};
