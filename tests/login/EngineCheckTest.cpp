/*
 * CheckEngines is run over triples of version strings, and both its list of message texts and its
 * encerra flag are compared. The texts reach as far as kEngineD, whose message must be an Error.
 * One sweep shows that no combination of the listed versions ever yields kEngineC.
 * ParseFirebirdBanner and AskFirebirdLocalVersion are tested with banner texts and with small
 * shell scripts standing in for the server program. The scripts cover success, a failing exit, no
 * banner, a timeout and a missing file.
 */
#include "login/EngineCheck.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One row per triple, in the order e, o, l. The messages are expected in order, and an empty list
// means no check spoke.
struct Case {
    const char *e, *o, *l;
    std::vector<std::string> messages;
    bool encerra;
};

TEST(EngineChecks, RunInOrderWithTheirEnds) {
    const Case cases[] = {
        {"3.0.11", "12.0", "3.0.11.33637", {}, false},                       // the demo
        {"3.0.11", "12.0", "", {kEngineA}, true},                            // no local server program
        {"2.5.9", "11.2", "3.0.11.33637", {kEngineA}, true},
        {"2.1.7", "11.2", "2.1.7.18553", {kEngineB}, true},                  // B ends, C skipped
        {"2.5.9", "11.1", "2.5.9.27139", {kEngineB}, false},                 // B only; D passes 2.5
        {"2.1.5", "11.0", "2.1.5.18496", {kEngineD}, true},
        {"6.0.0", "14.0", "6.0.0.100", {kEngineD}, true},
        {"5.0.1", "13.1", "5.0.1.1469", {}, false},
        {"4.0.4", "13.0", "4.0.4.3010", {}, false},
    };
    for (const auto& c : cases) {
        const auto v = CheckEngines({c.e, c.o, c.l});
        std::vector<std::string> texts;
        for (const auto& m : v.messages) texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages) << c.e << " " << c.o << " " << c.l;
        EXPECT_EQ(v.encerra, c.encerra) << c.e << " " << c.o << " " << c.l;
        // Only when kEngineD comes first is the kind of the message checked as well.
        if (!c.messages.empty() && c.messages.front() == kEngineD) {
            EXPECT_EQ(v.messages.front().kind, EngineVerdict::Kind::Error);
        }
    }
}

TEST(EngineChecks, CheckCIsUnreachableBecauseANeedsEqualEngines) {
    // All 64 combinations of these e, l and o values, empty strings included, are checked.
    for (const char* e : {"2.1.7", "2.5.9", "3.0.11", ""})
        for (const char* l : {"2.1.7.1", "2.5.9.1", "3.0.11.1", ""})
            for (const char* o : {"11.0", "11.1", "11.2", "12.0"})
                for (const auto& m : CheckEngines({e, o, l}).messages) EXPECT_NE(m.text, kEngineC) << e << l << o;
}

TEST(EngineChecks, LocalVersionFromTheServerProgram) {
    // The version is the text after "LI-V" up to the next space. A line without that marker gives
    // "".
    EXPECT_EQ(ParseFirebirdBanner("Firebird TCP/IP server version LI-V3.0.11.33637 Firebird 3.0\n"), "3.0.11.33637");
    EXPECT_EQ(ParseFirebirdBanner("usage: firebird [-z]"), "");

    testsupport::TempFolder dir;
    auto script = [&](const std::string& name, const std::string& body) {
        const auto p = dir.Path() / name;
        // Each script is a shell file that the owner may run.
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
        return p.string();
    };
    using namespace std::chrono_literals;
    EXPECT_EQ(AskFirebirdLocalVersion(script("ok", "echo 'Firebird TCP/IP server version LI-V4.0.5.3140 Firebird 4.0'"), 2s),
              "4.0.5.3140");
    // A non-zero exit gives "", even though a banner was printed before it.
    EXPECT_EQ(AskFirebirdLocalVersion(script("fails", "echo 'LI-V3.0.1.1 x'; exit 3"), 2s), "");
    EXPECT_EQ(AskFirebirdLocalVersion(script("silent", "echo nothing"), 2s), "");
    const auto start = std::chrono::steady_clock::now();
    // The script sleeps 20 s but the limit is 300 ms. The call must give "" and return within 5 s,
    // so it does not wait for the script to finish.
    EXPECT_EQ(AskFirebirdLocalVersion(script("slow", "sleep 20; echo 'LI-V3.0.1.1'"), 300ms), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(AskFirebirdLocalVersion((dir.Path() / "missing").string(), 2s), "");
}

}  // namespace
