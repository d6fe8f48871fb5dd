#pragma once
// Before a run changes triggers or tables: the database's other attachments on standard error;
// with --exclusive their presence refuses the run.
#include "cli/Cli.h"
#include "integration/OtherAttachments.h"

#include <ostream>

namespace cli {

// False when the run must not go on.
inline bool ReportOtherAttachments(Context& c, db::Connection& connection, bool exclusive) {
    const auto others = OtherAttachments::List(connection);
    if (others.empty()) return true;
    c.err << "Outras conexões com o banco de dados:\n" << OtherAttachments::Describe(others);
    if (!exclusive) return true;
    c.err << "A configuração não foi executada: com --exclusive ela só é executada sem outras conexões com o "
             "banco de dados.\n";
    return false;
}

}  // namespace cli
