/*
 * Interns texts: Add returns a known text's index, or appends the text and indexes a view of the
 * stored copy.
 */
#include "xl/StringPool.h"

namespace xl {

std::uint32_t TStringPool::Add(std::string_view text) {
    auto it = index_.find(text);
    if (it != index_.end()) return it->second;
    auto index = static_cast<std::uint32_t>(strings_.size());
    strings_.emplace_back(text);
    index_.emplace(std::string_view(strings_.back()), index);
    return index;
}

}  // namespace xl
