#pragma once
// Records which program version this workstation runs: one row per disk serial, computer
// name and system code; versions seen on the same day collect as a comma-separated list.
#include <string>

class TVersaoSistemaModelController {
public:
    static TVersaoSistemaModelController& getInstancia();
    static TVersaoSistemaModelController& get() { return getInstancia(); }

    // True when `item` is one of the items of the comma-separated list (commas and blanks
    // separate, double quotes group).
    static bool NaLista(const std::string& lista, const std::string& item);
    // True when a write was attempted (whether or not it succeeded). Never throws.
    bool RegistrarVersao(const std::string& versao, const std::string& sistema);
};
