#include "app/LocalConnection.h"

#include "data/CaminhoIni.h"
#include "data/uMessageUtil.h"

db::ConnectionSettings MainConnectionSettings() {
    const CaminhoIniValues v = CaminhoIni::Read();
    db::ConnectionSettings s;
    s.database = v.caminho;
    s.user = v.usuario;
    s.password = v.senha;
    s.charset = "WIN1252";
    s.dialect = 1;
    s.waitOnLocks = true;
    return s;
}

bool ConnectLocalDatabase(db::Connection& connection, const AskDatabasePath& askPath,
                          bool* userQuit) {
    if (userQuit) *userQuit = false;
    if (!CaminhoIni::Exists() && askPath && !askPath()) {
        if (userQuit) *userQuit = true;
        return false;
    }
    try {
        const db::ConnectionSettings settings = MainConnectionSettings();
        connection.Close();
        connection.Open(settings);
    } catch (const std::exception& e) {
        TMessageUtil::MessageBox(
            std::string("Impossível conectar ao banco de dados pelo seguinte motivo: \r") + e.what(),
            "Informação", DialogIcon::Information);
    }
    return connection.IsOpen();
}
