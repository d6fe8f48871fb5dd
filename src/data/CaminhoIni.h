#pragma once
// caminho.ini, the small ini file in the program folder that names the shop database:
// section DATABASEESTOQUE with CAMINHO (as typed) and the enciphered USUARIO and SENHA.
#include "db/Connection.h"

#include <filesystem>
#include <string>

struct CaminhoIniValues {
    std::string caminho;
    std::string usuario;  // deciphered
    std::string senha;    // deciphered
};

class CaminhoIni {
public:
    static constexpr const char* kFileName = "caminho.ini";
    static constexpr const char* kSection = "DATABASEESTOQUE";
    static constexpr int kCredentialPad = 32;
    static constexpr int kMaxCredentialLength = 20;

    // The file in the program folder, in whatever spelling it exists.
    static std::filesystem::path FilePath();
    static bool Exists();
    // Missing keys read as empty texts.
    static CaminhoIniValues Read();
    // The main connection's settings: the file's database, user and password, WIN1252,
    // dialect 1, waiting on locks.
    static db::ConnectionSettings ConnectionSettings();

    // The database path window's OK: checks, then writes the three keys (keeping the rest of
    // the file) and flushes it to disk.
    struct SaveResult {
        enum class Field { None, Caminho, Usuario, Senha };
        bool written = false;
        Field field = Field::None;  // the control to focus after a refused check
        std::string message;        // empty when written
    };
    static SaveResult Save(const std::string& caminho, const std::string& usuario,
                           const std::string& senha);
};
