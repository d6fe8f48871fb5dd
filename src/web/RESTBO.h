#pragma once
// The process-wide front of the REST library: loads it once (the program folder first, the
// name in any spelling, then the normal library search) and forwards request records to it.
// A program folder without the library gets it written first when the program carries it. A
// failed load leaves no instance, so the next request tries again.
#include "web/ModelREST.h"

#include <stdexcept>

class TRESTBO {
public:
    // Throws std::runtime_error "Erro ao carregar a biblioteca QuorvelREST.so." when the library
    // is missing, cannot be loaded or lacks `Request`. Safe from several threads at once.
    static TRESTBO& Instance();
    // Calls `Request` with a copy of the request (its strings copied and freed here).
    void Execute(const TRESTRequestDTO& request, TRESTResponseDTO& response) const;

    // How many times the library was loaded in this process (0 or 1).
    static int LoadCount();
    // Whether the library is loaded (then Instance touches nothing but its own object).
    static bool Loaded();

private:
    TRESTBO();
    void EnsureLoaded();
    void* handle_ = nullptr;
    RESTRequestFn request_ = nullptr;
    GeraSHA256Fn geraSHA256_ = nullptr;
};
