#pragma once
// Packs the files of a folder, without their folder, into a ZIP archive.
#include <filesystem>

namespace envioxml {

// Replaces any archive of that name. The archive appears complete or not at all; throws
// std::runtime_error with the reason (in Portuguese) when it cannot be written.
void CompactarPasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo);

}  // namespace envioxml
