/*
 * Builds the single list of commands that the front end searches and the help prints, by calling
 * each subsystem's register function in a fixed order. Each register function appends its Command
 * entries to the vector it is given, so the order of the calls is the order of the help. Adding a
 * command means declaring its register function here and calling it at the place where it should
 * appear in the help.
 */
#include "cli/Cli.h"

namespace cli {

// Each command (or family of commands named after its first word) lives in the file of the same name.
void RegisterCaminhoCommands(std::vector<Command>& into);
void RegisterUpgradeCommand(std::vector<Command>& into);
void RegisterTablesCommand(std::vector<Command>& into);
void RegisterFeaturesCommand(std::vector<Command>& into);
void RegisterCaptureCommand(std::vector<Command>& into);
void RegisterLogCommand(std::vector<Command>& into);
void RegisterConfigCommands(std::vector<Command>& into);
void RegisterTestMailCommand(std::vector<Command>& into);
void RegisterBranchesCommand(std::vector<Command>& into);
void RegisterUserCommand(std::vector<Command>& into);
void RegisterRightsCommand(std::vector<Command>& into);
void RegisterParamCommands(std::vector<Command>& into);
void RegisterRestCommand(std::vector<Command>& into);
void RegisterVersionCommands(std::vector<Command>& into);
void RegisterExtractCommand(std::vector<Command>& into);
void RegisterFiscalFilesCommand(std::vector<Command>& into);
void RegisterAnalyticsCommand(std::vector<Command>& into);
void RegisterEngineCommand(std::vector<Command>& into);
void RegisterLoginCommand(std::vector<Command>& into);
void RegisterPasswordCommands(std::vector<Command>& into);
void RegisterApproveCommand(std::vector<Command>& into);
void RegisterMovlogCommands(std::vector<Command>& into);
void RegisterNoticeCommands(std::vector<Command>& into);
void RegisterResourceCommands(std::vector<Command>& into);
void RegisterCashPeriodCommand(std::vector<Command>& into);
void RegisterMyMenuCommands(std::vector<Command>& into);
void RegisterReaderCommand(std::vector<Command>& into);
void RegisterIdleCommand(std::vector<Command>& into);
void RegisterFiscalAlertCommand(std::vector<Command>& into);
void RegisterOfflineCommands(std::vector<Command>& into);
void RegisterMailCommands(std::vector<Command>& into);
void RegisterReceptionCommands(std::vector<Command>& into);
// Only declarations are here; each function is defined in the file named after its command, so a
// misspelt name fails at link time rather than at compile time.
void RegisterXmlMailCommand(std::vector<Command>& into);

// Every command, registered in the order the help lists them.
std::vector<Command>& Commands() {
    // A function-local static filled by an immediately invoked lambda: the list is built on the
    // first call only, and the language guarantees that this initialization runs once even if the
    // first calls happen concurrently.
    static std::vector<Command> commands = [] {
        std::vector<Command> all;
        RegisterCaminhoCommands(all);
        RegisterUpgradeCommand(all);
        RegisterTablesCommand(all);
        RegisterFeaturesCommand(all);
        RegisterCaptureCommand(all);
        RegisterLogCommand(all);
        RegisterConfigCommands(all);
        RegisterTestMailCommand(all);
        RegisterBranchesCommand(all);
        RegisterUserCommand(all);
        RegisterRightsCommand(all);
        RegisterParamCommands(all);
        RegisterRestCommand(all);
        RegisterVersionCommands(all);
        RegisterExtractCommand(all);
        RegisterFiscalFilesCommand(all);
        RegisterAnalyticsCommand(all);
        RegisterEngineCommand(all);
        RegisterLoginCommand(all);
        RegisterPasswordCommands(all);
        RegisterApproveCommand(all);
        RegisterMovlogCommands(all);
        RegisterNoticeCommands(all);
        RegisterResourceCommands(all);
        RegisterCashPeriodCommand(all);
        RegisterMyMenuCommands(all);
        RegisterReaderCommand(all);
        RegisterIdleCommand(all);
        RegisterFiscalAlertCommand(all);
        RegisterOfflineCommands(all);
        RegisterMailCommands(all);
        RegisterReceptionCommands(all);
        RegisterXmlMailCommand(all);
        return all;
    }();
    // The reference is to the one static vector and stays valid for the rest of the program; since
    // it is not const, anything pushed into it is seen by every later caller.
    return commands;
}

}  // namespace cli
