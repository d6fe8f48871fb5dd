#pragma once
// caminho.ini, the small ini file in the program folder that names the shop database:
// section DATABASEESTOQUE with CAMINHO (as typed) and the enciphered USUARIO and SENHA.
#include "db/Connection.h"

#include <filesystem>
#include <optional>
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
    static constexpr const char* kNoCaminho =
        "Caminho do banco de dados não configurado no arquivo caminho.ini.\r\n"
        "Entre em contato com o suporte técnico.";

    // The file in the program folder, in whatever spelling it exists.
    static std::filesystem::path FilePath();
    static bool Exists();
    // A folder (or other non-file) of that name is neither missing nor readable.
    enum class FileState { Missing, NotAFile, File };
    static FileState State();
    // Missing keys read as empty texts.
    static CaminhoIniValues Read();
    // The main connection's settings: the file's database, user and password, WIN1252,
    // dialect 1, waiting on locks. Throws kNoCaminho when the file names no database.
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
    // The checks of Save alone: the refusal, or nothing when the values can be written.
    static std::optional<SaveResult> CheckValues(const std::string& caminho, const std::string& usuario,
                                                 const std::string& senha);
};
