#pragma once
// The process-wide connection of the business and data-access objects. It finds the
// database path and credentials by itself, from a fixed order of sources in the program
// folder and the environment.
#include "db/Connection.h"

#include <memory>
#include <string>

class TConexao {
public:
    static TConexao& getInstancia();
    // Older callers' name for the same instance.
    static TConexao& GetInstance() { return getInstancia(); }

    // The shared connection: created on first use, reopened when someone closed it.
    db::Connection& GetConnection();
    // A new connection of the caller's own, opened from freshly read settings. Failures are
    // logged and raised as "Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: ..."
    std::unique_ptr<db::Connection> CreateConnection();
    // Fills path, user and password from the sources, later ones overriding earlier ones.
    void ReadSettings();

    // With no connection given, the shared one. Kept for callers that know them by name; the
    // program's own work uses db::Transaction scopes.
    void StartTransaction(int identifier, db::Connection* connection = nullptr);
    void CommitWork(db::Connection* connection = nullptr);

    const std::string& DatabasePath() const { return path_; }
    const std::string& User() const { return user_; }
    // For the connection only; never log or print it.
    const std::string& Password() const { return password_; }

    // Forgets the shared connection (tests; the program keeps it for its whole life).
    void ResetForTests();

private:
    TConexao() = default;
    std::unique_ptr<db::Connection> connection_;
    unsigned descriptorId_ = 0;
    std::string path_, user_, password_;
};
