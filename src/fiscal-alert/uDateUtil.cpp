/*
 * Maps month 1..12 to its Portuguese name through a fixed table indexed by mes - 1; anything else
 * gives an empty text.
 */
#include "fiscal-alert/uDateUtil.h"

std::string TDateUtil::NomeMes(int mes) {
    static const char* const kNomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    return mes >= 1 && mes <= 12 ? kNomes[mes - 1] : std::string();
}
