#pragma once
// The fiscal XML mailing run in the background, on a connection of its own.
#include <string>

class TThreadEnvioXML {
public:
    // Starts the run and returns at once; the thread frees itself when it ends. Everything
    // it needs is copied before it starts.
    static void Iniciar(const std::string& codEmpresa, const std::string& usuario);
    // Threads started and not yet ended (their connection closed).
    static int Ativas();
};
