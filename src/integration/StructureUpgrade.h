#pragma once
// The structure upgrade the configuration window runs every time it opens, the purge of
// change-log rows already applied, and the start values of the order-number generators.
// Plain operations: the window, the command line and the tests call them with the window's
// inputs passed in.
#include "data/Outcome.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "integration/RotinasComunsConfiguracao.h"

#include <functional>
#include <string>

class StructureUpgrade {
public:
    // StepProgress(maximum, close): a maximum above 0 (re)starts the gauge; every call advances
    // it by one; close hides the progress afterwards.
    using StepProgress = std::function<void(int maximum, bool close)>;

    // The maker's support mailbox, default of PARAWEB.EMAILERRO.
    static const char* const kSupportMailbox;

    // Steps that fail and are only warned about go to `outcome`, which then counts as failed.
    StructureUpgrade(TRotinasComunsConfiguracao& toolkit, db::Connection& connection,
                     db::Query& command, Outcome& outcome, StepProgress progress = {});

    // The list of steps; any failure comes out as "Erro ao atualizar campos. Motivo: ..."
    // with the steps before it done.
    void UpdateStructures();
    // Log rows some machine marked as applied leave the log together with their marks.
    void PurgeAppliedCaptures();
    // Rows synchronised without a sending date get it (created with its index when missing).
    void FillSentDates();
    // Creates PATUALIZANUMORD when missing and, when `run`, executes it with the update
    // triggers of the tables it rewrites switched off. Failures are reported as a warning.
    void UpdateOrderNumbers(bool run);

    struct GeneratorInputs {
        std::string branchCode;  // "Código da filial da base de dados local"
        std::string ecfMachine;  // ECF machine number
    };
    // The message refusing the inputs, empty when they can fix the generators.
    static std::string CheckGeneratorInputs(const GeneratorInputs& inputs);
    // Fixes the start values of G_TRANSFEST and G_NUMORD once per database.
    void CreateGenerators(const GeneratorInputs& inputs);

    // The statement creating PATUALIZANUMORD.
    static std::string OrderNumberProcedureStatement();
    static std::string PurgeStatement();
    // The log rows the sending-date fill changes, and the index that finds them.
    static constexpr const char* kUnsentExpression =
        "(CASE WHEN DATASINC IS NOT NULL AND DATAENVIO IS NULL THEN 1 END)";
    static const char* const kUnsentIndex;
    static std::string UnsentIndexStatement();
    static std::string SentDatesStatement();

private:
    void Step(int maximum = 0, bool close = false);

    TRotinasComunsConfiguracao& toolkit_;
    db::Connection& c_;
    db::Query& q_;
    Outcome& outcome_;
    StepProgress progress_;
};
