// What a new user meets in the main window, each driven once through the window itself: the server
// lost and back while an employee is shown, an import while an employee is shown, deleting an employee
// from the list's menu, a server error in Portuguese, a search typed without accents and opening a
// month never started. Each prints what it checked, and fails when it does not hold.
#include "ScreenSupport.h"
#include "Lancadores.h"
#include "TWSessao.h"
#include "TPunchGrid.h"
#include "TWComboBox.h"
#include "TWComboFile.h"
#include "TWStringGrid.h"
#include "TWWizard.h"
#include "TWButtonsDialog.h"
#include "TfrmApontamentoIniciar.h"
#include "TfrmImportacaoMarcacoes.h"
#include "TfrmPrincipal.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "SelecaoAtual.h"
#include "WorkingContext.h"
#include "WindowTestSupport.h"

#include <QSignalBlocker>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <cstdio>

using testui::Controle;

using namespace screens;

namespace {

bool check(bool ok, const char* what)
{
    std::fprintf(ok ? stdout : stderr, "%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

// The texts the window showed in message boxes, answered with `answer`.
struct Boxes {
    explicit Boxes(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        old = SetMessageHook([this, answer](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
            texts << text;
            icons << icon;
            return answer;
        });
    }
    ~Boxes() { SetMessageHook(old); }
    // The last box as the user saw it, drawn for the picture.
    bool save(const QString& file) const
    {
        if (texts.isEmpty())
            return check(false, "a message was shown");
        QMessageBox box;
        PrepareMessageBox(box);
        box.setIcon(icons.last());
        box.setText(texts.last());
        return screens::save(&box, file);
    }
    MessageHook old;
    QStringList texts;
    QList<QMessageBox::Icon> icons;
};

void mostrarFuncionario(TfrmPrincipal& w, int id, const QString& nome)
{
    {
        // made current without the window's answer, then shown by hand
        const QSignalBlocker quieto(&SelecaoAtual());
        SelecaoAtual().setDia({});
        SelecaoAtual().setFuncionario({nome, {}, QStringLiteral("900"), id, 1000, QStringLiteral("Empresa Teste")});
    }
    w.ExibirFuncionario();
    QCoreApplication::processEvents();
}

// Every day row of the grid belongs to the employee.
bool soDoFuncionario(const TfrmPrincipal& w, int id)
{
    int linhas = 0;
    for (int r = w.findChild<TPunchGrid*>("sgAponta")->FixedRows();
         r < w.findChild<TPunchGrid*>("sgAponta")->RowCount(); ++r) {
        const QString f = w.findChild<TPunchGrid*>("sgAponta")->Cells(TPunchGrid::colFunc, r).trimmed();
        if (f.isEmpty())
            continue;
        if (f.toInt() != id)
            return false;
        ++linhas;
    }
    return linhas > 0;
}

int linhaDoDia(const TfrmPrincipal& w, const QString& dia)
{
    for (int r = w.findChild<TPunchGrid*>("sgAponta")->FixedRows();
         r < w.findChild<TPunchGrid*>("sgAponta")->RowCount(); ++r)
        if (w.findChild<TPunchGrid*>("sgAponta")->Cells(TPunchGrid::colData, r).trimmed() == dia &&
            w.findChild<TPunchGrid*>("sgAponta")->RowTipo(r) == TPunchGrid::tpDia)
            return r;
    return -1;
}

// The server's session ends under the open window (as a restart does); the next command reconnects.
bool shootReconexao(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_newuser"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    w.AtualizarTudo();
    {
        Boxes sim;
        w.acao(QStringLiteral("acReprocessarTodos"))->trigger();
    }
    mostrarFuncionario(w, 1001, QStringLiteral("Ana Ribeiro"));
    {
        // the server's sessions end; the user's next click comes once they are gone
        PgConnection admin;
        admin.open(db.params);
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        for (int i = 0; i < 50 && admin.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                              "current_database() AND pid <> pg_backend_pid()"))
                                          .toInt() > 0;
             ++i)
            QThread::msleep(100);
        QThread::msleep(200);
    }
    Boxes boxes(QMessageBox::Ok);
    mostrarFuncionario(w, 1002, QStringLiteral("Bruno Tavares"));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    bool ok = check(boxes.texts.contains(PgConnection::ReconnectedNotice()), "the reconnection is told");
    ok = check(soDoFuncionario(w, 1002), "the grid holds the new employee's rows only") && ok;
    ok = check(w.findChild<QLabel*>("lbNome")->text() == QLatin1String("Bruno Tavares") &&
                   w.findChild<QLabel*>("lbFuncCargo")->text() == QString::fromUtf8("Cargo não definido"),
               "the header names him, with his job title") &&
         ok;
    ok = check(linhaDoDia(w, QStringLiteral("02/01/2019")) > 0, "his days are shown") && ok;
    return save(&w, file) && ok;
}

// Punches imported while an employee is shown appear in his grid at once.
bool shootImportacao(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_newuser"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    w.AtualizarTudo();
    {
        Boxes sim;  // the month processed for everyone, as after "Iniciar Novo Apontamento"
        w.acao(QStringLiteral("acReprocessarTodos"))->trigger();
    }
    mostrarFuncionario(w, 1002, QStringLiteral("Bruno Tavares"));
    const int antes = w.findChild<QLabel*>("lbFaltas")->text().toInt();
    check(antes > 2, "his absent days are counted");

    QTemporaryDir dir;
    QByteArray afd = QByteArray("0000000001") + "1" + QByteArray(14, '1') + QByteArray(12, '0') +
                     QByteArray("EMPRESA TESTE").leftJustified(150, ' ') + QByteArray("00004003650000001") +
                     "01012019" + "31012019" + "010220191200" + "\r\n";
    int nsr = 2;
    for (const char* day : {"02012019", "03012019"})
        for (const char* t : {"0801", "1159", "1302", "1705"})
            afd += QByteArray::number(nsr++).rightJustified(9, '0') + "3" + day + t + "098765432100\r\n";
    afd += QByteArray("999999999") + QByteArray("000000000") + QByteArray::number(nsr - 2).rightJustified(9, '0') +
           QByteArray("000000000").repeated(2) + "9\r\n";
    const QString path = dir.filePath(QStringLiteral("afd_relogio.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(afd);
    f.close();

    Boxes boxes;
    QPointer<TfrmImportacaoMarcacoes> wiz =
        qobject_cast<TfrmImportacaoMarcacoes*>(SessaoAtual().Abrir("AbrirImportacaoMarcacoes").Janela);
    if (!check(!wiz.isNull(), "the import window opens"))
        return false;
    Controle<TWComboFile>(wiz, "edArquivo")->setFileName(path);
    Controle<QCheckBox>(wiz, "cbIsAfd")->setChecked(true);
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    Controle<TWWizard>(wiz, "WWizard1")->btAvancar()->click();
    bool ok = check(wiz->Importado(), "the file is imported");
    const int d2 = linhaDoDia(w, QStringLiteral("02/01/2019"));
    ok = check(d2 > 0 && !w.findChild<TPunchGrid*>("sgAponta")->Cells(TPunchGrid::colMarcacao1, d2).isEmpty(),
               "the grid shows the new punches") &&
         ok;
    ok = check(w.findChild<QLabel*>("lbFaltas")->text().toInt() == antes - 2, "the absences counted again") && ok;
    Controle<TWWizard>(wiz, "WWizard1")->btConcluir()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return save(&w, file) && ok;
}

// An employee deleted from the list's context menu leaves the list and the pane.
bool shootExcluir(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_newuser"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    w.AtualizarTudo();
    const int id =
        db.dm.Conn.scalar(QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE func_nome = 'Ana Ribeiro'"))
            .toInt();
    int linha = -1;
    for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
        if (w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).toInt() == id)
            linha = r;
    if (!check(linha >= 0, "Ana is listed"))
        return false;
    w.findChild<TWStringGrid*>("sgFuncionarios")->SelectRow(linha);
    QCoreApplication::processEvents();
    Boxes boxes(QMessageBox::Yes);
    QAction* excluir = w.acao(QStringLiteral("acExcluirFunc"));
    bool ok = check(w.findChild<QMenu*>("pmFuncionarios")->actions().contains(excluir) && excluir->isEnabled(),
                    "the list's menu offers Excluir");
    excluir->trigger();
    QCoreApplication::processEvents();
    bool listada = false;
    for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
        listada = listada || w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).toInt() == id;
    ok = check(!listada, "she is no longer listed") && ok;
    ok = check(!w.findChild<QTextBrowser*>("HTMLViewer1")->toPlainText().contains(QStringLiteral("Ana Ribeiro")) &&
                   SelecaoAtual().Funcionario().Id != id,
               "nothing of her stays on screen") &&
         ok;
    ok = check(!w.findChild<TWComboBox*>("edFuncionarios")->items().contains(QStringLiteral("Ana Ribeiro")) &&
                   w.findChild<TWComboBox*>("edFuncionarios")->text().isEmpty(),
               "the recent employees no longer offer her") &&
         ok;
    return save(&w, file) && ok;
}

// A server refusal reaches the user in Portuguese.
bool shootMensagemServidor(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_newuser"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    w.AtualizarTudo();
    Boxes boxes(QMessageBox::Ok);
    // the same code twice, as a second workstation could have saved it meanwhile
    GuardedCall([&db] {
        db.dm.Conn.exec(
            QStringLiteral("INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) "
                           "SELECT emp_grupo, emp_cod, 'Cópia' FROM dbo.empresas ORDER BY emp_ind LIMIT 1"));
    });
    const QString texto = boxes.texts.value(0);
    bool ok = check(!texto.isEmpty(), "the refusal is shown");
    ok = check(!texto.startsWith(QLatin1String("duplicate key")) && !texto.startsWith(QLatin1String("ERROR")),
               "it begins in Portuguese") &&
         ok;
    std::printf("message: %s\n", qPrintable(texto.left(200)));
    return boxes.save(file) && ok;
}

// "joao" typed in the list's search finds "João Pereira".
bool shootPesquisa(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_newuser"));
    const int user = seedCompany(db.dm.Conn);
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    w.AtualizarTudo();
    w.findChild<QWidget*>("pnPesquisar")->show();
    w.findChild<TWComboBox*>("edPesquisar")->setText(QStringLiteral("joao"));
    w.edPesquisarEnter();
    QStringList nomes;
    for (int r = 0; r < w.findChild<TWStringGrid*>("sgFuncionarios")->RowCount(); ++r)
        if (!w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(3, r).trimmed().isEmpty())
            nomes << w.findChild<TWStringGrid*>("sgFuncionarios")->Cells(0, r).trimmed();
    const bool ok =
        check(nomes == QStringList{QStringLiteral("João Pereira")}, "the search without accents finds João");
    return save(&w, file) && ok;
}

// "Abrir Apontamento" on a month the group never started asks whether to start it.
bool shootApontamentoNovo(const QString& file)
{
    ScreenDatabase db(QStringLiteral("tavrino_screens_newuser"));
    const int user = seedMonth(db.dm.Conn);
    if (!user)
        return false;
    TfrmPrincipal w;
    logIn(w, db, user);
    w.show();
    w.AtualizarTudo();
    Boxes boxes(QMessageBox::No);
    // the period window: March, which was never started, then Ok
    QTimer poll;
    poll.setInterval(50);
    bool janela = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* f = qobject_cast<TfrmApontamentoIniciar*>(QApplication::activeModalWidget());
        if (!f || janela)
            return;
        janela = true;
        f->sgMesesClick(0, 2);
        f->buttons()->btOk()->click();
    });
    poll.start();
    w.acao(QStringLiteral("acAbrirApontamento"))->trigger();
    poll.stop();
    bool ok = check(janela, "the period window opened");
    ok = check(boxes.texts.value(0) ==
                   QString::fromUtf8("O apontamento de 01/03/2019 a 31/03/2019 nunca foi iniciado.\n\n"
                                     "Deseja iniciá-lo agora?"),
               "it asks whether to start the month") &&
         ok;
    if (!boxes.texts.isEmpty())
        return boxes.save(file) && ok;
    return save(&w, file) && ok;
}

}  // namespace

TAVRINO_SCREEN("novo_usuario_reconexao", shootReconexao);
TAVRINO_SCREEN("novo_usuario_importacao", shootImportacao);
TAVRINO_SCREEN("novo_usuario_excluir", shootExcluir);
TAVRINO_SCREEN("novo_usuario_mensagem_servidor", shootMensagemServidor);
TAVRINO_SCREEN("novo_usuario_pesquisa", shootPesquisa);
TAVRINO_SCREEN("novo_usuario_apontamento_novo", shootApontamentoNovo);
