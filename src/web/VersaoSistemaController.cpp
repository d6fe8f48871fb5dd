/*
 * Records the program version a workstation runs, in one row per computer name, disk serial and
 * system. RegistrarVersao inserts a row when none exists and overwrites the version when the
 * stored date is another day. On the same day it appends the version to the stored list, unless
 * NaLista already finds it there. Any exception is logged and turned into false.
 */
#include "web/VersaoSistemaController.h"

#include "data/UConexao.h"
#include "data/funcoes.h"
#include "log/LogArquivo.h"
#include "web/InfoMaquina.h"
#include "web/VersaoSistemaDao.h"

#include <vector>

TVersaoSistemaModelController& TVersaoSistemaModelController::getInstancia() {
    static TVersaoSistemaModelController instance;
    return instance;
}

// Example: `1.0, "2,0"` yields the items "1.0" and "2,0"; inside quotes a doubled quote gives one
// quote. A comma always closes an item, so ",," yields empty items, while blanks alone never do.
bool TVersaoSistemaModelController::NaLista(const std::string& lista, const std::string& item) {
    std::vector<std::string> items;
    std::string current;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const char c = lista[i];
        if (quoted) {
            if (c == '"' && i + 1 < lista.size() && lista[i + 1] == '"') current += c, ++i;
            else if (c == '"') quoted = false;
            else current += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ',' || c == ' ' || (c > 0 && c < ' ')) {
            if (any || c == ',') items.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) items.push_back(current);
    for (const auto& i : items)
        if (i == item) return true;
    return false;
}

bool TVersaoSistemaModelController::RegistrarVersao(const std::string& versao, const std::string& sistema) {
    try {
        const std::string serial = TInfoMaquina::get().SerialDisco();
        const std::string maquina = LocalComputerName();
        TVersaoSistemaDao dao(TConexao::getInstancia().GetConnection());
        const SimpleDate t = Today();
        const db::DateTime today = db::DateTime::Date(t.year, t.month, t.day);
        const db::DateTime stored = dao.BuscarData(maquina, serial, sistema);
        // A default DateTime from BuscarData is taken as no stored row.
        if (stored == db::DateTime{}) {
            dao.Inserir(serial, versao, today, sistema, maquina);
            return true;
        }
        // Only the date parts are compared, so any earlier day, whatever its version, is replaced
        // by today's single version.
        if (stored.year != t.year || stored.month != t.month || stored.day != t.day) {
            dao.Atualizar(serial, maquina, versao, sistema, today);
            return true;
        }
        const std::string current = dao.BuscarVersao(maquina, serial, sistema);
        // With "1.0,1.1" stored, "1.1" writes nothing and returns false, while "1.2" stores
        // "1.0,1.1,1.2".
        if (current == versao || NaLista(current, versao)) return false;
        dao.Atualizar(serial, maquina, current + "," + versao, sistema, today);
        return true;
    } catch (const std::exception& e) {
        // No connection: nothing reaches the user.
        TLogArquivo::getInstancia().LogError("TVersaoSistemaModelController", e.what());
        // Callers cannot tell a failure from a version that was already recorded: both give false.
        return false;
    }
}
