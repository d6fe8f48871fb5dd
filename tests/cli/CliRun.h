#pragma once
// The command line run in the test's own process, its output and messages kept as text.
#include "cli/Cli.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {

struct Result {
    int status;
    std::string out, err;
};

// Standard input reads the given text.
inline Result RunCli(const std::vector<std::string>& args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = cli::Run(args, in, out, err);
    return {status, out.str(), err.str()};
}

// The same on the program folder dir (--dir).
inline Result RunCliIn(const std::filesystem::path& dir, std::vector<std::string> args,
                       const std::string& input = {}) {
    args.insert(args.begin(), {"--dir", dir.string()});
    return RunCli(args, input);
}

}  // namespace clitest
