#pragma once
// The settings of one fiscal XML mailing run for a branch, and the rules that decide whether a
// run is due and for which period.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TConfgEnvioEmail {
    bool Ativo = false;
    std::string CodEmpresas;      // branch codes taking part
    int IntervaloDias = 0;        // days between runs, or the day of the month
    int TipoEnvio = 0;            // 0 monthly, 1 every so many days
    bool TpNfe = false, TpNfce = false, TpNfse = false;
    std::string EmailDestinatarios;  // addresses separated by ";"
    // Day of the last complete run; none when the branch never ran.
    std::optional<std::chrono::sys_days> DataUltDisparo;
    std::string DataInicial, DataFinal;  // "dd/mm/yyyy", empty when nothing is due
    std::string CodEmpresa, Usuario;
};

namespace envioxml {

// "dd/mm/yyyy".
std::string FormatarData(std::chrono::sys_days dia);
// Fills DataInicial and DataFinal from today, the last run, the mode and the interval; both
// stay empty when no run is due.
void CalcularPeriodo(TConfgEnvioEmail& config, std::chrono::sys_days hoje);
// Whether a login of that program starts the background run.
bool DeveIniciarEnvio(int envXmlAtivo, const std::string& sistema);
// The recipients of the list, blanks trimmed, empty items skipped.
std::vector<std::string> Destinatarios(const std::string& lista);

}  // namespace envioxml
