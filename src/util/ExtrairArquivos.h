#pragma once
// What the login window's creation writes into the program folder: the REST library, then
// the Logos folder and the two bank logos. Existing files are left alone.
#include <filesystem>
#include <vector>

struct TArquivoExtraido {
    std::filesystem::path caminho;
    bool gravado;  // written now (false: it was already there)
};

// A failure of the REST library raises (the login shows it); a failure of the logos only goes
// to the log. Returns every file handled, in order.
std::vector<TArquivoExtraido> ExtrairArquivosPrograma();
