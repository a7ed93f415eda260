// Shared by the tests of the report modules over the database: a small demo database
// made once per program (and private copies for tests that change it), sessions on it
// with the server objects attached, and an owner that frees what a test made.
#pragma once

#include "ComUnits/TempFolder.h"
#include "ora/OraSession.h"
#include "server/DemoData.h"
#include "server/ServerObjects.h"
#include "vcl/Component.h"

#include <filesystem>
#include <memory>
#include <string>

namespace reporttest {

inline const std::string& DemoFile() {
    static TTempFolder dir;
    static const std::string path = [] {
        const std::string p = dir / "demo.db";
        server::TDemoOptions o;
        o.Cards = 60;
        o.Servicings = 4000;
        o.Seed = 11;
        server::MakeDemoDatabase(p, o);
        return p;
    }();
    return path;
}

// A copy of the demo database in the folder, for a test that changes it.
inline std::string DemoCopy(const TTempFolder& dir) {
    const std::string p = dir / "demo-copy.db";
    std::filesystem::copy_file(DemoFile(), p, std::filesystem::copy_options::overwrite_existing);
    return p;
}

// A connected session on the file, as the console opens it.
inline ora::TOraSession* Session(vcl::TComponent* owner, const std::string& file = DemoFile(), const std::string& user = "RUV") {
    auto* s = vcl::Create<ora::TOraSession>(owner);
    s->SetServer(file);
    s->SetUsername(user);
    s->SetSchema("RUV");
    server::Attach(*s);
    s->Connect();
    return s;
}

inline long long Count(ora::TOraSession* s, const std::string& sql) {
    auto st = s->Connection().Prepare(sql);
    st->Step();
    return st->ColumnInt(0);
}

inline void Exec(ora::TOraSession* s, const std::string& sql) { s->Connection().Execute(sql); }

struct TOwner {
    vcl::TComponent* c = vcl::Create<vcl::TComponent>(nullptr);
    ~TOwner() { rtl::TObject::Free(c); }
};

struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};
template <class T>
using TModulePtr = std::unique_ptr<T, TFree>;

}  // namespace reporttest
