#pragma once
// The fiscal reminder's three records: settings per branch, users to remind, months whose
// Sintegra file the suite has generated. This program only reads them.
#include "db/DateTime.h"

#include <memory>
#include <string>
#include <vector>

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

struct TUsuarioalertafiscal {
    int ID = 0;
    int ID_CONFIGURAALERTAFISCAL = 0;
    std::string USUARIO;
};

using TColUsuarioalertafiscal = std::vector<std::unique_ptr<TUsuarioalertafiscal>>;

struct TLogalertafiscal {
    int ID = 0;
    std::string CODEMPRESA;
    std::string MESANO;  // "mm/yyyy"
    std::string USUARIO;
    db::DateTime DATAHORA;
    int ENVIOUEMAIL = 0;
    int ALERTASINTEGRA = 0;
};
