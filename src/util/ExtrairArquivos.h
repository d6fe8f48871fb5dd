#pragma once
// What the login window's creation writes into the program folder: the REST library, then
// the Logos folder and the two bank logos. Existing files are left alone.
#include <filesystem>
#include <vector>

struct ExtractedFile {
    std::filesystem::path caminho;
    bool gravado;  // written now (false: it was already there)
};

inline constexpr const char* kNomeBiblioteca = "QuorvelREST.so";

// The REST library, unless a file of that name in any spelling is there; a failure raises
// (the login shows it and goes on).
ExtractedFile ExtrairBibliotecaREST();
// The Logos folder and the two bank logos (names in any spelling); a failure only goes to the
// log, and so does a Logos folder that leads out of the program folder (nothing is written).
std::vector<ExtractedFile> ExtrairLogosBancos();
// Both, in that order (the library's failure raises before the logos).
std::vector<ExtractedFile> ExtrairArquivosPrograma();
