#include "cli/Cli.h"

namespace cli {

void RegisterCaminhoCommands(std::vector<Command>& into);
void RegisterCaptureCommands(std::vector<Command>& into);
void RegisterMailCommands(std::vector<Command>& into);
void RegisterUpgradeCommands(std::vector<Command>& into);
void RegisterConfigCommands(std::vector<Command>& into);
void RegisterLogCommands(std::vector<Command>& into);
void RegisterRecordCommands(std::vector<Command>& into);
void RegisterRestCommands(std::vector<Command>& into);
void RegisterVersionCommands(std::vector<Command>& into);
void RegisterFileCommands(std::vector<Command>& into);
void RegisterAnalyticsCommands(std::vector<Command>& into);
void RegisterLoginCommands(std::vector<Command>& into);
void RegisterNoticeCommands(std::vector<Command>& into);
void RegisterCashMenuCommands(std::vector<Command>& into);
void RegisterLeitorCommands(std::vector<Command>& into);
void RegisterSenderAlertCommands(std::vector<Command>& into);
void RegisterReceptionCommands(std::vector<Command>& into);

// Every subsystem's commands, registered in the order the help lists them.
std::vector<Command>& Commands() {
    static std::vector<Command> commands = [] {
        std::vector<Command> all;
        RegisterCaminhoCommands(all);
        RegisterUpgradeCommands(all);
        RegisterCaptureCommands(all);
        RegisterLogCommands(all);
        RegisterConfigCommands(all);
        RegisterMailCommands(all);
        RegisterRecordCommands(all);
        RegisterRestCommands(all);
        RegisterVersionCommands(all);
        RegisterFileCommands(all);
        RegisterAnalyticsCommands(all);
        RegisterLoginCommands(all);
        RegisterNoticeCommands(all);
        RegisterCashMenuCommands(all);
        RegisterLeitorCommands(all);
        RegisterSenderAlertCommands(all);
        RegisterReceptionCommands(all);
        return all;
    }();
    return commands;
}

}  // namespace cli
