#pragma once
// One row of the suite's movement log, table MOVLOG.
#include "db/DateTime.h"

#include <cstddef>
#include <string>

struct TMovlog {
    std::string Nometab;
    std::string Chave;
    std::string Acao;
    std::string Usuario;
    db::DateTime Data;
    std::string Hora;
    std::string Sistema;
    std::string Observacao;
};

// The first `chars` characters of a UTF-8 text, never cutting a character in two.
std::string LeftChars(const std::string& text, std::size_t chars);
