#pragma once
// A program folder holding the REST library built by this project.
#include "platform/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

#include <filesystem>

#ifndef QUORVEL_REST_LIBRARY
#error "QUORVEL_REST_LIBRARY must name the built QuorvelREST.so"
#endif

namespace testsupport {

inline void PutRestLibrary(const std::filesystem::path& folder) {
    std::filesystem::copy_file(QUORVEL_REST_LIBRARY, folder / "QuorvelREST.so",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace testsupport
