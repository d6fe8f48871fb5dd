#pragma once
// The platform's query object: SQL text, parameters by name, open / exec, eof / next,
// fields by name (case-insensitive).
#include "db/DateTime.h"
#include "db/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

class Connection;

class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    void SetString(std::string v) { value_ = std::move(v), set_ = true; }
    void SetInteger(std::int64_t v) { value_ = v, set_ = true; }
    void SetDouble(double v) { value_ = v, set_ = true; }
    void SetDateTime(const DateTime& v) { value_ = v, set_ = true; }
    void SetNull() { value_ = std::monostate{}, set_ = true; }
    void SetOptional(const std::optional<std::string>& v) {
        if (v) SetString(*v); else SetNull();
    }
    bool IsSet() const { return set_; }
    const Value& Get() const { return value_; }

private:
    std::string name_;
    Value value_;
    bool set_ = false;
};

class Field {
public:
    Field(std::string name, int sqlType, int scale, int charset)
        : name_(std::move(name)), sqlType_(sqlType), scale_(scale), charset_(charset) {}
    const std::string& Name() const { return name_; }

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    // Null reads as "" / 0 / 0.0, as the platform's fields do; use IsNull to tell.
    std::string AsString() const;
    std::int64_t AsInteger() const;
    double AsDouble() const;
    std::optional<DateTime> AsDateTime() const;
    const Value& Get() const { return value_; }

    // Internal: filled by the query on every fetch.
    void Set(Value v) { value_ = std::move(v); }
    int SqlType() const { return sqlType_; }
    int Scale() const { return scale_; }
    int Charset() const { return charset_; }

private:
    std::string name_;
    int sqlType_;
    int scale_;
    int charset_;
    Value value_;
};

class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Replacing the text closes the query and forgets the parameters.
    void SetSql(std::string sql);
    const std::string& Sql() const { return sql_; }
    // Parsed (default): ":NAME" placeholders. Unparsed: the text is sent as it stands.
    void SetParseParams(bool parse);
    // SQL dialect of this statement; 0 (default) is the connection's.
    void SetDialect(int dialect);

    // The parameter of that name (case-insensitive); DbError when the text has none such.
    Param& ParamByName(std::string_view name);
    std::vector<std::string> ParamNames() const;

    // Runs a statement that returns rows and stands on the first one.
    void Open();
    // Runs a statement that returns no rows; a single output row (EXECUTE PROCEDURE,
    // RETURNING) becomes the current row.
    void ExecSql();
    void Close();
    bool Active() const { return active_; }
    // Rows changed by the last ExecSql.
    std::int64_t RowsAffected() const { return rowsAffected_; }

    bool Eof() const { return eof_; }
    bool IsEmpty() const { return active_ && empty_; }
    void Next();

    const Field& FieldByName(std::string_view name) const;
    const Field* FindField(std::string_view name) const;
    std::size_t FieldCount() const { return fields_.size(); }
    const Field& FieldAt(std::size_t i) const { return fields_.at(i); }

    // Moves the query to another connection (closed and unprepared first).
    void SetConnection(Connection& connection);

    // Internal: the connection frees statements it is about to lose.
    void ReleaseForTransactionEnd(const void* transaction);
    void ReleaseAll();
    void Orphan() { conn_ = nullptr; }

private:
    struct Handles;
    void Prepare(void* transaction);
    void BindAndRun(bool wantCursor);
    void DescribeOutput();
    void FetchRow();
    void FinishOwnTransaction(bool commit);
    void CloseCursor();
    void ReleaseStatement();

    Connection* conn_;
    std::string sql_;
    bool parse_ = true;
    int dialect_ = 0;
    std::vector<std::string> positionNames_;
    std::vector<Param> params_;
    std::vector<Field> fields_;
    std::unique_ptr<Handles> h_;
    bool active_ = false;
    bool eof_ = true;
    bool empty_ = true;
    std::int64_t rowsAffected_ = 0;
};

}  // namespace db
