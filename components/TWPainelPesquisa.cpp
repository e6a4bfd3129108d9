#include "TWPainelPesquisa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TWPainelPesquisa::TWPainelPesquisa(const QString& rotulo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnPesquisa"));
    auto* lay = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Pesquisa"), this);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    lay->addWidget(titulo);
    auto* lb = new QLabel(rotulo, this);
    lay->addWidget(lb);
    edPesquisa = new QLineEdit(this);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    lb->setBuddy(edPesquisa);
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* linha = new QHBoxLayout;
    linha->addWidget(edPesquisa, 1);
    linha->addWidget(btPesquisar);
    linha->addWidget(btFechar);
    lay->addLayout(linha);

    connect(btPesquisar, &QPushButton::clicked, this, &TWPainelPesquisa::pesquisar);
    connect(edPesquisa, &QLineEdit::returnPressed, this, &TWPainelPesquisa::pesquisar);
    connect(btFechar, &QPushButton::clicked, this, [this] {
        hide();
        emit fechado();
    });
}

QString TWPainelPesquisa::Texto() const { return isHidden() ? QString() : edPesquisa->text().trimmed(); }

void TWPainelPesquisa::FocarTexto() { edPesquisa->setFocus(); }
