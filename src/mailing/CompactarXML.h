#pragma once
// Packs the files of a folder, without their folder, into a ZIP archive.
#include <filesystem>
#include <functional>

namespace envioxml {

// Replaces any archive of that name. The archive appears complete or not at all; throws
// std::runtime_error with the reason (in Portuguese) when it cannot be written, or when
// `cancelar` answers true while it is written (nothing is left behind then either).
void CompactarPasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo,
                    const std::function<bool()>& cancelar = {});

}  // namespace envioxml
