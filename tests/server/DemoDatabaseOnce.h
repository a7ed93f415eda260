// A small demo database made once per test program for each set of options, in a folder
// of its own that goes when the program ends.
#pragma once

#include "ComUnits/TempFolder.h"
#include "PgTestSupport.h"
#include "server/DemoData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace servertest {

// engine: "SQLite" (a file) or "PostgreSQL" (a schema of its own on the test server).
inline const std::string& DemoDatabaseOnce(int cards, long long servicings, std::uint64_t seed,
                                           const std::string& engine = "SQLite") {
    static TTempFolder dir;
    static std::map<std::tuple<int, long long, std::uint64_t, std::string>, std::string> made;
    static std::vector<std::unique_ptr<pgtest::TPgSchema>> schemas;
    const auto key = std::make_tuple(cards, servicings, seed, engine);
    if (auto it = made.find(key); it != made.end()) return it->second;
    std::string path;
    if (engine == "PostgreSQL") {
        schemas.push_back(std::make_unique<pgtest::TPgSchema>());
        path = schemas.back()->Address();
    } else {
        path = dir / (std::to_string(made.size()) + "-demo.db");
    }
    server::TDemoOptions o;
    o.Cards = cards;
    o.Servicings = servicings;
    o.Seed = seed;
    server::MakeDemoDatabase(path, o);
    return made.emplace(key, path).first->second;
}

}  // namespace servertest
