// branches: the branch records, through the same class the console uses.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/FilialBO.h"

#include <ostream>

namespace cli {
namespace {

int Branches(Context& c) {
    const Options o(c.args, {});
    std::unique_ptr<TColFiliais> list;
    try {
        // A listing failure becomes the command's failure through Failed, with nothing printed.
        list = TFilialBO::getInstancia().ListBranchRecords("", "");
    } catch (const std::exception& e) {
        return Failed(c, e);
    }
    // A null list prints nothing and still succeeds; a branch without a city or state record
    // prints those columns empty.
    if (list)
        for (const auto& b : *list)
            c.out << Field(b->Codempresa) << '\t' << Field(b->Nomeempresa) << '\t' << Field(b->Filialativa) << '\t'
                  << Field(b->Cgc) << '\t' << (b->Cidade ? Field(b->Cidade->Cidade) : "") << '\t'
                  << (b->UF ? Field(b->UF->Estado) : "") << '\n';
    return kOk;
}

}  // namespace

void RegisterBranchesCommand(std::vector<Command>& into) {
    into.push_back({{"branches"}, "branches",
                    "as filiais em ordem de código: CODEMPRESA<TAB>NOMEEMPRESA<TAB>FILIALATIVA<TAB>CGC<TAB>CIDADE<TAB>UF "
                    "(cidade e UF vazias quando o cadastro não existe)",
                    Branches});
}

}  // namespace cli
