#pragma once
#include <stdexcept>
#include <string>

namespace db {

// Every failure of the access layer. The message is the engine's own text (the English lines
// that the error translation matches on); the codes are the engine's.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, int sqlCode = 0, long gdsCode = 0,
                     std::string sqlState = {})
        : std::runtime_error(message), sqlCode_(sqlCode), gdsCode_(gdsCode),
          sqlState_(std::move(sqlState)) {}

    // The error `cause` wrapped in `message`, with the engine's codes when it has them.
    static DbError Wrapping(const std::exception& cause, const std::string& message);

    int SqlCode() const { return sqlCode_; }
    long GdsCode() const { return gdsCode_; }
    const std::string& SqlState() const { return sqlState_; }

private:
    int sqlCode_;
    long gdsCode_;
    std::string sqlState_;
};

// Wraps a failure in the program's Portuguese message; a failure of the engine keeps its codes,
// so callers and the error translation can still read them.
inline DbError DbError::Wrapping(const std::exception& cause, const std::string& message) {
    if (const auto* engine = dynamic_cast<const DbError*>(&cause))
        return DbError(message, engine->SqlCode(), engine->GdsCode(), engine->SqlState());
    return DbError(message);
}

// Another transaction holds or has changed the row: lock conflict, update conflict, deadlock.
bool IsLockConflict(const std::exception& e);
// A value a unique index already holds (another writer may have just inserted it).
bool IsDuplicateKey(const std::exception& e);

[[noreturn]] inline void ThrowWrapped(const std::exception& cause, const std::string& message) {
    if (dynamic_cast<const DbError*>(&cause)) throw DbError::Wrapping(cause, message);
    throw std::runtime_error(message);
}

}  // namespace db
