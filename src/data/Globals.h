#pragma once
// Process-wide values shared by the subsystems. All are written and read on the
// user-interface thread.
#include <string>

extern std::string gVersao;         // program version text
extern std::string gSistema;        // system code of the running program ("INT")
extern std::string gEmpresa;        // company name, published by the login
extern std::string gCodFilial;      // two-digit branch code, published by the login
extern std::string gUsuario;        // logged user, published by the login
extern std::string gDataMovimento;  // movement date "dd/mm/yyyy", published by the login
extern bool gIntegracaoTributaria;   // the tax integration is in use; set at login

// The one date format of the program.
inline constexpr const char* kShortDateFormat = "dd/mm/yyyy";
