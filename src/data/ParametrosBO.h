#pragma once
// The one entry to the suite's parameters: key/value rows of PARADIV and PARADIVEMP, the
// system record of PARANF and the DAV record of a branch, with the last ones kept in memory.
#include "data/ParametrosModels.h"
#include "db/Connection.h"

#include <memory>
#include <optional>
#include <string>

class TParametrosBO {
public:
    // The single instance; its connection becomes the given one, or the shared one.
    static TParametrosBO& getInstancia(db::Connection* connection = nullptr);
    // A new instance of the caller's own.
    static std::unique_ptr<TParametrosBO> NovaInstancia(db::Connection* connection = nullptr);
    static void DestroyInstancia();

    // The PARADIV row, or a record with empty fields. Returned by value: nothing the caller
    // holds is freed by the next call.
    TParaDiv GetParameter(const std::string& idDescricao);
    // Writes one PARADIV row: the type letter picks the field, texts of S, C and B upper-cased
    // (a secret keeps its case: Caixa::Mantida). A value that does not convert (NaN and infinities
    // are no numbers) and an empty or too long identifier raise and write nothing.
    enum class Caixa { Alta, Mantida };
    void SaveParameter(const std::string& idDescricao, const std::string& tipo, db::Connection* connection,
                       const std::string& value, Caixa caixa = Caixa::Alta);
    std::optional<TParaDivEmp> GetBranchParameter(const std::string& codempresa, const std::string& idDescricao);
    // Loaded by the first call, kept afterwards; owned by this object.
    const TParanf* GetParanf();
    // Kept while the same branch is asked for; owned by this object, valid until another
    // branch is asked for.
    const TParamdav* GetParamdav(const std::string& codempresa);

    explicit TParametrosBO(db::Connection* connection = nullptr) { SetConnection(connection); }

private:
    void SetConnection(db::Connection* connection);
    // The given connection while it lives, else the shared one.
    db::Connection& Connection();

    db::Connection* connection_ = nullptr;
    std::weak_ptr<const void> connectionAlive_;
    std::optional<TParaDivEmp> branchParameter_;
    std::unique_ptr<TParanf> paranf_;
    std::unique_ptr<TParamdav> paramdav_;
};
