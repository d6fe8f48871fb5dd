// mail send: one message through TEmailSender.
#include "cli/Cli.h"
#include "mailing/UEmailSender.h"

#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

namespace cli {
namespace {

// The body is everything on standard input up to its end, read before the database is opened.
int MailSend(Context& c) {
    const Options o(c.args, {"to", "subject", "attach"}, {"plain", "default-account"});
    if (!o.Has("to") || !o.Has("subject")) throw UsageError("Informe --to e --subject.");
    const std::string body{std::istreambuf_iterator<char>(c.in), std::istreambuf_iterator<char>()};
    MainDatabase database;
    std::unique_ptr<TEmailSender> sender;
    try {
        // --default-account selects the ContaPadrao constructor; otherwise the sender uses the
        // account it is built with by default.
        sender = o.Has("default-account") ? std::make_unique<TEmailSender>(database.Get(), TEmailSender::ContaPadrao{})
                                            : std::make_unique<TEmailSender>(database.Get());
    } catch (const std::exception& e) {
        // A sender that cannot be built ends the command through the outcome, before subject or
        // body are set.
        c.outcome.Error(e.what());
        return c.Finish();
    }
    sender->SetSubject(o.Value("subject"));
    sender->SetBody(body);
    // Built from the option's value even when --attach is absent, but passed to the sender only
    // when it is given.
    const std::vector<std::string> files{o.Value("attach")};
    if (o.Has("attach")) {
        sender->AddAttachments(&files);
        // A line logged while attaching is shown on standard error, and the message is still sent.
        if (!sender->LastLogLine().empty()) c.err << sender->LastLogLine() << "\n";
    }
    const bool ok = sender->Send(o.Value("to"), o.Has("plain"));
    if (ok) return kOk;
    // The sender's last log line is the error when there is one; otherwise a generic message.
    c.outcome.Error(sender->LastLogLine().empty() ? "O e-mail não foi enviado." : sender->LastLogLine());
    return c.Finish();
}

}  // namespace

void RegisterMailCommands(std::vector<Command>& into) {
    into.push_back({{"mail", "send"},
                    "mail send --to ENDERECO --subject TEXTO [--attach ARQUIVO] [--plain] [--default-account]",
                    "envia uma mensagem pelo TEmailSender com o corpo lido da entrada padrão: a conta do "
                    "ConfigMail.ini em HTML, --plain em texto simples, --default-account pela conta padrão",
                    MailSend});
}

}  // namespace cli
