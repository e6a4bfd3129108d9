#pragma once
// A session for tests: every field set by the test, launchers only recorded.
#include "TWLancadores.h"
#include "TWSessao.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

struct TTestSessao : TWSessao {
    PgConnection* Conn = nullptr;
    const TWLogin* LoginUsuario = nullptr;
    int UsuarioId = 0;
    TWRegistry* Registry = nullptr;
    int Grupo = 0;
    QDate Ap1;
    QDate Ap2;
    int Funcionario = 0;
    int Departamento = 0;
    QStringList Abertos;            // the launchers asked for, in order
    QList<QVariantMap> Argumentos;  // their inputs
    // Open through the program's registered launchers (rights checked) instead of only recording.
    bool UsarLancadores = false;
    int PeriodosIniciados = 0;  // calls of PeriodoIniciado
    bool AbrirOk = false;
    QVariant AbrirValor;  // what a recorded launcher answers (a modal dialog's saved key)

    PgConnection* Conexao() const override { return Conn; }
    const TWLogin* Login() const override { return LoginUsuario; }
    int Usuario() const override { return UsuarioId; }
    TWRegistry* Configuracoes() const override { return Registry; }
    int GrupoAtivo() const override { return Grupo; }
    QDate DataAp1() const override { return Ap1; }
    QDate DataAp2() const override { return Ap2; }
    void PeriodoIniciado(const QDate& inicio, const QDate& fim) override
    {
        Ap1 = inicio;
        Ap2 = fim;
        ++PeriodosIniciados;
    }
    int FuncionarioAtual() const override { return Funcionario; }
    int DepartamentoAtual() const override { return Departamento; }
    TWAberto Abrir(const QString& launcher, const QVariantMap& args) override
    {
        Abertos << launcher;
        Argumentos << args;
        if (UsarLancadores)
            return Lancadores().Abrir(*this, launcher, args);
        return {nullptr, AbrirOk, AbrirValor};
    }
};
