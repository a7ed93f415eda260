// The compound file container of the binary workbook format: one stream ("Workbook")
// in 512-byte sectors with its allocation table, the allocation table's own index past
// 109 table sectors, and the directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xl {

// Writes a compound file holding the one named stream. Streams shorter than 4096 bytes
// are padded to it, so the file never needs the small-stream area. Raises
// rtl::EInOutError naming the file on a failed write.
void WriteCompoundFile(const std::string& path, const std::string& streamName, std::vector<std::uint8_t> stream);

}  // namespace xl
