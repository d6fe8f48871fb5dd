// config show / config set: the configuration window's settings from the command line,
// through the window's own checks and save.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/ConfiguracaoSettings.h"
#include "integration/StructureUpgrade.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <regex>

namespace cli {
namespace {

// The kind decides both how config show prints a key and which form checks config set applies
// before anything is saved.
enum class Kind { Text, Digits, Flag, Secret, Interval };

struct Key {
    const char* name;  // the window's control name
    Kind kind;
    std::size_t maxLength;  // 0: no limit
    // Exactly one accessor is set per key: flag for Kind::Flag, text for every other kind; the
    // other is an empty std::function, and calling it would throw std::bad_function_call.
    std::function<std::string&(ConfiguracaoSettings&)> text;
    std::function<bool&(ConfiguracaoSettings&)> flag;
};

// In the window's tab order.
const std::vector<Key>& Keys() {
    using S = ConfiguracaoSettings;
    // t and f turn a pointer to member into an accessor that returns a reference into the given
    // settings, so the table can both read and write a field by its key.
    auto t = [](std::string S::*m) { return [m](S& s) -> std::string& { return s.*m; }; };
    auto f = [](bool S::*m) { return [m](S& s) -> bool& { return s.*m; }; };
    // Built once on first use; FindKey returns pointers into this static vector, and those
    // pointers stay valid for the rest of the program.
    static const std::vector<Key> keys = {
        {"MskIntervalo", Kind::Interval, 5, t(&S::intervalo), {}},
        {"CodFilial", Kind::Digits, 2, t(&S::codFilial), {}},
        {"edtItens", Kind::Digits, 3, t(&S::itens), {}},
        {"edtDias", Kind::Digits, 3, t(&S::dias), {}},
        {"cbbNumeroMaquina", Kind::Digits, 0, t(&S::maquinaEcf), {}},
        {"ckIntegEstFilialLocal", Kind::Flag, 0, {}, f(&S::integEstoqueFilialLocal)},
        {"IPProxy", Kind::Text, 20, t(&S::ipProxy), {}},
        {"UsuarioProxy", Kind::Text, 30, t(&S::usuarioProxy), {}},
        {"SenhaProxy", Kind::Secret, 30, t(&S::senhaProxy), {}},
        {"WsdlServ", Kind::Text, 500, t(&S::wsdl), {}},
        {"edtDestinatario", Kind::Text, 0, t(&S::destinatarios), {}},
        {"edtRemetente", Kind::Text, 100, t(&S::remetente), {}},
        {"chkCriptoSSL", Kind::Flag, 0, {}, f(&S::ssl)},
        {"edtSMTP", Kind::Text, 100, t(&S::smtp), {}},
        {"edtPortaEmail", Kind::Digits, 5, t(&S::porta), {}},
        {"chkAutenticado", Kind::Flag, 0, {}, f(&S::autenticado)},
        {"edtUsuarioEmail", Kind::Text, 100, t(&S::usuarioEmail), {}},
        {"edtSenhaEmail", Kind::Secret, 0, t(&S::senhaEmail), {}},
        {"chkEnviarEmailSuporte", Kind::Flag, 0, {}, f(&S::enviarSuporte)},
        {"edtEmailSuporte", Kind::Text, 100, t(&S::emailSuporte), {}},
    };
    return keys;
}

// A linear search with an exact, case-sensitive match; nullptr when the name is not one of the
// window controls in the table.
const Key* FindKey(const std::string& name) {
    for (const auto& k : Keys())
        if (name == k.name) return &k;
    return nullptr;
}

// Both tables must exist before ConfiguracaoSettings::Load; config show refuses when they are
// missing, while config set runs the structure upgrade first.
bool SettingsTablesExist(db::Connection& c) { return TableExists(c, "PARAWEB") && TableExists(c, "PARAOFFLINE"); }

int ConfigShow(Context& c) {
    // Built only to reject arguments: with no options declared, any word given to config show is a
    // usage error.
    const Options o(c.args, {});
    MainDatabase database;
    if (!SettingsTablesExist(database.Get())) {
        c.err << "As tabelas de configuração ainda não existem neste banco de dados. Execute a atualização "
                 "da estrutura (comando upgrade).\n";
        return kFailed;
    }
    ConfiguracaoSettings s = ConfiguracaoSettings::Load(database.Get());
    for (const auto& k : Keys()) {
        c.out << k.name << '\t';
        // Flags print as S or N, the same letters config set accepts; a non-empty secret prints as
        // *** and an empty one as nothing, so a script can tell set from unset without seeing the
        // value.
        if (k.kind == Kind::Flag) c.out << (k.flag(s) ? 'S' : 'N');
        else if (k.kind == Kind::Secret) c.out << (k.text(s).empty() ? "" : "***");
        else c.out << k.text(s);
        c.out << '\n';
    }
    return kOk;
}

int ConfigSet(Context& c) {
    // KEY=VALUE pairs; checked for form before the database is touched.
    std::vector<std::pair<const Key*, std::string>> changes;
    for (const auto& arg : c.args) {
        const auto eq = arg.find('=');
        // The split is at the first '=', so a value may itself contain '=': "edtRemetente=a=b"
        // gives the key edtRemetente and the value "a=b".
        if (eq == std::string::npos) throw UsageError("esperado CHAVE=VALOR: " + arg);
        const Key* key = FindKey(arg.substr(0, eq));
        if (!key) throw UsageError("a janela de configuração não tem o campo " + arg.substr(0, eq));
        std::string value = arg.substr(eq + 1);
        if (key->kind == Kind::Flag && value != "S" && value != "N")
            throw UsageError(std::string("use S ou N para ") + key->name);
        changes.emplace_back(key, value);
    }
    if (changes.empty()) throw UsageError("informe ao menos um CHAVE=VALOR");
    // A secret given as "-" comes from standard input, which has one first line to give.
    const auto fromInput = std::count_if(changes.begin(), changes.end(), [](const auto& ch) {
        return ch.first->kind == Kind::Secret && ch.second == "-";
    });
    // SecretValue takes one line of standard input for each "-", so only one key can be served
    // that way.
    if (fromInput > 1) throw UsageError("apenas uma senha pode ser lida da entrada padrão (CHAVE=-)");
    for (auto& [key, value] : changes)
        if (key->kind == Kind::Secret) value = SecretValue(c, value);
    for (auto& [key, value] : changes) {
        // Every change is checked before the database is opened, and the first refusal ends the
        // command with nothing written.
        if (auto refused = ConfiguracaoRules::ValidateOneLine(key->name, value)) {
            c.err << refused->message << "\n";
            return kFailed;
        }
        if (key->kind == Kind::Digits && DigitsOnly(value) != value) {
            c.err << "O campo " << key->name << " aceita apenas números.\n";
            return kFailed;
        }
        if (key->kind == Kind::Interval) {
            // An empty interval becomes the mask's blank text, which the pattern below accepts.
            if (value.empty()) value = "  :  ";
            // Each side is exactly two characters, digits or spaces: "01:30" and " 1: 5" pass,
            // while "1:30" fails.
            if (!std::regex_match(value, std::regex("[0-9 ]{2}:[0-9 ]{2}"))) {
                c.err << "O campo MskIntervalo deve ter o formato hh:mm.\n";
                return kFailed;
            }
        }
        // value.size() counts bytes, so a multi-byte UTF-8 character uses more than one place of
        // maxLength.
        if (key->maxLength && value.size() > key->maxLength) {
            c.err << "O campo " << key->name << " aceita no máximo " << key->maxLength << " caracteres.\n";
            return kFailed;
        }
    }

    MainDatabase database;
    db::Connection& conn = database.Get();
    TRotinasComunsConfiguracao toolkit;
    db::Query command(conn);
    // As opening the configuration window does.
    StructureUpgrade(toolkit, conn, command, c.outcome).UpdateStructures();
    if (c.outcome.Failed()) return kFailed;  // the window would not open either
    ConfiguracaoSettings s = ConfiguracaoSettings::Load(conn);
    for (const auto& [key, value] : changes) {
        // The window shows the ECF machine only in web-service mode; elsewhere it is never saved.
        if (std::string(key->name) == "cbbNumeroMaquina" && !s.webServiceMode) {
            c.err << "O campo cbbNumeroMaquina (Código da máquina do ECF) só se aplica no modo web service, "
                     "que este banco de dados não usa.\n";
            return kFailed;
        }
        // Changes are applied in argument order, so a key given twice keeps its last value.
        if (key->kind == Kind::Flag) key->flag(s) = value == "S";
        else key->text(s) = value;
    }
    // Turning authentication off clears the e-mail user and password, even ones given in this same
    // command.
    if (!s.autenticado) {
        s.usuarioEmail.clear();
        s.senhaEmail.clear();
    }
    // ValidateAll sees the whole merged settings, so rules that span several fields apply here; on
    // refusal nothing is saved.
    if (auto refused = ConfiguracaoRules::ValidateAll(conn, s, toolkit)) {
        c.err << refused->message << "\n";
        return kFailed;
    }
    // The stored table selection and feature list are reloaded for the save, since this command
    // changes neither of them.
    const auto tables = TableSelection::LoadTables(conn);
    ConfiguracaoRules::SaveSettings(conn, toolkit, s, false, tables, TableSelection::LoadFeatures(conn), c.outcome);
    // The exit status follows whatever the save reported through outcome.
    return c.Finish();
}

}  // namespace

void RegisterConfigCommands(std::vector<Command>& into) {
    into.push_back({{"config", "show"}, "config show",
                    "as configurações da janela de configuração: CHAVE<TAB>VALOR (senhas como ***)", ConfigShow});
    into.push_back({{"config", "set"}, "config set CHAVE=VALOR ...",
                    "altera e grava configurações com as mesmas verificações do OK da janela (tudo ou nada); "
                    "CHAVE é o nome do campo na janela (MskIntervalo=01:30, CodFilial=1, edtPortaEmail=587), "
                    "caixas de seleção recebem S ou N; nas senhas (edtSenhaEmail, SenhaProxy) o valor - lê "
                    "a senha da primeira linha da entrada padrão, sem expô-la na lista de processos",
                    ConfigSet});
}

}  // namespace cli
