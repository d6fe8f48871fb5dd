#pragma once
// The structure toolkit of the offline integration: idempotent routines that create and
// upgrade the integration structures, and the change-capture triggers that feed the change
// log MVINTEGGERAL. Every routine probes the catalogue first and changes only what is
// missing or different.
#include "db/Connection.h"
#include "db/Query.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct CatalogueSnapshot;

class TRotinasComunsConfiguracao {
public:
    TRotinasComunsConfiguracao();
    ~TRotinasComunsConfiguracao();
    TRotinasComunsConfiguracao(const TRotinasComunsConfiguracao&) = delete;
    TRotinasComunsConfiguracao& operator=(const TRotinasComunsConfiguracao&) = delete;

    // While a run is open, the probes answer from one read of the catalogue instead of a
    // query each, until the toolkit changes the structure; from then on they query again.
    class CatalogueRun {
    public:
        explicit CatalogueRun(TRotinasComunsConfiguracao& toolkit);
        ~CatalogueRun();
        CatalogueRun(const CatalogueRun&) = delete;
        CatalogueRun& operator=(const CatalogueRun&) = delete;

    private:
        TRotinasComunsConfiguracao& toolkit_;
        bool outer_;
    };

    // Object kinds of ObjectExists.
    enum Kind { kDomain = 0, kTable = 1, kColumn = 2, kIndex = 3, kConstraint = 4,
                kTrigger = 6, kGenerator = 7, kNotNull = 8 };
    static constexpr std::size_t kKeySlots = 10;
    // Characters each key slot holds, in the capture procedure and in the change log alike.
    static constexpr std::array<int, kKeySlots> kKeySlotWidths = {50, 50, 30, 30, 30, 30, 30, 30, 30, 30};
    using KeySlots = std::array<std::string, kKeySlots>;

    // With a sink, the statements that would change the database are handed to it instead
    // of being run (the command line's --script); probes still read the database.
    void SetScriptSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    bool ScriptOnly() const { return static_cast<bool>(sink_); }

    // Both commit the caller's open transaction too.
    void ExecuteCommand(db::Connection& connection, db::Query& query, const std::string& statement);
    void ExecuteScript(db::Connection& connection, const std::string& statement);
    // The statement path without parameter parsing (PSQL bodies); failures come back as the
    // engine raised them.
    void ExecuteUnparsed(db::Connection& connection, const std::string& statement);

    bool ObjectExists(db::Connection& connection, const std::string& name, int kind,
                      const std::string& table);
    // On the main connection.
    std::string FieldDomain(const std::string& table, const std::string& column,
                            const std::string& wanted);
    // Commits the caller's open transaction too.
    bool SetNullFlag(db::Connection& connection, const std::string& table,
                     const std::string& nullability, const std::string& column);
    // On the main connection.
    bool SamePrimaryKey(const std::string& constraint, const std::string& columns);

    // The fb... routines commit the caller's open transaction before they start.
    bool fbAtualizaEstruturaCampo(db::Connection& connection, db::Query& query,
                                  const std::string& table, const std::string& column,
                                  const std::string& domain, const std::string& nullability,
                                  const std::string& defaultValue);
    bool fbAtualizaEstruturaTabela(db::Connection& connection, db::Query& query,
                                   const std::string& table, const std::string& column,
                                   const std::string& domain, const std::string& nullability);
    bool fbAtualizaGenerator(db::Connection& connection, db::Query& query,
                             const std::string& name, std::int64_t value);
    // Commits the caller's open transaction too.
    bool SetGeneratorValue(db::Connection& connection, db::Query& query, const std::string& name,
                           std::int64_t value);
    bool fbAtualizaDados(db::Connection& connection, db::Query& query, const std::string& table,
                         const std::string& action, const std::string& part1,
                         const std::string& part2);
    bool fbAtualizaEstruturaConstraint(db::Connection& connection, db::Query& query,
                                       const std::string& table, const std::string& columns,
                                       const std::string& name, const std::string& kind,
                                       const std::string& referencedTable,
                                       const std::string& referencedColumns);
    void CreateCaptureStructures(db::Connection& connection, db::Query& query);
    // The change log with its whole layout and key: created when missing, completed when a
    // column or the key is missing.
    void EnsureChangeLogTable(db::Connection& connection, db::Query& query);
    void UpdateFeatureCatalogue(db::Connection& connection, db::Query& query);
    // Leaves PARATLM with the one row that holds the capture switch: creates it when the table
    // has none; throws with the reason when it has several or the row cannot be created.
    void EnsureCaptureSwitchRow(db::Connection& connection, db::Query& query);

    // Capture triggers. `triggers` and `primaryKey` are the window's queries, prepared with
    // PrepareTriggersQuery / PreparePrimaryKeyQuery.
    static void PrepareTriggersQuery(db::Query& triggers);
    static void PreparePrimaryKeyQuery(db::Query& primaryKey);
    void DropCaptureTriggers(db::Connection& connection, db::Query& query, const std::string& table,
                             db::Query& triggers);
    void CreateCaptureTriggers(db::Connection& connection, db::Query& query,
                               const std::string& table, db::Query& triggers,
                               db::Query& primaryKey);
    // Drops a table's capture triggers and, when `capture`, creates them again, all in one
    // transaction: a table is never left with only some of its triggers. The catalogue is
    // read once for the whole selection, not probed per table.
    void ReplaceCaptureTriggers(db::Connection& connection, db::Query& query,
                                const std::string& table, bool capture,
                                const CatalogueSnapshot& catalogue);
    static bool IsCapturableTable(const std::string& table);
    // Fills the slots in key order; throws when the key has more columns than slots.
    void PrimaryKeyColumns(db::Query& primaryKey, const std::string& table, KeySlots& slots);
    static std::string NewToOldReference(const std::string& expression);
    void RewriteSerialCheckTriggers(db::Connection& connection, db::Query& query);

    // The three statements creating a table's capture triggers (empty without a key).
    static std::vector<std::string> CaptureTriggerStatements(const std::string& table,
                                                             const KeySlots& columns);
    // The change log's procedure, created or replaced.
    static std::string CaptureProcedureStatement();

    // The key columns in their slots; throws when they do not fit.
    static KeySlots ToKeySlots(const std::string& table, const std::vector<std::string>& columns);

private:
    void Run(db::Query& query, const std::string& statement);
    // The catalogue as of now, inside a run; null outside one.
    const CatalogueSnapshot* Snapshot(db::Connection& connection);
    bool HasNullsOrInactiveTriggers(db::Connection& connection, const std::string& table,
                                    const std::string& column);
    void SetCaptureSuspended(db::Connection& connection, db::Query& query, bool suspended);
    void SetTableTriggersActive(db::Connection& connection, const std::string& table, bool active);

    // What a script has announced so far, so that its later probes see it: a script never
    // creates a table twice or fills a column of a table it has only announced.
    struct Announced {
        std::set<std::string> tables, generators;
        std::set<std::pair<std::string, std::string>> columns, notNull, constraints;  // (table, name)
        std::map<std::pair<std::string, std::string>, std::string> domains;
    };
    void Announce(const std::string& statement);
    bool WasAnnounced(const std::string& name, int kind, const std::string& table) const;

    std::function<void(const std::string&)> sink_;
    Announced announced_;
    bool runActive_ = false;
    bool stale_ = true;
    std::unique_ptr<CatalogueSnapshot> snapshot_;
};

// Names spliced into DDL must be plain identifiers; anything else is refused.
void RequirePlainIdentifier(const std::string& name, const char* what);
