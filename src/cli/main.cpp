#include "cli/Cli.h"
#include "cli/StopSignals.h"
#include "db/Connection.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A reader that closes early (| head) ends the output, not the command: the write fails
    // with EPIPE, which the output check takes as the reader's choice.
    std::signal(SIGPIPE, SIG_IGN);
    cli::EnableStopSignals();
    // Written straight to the descriptor, so a failed write is seen and explained.
    cli::FileOutput buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    const int status = cli::Run(args, std::cin, out, std::cerr);
    // Stopped by a signal, the embedded engine is shutting down on its own thread: the exit
    // handlers wait for it to finish.
    if (cli::StopSignal()) db::WaitForEngineShutdown();
    return status;
}
