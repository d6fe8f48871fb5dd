// The login check for one user on caminho.ini's database (QUORVEL_DIR), as the command does it:
//   bench-login RUNS USER PASSWORD BRANCH
// Prints the median wall time of creation + activation + the field checks + OK, and the
// statements one such login sends.
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "login/LoginCheck.h"
#include "login/USessao.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const int runs = std::atoi(argv[1]);
    gSistema = "INT";
    db::Connection& c = TConexao::getInstancia().GetConnection();
    SetMainConnection(&c);
    std::vector<double> times;
    std::uint64_t statements = 0;
    bool ok = true;
    for (int i = 0; i < runs + 1; ++i) {
        const auto before = c.StatementCount();
        const auto t0 = std::chrono::steady_clock::now();
        LoginLogic check(c, {}, {});
        check.FormCreate();
        check.Timer1Timer();
        check.FormActivate();
        check.Usuario.text = argv[2];
        check.Senha.text = argv[3];
        check.UsuarioExit2();
        if (check.CodEmpresa.enabled) check.CodEmpresa.text = argv[4];
        check.BtOkClick();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        statements = c.StatementCount() - before;
        ok = ok && check.LoggedIn() && !check.StepFailed();
        if (i > 0) times.push_back(ms);  // the first run warms the caches of the server
        TParametrosBO::DestroyInstancia();
        TSessao::ResetForTests();
    }
    std::sort(times.begin(), times.end());
    std::printf("login_in_process_ms_median\t%.1f\n", times[times.size() / 2]);
    std::printf("login_statements\t%llu\n", static_cast<unsigned long long>(statements));
    std::printf("login_ok\t%s\n", ok ? "S" : "N");
    return ok ? 0 : 1;
}
