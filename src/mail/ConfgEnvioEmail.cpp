/*
 * Computes the period of a scheduled fiscal XML mailing, plus small helpers around it.
 * CalcularPeriodo writes DataInicial and DataFinal as dd/mm/yyyy text through FormatarData, and
 * leaves both empty when no run is due. DeveIniciarEnvio gates a run by its flag and system code.
 * Destinatarios splits the recipient list. Utf8Valido checks whether text is well-formed UTF-8.
 */
#include "mail/ConfgEnvioEmail.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace std::chrono;

namespace envioxml {

namespace {

// The date the suite stores for "never": 30/12/1899, a December.
constexpr sys_days kDataZero = sys_days(year(1899) / December / 30);

}  // namespace

// Day and month take two digits and the year four: day 5 of month 3 gives "05/03/" followed by the
// year.
std::string FormatarData(sys_days dia) {
    const year_month_day d(dia);
    char out[40];
    std::snprintf(out, sizeof out, "%02u/%02u/%04d", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()),
                  static_cast<int>(d.year()));
    return out;
}

// Both fields are cleared first, so an empty DataInicial means no run is due. A missing
// DataUltDisparo counts as kDataZero, which lies before any real today.
void CalcularPeriodo(TConfgEnvioEmail& config, sys_days hoje) {
    config.DataInicial.clear();
    config.DataFinal.clear();
    const sys_days ultimo = config.DataUltDisparo.value_or(kDataZero);
    const year_month_day h(hoje), u(ultimo);
    // Monthly: a run is due from day IntervaloDias of a month other than the last run's, and it
    // covers the whole previous month. Example: today the 10th, IntervaloDias 5, last run in the
    // month before gives the 1st to the last day of that previous month.
    if (config.TipoEnvio == 0) {
        // The year is not compared: a run in the same month of another year is not due.
        if (ultimo < hoje && static_cast<int>(static_cast<unsigned>(h.day())) >= config.IntervaloDias &&
            h.month() != u.month()) {
            // Subtracting one month from January wraps to December of the year before.
            const year_month anterior = year_month(h.year(), h.month()) - months(1);
            config.DataInicial = FormatarData(sys_days(anterior / 1));
            config.DataFinal = FormatarData(sys_days(anterior / last));
        }
    } else if (config.TipoEnvio == 1) {
        // Every IntervaloDias days: the period runs from the last run through yesterday. Example:
        // last run on the 1st, IntervaloDias 7, today the 9th gives fim the 7th and ontem the 8th,
        // so the period is the 1st to the 8th. Any other TipoEnvio leaves both fields empty.
        const sys_days ontem = hoje - days(1);
        const sys_days fim = ultimo + days(config.IntervaloDias - 1);
        if (fim <= ontem && ultimo <= ontem) {
            config.DataInicial = FormatarData(ultimo);
            config.DataFinal = FormatarData(ontem);
        }
    }
}

// Only a flag of exactly 1 with one of the five listed codes, compared case-sensitively, starts a
// run.
bool DeveIniciarEnvio(int envXmlAtivo, const std::string& sistema) {
    if (envXmlAtivo != 1) return false;
    for (const char* s : {"FAT", "LIT", "RNF", "MLT", "ECF"})
        if (sistema == s) return true;
    return false;
}

// Splits at ';' and trims blanks, tabs and line ends. Empty pieces are dropped, so "a; ;b;" yields
// a and b, and an empty list yields nothing.
std::vector<std::string> Destinatarios(const std::string& lista) {
    std::vector<std::string> out;
    std::size_t inicio = 0;
    // The "<=" test also takes the piece after the last ';', or the whole text when there is no
    // ';'. Then inicio passes size() and the loop ends.
    while (inicio <= lista.size()) {
        std::size_t fim = lista.find(';', inicio);
        if (fim == std::string::npos) fim = lista.size();
        std::string item = lista.substr(inicio, fim - inicio);
        const auto b = item.find_first_not_of(" \t\r\n");
        const auto e = item.find_last_not_of(" \t\r\n");
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
        inicio = fim + 1;
    }
    return out;
}

// Accepts only well-formed UTF-8: no overlong forms, no surrogates and nothing above U+10FFFF. An
// empty view is valid.
bool Utf8Valido(std::string_view texto) {
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        // Documents are mostly ASCII: eight bytes at a time while no byte has its top bit set.
        if (fim - p >= 8) {
            std::uint64_t oito;
            // memcpy reads the eight bytes whatever their alignment.
            std::memcpy(&oito, p, 8);
            if ((oito & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Length and the allowed range of the second byte (RFC 3629, table 3-7 of Unicode).
        int extras = 0;
        unsigned min2 = 0x80, max2 = 0xBF;
        // Bytes 80..C1 and F5..FF never start a sequence, so they reach the final return false.
        if (c >= 0xC2 && c <= 0xDF) extras = 1;
        else if (c == 0xE0) extras = 2, min2 = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) extras = 2;
        else if (c == 0xED) extras = 2, max2 = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) extras = 2;
        else if (c == 0xF0) extras = 3, min2 = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) extras = 3;
        else if (c == 0xF4) extras = 3, max2 = 0x8F;
        else return false;
        // The lead byte and all its continuation bytes must lie before fim, so a sequence cut off
        // at the end is rejected.
        if (fim - p <= extras) return false;
        if (p[1] < min2 || p[1] > max2) return false;
        for (int i = 2; i <= extras; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += extras + 1;
    }
    return true;
}

}  // namespace envioxml
