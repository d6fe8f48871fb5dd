#pragma once
// A program folder holding the REST library built by this project, and the cases that need a
// process of their own (the library loads once per process).
#include "platform/ProgramFolder.h"
#include "tests/support/TestDatabase.h"
#include "web/REST.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef QUORVEL_REST_LIBRARY
#error "QUORVEL_REST_LIBRARY must name the built QuorvelREST.so"
#endif

namespace testsupport {

inline void PutRestLibrary(const std::filesystem::path& folder) {
    std::filesystem::copy_file(QUORVEL_REST_LIBRARY, folder / "QuorvelREST.so",
                               std::filesystem::copy_options::overwrite_existing);
}

// In a case's own process, where gtest's checks do not reach the parent: a failed check ends
// it with status 1 and says which.
#define CHECK(cond)                                                           \
    do {                                                                      \
        if (!(cond)) {                                                        \
            std::fprintf(stderr, "falhou: %s (linha %d)\n", #cond, __LINE__); \
            std::_Exit(1);                                                    \
        }                                                                     \
    } while (0)

// Runs the case in a child process; it passes when the case exits with 0.
inline void InOwnProcess(void (*run)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// What Execute refused with; empty when it ran.
inline std::string ExecuteMessage(TRESTExecutor& e) {
    try {
        e.Execute();
    } catch (const std::runtime_error& x) {
        return x.what();
    }
    return {};
}

}  // namespace testsupport
