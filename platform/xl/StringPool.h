// The texts of a workbook, each kept once: a cell holds the index of its text. Reports
// repeat the same client, service and point names thousands of times.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xl {

class TStringPool {
public:
    // The index of the text, adding it when new.
    std::uint32_t Add(std::string_view text);
    const std::string& Get(std::uint32_t index) const { return strings_.at(index); }
    std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(strings_.size()); }

private:
    std::deque<std::string> strings_;  // a deque keeps the texts in place, so the views stay valid
    std::unordered_map<std::string_view, std::uint32_t> index_;
};

}  // namespace xl
