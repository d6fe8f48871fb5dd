#pragma once
// A branch's fiscal reminder settings (CONFIGURAALERTAFISCAL). This program only reads them.
#include <string>

struct TConfiguraalertafiscal {
    int ID = 0;
    std::string CODEMPRESA;
    int ATIVO = 0;
    int ALERTASINTEGRA = 0;
    int DIAINICIOALERTA = 0;
    std::string MESANOINICIOALERTA;  // "mm/yyyy"
    int OPCAOENVIO = 0;              // the reminder e-mail's settings: read, not used here
    std::string NOMEREMETENTE;
    std::string EMAILORIGEM;
    std::string SERVIDORSMTP;
    int AUTENTICADO = 0;
    std::string USUARIOEMAIL;
    std::string SENHAEMAIL;
    int CRIPTOGRAFIASSL = 0;
};
