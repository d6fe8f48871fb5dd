/*
 * Reads and writes caminho.ini in the program folder, finding it whatever the letter case of its
 * name. Read returns CAMINHO as stored and deciphers USUARIO and SENHA, and ConnectionSettings
 * turns those values into the main connection's settings. Save runs CheckValues first, then checks
 * that the name is not taken by a folder, then writes the three keys with the credentials
 * enciphered. Any failure in Save comes back as a SaveResult message instead of an exception.
 */
#include "data/CaminhoIni.h"

#include "data/UCriptografiaUtil.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

#include <stdexcept>

std::filesystem::path CaminhoIni::FilePath() {
    return platform::FileInFolder(platform::ProgramFolder(), kFileName);
}

bool CaminhoIni::Exists() {
    return platform::FindFileNoCase(platform::ProgramFolder(), kFileName).has_value();
}

// When no file of that name exists, FindEntryNoCase decides whether some other entry carries the
// name, which gives NotAFile rather than Missing.
CaminhoIni::FileState CaminhoIni::State() {
    if (Exists()) return FileState::File;
    return platform::FindEntryNoCase(platform::ProgramFolder(), kFileName) ? FileState::NotAFile
                                                                          : FileState::Missing;
}

CaminhoIniValues CaminhoIni::Read() {
    // Only USUARIO and SENHA go through DecipherText; CAMINHO is returned as it is stored.
    platform::IniFile ini(FilePath());
    return CaminhoIniValues{ini.ReadString(kSection, "CAMINHO"),
                            DecipherText(ini.ReadString(kSection, "USUARIO")),
                            DecipherText(ini.ReadString(kSection, "SENHA"))};
}

db::ConnectionSettings CaminhoIni::ConnectionSettings() {
    const CaminhoIniValues v = Read();
    // Without it the engine would be asked for a file with no name and answer with an I/O error.
    if (v.caminho.empty()) throw std::runtime_error(kNoCaminho);
    db::ConnectionSettings s;
    s.database = v.caminho;
    s.user = v.usuario;
    s.password = v.senha;
    // The charset, dialect and lock waiting are fixed here and are never read from the file.
    s.charset = "WIN1252";
    s.dialect = 1;
    s.waitOnLocks = true;
    return s;
}

namespace {
// Characters are counted as their WIN1252 bytes, one byte per character, so "ção" counts 3 even
// though it takes 5 bytes in UTF-8. Text that cannot be converted is counted by its UTF-8 bytes
// instead.
std::size_t CharCount(const std::string& utf8) {
    try {
        return platform::Utf8ToWin1252(utf8).size();
    } catch (const platform::CharsetError&) {
        return utf8.size();
    }
}
}  // namespace

std::optional<CaminhoIni::SaveResult> CaminhoIni::CheckValues(const std::string& caminho, const std::string& usuario,
                                                              const std::string& senha) {
    using Field = SaveResult::Field;
    // The checks run in this order and the first failure wins. For example, an empty caminho is
    // reported even when usuario is empty too, and the returned Field names the control to focus.
    if (caminho.empty()) return SaveResult{false, Field::Caminho, "Informe o caminho da base de dados."};
    if (usuario.empty()) return SaveResult{false, Field::Usuario, "Informe o nome do usuário."};
    // A line break would add lines of its own to the file.
    if (platform::ControlCharacterPosition(caminho))
        return SaveResult{false, Field::Caminho,
                "O caminho da base de dados não pode conter quebras de linha nem outros caracteres de controle."};
    if (platform::ControlCharacterPosition(usuario))
        return SaveResult{false, Field::Usuario,
                "O nome do usuário não pode conter quebras de linha nem outros caracteres de controle."};
    if (platform::ControlCharacterPosition(senha))
        return SaveResult{false, Field::Senha, "A senha não pode conter quebras de linha nem outros caracteres de controle."};
    // The window's edits take at most 20 characters; the command line gets the same limit.
    if (CharCount(usuario) > kMaxCredentialLength)
        return SaveResult{false, Field::Usuario, "O nome do usuário pode ter no máximo 20 caracteres."};
    // The 20-character limit counts characters, not UTF-8 bytes, so a 20-letter password with
    // accented letters still passes.
    if (CharCount(senha) > kMaxCredentialLength)
        return SaveResult{false, Field::Senha, "A senha pode ter no máximo 20 caracteres."};
    return std::nullopt;
}

CaminhoIni::SaveResult CaminhoIni::Save(const std::string& caminho, const std::string& usuario,
                                        const std::string& senha) {
    // A refusal is returned as it is, with written false and its field set, and the file is not
    // touched.
    if (auto refused = CheckValues(caminho, usuario, senha)) return *refused;
    using Field = SaveResult::Field;
    try {
        // A folder standing where the file should be is refused with a message that names the
        // path.
        if (State() == FileState::NotAFile)
            throw std::runtime_error(FilePath().string() + " é uma pasta, não um arquivo.");
        platform::IniFile ini(FilePath());
        ini.WriteString(kSection, "CAMINHO", caminho);
        // The user and password are enciphered with kCredentialPad before writing; the path is
        // written as typed.
        ini.WriteString(kSection, "USUARIO", EncipherText(usuario, kCredentialPad));
        ini.WriteString(kSection, "SENHA", EncipherText(senha, kCredentialPad));
        ini.Save();
    } catch (const std::exception& e) {
        // Any exception from the folder check, the writes or the save becomes a result with
        // Field::None. Its reason is appended after a carriage return.
        return {false, Field::None,
                std::string("Erro ao gravar arquivo caminho.ini motivo: \r") + e.what()};
    }
    // Success carries an empty message and Field::None.
    return {true, Field::None, {}};
}
