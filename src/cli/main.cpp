#include "cli/Cli.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Written straight to the descriptor, so a failed write is seen and explained.
    cli::FileOutput buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    return cli::Run(args, std::cin, out, std::cerr);
}
