/*
 * Opens the given connection from the settings in caminho.ini. When that file is missing it first
 * runs askPath, and only a false answer from it sets *userQuit and returns false without any
 * attempt to connect.
 */
#include "app/LocalConnection.h"

#include "data/CaminhoIni.h"
#include "data/uMessageUtil.h"

bool ConnectLocalDatabase(db::Connection& connection, const AskDatabasePath& askPath,
                          bool* userQuit) {
    if (userQuit) *userQuit = false;
    // An empty askPath skips the question, and the settings are then read anyway.
    if (!CaminhoIni::Exists() && askPath && !askPath()) {
        if (userQuit) *userQuit = true;
        return false;
    }
    try {
        const db::ConnectionSettings settings = CaminhoIni::ConnectionSettings();
        connection.Close();
        connection.Open(settings);
    } catch (const std::exception& e) {
        TMessageUtil::MessageBox(
            std::string("Impossível conectar ao banco de dados pelo seguinte motivo: \r") + e.what(),
            "Informação", DialogIcon::Information);
    }
    // If reading the settings throws, Close never runs, so a connection that was already open
    // still gives true.
    return connection.IsOpen();
}
