/*
 * Decides whether the Sintegra reminder is due for one branch and the logged user, reading only.
 * VerificarAlertas reads the branch's settings, its users and the log of generated months through
 * the three readers on one connection, then uses std::chrono calendar types to find the reference
 * month and the reminder window. The window starts on the alert day of the current month, or of
 * the previous month when today comes before that day, and ends one day before the same day a
 * month later. Bad stored dates throw instead of hiding the reminder.
 */
#include "fiscal-alert/UConfigAlertaFiscalController.h"

#include "data/Globals.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "fiscal-alert/UConfiguraalertafiscalDAO.h"
#include "fiscal-alert/ULogalertafiscalDAO.h"
#include "fiscal-alert/UUsuarioalertafiscalDAO.h"
#include "fiscal-alert/uDateUtil.h"
#include "platform/Today.h"

#include <cstdio>
#include <stdexcept>

namespace {

using namespace std::chrono;

// A day beyond the month's length means its last day: day 31 in February is the 28th or 29th.
year_month_day OnDay(year y, month m, int day) {
    // The month's last day, from y/m/last, caps the requested day: day 31 in February 2024 gives
    // 29, so OnDay(2024, February, 31) is 2024-02-29.
    const unsigned last = static_cast<unsigned>((y / m / std::chrono::last).day());
    const unsigned d = std::min(static_cast<unsigned>(day), last);
    return y / m / std::chrono::day{d};
}

// Month steps keep the day where the target month has it, else its last day.
year_month_day AddMonths(const year_month_day& d, int n) {
    // year_month arithmetic carries into the year: January 2024 minus two months is November 2023.
    // The day is then clamped, so 31/03/2024 minus one month is 29/02/2024.
    const year_month ym = year_month{d.year(), d.month()} + months{n};
    return OnDay(ym.year(), ym.month(), static_cast<int>(static_cast<unsigned>(d.day())));
}

std::string MesAno(const year_month_day& d) {
    char buf[16];
    // Month zero-padded to two digits, year to four: March 2024 gives "03/2024", the form MESANO
    // and MESANOINICIOALERTA hold.
    std::snprintf(buf, sizeof buf, "%02u/%04d", static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
    return buf;
}

// DIAINICIOALERTA + "/" + "mm/yyyy" read as a date.
year_month_day AlertDate(int day, const std::string& mesAno) {
    // The untrimmed text is kept only for the error message.
    const std::string text = std::to_string(day) + "/" + mesAno;
    const std::string t = TrimText(mesAno);
    const auto slash = t.find('/');
    // Accepts a one- or two-digit month, a single slash and exactly four year digits, with digits
    // only, so the std::stoi calls below cannot throw: "3/2024" passes (slash at 1, 6 - 1 - 1 = 4
    // year digits), "03/24" and "03-2024" do not. A day of zero or below fails here; a day past
    // the month's end is clamped by OnDay.
    bool ok = day >= 1 && slash != std::string::npos && slash >= 1 && slash <= 2 && t.size() - slash - 1 == 4 &&
              t.find_first_not_of("0123456789/") == std::string::npos && t.find('/', slash + 1) == std::string::npos;
    if (ok) {
        const unsigned m = static_cast<unsigned>(std::stoi(t.substr(0, slash)));
        const int y = std::stoi(t.substr(slash + 1));
        // Month 0 or 13 and year 0000 pass the shape check and are refused here.
        ok = m >= 1 && m <= 12 && y >= 1;
        if (ok) return OnDay(year{y}, month{m}, day);
    }
    throw std::runtime_error("'" + text + "' não é uma data válida");
}

std::string RightTrimmed(std::string s) {
    // When the text is all spaces, find_last_not_of gives npos and npos + 1 wraps to 0, so the
    // whole text is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

// Function-local static: built on the first call, and C++ makes that first construction
// thread-safe.
TConfigAlertaFiscalController& TConfigAlertaFiscalController::getInstancia() {
    static TConfigAlertaFiscalController instance;
    return instance;
}

std::string TConfigAlertaFiscalController::TextoAlerta(const std::string& nomeMes) {
    return "ALERTA DE GERAÇÃO DO ARQUIVO SINTEGRA\r\n\r\nO arquivo do Sintegra referente ao mês \"" + nomeMes +
           "\" deve ser gerado.\r\nUtilize a rotina de geração do Sintegra dos módulos Livros, \r\nSintegra ou "
           "Retaguarda ECF para efetuar a geração do arquivo.";
}

std::optional<FiscalWarning> TConfigAlertaFiscalController::VerificarAlertas(const std::string& codEmpresa,
                                                                              db::Connection* connection) {
    // A null connection means the shared one from TConexao.
    db::Connection& c = connection ? *connection : TConexao::getInstancia().GetConnection();
    const auto config = TConfiguraalertafiscalDAO(c).Get(" WHERE CODEMPRESA = " + QuotedStr(codEmpresa));
    // A missing table, no row for the branch or an ID of zero or less means no reminder.
    if (!config || config->ID <= 0) return std::nullopt;
    // The condition has no WHERE, so the users reader adds it; the ID goes in as quoted text.
    const auto usuarios = TUsuarioalertafiscalDAO(c).Get(" USUARIOALERTAFISCAL.ID_CONFIGURAALERTAFISCAL = " +
                                                         QuotedStr(std::to_string(config->ID)));
    if (config->ATIVO != 1 || config->ALERTASINTEGRA != 1) return std::nullopt;

    const year_month_day today = platform::Today();
    // Before the configured start date nothing is due; an unreadable MESANOINICIOALERTA throws
    // here.
    if (today < AlertDate(config->DIAINICIOALERTA, config->MESANOINICIOALERTA)) return std::nullopt;
    // This month's alert day, clamped, e.g. DIAINICIOALERTA 31 in April gives 30/04.
    const year_month_day alertDay = AlertDate(config->DIAINICIOALERTA, MesAno(today));

    year_month_day reference, windowStart;
    // Example with DIAINICIOALERTA 15: on 10/05/2024 the day is before the 15th, so the reference
    // month is 03/2024 and the window starts 15/04/2024; on 20/05/2024 the reference is 04/2024
    // and the window starts 15/05/2024.
    if (today.day() < alertDay.day()) {
        reference = AddMonths(today, -2);
        windowStart = AddMonths(alertDay, -1);
    } else {
        reference = AddMonths(today, -1);
        windowStart = alertDay;
    }
    const std::string blanks(44, ' ');
    // The blanks and line breaks are only whitespace around the WHERE clause the reader appends
    // after its FROM line.
    const auto log = TLogalertafiscalDAO(c).Get(blanks + "\r\nWHERE\r\n    CODEMPRESA = " + QuotedStr(config->CODEMPRESA) +
                                                "\r\nAND MESANO = " + QuotedStr(MesAno(reference)) + "\r\n" + blanks);
    // Any log row for the reference month means its file was generated: no reminder.
    if (log) return std::nullopt;

    // Window end is one month after its start, minus a day: 15/04/2024 gives 14/05/2024.
    const year_month_day windowEnd = sys_days{AddMonths(windowStart, 1)} - days{1};
    // Clamping can shorten the window so today falls outside it: DIAINICIOALERTA 31 on 30/03/2024
    // starts at 29/02, ends 28/03, and gives no reminder.
    if (today < windowStart || today > windowEnd) return std::nullopt;

    if (!usuarios) return std::nullopt;
    for (const auto& u : *usuarios) {
        // Stored names lose trailing spaces before the exact match with gUsuario; the first match
        // returns the reminder.
        if (RightTrimmed(u->USUARIO) != gUsuario) continue;
        FiscalWarning a;
        a.mesAno = MesAno(reference);
        a.nomeMes = TDateUtil::NomeMes(static_cast<int>(static_cast<unsigned>(reference.month())));
        a.texto = TextoAlerta(a.nomeMes);
        return a;
    }
    return std::nullopt;
}
