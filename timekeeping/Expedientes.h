#pragma once
// Schedules (Expedientes) of a group: the next code, copies, the interval options set in bulk,
// what keeps a schedule from being deleted, and the schedule picker of the rotation, assignment
// and per-day windows.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>

class PgConnection;
class TWComboBox;
class TWRegistry;

// Day codes a picker may offer beside the schedules.
inline constexpr int CodigoDsr = -999;
inline constexpr int CodigoFolga = -990;
inline constexpr int CodigoFeriado = -994;
// Width of INT_DESCRICAO.
inline constexpr int TamanhoDescricaoExpediente = 30;

// The group's highest code + 1 (1 for a group without schedules).
int ProximoCodigoExpediente(PgConnection& conn, int grupo);
// "Cópia de " + the description, cut to the column's width.
QString DescricaoCopiaExpediente(const QString& descricao);
// 'F', 'V' or empty when the schedule does not exist.
QString TipoExpediente(PgConnection& conn, int expediente);

// What names the schedule: each employee assignment (dismissed employees too), per-day exception
// and rotation, one line each ("Principal: Ana Teste", "Dia 05/01/2019: Ana Teste", "Escala: 12x36").
QStringList UsosExpediente(PgConnection& conn, int expediente);
// The employees assigned to the rotation (dismissed ones too), one line per assignment, oldest
// first: "28/01/2019 a 28/02/2019: Ana Teste", or "Desde 28/01/2019: Ana Teste" without an end.
QStringList UsosEscala(PgConnection& conn, int escala);

// Copies the schedules into the group in one transaction, with consecutive codes after the
// group's highest and the description cut to 26 characters followed by " (2)"; the new keys in
// the order given. Any failure copies none.
QList<int> CopiarExpedientes(PgConnection& conn, int grupo, const QList<int>& expedientes);

// Sets INT_COMPENSARINTERVALO or INT_INTERVALO_AUTO of the fixed two-period schedules among the
// keys (single-period and variable ones stay as they are); the number of schedules changed.
enum class TOpcaoIntervalo { Compensar, PreAssinalado };
int DefinirOpcaoIntervalo(PgConnection& conn, const QList<int>& expedientes, TOpcaoIntervalo opcao, bool valor);

// How pickers show a schedule: by description (0) or by times (1), kept in the settings store.
int TipoExibicaoExpediente(const TWRegistry* registry);
void SetTipoExibicaoExpediente(const TWRegistry* registry, int tipo);

// A time filter of the picker: for each of the four schedule times an optional range, each end
// with its next-day mark. Only fixed schedules pass a filter.
struct TFiltroHorarios {
    struct Faixa {
        QTime de, ate;  // invalid "de": no condition on this time; invalid "ate": 00:00
        bool deProxDia = false, ateProxDia = false;
    };
    Faixa hora[4];
    bool ativo() const
    {
        for (const Faixa& f : hora)
            if (f.de.isValid())
                return true;
        return false;
    }
};

// The filter typed into the eight time fields (from/to of each time) and their "+" boxes.
class QCheckBox;
class TWHour;
TFiltroHorarios LerFiltroHorarios(const std::array<TWHour*, 8>& horas, const std::array<QCheckBox*, 8>& proxDia);

// Fills the picker with the group's schedules ordered by description: value INT_IND, extra
// INT_TIPOTEMPO; shown as "001 Description" or, with exibicao 1, "001 08:00 12:00 13:00 17:00" /
// "008 [8:00]". Without a filter and with diasCodigos, "DSR" (-999) and "Folga" (-990) follow.
void CarregarComboExpedientes(PgConnection& conn, int grupo, TWComboBox* combo, bool diasCodigos,
                              const TFiltroHorarios& filtro = {}, int exibicao = 0);
