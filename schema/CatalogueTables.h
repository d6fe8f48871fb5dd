#pragma once

// The feature catalogue seed (feature_seed.tsv) and stand-in definitions for
// the shop tables it names, so that a scratch database holds every table the
// catalogue can offer.

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schema {

struct FeatureSeed {
    std::vector<std::pair<int, std::string>> features;  // number, name
    std::vector<std::pair<int, std::string>> pairs;     // feature number, TABLE
};

// Reads the seed text: "F<TAB>number<TAB>name" lines, then
// "T<TAB>number<TAB>TABLE" lines whose feature has been declared before.
// Empty lines and lines starting with '#' are skipped; CR LF endings are
// accepted. Any other line, a repeated feature or pair, or a table name that
// is not a plain upper-case identifier throws std::runtime_error naming the
// line.
FeatureSeed ParseFeatureSeed(std::string_view tsvText);

// Tables whose shape differs on purpose, so that the table list of the
// configuration window meets each case it must handle.
// No primary key: never offered for capture.
inline constexpr std::array<std::string_view, 3> kTablesWithoutPrimaryKey{
    "LANTEMP", "PRODTMP", "TABTEMP"};
// Every column belongs to the primary key: never offered for capture.
inline constexpr std::string_view kTableKeyedOnAllColumns = "CDOPERC_CADUSUA";
// Primary key of 11 columns, one more than the change log has key slots.
inline constexpr std::string_view kTableWithElevenColumnKey = "CURVAABCGRADE";
inline constexpr std::size_t kElevenColumnKeySize = 11;

// Seed tables that the integration's structure upgrade creates itself; a shop
// database without the integration does not have them, so no stand-in is made.
inline constexpr std::array<std::string_view, 2> kTablesCreatedByIntegration{
    "PARAWEB", "PRECOOPERADORAOFFLINE"};

// One CREATE TABLE statement (without terminator) for every distinct table of
// the seed that is neither in alreadyDefined (upper-case names) nor in
// kTablesCreatedByIntegration, in name order.
// Columns are typed by the suite's domains; the key, when there is one, is
// the constraint PK_<TABLE> (cut to 31 characters). The same seed always
// gives the same statements.
std::vector<std::string> CatalogueTableStatements(const FeatureSeed& seed,
                                                  const std::set<std::string>& alreadyDefined);

}  // namespace schema
