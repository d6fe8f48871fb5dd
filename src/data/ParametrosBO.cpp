/*
 * Serves parameter reads and writes, either through one shared object or through callers' own
 * instances. Each instance works on its given connection while that connection lives, and on the
 * shared one otherwise. A typed value is parsed into the field of its type letter before anything
 * is written. The PARANF and PARAMDAV records are cached per object.
 */
#include "data/ParametrosBO.h"

#include "data/ParametrosDao.h"
#include "data/UConexao.h"
#include "data/funcoes.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

std::unique_ptr<TParametrosBO>& Slot() {
    static std::unique_ptr<TParametrosBO> instance;
    return instance;
}

std::runtime_error Wrapped(const char* first, const std::exception& e) {
    return std::runtime_error(std::string(first) + "\r" + e.what());
}

// "dd/mm/yyyy", optionally followed by "hh:mm" or "hh:mm:ss".
db::DateTime ParseDateTime(const std::string& text) {
    const std::string t = TrimText(text);
    SimpleDate d{};
    int h = 0, mi = 0, s = 0;
    // The first ten characters must be the date; anything after them is read as a time.
    bool ok = t.size() >= 10 && ParseDate(t.substr(0, 10), d);
    if (ok && t.size() > 10) {
        char extra = 0;
        const std::string time = t.substr(10);
        const int n = std::sscanf(time.c_str(), " %2d:%2d:%2d%c", &h, &mi, &s, &extra);
        // Two or three numbers are accepted, so "13:45" gives 0 seconds. A fourth match means
        // characters trail the seconds, and the text is rejected.
        ok = (n == 2 || n == 3) && h < 24 && mi < 60 && s < 60 && h >= 0 && mi >= 0 && s >= 0;
    }
    if (!ok) throw std::invalid_argument("'" + text + "' não é uma data e hora válida.");
    return db::DateTime{d.year, d.month, d.day, h, mi, s, 0};
}

int ParseInteger(const std::string& text) {
    const std::string t = TrimText(text);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing text such as "12a" stops from_chars before the end and is rejected, as is a value
    // outside the int range.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw std::invalid_argument("'" + text + "' não é um valor inteiro válido.");
    return v;
}

// The decimal separator may be a comma, as typed in Brazil, or a point.
double ParseNumber(const std::string& text) {
    std::string t = TrimText(text);
    for (char& c : t)
        if (c == ',') c = '.';
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars reads "inf" and "nan", so isfinite is what rejects them. "1.234,56" becomes
    // "1.234.56" and fails at the second point.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        throw std::invalid_argument("'" + text + "' não é um valor numérico válido.");
    return v;
}

}  // namespace

TParametrosBO& TParametrosBO::getInstancia(db::Connection* connection) {
    auto& slot = Slot();
    // Later calls re-point the existing object, and a null argument sends it back to the shared
    // connection.
    if (!slot) slot = std::make_unique<TParametrosBO>(connection);
    else slot->SetConnection(connection);
    return *slot;
}

std::unique_ptr<TParametrosBO> TParametrosBO::NovaInstancia(db::Connection* connection) {
    return std::make_unique<TParametrosBO>(connection);
}

void TParametrosBO::DestroyInstancia() { Slot().reset(); }

void TParametrosBO::SetConnection(db::Connection* connection) {
    connection_ = connection;
    // The weak reference lets Connection notice when the given connection has been destroyed.
    connectionAlive_ = connection ? connection->Lifetime() : std::weak_ptr<const void>();
    // Without one of its own the object works on the shared connection, opened now.
    if (!connection) TConexao::getInstancia().GetConnection();
}

db::Connection& TParametrosBO::Connection() {
    // Once the connection has expired, the pointer is cleared, so every later call goes straight
    // to the shared connection.
    if (connection_ && connectionAlive_.expired()) connection_ = nullptr;
    return connection_ ? *connection_ : TConexao::getInstancia().GetConnection();
}

TParaDiv TParametrosBO::GetParameter(const std::string& idDescricao) {
    try {
        // Load always returns a record, empty when no row matches, so dereferencing it is valid.
        return *TParaDivDao(Connection()).Load(idDescricao);
    } catch (const std::exception& e) {
        throw Wrapped("Falha ao buscar ParaDiv.", e);
    }
}

void TParametrosBO::SaveParameter(const std::string& idDescricao, const std::string& tipo,
                                  db::Connection* connection, const std::string& value, Caixa caixa) {
    if (TrimText(idDescricao).empty())
        throw std::invalid_argument("O identificador do parâmetro não pode ficar em branco.");
    // The length is counted in UTF-8 characters, not bytes.
    if (Utf8Length(idDescricao) > kParametroColumnWidth)
        throw std::invalid_argument("O identificador do parâmetro pode ter no máximo " + std::to_string(kParametroColumnWidth) +
                                    " caracteres.");
    const auto texto = [caixa](const std::string& v) { return caixa == Caixa::Mantida ? v : UpperText(v); };
    TParaDiv p;
    p.SetId_descricao(idDescricao);
    p.Tipo = UpperText(tipo);
    // An unknown type letter sets no field; the row is still written, carrying only its type.
    if (p.Tipo == "S") p.CampoString = texto(value);
    else if (p.Tipo == "C") p.CampoChar = texto(value);
    else if (p.Tipo == "D") p.CampoDate = ParseDateTime(value);
    else if (p.Tipo == "F") p.CampoFloat = ParseNumber(value);
    else if (p.Tipo == "I") p.CampoInteger = ParseInteger(value);
    else if (p.Tipo == "B") p.CampoBlob = texto(value);
    // Written on the connection passed here, or else on the shared one, but never on the object's
    // own connection.
    TParaDivDao(connection ? *connection : TConexao::getInstancia().GetConnection()).Save(p);
}

std::optional<TParaDivEmp> TParametrosBO::GetBranchParameter(const std::string& codempresa,
                                                              const std::string& idDescricao) {
    try {
        auto record = TParaDivEmpDao(Connection()).Load(codempresa, idDescricao);
        // Cleared first, so a miss does not hand back the record of an earlier call.
        branchParameter_.reset();
        if (record) branchParameter_ = std::move(*record);
        return branchParameter_;
    } catch (const std::exception& e) {
        throw Wrapped("Falha ao buscar ParaDivEmp.", e);
    }
}

const TParanf* TParametrosBO::GetParanf() {
    // A load that finds nothing leaves the pointer null, so the next call queries again.
    if (!paranf_) {
        try {
            paranf_ = TParanfDao(Connection()).LoadParanf();
        } catch (const std::exception& e) {
            throw Wrapped("Falha ao buscar paranf.", e);
        }
    }
    return paranf_.get();
}

const TParamdav* TParametrosBO::GetParamdav(const std::string& codempresa) {
    if (paramdav_ && paramdav_->Codempresa == codempresa) return paramdav_.get();
    try {
        // Freed before the load, so a failed load leaves nothing cached from the previous branch.
        paramdav_.reset();
        paramdav_ = TParamdavDao(Connection()).LoadForBranch(codempresa);
    } catch (const std::exception& e) {
        throw Wrapped("Falha ao buscar paramdav.", e);
    }
    return paramdav_.get();
}
