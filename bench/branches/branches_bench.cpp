// Branch list of the login (every branch with its city and state) over a large database:
//   bench-branches --seed PATH.fdb BRANCHES   adds branches, each with a city of its own
//   bench-branches --caminho DIR DATABASE     writes DIR/caminho.ini, password from standard input
//   bench-branches RUNS                        times TFilialBO's list on caminho.ini's database
//                                              (QUORVEL_DIR) and counts the statements it sends
#include "data/CaminhoIni.h"
#include "data/FilialBO.h"
#include "data/UConexao.h"
#include "db/Connection.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Twenty-four state codes: each gets one ESTADOS row, and a branch's state is picked by made % 24.
const char* const kStates[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                               "PB", "PE", "PI", "RJ", "RN", "RO", "RR", "RS", "SE", "TO"};

// One transaction inserts every state, then branch codes of two characters from a 36-symbol
// alphabet, so at most 36*36 - 3 = 1293 branches whatever is asked. Example: the first code is
// "00", made = 1, city B00001, state kStates[1] = "AL".
int Seed(const char* path, int branches) {
    db::ConnectionSettings s;
    s.database = path;
    s.user = "SYSDBA";
    db::Connection c;
    c.Open(s);
    c.StartTransaction();
    for (const char* uf : kStates)
        c.ExecuteUnparsed(std::string("INSERT INTO ESTADOS (ESTADO, NOMEESTADO, ALIQICM) VALUES ('") + uf + "', '" +
                          uf + "', 17)");
    const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int made = 0;
    for (std::size_t i = 0; i < digits.size() && made < branches; ++i) {
        for (std::size_t j = 0; j < digits.size() && made < branches; ++j) {
            const std::string code{digits[i], digits[j]};
            // These three codes are never inserted and do not count towards the requested number.
            if (code == "01" || code == "02" || code == "03") continue;
            ++made;
            char city[16];
            // The city code is "B" and made padded to five digits; 16 bytes hold it with room to
            // spare.
            std::snprintf(city, sizeof city, "B%05d", made);
            const char* uf = kStates[static_cast<std::size_t>(made) % std::size(kStates)];
            c.ExecuteUnparsed(std::string("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO, ALIQIRRF) "
                                          "VALUES ('") +
                              city + "', 'Cidade " + city + "', '" + uf + "', '" + city + "', 0)");
            // Each branch points at the city made just above it and at that city's state.
            c.ExecuteUnparsed("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, CODCIDADE, ESTADO, FILIALATIVA, "
                              "ENDERECO, ABERTOINICIO) VALUES ('" +
                              code + "', 'Loja " + code + "', '00.000.000/0001-00', '" + city + "', '" + uf +
                              "', 'S', 'Rua " + code + "', '2024-01-01')");
        }
    }
    c.Commit();
    std::printf("branches_added\t%d\n", made);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--seed") return Seed(argv[2], std::atoi(argv[3]));
    // The password is the first line of standard input; the program folder is set before saving,
    // so the file is written under DIR.
    if (argc >= 4 && std::string(argv[1]) == "--caminho") {
        std::string password;
        std::getline(std::cin, password);
        platform::SetProgramFolder(argv[2]);
        return CaminhoIni::Save(argv[3], "SYSDBA", password).written ? 0 : 1;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    db::Connection& c = TConexao::getInstancia().GetConnection();
    std::vector<double> times;
    std::uint64_t statements = 0;
    std::size_t count = 0;
    // runs + 1 passes, the first untimed; statements and count keep only the last pass's values.
    for (int i = 0; i < runs + 1; ++i) {
        const auto before = c.StatementCount();
        const auto t0 = std::chrono::steady_clock::now();
        auto list = TFilialBO::getInstancia().ListBranchRecords("", "");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // StatementCount's difference gives the statements one list sends.
        statements = c.StatementCount() - before;
        count = list ? list->Count() : 0;
        if (i > 0) times.push_back(ms);  // the first run warms the server's cache
    }
    // With an even number of runs the upper middle is taken: runs = 4 prints times[2] of the four
    // sorted times.
    std::sort(times.begin(), times.end());
    std::printf("branches\t%zu\nlist_ms_median\t%.1f\nlist_ms_min\t%.1f\nstatements_per_list\t%llu\n", count,
                times[times.size() / 2], times.front(), static_cast<unsigned long long>(statements));
    return 0;
}
