/*
 * Lists the database's other user connections from the engine's monitoring table and formats them
 * one line each. The query drops this connection, system and embedded attachments, and the
 * configuration run's claimed attachment. List then skips any remaining attachment that runs on
 * this computer under this process id.
 */
#include "integration/OtherAttachments.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/ConfigurationRun.h"
#include "platform/ComputerName.h"

#include <cstdint>
#include <unistd.h>

std::vector<OtherAttachment> OtherAttachments::List(db::Connection& c) {
    db::Query q(c);
    // An embedded attachment (no remote protocol) can only be this process's own: the engine
    // locks the file to one process. Through a server, this process's own ones carry its id.
    q.SetSql("SELECT TRIM(COALESCE(MON$REMOTE_HOST, '')), TRIM(COALESCE(MON$REMOTE_ADDRESS, '')), TRIM(MON$USER), "
             "TRIM(COALESCE(MON$REMOTE_PROCESS, '')), MON$TIMESTAMP, COALESCE(MON$REMOTE_PID, 0) "
             "FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 "
             "AND MON$REMOTE_PROTOCOL IS NOT NULL AND MON$ATTACHMENT_ID <> :CLAIM ORDER BY MON$TIMESTAMP");
    q.ParamByName("CLAIM").SetInteger(ConfigurationRun::ClaimAttachment());
    std::vector<OtherAttachment> out;
    const auto self = static_cast<std::int64_t>(::getpid());
    const std::string me = UpperText(platform::ComputerName());
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string host = q.FieldAt(0).AsString(), address = q.FieldAt(1).AsString();
        // An attachment is local when its address is empty or loopback, or when its host name
        // starts with this computer's name, compared upper-cased.
        const bool here = address.empty() || address.rfind("127.", 0) == 0 || address == "::1" ||
                          (!host.empty() && UpperText(host).rfind(me, 0) == 0);
        // Only a local attachment with this process's id is skipped; the same pid on another
        // machine is kept.
        if (here && q.FieldAt(5).AsInteger() == self) continue;
        const auto since = q.FieldAt(4).AsDateTime();
        // The host names the workstation, or the address when the host is empty; a null timestamp
        // leaves since empty.
        out.push_back({host.empty() ? address : host, q.FieldAt(2).AsString(), q.FieldAt(3).AsString(),
                       since ? since->ToString() : std::string()});
    }
    return out;
}

std::string OtherAttachments::Describe(const std::vector<OtherAttachment>& attachments) {
    std::string text;
    for (const auto& a : attachments)
        text += "estação " + (a.workstation.empty() ? std::string("local") : a.workstation) + ", usuário " + a.user +
                ", programa " + (a.program.empty() ? std::string("?") : a.program) + ", desde " + a.since + "\n";
    return text;
}
