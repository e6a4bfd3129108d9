#include "TfrmHorarioVariavel.h"
#include "ui_TfrmHorarioVariavel.h"

#include "TWCheckBox.h"
#include "TWFormTable.h"
#include "TWHour.h"

#include <QDateTime>

namespace {
// The window of slot 1 is every slot's window.
QStringList camposCopiados()
{
    QStringList c;
    for (int s = 2; s <= 4; ++s)
        for (int k = 1; k <= 2; ++k)
            c << QStringLiteral("INT_FAIXA%1%2").arg(s).arg(k) << QStringLiteral("INT_ANT_FAIXA%1%2").arg(s).arg(k);
    return c;
}
}  // namespace

TfrmHorarioVariavel::TfrmHorarioVariavel(TWSessao& sessao, QWidget* parent) : TfrmExpediente(sessao, parent)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmHorarioVariavel"));
    setWindowTitle(QStringLiteral("Horário Variável"));
    setTituloVista(QStringLiteral("Horário Variável"));
    resize(600, 540);
    addHorario(ui.whFaixa11, ui.cbProxDiaFaixa11, ui.cbAntrDiaFaixa11);
    addHorario(ui.whFaixa12, ui.cbProxDiaFaixa12, ui.cbAntrDiaFaixa12);
    for (TWHour* h : {ui.whHora1, ui.whMinExtEnt, ui.whMinAtrEnt, ui.whHoraInicial, ui.whHoraFinal})
        h->setHourFormat(TWHour::hfHourLong);
    ui.lbHorasTrab->hide();
    configurar(QStringLiteral("V"), camposCopiados());
}

void TfrmHorarioVariavel::validar()
{
    // The day computation needs the hours to work: an empty or zero time would fail every day.
    const QStringList p = ui.whHora1->hour().split(QLatin1Char(':'));
    const int m = p.size() == 2 ? p[0].toInt() * 60 + p[1].toInt() : 0;
    if (m <= 0)
        recusar(QStringLiteral("Informe o tempo a trabalhar, maior que zero."), QStringLiteral("Tempo"), ui.whHora1);
    for (int i = 0; i < 2; ++i)
        if (m_horarios[i].hora->hour().isEmpty())
            recusar(QStringLiteral("Informe o horário."),
                    i == 0 ? QStringLiteral("Faixa do Sistema, início") : QStringLiteral("Faixa do Sistema, fim"),
                    m_horarios[i].hora);
    const QDateTime a = momentoComparado(m_horarios[0]), b = momentoComparado(m_horarios[1]);
    if (b < a)
        recusar(QStringLiteral("A faixas permitidas devem estar ordenadas (%1, %2)").arg(textoLongo(a), textoLongo(b)),
                QStringLiteral("Faixa do Sistema, fim"), m_horarios[1].hora);
}

void TfrmHorarioVariavel::antesDeGravar()
{
    const QString f1 = momento(m_horarios[0]).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString f2 = momento(m_horarios[1]).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString a1 = ui.cbAntrDiaFaixa11->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString a2 = ui.cbAntrDiaFaixa12->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    for (int s = 2; s <= 4; ++s) {
        ftExpediente->SetFieldValue(QStringLiteral("INT_FAIXA%1%2").arg(s).arg(1), f1);
        ftExpediente->SetFieldValue(QStringLiteral("INT_FAIXA%1%2").arg(s).arg(2), f2);
        ftExpediente->SetFieldValue(QStringLiteral("INT_ANT_FAIXA%1%2").arg(s).arg(1), a1);
        ftExpediente->SetFieldValue(QStringLiteral("INT_ANT_FAIXA%1%2").arg(s).arg(2), a2);
    }
}
