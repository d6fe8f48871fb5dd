#pragma once
// Records describe their columns once, as data: a name and the member that holds it. One
// piece of generic code then reads a row into a record, binds a record to a statement's
// parameters or prints it, matching names without regard to case.
#include "data/funcoes.h"
#include "db/DateTime.h"
#include "db/Query.h"

#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <cstdio>
#include <type_traits>
#include <variant>
#include <vector>

namespace model {

template <class M>
struct Property {
    using Member = std::variant<std::string M::*, int M::*, double M::*, db::DateTime M::*, bool M::*>;
    const char* name;
    Member member;
    // The column, when it is not spelled as the property.
    const char* column = nullptr;

    std::string_view Column() const { return column ? column : name; }
};

// The property of that name (case-insensitive), or none.
template <class M>
const Property<M>* Find(std::span<const Property<M>> properties, std::string_view name) {
    const std::string wanted = UpperText(std::string(name));
    for (const auto& p : properties)
        if (UpperText(std::string(p.Column())) == wanted) return &p;
    return nullptr;
}

// A Boolean column is true when it holds 1.
template <class M>
void Assign(M& record, const Property<M>& p, const db::Field& f) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, std::string>) record.*member = f.AsString();
            else if constexpr (std::is_same_v<T, int>) record.*member = static_cast<int>(f.AsInteger());
            else if constexpr (std::is_same_v<T, double>) record.*member = f.AsDouble();
            else if constexpr (std::is_same_v<T, bool>) record.*member = f.AsInteger() == 1;
            else record.*member = f.AsDateTime().value_or(db::DateTime{});
        },
        p.member);
}

// The field of a column every database has; a missing one fails with the query's text, which
// names the column in upper case.
inline const db::Field& Required(const db::Query& q, std::string_view column) {
    return q.FieldByName(UpperText(std::string(column)));
}

// Reads the column of every property; a missing column fails.
template <class M>
void ReadAll(M& record, std::span<const Property<M>> properties, const db::Query& q) {
    for (const auto& p : properties) Assign(record, p, Required(q, p.Column()));
}

// Reads only the properties whose column the result set has.
template <class M>
void ReadPresent(M& record, std::span<const Property<M>> properties, const db::Query& q) {
    for (const auto& p : properties)
        if (const db::Field* f = q.FindField(p.Column())) Assign(record, p, *f);
}

// "dd/mm/yyyy hh:mm:ss", empty for the zero date.
inline std::string FormatDateTime(const db::DateTime& d) {
    if (d == db::DateTime{}) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year, d.hour, d.minute,
                  d.second);
    return buf;
}

// A value as the command line prints it: Booleans S/N, dates dd/mm/yyyy hh:mm:ss.
std::string FormatNumber(double v);
template <class M>
std::string Text(const M& record, const Property<M>& p) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& v = record.*member;
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, int>) return std::to_string(v);
            else if constexpr (std::is_same_v<T, double>) return FormatNumber(v);
            else if constexpr (std::is_same_v<T, bool>) return v ? "S" : "N";
            else return FormatDateTime(v);
        },
        p.member);
}

}  // namespace model
