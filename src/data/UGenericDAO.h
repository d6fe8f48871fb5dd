#pragma once
// Table-mapped data-access objects: the DAO knows the table and the record type; columns meet
// the record's properties by name, without regard to case.
#include "data/ModelProperty.h"
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

// "dd.mm.yyyy hh:mm:ss", the text date parameters are bound with.
inline std::string DateParameterText(const db::DateTime& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d.day, d.month, d.year, d.hour, d.minute,
                  d.second);
    return buf;
}

template <class M>
class TGenericDAO {
public:
    // The connection is not owned.
    TGenericDAO(db::Connection& connection, std::string table) : connection_(connection), table_(std::move(table)) {}
    virtual ~TGenericDAO() = default;
    TGenericDAO(const TGenericDAO&) = delete;
    TGenericDAO& operator=(const TGenericDAO&) = delete;

    // The first row the condition selects, or none. The condition is a program-written SQL
    // fragment (values in it as QuotedStr literals), with or without its WHERE.
    std::unique_ptr<M> Load(const std::string& condition) {
        if (table_.empty()) throw std::runtime_error("Entidade não definida.");
        try {
            std::string sql = "SELECT *\n  FROM " + table_;
            if (!condition.empty())
                sql += UpperText(condition).find("WHERE") != std::string::npos ? "\n" + condition
                                                                                        : "\n WHERE " + condition;
            db::Query q(connection_);
            q.SetSql(sql);
            q.Open();
            if (q.Eof()) return nullptr;
            return ObjectFromRow(q);
        } catch (const std::exception& e) {
            throw std::runtime_error("Não foi possível retornar o registro da tabela " + table_ + ". " + e.what());
        }
    }

    // Every non-null column with a property of the same name; other columns and values that
    // do not convert are skipped.
    virtual std::unique_ptr<M> ObjectFromRow(const db::Query& row) {
        auto object = std::make_unique<M>();
        const auto properties = M::Properties();
        for (std::size_t i = 0; i < row.FieldCount(); ++i) {
            const db::Field& f = row.FieldAt(i);
            if (f.IsNull()) continue;
            const auto* p = model::Find<M>(properties, f.Name());
            if (!p) continue;
            try {
                model::Assign(*object, *p, f);
            } catch (const std::exception&) {
            }
        }
        return object;
    }

    // Every parameter of the statement from the property of its name: dates as
    // "dd.mm.yyyy hh:mm:ss" (the zero date as null), Booleans as 1 or 0.
    virtual void BindParameters(db::Query& statement, const M& object) {
        const auto properties = M::Properties();
        for (const std::string& name : statement.ParamNames()) {
            const auto* p = model::Find<M>(properties, name);
            if (!p) continue;
            db::Param& param = statement.ParamByName(name);
            std::visit(
                [&](auto member) {
                    const auto& v = object.*member;
                    using T = std::remove_cvref_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>) param.SetString(v);  // blob columns take text
                    else if constexpr (std::is_same_v<T, int>) param.SetInteger(v);
                    else if constexpr (std::is_same_v<T, double>) param.SetDouble(v);
                    else if constexpr (std::is_same_v<T, bool>) param.SetInteger(v ? 1 : 0);
                    else if (v == db::DateTime{}) param.SetNull();
                    else param.SetString(DateParameterText(v));
                },
                p->member);
        }
    }

    const std::string& Table() const { return table_; }

protected:
    db::Connection& connection_;
    std::string table_;
};
