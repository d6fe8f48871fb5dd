#include "data/CaminhoIni.h"

#include "data/UCriptografiaUtil.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

std::filesystem::path CaminhoIni::FilePath() {
    return platform::FileInFolder(platform::ProgramFolder(), kFileName);
}

bool CaminhoIni::Exists() {
    return platform::FindFileNoCase(platform::ProgramFolder(), kFileName).has_value();
}

CaminhoIniValues CaminhoIni::Read() {
    platform::IniFile ini(FilePath());
    return CaminhoIniValues{ini.ReadString(kSection, "CAMINHO"),
                            DecipherText(ini.ReadString(kSection, "USUARIO")),
                            DecipherText(ini.ReadString(kSection, "SENHA"))};
}

db::ConnectionSettings CaminhoIni::ConnectionSettings() {
    const CaminhoIniValues v = Read();
    db::ConnectionSettings s;
    s.database = v.caminho;
    s.user = v.usuario;
    s.password = v.senha;
    s.charset = "WIN1252";
    s.dialect = 1;
    s.waitOnLocks = true;
    return s;
}

namespace {
std::size_t CharCount(const std::string& utf8) {
    try {
        return platform::Utf8ToWin1252(utf8).size();
    } catch (const platform::CharsetError&) {
        return utf8.size();
    }
}
}  // namespace

CaminhoIni::SaveResult CaminhoIni::Save(const std::string& caminho, const std::string& usuario,
                                        const std::string& senha) {
    using Field = SaveResult::Field;
    if (caminho.empty()) return {false, Field::Caminho, "Informe o caminho da base de dados."};
    if (usuario.empty()) return {false, Field::Usuario, "Informe o nome do usuário."};
    // The window's edits take at most 20 characters; the command line gets the same limit.
    if (CharCount(usuario) > kMaxCredentialLength)
        return {false, Field::Usuario, "O nome do usuário pode ter no máximo 20 caracteres."};
    if (CharCount(senha) > kMaxCredentialLength)
        return {false, Field::Senha, "A senha pode ter no máximo 20 caracteres."};
    try {
        platform::IniFile ini(FilePath());
        ini.WriteString(kSection, "CAMINHO", caminho);
        ini.WriteString(kSection, "USUARIO", EncipherText(usuario, kCredentialPad));
        ini.WriteString(kSection, "SENHA", EncipherText(senha, kCredentialPad));
        ini.Save();
    } catch (const std::exception& e) {
        return {false, Field::None,
                std::string("Erro ao gravar arquivo caminho.ini motivo: \r") + e.what()};
    }
    return {true, Field::None, {}};
}
