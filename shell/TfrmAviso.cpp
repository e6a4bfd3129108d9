#include "TfrmAviso.h"
#include "ui_TfrmAviso.h"

#include "TWRegistry.h"
#include "TWSessao.h"

#include "WDialogs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

QString TextoSuporteAviso(const TWRegistry* reg)
{
    // Each office's support is whoever installed the program: its hours and contacts are settings
    // (section "Suporte"), written at installation; without them the notice says where to turn.
    const QString secao = QStringLiteral("Suporte");
    auto ler = [&](const char* nome, const QString& padrao = QString()) {
        return reg ? reg->ReadValue(secao, QString::fromLatin1(nome), padrao, true).trimmed() : padrao;
    };
    const QString atendimento = ler("Atendimento", QStringLiteral("de segunda a sexta-feira, em horário comercial."));
    QString texto = QStringLiteral("<p><b>Atendimento do suporte:</b> %1</p><p><b>Contatos do suporte:</b></p><ul>")
                        .arg(atendimento.toHtmlEscaped());
    int contatos = 0;
    const QList<std::pair<const char*, QString>> campos{{"Telefone", QStringLiteral("Telefone")},
                                                        {"E-mail", QStringLiteral("E-mail")},
                                                        {"Pagina", QStringLiteral("Página")}};
    for (const auto& [nome, rotulo] : campos) {
        const QString valor = ler(nome);
        if (valor.isEmpty())
            continue;
        texto += QStringLiteral("<li>%1: %2</li>").arg(rotulo, valor.toHtmlEscaped());
        ++contatos;
    }
    if (contatos == 0)
        texto += QStringLiteral("<li>Procure quem instalou o programa na sua empresa.</li>");
    return texto + QStringLiteral("</ul>");
}

void MarcarAvisoVisto(const TWRegistry& registry)
{
    const QString secao = QStringLiteral("Opcoes");
    registry.WriteValue(secao, QStringLiteral("Aviso numero"), NumeroAvisoAtual);
    registry.WriteValue(secao, QStringLiteral("Nao Exibir aviso"), "1");
}

TfrmAviso::TfrmAviso(TWSessao& sessao, QWidget* parent) : TWForm(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmAviso"));
    setWindowTitle(QStringLiteral("Aviso"));
    resize(560, 470);
    ui.lbAviso->setText(ui.lbAviso->text() + TextoSuporteAviso(sessao.Configuracoes()));
    connect(ui.btFechar, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmAviso::closeEvent(QCloseEvent* e)
{
    if (const TWRegistry* reg = m_sessao.Configuracoes()) {
        const QString secao = QStringLiteral("Opcoes");
        if (reg->ReadValue(secao, QStringLiteral("Aviso numero"), QStringLiteral("0")).toInt() < NumeroAvisoAtual)
            reg->WriteValue(secao, QStringLiteral("Aviso numero"), NumeroAvisoAtual);
        reg->WriteValue(secao, QStringLiteral("Nao Exibir aviso"), ui.cbNaoExibir->isChecked() ? "1" : "0");
    }
    TWForm::closeEvent(e);
}

void TfrmAviso::showEvent(QShowEvent* e)
{
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        QRect area;
        if (const QWidget* main = MainForm(); main && main != this && main->isVisible())
            area = main->frameGeometry();
        else if (const QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        if (area.isValid()) {
            QRect frame = frameGeometry();
            frame.moveCenter(area.center());
            move(frame.topLeft());
        }
    }
    TWForm::showEvent(e);
}
