// A small demo database made once per test program for each set of options, in a folder
// of its own that goes when the program ends.
#pragma once

#include "ComUnits/TempFolder.h"
#include "server/DemoData.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace servertest {

inline const std::string& DemoDatabaseOnce(int cards, long long servicings, std::uint64_t seed) {
    static TTempFolder dir;
    static std::map<std::tuple<int, long long, std::uint64_t>, std::string> made;
    const auto key = std::make_tuple(cards, servicings, seed);
    if (auto it = made.find(key); it != made.end()) return it->second;
    const std::string path = dir / (std::to_string(made.size()) + "-demo.db");
    server::TDemoOptions o;
    o.Cards = cards;
    o.Servicings = servicings;
    o.Seed = seed;
    server::MakeDemoDatabase(path, o);
    return made.emplace(key, path).first->second;
}

}  // namespace servertest
