#pragma once
// Utility class functions shared by the suite's programs (no widgets here).
#include <filesystem>
#include <string>
#include <string_view>

class TFuncoes {
public:
    // The blank-separated list of the consumer mail domains whose servers want the re-greeting.
    static constexpr std::string_view kHotmailDomains = "@hotmail.com.br @live.com.br @outlook.com.br";

    // Whether the user name's domain (from its first "@", included, to the end; the whole
    // name when it has no "@") occurs in kHotmailDomains. Being a plain "occurs in", a
    // shorter domain such as "@hotmail.com" matches too. Domains compare without case.
    static bool IsHotmailUser(const std::string& user);
    // Whether the host name contains "hotmail" or "outlook" (case-sensitive).
    static bool IsHotmailHost(const std::string& host);
    // An address with a non-empty part before the first "@", at least five characters after
    // it holding a "." no later than its third-last character, and only letters, digits and
    // "+-._" on both sides.
    static bool IsValidEmail(const std::string& address);

    // Kinds of embedded resources: TEXT, EXEFILE, DLLFILE, RCDATA.
    enum TipoRecurso { kText = 0, kExeFile = 1, kDllFile = 2, kRcData = 3 };
    // Writes the resource `nome` of that kind to `diretorio`/`arquivo` (empty directory: the
    // program folder) when no such file exists; an existing file is never touched. True when
    // written now. The file appears only once complete (written aside, then moved into place
    // without replacing anything). Throws "Recurso NAME não encontrado." or a write failure.
    static bool ExtrairRecurso(const std::string& nome, const std::string& arquivo, const std::string& diretorio,
                               int tipo);
    // The embedded resource of that type (":/recursos/TYPE/NAME"); throws when missing.
    static std::string LerRecurso(const std::string& tipo, const std::string& nome);
    static bool RecursoExiste(const std::string& tipo, const std::string& nome);
    // Writes `conteudo` to `destino`, replacing any file there (a read-only one too) by a
    // rename; a failure leaves the old file as it was.
    static void GravarSubstituindo(const std::filesystem::path& destino, const std::string& conteudo);

    // The tax-number mask on the digits of `texto`: fewer than 12 digits ddd.ddd.ddd-dd,
    // otherwise dd.ddd.ddd/dddd-dd; empty stays empty.
    static std::string MascaraCnpjCpf(const std::string& texto);

    // The text trimmed, accented letters (and the euro sign) replaced by plain ones and a set of
    // symbols ("&" and ";" among them) dropped. Not for documents that must stay as received.
    static std::string RemoveAcentos(const std::string& texto);
};
