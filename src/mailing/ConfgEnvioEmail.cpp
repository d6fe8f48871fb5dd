/*
 * Formats dates, decides from the last run and today whether a mailing period is due and which
 * one, chooses which program logins start a run, and splits the recipient list.
 */
#include "mailing/ConfgEnvioEmail.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace std::chrono;

namespace envioxml {

namespace {

// The date the suite stores for "never": 30/12/1899, a December.
constexpr sys_days kDataZero = sys_days(year(1899) / December / 30);

}  // namespace

std::string FormatarData(sys_days dia) {
    const year_month_day d(dia);
    char out[40];
    std::snprintf(out, sizeof out, "%02u/%02u/%04d", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()),
                  static_cast<int>(d.year()));
    return out;
}

// Both fields are cleared first, so they stay empty unless a branch below finds a run due,
// including for any TipoEnvio other than 0 or 1; a missing last run counts as the suite's "never"
// date.
void CalcularPeriodo(TConfgEnvioEmail& config, sys_days hoje) {
    config.DataInicial.clear();
    config.DataFinal.clear();
    const sys_days ultimo = config.DataUltDisparo.value_or(kDataZero);
    const year_month_day h(hoje), u(ultimo);
    if (config.TipoEnvio == 0) {
        // The year is not compared: a run in the same month of another year is not due.
        if (ultimo < hoje && static_cast<int>(static_cast<unsigned>(h.day())) >= config.IntervaloDias &&
            h.month() != u.month()) {
            // Monthly: from day IntervaloDias of a month other than the last run's, the whole
            // previous month is due; subtracting a month from January gives December of the year
            // before.
            const year_month anterior = year_month(h.year(), h.month()) - months(1);
            config.DataInicial = FormatarData(sys_days(anterior / 1));
            config.DataFinal = FormatarData(sys_days(anterior / last));
        }
    } else if (config.TipoEnvio == 1) {
        const sys_days ontem = hoje - days(1);
        // Every so many days: with IntervaloDias 7 and the last run on day 1, fim is day 7, so the
        // run is due once yesterday is day 7 or later, covering day 1 to yesterday.
        const sys_days fim = ultimo + days(config.IntervaloDias - 1);
        if (fim <= ontem && ultimo <= ontem) {
            config.DataInicial = FormatarData(ultimo);
            config.DataFinal = FormatarData(ontem);
        }
    }
}

bool DeveIniciarEnvio(int envXmlAtivo, const std::string& sistema) {
    if (envXmlAtivo != 1) return false;
    // Exact, case-sensitive match against five program codes, and only when the flag is exactly 1.
    for (const char* s : {"FAT", "LIT", "RNF", "MLT", "ECF"})
        if (sistema == s) return true;
    return false;
}

std::vector<std::string> Destinatarios(const std::string& lista) {
    std::vector<std::string> out;
    std::size_t inicio = 0;
    while (inicio <= lista.size()) {
        std::size_t fim = lista.find(';', inicio);
        if (fim == std::string::npos) fim = lista.size();
        std::string item = lista.substr(inicio, fim - inicio);
        // Blanks here include CR and LF, so a list typed over several lines still splits cleanly.
        const auto b = item.find_first_not_of(" \t\r\n");
        const auto e = item.find_last_not_of(" \t\r\n");
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
        inicio = fim + 1;
    }
    return out;
}
}  // namespace envioxml
