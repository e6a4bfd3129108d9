#include "TfrmHorarioFixo.h"
#include "ui_TfrmHorarioFixo.h"

#include "TWCheckBox.h"
#include "TWHour.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"

#include <QDateTime>

#include <algorithm>

namespace {
const QString kSecaoOpcoes = QStringLiteral("Opcoes");
const QString kFaixa1 = QStringLiteral("Ultima definicao de faixa periodo 1");
const QString kFaixa2 = QStringLiteral("Ultima definicao de faixa periodo 2");

int minutos(const QString& hora)
{
    const QStringList p = hora.split(QLatin1Char(':'));
    return p.size() == 2 ? p[0].toInt() * 60 + p[1].toInt() : 0;
}

const QString kEntradaSaida = QStringLiteral("O horário de saída deve ser maior que o horário de entrada (%1, %2)");
const QString kFaixas = QStringLiteral("A faixas permitidas devem estar ordenadas (%1, %2)");
const QString kPeriodos =
    QStringLiteral("Os horários do 2º período devem ser maiores que os horários do 1º período (%1, %2)");
}  // namespace

TfrmHorarioFixo::TfrmHorarioFixo(TWSessao& sessao, QWidget* parent) : TfrmExpediente(sessao, parent)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmHorarioFixo"));
    setWindowTitle(QStringLiteral("Horário Fixo"));
    setTituloVista(QStringLiteral("Horário Fixo"));
    resize(600, 500);

    whHora = {ui.whHora1, ui.whHora2, ui.whHora3, ui.whHora4};
    whFaixa = {ui.whFaixa11, ui.whFaixa12, ui.whFaixa21, ui.whFaixa22,
               ui.whFaixa31, ui.whFaixa32, ui.whFaixa41, ui.whFaixa42};
    cbProxDia = {ui.cbProxDiaHora1,   ui.cbProxDiaHora2,   ui.cbProxDiaHora3,   ui.cbProxDiaHora4,
                 ui.cbProxDiaFaixa11, ui.cbProxDiaFaixa12, ui.cbProxDiaFaixa21, ui.cbProxDiaFaixa22,
                 ui.cbProxDiaFaixa31, ui.cbProxDiaFaixa32, ui.cbProxDiaFaixa41, ui.cbProxDiaFaixa42};
    cbAntrDia = {ui.cbAntrDiaHora1,   ui.cbAntrDiaHora2,   ui.cbAntrDiaHora3,   ui.cbAntrDiaHora4,
                 ui.cbAntrDiaFaixa11, ui.cbAntrDiaFaixa12, ui.cbAntrDiaFaixa21, ui.cbAntrDiaFaixa22,
                 ui.cbAntrDiaFaixa31, ui.cbAntrDiaFaixa32, ui.cbAntrDiaFaixa41, ui.cbAntrDiaFaixa42};
    whMinExt = {ui.whMinExt1, ui.whMinExt2, ui.edExtMin3, ui.edExtMin4};
    whMinAtr = {ui.whMinAtr1, ui.whMinAtr2, ui.edAtrMin3, ui.edAtrMin4};
    for (int i = 0; i < 4; ++i)
        addHorario(whHora[i], cbProxDia[i], cbAntrDia[i]);
    for (int i = 0; i < 8; ++i)
        addHorario(whFaixa[i], cbProxDia[4 + i], cbAntrDia[4 + i]);
    for (TWHour* h : {ui.whMinExt1, ui.whMinAtr1, ui.whMinExt2, ui.whMinAtr2, ui.edExtMin3, ui.edAtrMin3, ui.edExtMin4,
                      ui.edAtrMin4, ui.whMinExtDiaria, ui.whMinAtrDiaria})
        h->setHourFormat(TWHour::hfHourLong);

    configurar(QStringLiteral("F"), {});

    const TWRegistry* reg = m_sessao.Configuracoes();
    ui.whAuto->setHour(reg ? reg->ReadValue(kSecaoOpcoes, kFaixa1, QStringLiteral("1:00"), true)
                           : QStringLiteral("1:00"));
    ui.whAuto2->setHour(reg ? reg->ReadValue(kSecaoOpcoes, kFaixa2, QStringLiteral("1:00"), true)
                            : QStringLiteral("1:00"));

    for (int i = 0; i < 4; ++i) {
        connect(whHora[i], &TWHour::OnUserChange, this, [this] { AtualizarHorasTrabalhar(); });
        connect(cbProxDia[i], &QCheckBox::toggled, this, [this] { AtualizarHorasTrabalhar(); });
    }
    connect(ui.edPeriodoUnico, &QCheckBox::toggled, this, [this] { atualizarPeriodos(); });
    connect(ui.btAuto, &QPushButton::clicked, this, [this] { GuardedCall([this] { DefinirFaixaAutomatica(1); }); });
    connect(ui.btAuto2, &QPushButton::clicked, this, [this] { GuardedCall([this] { DefinirFaixaAutomatica(2); }); });
    connect(ui.edCompensarIntervalo, &QCheckBox::toggled, this, [this] { atualizarIntervalo(); });
    connect(ui.edIntervaloAuto, &QCheckBox::toggled, this, [this] { atualizarIntervalo(); });
    connect(ui.edToleranciaDiaria, &QCheckBox::toggled, this, [this] { atualizarTolerancias(); });
    aposLer();
}

