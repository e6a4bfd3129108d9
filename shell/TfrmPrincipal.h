#pragma once
// The main window's frame: login component, settings store, the labels the start-up fills.
// Menus, toolbars and the employee panes are added by the main window proper.
#include "TWLogin.h"
#include "TWRegistry.h"

#include <QMainWindow>

class QLabel;

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    TWRegistry WRegistry1{HorvaneRegistryRoot};
    TWLogin WLogin1;

    QLabel* lbUsuario;
    QLabel* lbDatabase;
    QLabel* lbDataAp;

    void WLogin1Initialize();
    void FormCreate();
    void WLogin1AfterLogin();

    // The application-wide error display: the translated message in an error box.
    static void TraduzirExcecao(const QString& message);
};

// The active group after the login: the user's group when it exists, else the first one.
void SelecionarGrupoAtivo(class PgConnection& conn, int preferredGroup);
