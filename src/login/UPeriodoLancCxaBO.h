#pragma once
// Keeps a branch's cash-entry window, on the shared connection (its statements commit on
// their own).
#include <exception>
#include <string>

class TPeriodoLanCxaBO {
public:
    static TPeriodoLanCxaBO& getInstancia();

    // PARACXA.PERLANCAUT, trimmed, is "S".
    bool LancamentoAutomatico();
    // Moves the branch's window around the server's date (automatic period) or around the
    // reference date "dd/mm/yyyy": operation "I" inserts, "A" updates, anything else writes
    // nothing.
    void AtualizarPeriodo(const std::string& codEmpresa, const std::string& dataReferencia, int diasPosteriores,
                          int diasAnteriores, const std::string& operacao);

private:
    TPeriodoLanCxaBO() = default;
};

// The name of the exception's class as the code spells it, for messages that report it.
std::string ExceptionClassName(const std::exception& e);