TfrmHorarioFixo::~TfrmHorarioFixo()
{
    if (const TWRegistry* reg = m_sessao.Configuracoes()) {
        reg->WriteValue(kSecaoOpcoes, kFaixa1, ui.whAuto->hour());
        reg->WriteValue(kSecaoOpcoes, kFaixa2, ui.whAuto2->hour());
    }
}

void TfrmHorarioFixo::aposLer()
{
    atualizarPeriodos();
    atualizarIntervalo();
    atualizarTolerancias();
}

QString TfrmHorarioFixo::HorasTrabalhar() const
{
    auto t = [this](int i) { return momento(m_horarios[i]); };
    if (t(0) > t(1))
        return QStringLiteral("??:??");
    qint64 s = t(0).secsTo(t(1));
    if (!ui.edPeriodoUnico->isChecked()) {
        if (t(2) > t(3))
            return QStringLiteral("??:??");
        s += t(2).secsTo(t(3));
    }
    const qint64 m = s / 60;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

void TfrmHorarioFixo::AtualizarHorasTrabalhar()
{
    ui.lbHorasTrab->setText(QStringLiteral("Horas a Trabalhar: ") + HorasTrabalhar());
}

void TfrmHorarioFixo::atualizarPeriodos()
{
    ui.pcExpediente->setTabVisible(ui.pcExpediente->indexOf(ui.tsPeriodo2), !ui.edPeriodoUnico->isChecked());
    AtualizarHorasTrabalhar();
}

void TfrmHorarioFixo::atualizarIntervalo()
{
    // Compensation and a pre-assigned interval exclude each other.
    ui.edIntervaloAuto->setEnabled(!ui.edCompensarIntervalo->isChecked());
    ui.edCompensarIntervalo->setEnabled(!ui.edIntervaloAuto->isChecked());
    // With compensation the interval uses the tolerances of slot 2.
    const bool tol3 = !ui.edCompensarIntervalo->isChecked();
    ui.edExtMin3->setVisible(tol3);
    ui.edAtrMin3->setVisible(tol3);
    ui.lbTolEntrada2->setVisible(tol3);
}

void TfrmHorarioFixo::atualizarTolerancias()
{
    const bool diaria = ui.edToleranciaDiaria->isChecked();
    ui.pnToleranciaDiaria->setVisible(diaria);
    for (int i = 0; i < 4; ++i) {
        whMinExt[i]->setEnabled(!diaria);
        whMinAtr[i]->setEnabled(!diaria);
    }
}

void TfrmHorarioFixo::DefinirFaixaAutomatica(int periodo)
{
    const int largura = minutos((periodo == 1 ? ui.whAuto : ui.whAuto2)->hour());
    const int primeiro = periodo == 1 ? 0 : 2;
    const QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
    for (int k = 0; k < 2; ++k) {
        const int slot = primeiro + k;
        // A band that crosses midnight keeps its day with the "+" or "-" mark, so that the band of
        // a night shift stays in order with the shift's own times.
        const qint64 centro = base.secsTo(momentoComparado(m_horarios[slot])) / 60;
        for (int lado = 0; lado < 2; ++lado) {
            qint64 m = centro + (lado == 0 ? -largura : largura);
            m = std::clamp<qint64>(m, -1440, 2 * 1440 - 1);
            const qint64 dia = m < 0 ? -1 : m / 1440;
            const int i = 4 + slot * 2 + lado;  // into m_horarios
            m_horarios[i].hora->setHour(QTime(0, 0).addSecs(int(m - dia * 1440) * 60).toString(QStringLiteral("h:mm")));
            if (m_horarios[i].proxDia)
                m_horarios[i].proxDia->setChecked(dia == 1);
            if (m_horarios[i].antDia)
                m_horarios[i].antDia->setChecked(dia == -1);
        }
    }
}

void TfrmHorarioFixo::validar()
{
    const bool dois = !ui.edPeriodoUnico->isChecked();
    const QString p1 = QStringLiteral(" (1° Período)"), p2 = QStringLiteral(" (2° Período)");
    // The times of the periods in use, each named as the clerk sees it.
    struct Campo {
        int indice;  // into m_horarios
        QString nome;
    };
    const QList<Campo> campos1{{0, QStringLiteral("Entrada") + p1},
                               {1, QStringLiteral("Saída") + p1},
                               {4, QStringLiteral("Faixa Permitida da Entrada, início") + p1},
                               {5, QStringLiteral("Faixa Permitida da Entrada, fim") + p1},
                               {6, QStringLiteral("Faixa Permitida da Saída, início") + p1},
                               {7, QStringLiteral("Faixa Permitida da Saída, fim") + p1}};
    const QList<Campo> campos2{{2, QStringLiteral("Entrada") + p2},
                               {3, QStringLiteral("Saída") + p2},
                               {8, QStringLiteral("Faixa Permitida da Entrada, início") + p2},
                               {9, QStringLiteral("Faixa Permitida da Entrada, fim") + p2},
                               {10, QStringLiteral("Faixa Permitida da Saída, início") + p2},
                               {11, QStringLiteral("Faixa Permitida da Saída, fim") + p2}};
    QList<Campo> usados = campos1;
    if (dois)
        usados += campos2;
    for (const Campo& c : usados)
        if (m_horarios[c.indice].hora->hour().isEmpty())
            recusar(QStringLiteral("Informe o horário."), c.nome, m_horarios[c.indice].hora);

    auto nome = [&](int i) {
        for (const Campo& c : campos1 + campos2)
            if (c.indice == i)
                return c.nome;
        return QString();
    };
    // The second must not be earlier than the first; equal values pass.
    auto ordem = [&](int a, int b, const QString& mensagem) {
        const QDateTime ta = momentoComparado(m_horarios[a]), tb = momentoComparado(m_horarios[b]);
        if (tb < ta)
            recusar(mensagem.arg(textoLongo(ta), textoLongo(tb)), nome(b), m_horarios[b].hora);
    };
    ordem(0, 1, kEntradaSaida);
    ordem(4, 5, kFaixas);
    ordem(6, 7, kFaixas);
    ordem(4, 6, kFaixas);
    // Bands of neighbouring slots may overlap: a punch goes to the first empty slot whose band
    // holds it.
    if (dois) {
        ordem(2, 3, kEntradaSaida);
        ordem(1, 2, kPeriodos);
        ordem(1, 3, kPeriodos);
        ordem(8, 9, kFaixas);
        ordem(10, 11, kFaixas);
        ordem(8, 10, kFaixas);
    }
}
