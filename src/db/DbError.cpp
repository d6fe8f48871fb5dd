/*
 * Sorts exceptions by the engine's GDS code. Anything that is not a DbError counts as code 0, so
 * it matches neither lock conflicts nor duplicate keys.
 */
#include "db/DbError.h"

#include <ibase.h>

namespace db {
namespace {

long EngineCode(const std::exception& e) {
    const auto* engine = dynamic_cast<const DbError*>(&e);
    return engine ? engine->GdsCode() : 0;
}

}  // namespace

bool IsLockConflict(const std::exception& e) {
    const long code = EngineCode(e);
    return code == isc_lock_conflict || code == isc_update_conflict || code == isc_deadlock ||
           code == isc_concurrent_transaction;
}

bool IsDuplicateKey(const std::exception& e) {
    const long code = EngineCode(e);
    return code == isc_no_dup || code == isc_unique_key_violation;
}

}  // namespace db
