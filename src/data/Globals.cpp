/*
 * Defines the shared values; the texts start empty and the tax integration starts off.
 */
#include "data/Globals.h"

std::string gVersao;
std::string gSistema;
std::string gEmpresa;
std::string gCodFilial;
std::string gUsuario;
std::string gDataMovimento;
bool gIntegracaoTributaria = false;
