#include "mail/MimeMessage.h"
#include "mail/SmtpClient.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using testsupport::SmtpServer;

#define START_SERVER(var, options)                     \
    std::string why_##var;                             \
    auto var = SmtpServer::Start(options, &why_##var); \
    if (!var) GTEST_SKIP() << why_##var

std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned v = seed;
    for (auto& c : s) c = static_cast<char>((v = v * 1103515245u + 12345u) >> 16);
    return s;
}

mail::SmtpMessage Message() {
    mail::SmtpMessage m;
    m.fromAddress = "loja@boavista.com.br";
    m.AddRecipients("contador@escritorio.com.br");
    m.subject = "Anexos";
    m.body = "Segue.\n";
    return m;
}

// Peak resident memory of this process, in kB.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Sizes around the encoder's line (57 bytes) and read piece (1024 lines) boundaries, several
// files in one message: every file arrives as it was, and each base64 line keeps to 76.
TEST(AttachmentStream, FilesArriveIntactWhateverTheirSize) {
    testsupport::TempFolder dir;
    const std::size_t sizes[] = {0, 1, 56, 57, 58, 57 * 1024, 57 * 1024 + 1, 200'003};
    START_SERVER(server, SmtpServer::Options{});
    mail::SmtpMessage m = Message();
    std::vector<std::string> data;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        data.push_back(Bytes(sizes[i], static_cast<unsigned>(i + 1)));
        const auto path = dir.Path() / ("anexo" + std::to_string(i) + ".bin");
        std::ofstream(path, std::ios::binary) << data.back();
        m.attachments.push_back({path, {}, {}});
    }
    const mail::MimeMessage mime(m);
    std::istringstream lines(mime.Compose(false));
    for (std::string line; std::getline(lines, line);) ASSERT_LE(line.size(), 77u);

    mail::SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = server->Port();
    mail::SmtpClient::Send(a, m);
    const auto got = server->Messages();
    ASSERT_EQ(got.size(), 1u) << server->Log();
    EXPECT_TRUE(got[0].defects.empty());
    ASSERT_EQ(got[0].parts.size(), std::size(sizes) + 1);
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        EXPECT_EQ(got[0].parts[i + 1].filename, "anexo" + std::to_string(i) + ".bin");
        EXPECT_TRUE(got[0].parts[i + 1].data == data[i]) << "size " << sizes[i];
    }
}

// A file that goes away between building and sending fails the send with its name; a missing
// one fails before any connection.
TEST(AttachmentStream, AFileThatCannotBeReadIsAnInputError) {
    testsupport::TempFolder dir;
    const auto path = dir.Path() / "XMLS.zip";
    std::ofstream(path, std::ios::binary) << "PK";
    mail::SmtpMessage m = Message();
    m.attachments.push_back({path, {}, {}});
    const mail::MimeMessage mime(m);
    std::filesystem::remove(path);
    mail::MimeStream stream(mime, false);
    char buffer[256];
    try {
        while (stream.Read(buffer, sizeof buffer) > 0) {
        }
        FAIL() << "no error";
    } catch (const mail::SmtpError& e) {
        EXPECT_EQ(e.kind(), mail::SmtpError::Kind::Input);
        EXPECT_NE(std::string(e.what()).find("XMLS.zip"), std::string::npos) << e.what();
    }
    EXPECT_THROW(mail::MimeMessage{m}, mail::SmtpError);
}

// A large attachment is read while it is sent: the process never holds it, or its base64.
TEST(AttachmentStream, MemoryStaysFlatForALargeAttachment) {
    testsupport::TempFolder dir;
    const auto path = dir.Path() / "XMLS.zip";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block = Bytes(1 << 20, 7);
        for (int i = 0; i < 16; ++i) out << block;  // 16 MB: 21 MB of base64 (the server takes up to 32 MB)
    }
    START_SERVER(server, SmtpServer::Options{});
    mail::SmtpMessage m = Message();
    m.attachments.push_back({path, {}, {}});
    mail::SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = server->Port();
    const long before = PeakKb();
    mail::SmtpClient::Send(a, m);
    const long growth = PeakKb() - before;
    EXPECT_LT(growth, 8 * 1024) << "peak grew by " << growth << " kB";
}

}  // namespace
