#pragma once
// Opens the main connection from caminho.ini, asking for the path first when the file is
// missing.
#include "db/Connection.h"

#include <functional>

// Shows the database path window; returns false when the user asked to end the program.
using AskDatabasePath = std::function<bool()>;

// True when the connection is open afterwards. A failure is shown as the "Informação"
// message box with the reason; the caller then ends the program.
bool ConnectLocalDatabase(db::Connection& connection, const AskDatabasePath& askPath,
                          bool* userQuit = nullptr);
