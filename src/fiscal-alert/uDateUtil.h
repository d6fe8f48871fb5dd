#pragma once
#include <string>

class TDateUtil {
public:
    // The Portuguese name of month 1..12; any other number gives an empty text.
    static std::string NomeMes(int mes);
};
