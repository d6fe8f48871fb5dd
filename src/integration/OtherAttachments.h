#pragma once
// The other attachments of the database, from the engine's monitoring tables: who may be
// working while a run changes triggers or tables.
#include "db/Connection.h"

#include <string>
#include <vector>

struct OtherAttachment {
    std::string workstation;  // remote host or address; empty for a local embedded attachment
    std::string user;
    std::string program;
    std::string since;  // dd/mm/yyyy hh:mm:ss
};

class OtherAttachments {
public:
    // Every user attachment but this process's own ones.
    static std::vector<OtherAttachment> List(db::Connection& connection);
    // One line per attachment, in Portuguese.
    static std::string Describe(const std::vector<OtherAttachment>& attachments);
};
