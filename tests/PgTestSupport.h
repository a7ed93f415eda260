// The tests' way to the server edition: the address of a PostgreSQL server the tests
// may use (CR_PG_CONNINFO, set by .ci/run from scripts/pg-test-server.sh), a schema of
// its own on it for each test, and the database a parameterised test works on — a file
// in a temporary folder for the embedded engine, such a schema for the server. Without
// the variable the server's cases are skipped, saying how to run them.
#pragma once

#include "ora/Engine.h"
#include "ora/OraError.h"

#include "ComUnits/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace pgtest {

inline const char* const kSkipText =
    "CR_PG_CONNINFO is not set: start a server with scripts/pg-test-server.sh start DIR and set it to the address "
    "printed";

// The server's address, or "" when the tests have none.
inline std::string ServerAddress() {
    const char* v = std::getenv("CR_PG_CONNINFO");
    return v ? v : "";
}

// The address with the schema first on the search path (URI or key=value form).
inline std::string WithSchema(const std::string& address, const std::string& schema) {
    if (address.find("://") != std::string::npos)
        return address + (address.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    return address + " options='-csearch_path=" + schema + "'";
}

// A schema of its own on the server, dropped with everything in it at the end.
class TPgSchema {
public:
    TPgSchema() {
        static std::atomic<int> n{0};
        std::random_device rd;
        name_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++n) + "_" + std::to_string(rd() % 100000);
        auto db = ora::OpenPgConnection(ServerAddress());
        db->Execute("CREATE SCHEMA " + name_);
        address_ = WithSchema(ServerAddress(), name_);
    }
    ~TPgSchema() {
        try {
            auto db = ora::OpenPgConnection(ServerAddress());
            db->Execute("DROP SCHEMA " + name_ + " CASCADE");
        } catch (...) {
        }
    }
    TPgSchema(const TPgSchema&) = delete;
    TPgSchema& operator=(const TPgSchema&) = delete;
    const std::string& Address() const noexcept { return address_; }
    const std::string& Name() const noexcept { return name_; }

private:
    std::string name_, address_;
};

// The engines a parameterised suite runs over, by the names the test names carry.
inline const std::string kEngines[] = {"SQLite", "PostgreSQL"};

inline std::string EngineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// The database of one test on one engine: Address() is what a session's Server takes.
// On the server it is an empty schema; for the embedded engine a file name in a
// temporary folder (made by whoever fills it, as demo-db and the tests' own makers do).
class TTestDatabase {
public:
    explicit TTestDatabase(const std::string& engine) : server_(engine == "PostgreSQL") {
        if (server_)
            schema_ = std::make_unique<TPgSchema>();
        else
            dir_ = std::make_unique<TTempFolder>();
    }
    bool IsServer() const noexcept { return server_; }
    std::string Address() const { return server_ ? schema_->Address() : (*dir_ / "test.db"); }
    TTempFolder* Folder() const noexcept { return dir_.get(); }

private:
    bool server_;
    std::unique_ptr<TPgSchema> schema_;
    std::unique_ptr<TTempFolder> dir_;
};

}  // namespace pgtest

// First line of a test parameterised by engine: the server's case needs a server.
#define CR_SKIP_WITHOUT_SERVER(engine)                                                                                 \
    do {                                                                                                               \
        if (std::string(engine) == "PostgreSQL" && pgtest::ServerAddress().empty()) GTEST_SKIP() << pgtest::kSkipText; \
    } while (0)
