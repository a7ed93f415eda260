// Word lists the demo database draws its people, firms, places, service points and
// groups from.
#pragma once

#include <span>
#include <string_view>

namespace server::demo {

struct TServiceSeed {
    const char* Code;
    const char* Name;
    const char* Type;  // "oil" or "goods"
    const char* Unit;
    double Price;      // at the start of the year
};

std::span<const char* const> MaleFirstNames();
std::span<const char* const> FemaleFirstNames();
std::span<const char* const> MalePatronymics();
std::span<const char* const> FemalePatronymics();
// Surnames in their male form; the female form adds "а" (Иванов → Иванова).
std::span<const char* const> Surnames();
std::span<const char* const> FirmWords();
std::span<const char* const> FirmForms();
std::span<const char* const> Cities();
std::span<const char* const> Streets();
std::span<const char* const> GroupNames();
std::span<const char* const> SubgroupNames();
std::span<const TServiceSeed> Services();

}  // namespace server::demo
