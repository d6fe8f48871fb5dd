#pragma once
// Stored PSQL source against the statement that made it: the engine keeps only part of a
// CREATE statement, with its own line breaks.
#include <string>

namespace psql {

// Stored PSQL text and generated text compared without their line breaks and spacing.
std::string Normalised(const std::string& text);
// The part of a CREATE statement the engine stores as the source (from AS on).
std::string StoredPart(const std::string& statement);

}  // namespace psql
