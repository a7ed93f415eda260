// The demo database: a processing database filled with made-up but realistic data —
// clients (firms and private persons with Russian names, addresses, e-mail), cards with
// states, bonus schemes and bonuses, card groups and subgroups with their history,
// emitents and filials, service points with terminals, fuel and goods with monthly
// prices, a year of servicings (2025) with amounts, discounts and bonuses, and written-off
// bonuses. Beside the cards asked for, a loyalty programme: one card in a hundred more (at
// least two), whose discount grows with its turnover through the year, with clients of
// their own (telephones of seven to eleven digits), their servicings and bonuses written
// off; and fleets: firms with six cards of every state and a not issued one, served in
// some months only, moving between the subgroups of a card group through the year; the
// summary counts them. The same options always give the same database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace server {

struct TDemoOptions {
    int Cards = 2000;
    long long Servicings = 100000;
    std::uint64_t Seed = 1;
    std::string Schema = "RUV";
};

struct TDemoSummary {
    int Clients = 0, Cards = 0, ServicePoints = 0, Groups = 0, Subgroups = 0;
    long long Servicings = 0, WrittenBonuses = 0;
    std::uintmax_t Bytes = 0;
};

// phase: what is being made; done of total steps of that phase.
using TDemoProgress = std::function<void(const std::string& phase, long long done, long long total)>;

// Makes the database at path, which must not exist yet. The file is built beside it
// under a temporary name and takes its name only when complete, so a failure leaves
// nothing behind. A server address (ora::IsServerAddress) loads the database there in
// one transaction, the large tables by the server's bulk copy; the database must not
// hold a processing schema yet. Raises ora::EOraError (an existing file or schema, bad
// options, the engine).
TDemoSummary MakeDemoDatabase(const std::string& path, const TDemoOptions& options, const TDemoProgress& progress = {});

}  // namespace server
