#pragma once
// The message of the exception a call throws, or "(no exception)".
#include <exception>
#include <functional>
#include <string>

namespace testsupport {

inline std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace testsupport
