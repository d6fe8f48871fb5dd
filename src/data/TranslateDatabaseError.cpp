/*
 * Maps a database engine message to an operator message by searching for known fragments in a
 * fixed order, with a special case that names the column of a NULL validation failure. A message
 * that matches nothing comes back unchanged. The exception overload passes what() to the string
 * overload and turns any throw into an empty text.
 */
#include "data/TranslateDatabaseError.h"

#include "data/funcoes.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Shared texts: kInaccessible answers the consistency-check and corrupt-file rows, and
// kWrongStructure answers the unknown-table and foreign-key rows.
const std::string kInaccessible =
    "O arquivo Banco de Dados está inacessível no momento.\rAcione o suporte para validar a causa "
    "e realizar a possível correção.";
const std::string kWrongStructure =
    "O Banco de Dados está com a estrutura incorreta, não sendo possível gravar a informação. "
    "Acione o suporte para validar a causa e realizar a possível correção";


// Order matters: the first fragment found decides.
const std::array<std::pair<const char*, std::string>, 14> kRows = {{
    {"VIOLATION OF PRIMARY OR UNIQUE KEY",
     "O registro não pode ser gravado, os dados informados estão duplicados.\rFavor acionar o "
     "suporte técnico."},
    {"INTERNAL GDS SOFTWARE CONSISTENCY CHECK", kInaccessible},
    {"DATABASE FILE APPEARS CORRUPT", kInaccessible},
    {"I/O ERROR FOR FILE ",
     "O arquivo Banco de Dados está inacessível no momento.\rCertifique-se de que o seu servidor "
     "esteja ligado, caso persista acione o suporte para validar a causa e realizar a correção"},
    {"TABLE UNKNOWN", kWrongStructure},
    {"COLUMN UNKNOWN", "Campo não existe. Verificar integridade dos metadados no painel cliente."},
    {"VIOLATION OF FOREIGN KEY CONSTRAINT", kWrongStructure},
    {"ARITHMETIC EXCEPTION, NUMERIC OVERFLOW, OR STRING TRUNCATION",
     "A informação preenchida está ultrapassando o tamanho suportado pelo campo.\rFaça uma "
     "vistoria dos campos que está preenchendo e certifique-se de que a quantidade de caracteres "
     "informados em cada campo não está ultrapassando, como por exemplo um numero a mais ou um "
     "nome grande. Caso não identifique, acione o suporte para validar a causa e realizar a "
     "possível correção"},
    {"LOCK CONFLICT ON NO WAIT TRANSACTION",
     "Interrompa o processo que está executando, está sendo executada uma ação no mesmo registro "
     "e isto está causando impacto para gravar os dados. Certifique-se de que não há outro "
     "usuário realizando o mesmo processo antes de efetuar uma nova tentativa."},
    {"CONVERSION ERROR FROM STRING",
     "Possivelmente existe uma divergência na estrutura dos bancos de dados. No servidor da "
     "filial, acesse o Painel Cliente e clique no botão 'Verificar Integridade', provavelmente "
     "vai apresentar alguns dados e assim deverá acionar o suporte e passar essa informação."},
    {"THE OPERATION TIMED OUT",
     "Durante a integração dos dados, foi excedido o tempo limite suportado para sincronizar a "
     "quantidade de registros definido no pacote.\rIsso pode ocorrer por uma possível "
     "instabilidade da sua conexão de internet em enviar o pacote de dados. Recomendamos "
     "inicialmente certificar se a internet está estável, caso sim, acione nossa equipe de "
     "suporte."},
    {"UNAVAILABLE DATABASE",
     "Banco de Dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, "
     "recomendo reinicia-lo. Se está ocorrendo em todos os computadores da empresa, a orientação "
     "é reiniciar o servidor. \rFeito os procedimentos recomendados e a situação persiste, acione "
     "o suporte para validar a causa e realizar a possível correção."},
    {"ERROR WHILE TRYING TO OPEN FILE",
     "Banco de dados inacessível. \rA situação pode ocorrer por alguma mudança no endereço do seu "
     "banco de dados, sendo assim será necessário efetuar a correção. Acione o suporte para "
     "validar a causa e realizar a possível correção."},
    {"UNABLE TO COMPLETE NETWORK REQUEST TO HOST",
     "Banco de dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, "
     "recomendo verificar a sua conexão e\\ou cabo de rede. Se está ocorrendo em todos os "
     "computadores da empresa, a orientação é verificar a conexão de rede interna da sua empresa, "
     "se necessário acione o técnico responsável pela sua Infra-estrutura."},
}};

}  // namespace

std::string TranslateDatabaseError(const std::string& m) {
    const std::string u = UpperText(m);
    // The fragments are written in upper case and are searched for in u, the UpperText form of the
    // message, not in m.
    auto has = [&](const char* f) { return u.find(f) != std::string::npos; };

    // The key-violation row is tested before the NULL check, so a message holding both a key
    // violation and a NULL validation gets the duplicate-data text.
    if (has(kRows[0].first)) return kRows[0].second;
    // Both fragments must appear; a validation error on a non-NULL value falls through to the
    // table.
    if (has("VALIDATION ERROR FOR COLUMN") && has("*** NULL ***")) {
        // The engine's text is "validation error for column <name>, value ...": the name
        // starts at the 29th character.
        std::string column;
        // The name is cut from index 28 up to the first comma of m, so 'validation error for
        // column NOME, value "*** null ***"' gives NOME. A message of 28 characters or fewer, or
        // one whose first comma is at or before index 28, leaves column empty.
        if (m.size() > 28) {
            const auto comma = m.find(',');
            if (comma != std::string::npos && comma > 28) column = m.substr(28, comma - 28);
        }
        // Newer engines qualify the name as "TABLE"."COLUMN": the operator needs the column.
        if (const auto dot = column.rfind("\".\""); dot != std::string::npos)
            column = column.substr(dot + 3);
        // Strips one quote at each end, which covers a plain quoted name such as "NOME".
        if (!column.empty() && column.front() == '"') column.erase(0, 1);
        if (!column.empty() && column.back() == '"') column.pop_back();
        return "O registro não pode ser gravado, o campo '" + column +
               "' possui um valor inválido. Localize o campo e destaque um valor correto. ";
    }
    // Starts at 1 because row 0 was tested above. The first matching fragment wins, so a message
    // holding two fragments gets the earlier row's text.
    for (std::size_t i = 1; i < kRows.size(); ++i)
        if (has(kRows[i].first)) return kRows[i].second;
    return m;
}

std::string TranslateDatabaseError(const std::exception& error) {
    try {
        // Building the string or searching it may throw, for example std::bad_alloc; the catch
        // turns that into an empty message instead of an exception.
        return TranslateDatabaseError(std::string(error.what()));
    } catch (...) {
        return {};
    }
}
