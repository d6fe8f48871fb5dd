// The library load is once per process: each case runs in a fresh child process.
#include "platform/ProgramFolder.h"
#include "tests/support/HttpServer.h"
#include "tests/web/RestFixture.h"
#include "web/REST.h"
#include "web/RESTBO.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

void MissingThenBack() {
    auto server = testsupport::HttpServer::Start();
    const std::string url = server->Url();
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    auto e = TRESTBuilder().SetMethod(1).SetBaseURL(url).Build();
    CHECK(testsupport::ExecuteMessage(*e) == "Erro ao carregar a biblioteca QuorvelREST.so.");
    // A failed load is not counted.
    CHECK(TRESTBO::LoadCount() == 0);
    // A file without the entry point is refused the same way.
    std::filesystem::copy_file("/proc/self/exe", folder.Path() / "QuorvelREST.so");
    auto again = TRESTBuilder().SetMethod(1).SetBaseURL(url).Build();
    CHECK(testsupport::ExecuteMessage(*again) == "Erro ao carregar a biblioteca QuorvelREST.so.");
    std::filesystem::remove(folder.Path() / "QuorvelREST.so");
    testsupport::PutRestLibrary(folder.Path());
    // The library put in after two failures still loads, so failed attempts are not remembered
    // within the process.
    auto later = TRESTBuilder().SetMethod(1).SetBaseURL(url).Build();
    CHECK(testsupport::ExecuteMessage(*later).empty());
    CHECK(later->StatusCode() == 200);
    // Exactly one load after a failed attempt shows that the count includes only loads that
    // succeeded.
    CHECK(TRESTBO::LoadCount() == 1);
    server.reset();
    std::exit(0);
}

// Two threads make the first requests of the process at the same time. Each thread writes only its
// own slot in status, and the slots are read after both joins.
void TwoFirstRequestsAtOnce() {
    auto server = testsupport::HttpServer::Start();
    const std::string url = server->Url();
    testsupport::TempFolder folder;
    platform::SetProgramFolder(folder.Path());
    testsupport::PutRestLibrary(folder.Path());
    int status[2] = {0, 0};
    std::thread a([&] {
        auto e = TRESTBuilder().SetMethod(1).SetBaseURL(url).Build();
        e->Execute();
        status[0] = e->StatusCode();
    });
    std::thread b([&] {
        auto e = TRESTBuilder().SetMethod(1).SetBaseURL(url).Build();
        e->Execute();
        status[1] = e->StatusCode();
    });
    a.join();
    b.join();
    CHECK(status[0] == 200 && status[1] == 200);
    // A single load despite two requests at once shows that loading happens once even when
    // requests race.
    CHECK(TRESTBO::LoadCount() == 1);
    server.reset();
    std::exit(0);
}

TEST(RESTLoad, MissingLibraryThenBack) { testsupport::InOwnProcess(MissingThenBack); }

TEST(RESTLoad, TwoThreadsLoadOnce) { testsupport::InOwnProcess(TwoFirstRequestsAtOnce); }

}  // namespace
