// The dialect translator on arbitrary statements, with the catalog of a session on a
// processing database (its schemas, packages and server functions). A statement is either
// refused with ETranslateError naming the construct and where it stands, or translated
// into a text the engine prepares. The engine may still refuse a translated statement for
// a name it does not know (a table, column or function the statement made up), but never
// for its syntax: a syntax error in the translator's output means the translator let
// something through unchecked. Nothing is run: statements are prepared only.
#include "FuzzSupport.h"

#include "ora/Engine.h"
#include "ora/OraSession.h"
#include "ora/Translator.h"
#include "server/Schema.h"
#include "server/ServerObjects.h"
#include "vcl/Component.h"

#include <cstdint>
#include <string>

namespace {

ora::TOraSession& Session() {
    static ora::TOraSession* session = [] {
        const std::string path = fuzz::ScratchDir() + "processing.db";
        {
            ora::TEngineOptions options;
            options.Create = true;
            auto db = ora::OpenSQLiteConnection(path, options);
            server::CreateSchema(*db, server::kDefaultSchema);
        }
        auto* s = vcl::Create<ora::TOraSession>(nullptr);
        s->SetServer(path);
        s->SetUsername("RUV");
        s->SetSchema(server::kDefaultSchema);
        server::Attach(*s);
        s->Connect();
        return s;
    }();
    return *session;
}

// Errors of the engine that speak of the text itself rather than of the names in it.
bool SyntaxFault(const std::string& message) {
    for (const char* sign : {"syntax error", "unrecognized token", "incomplete input", "more than one statement",
                             "holds no statement", "near \""})
        if (message.find(sign) != std::string::npos) return true;
    return false;
}

void Prepare(const std::string& sql, const std::string& source) {
    try {
        (void)Session().Connection().Prepare(sql);
    } catch (const ora::EOraError& e) {
        fuzz::Check(!SyntaxFault(e.EngineMessage()), "the translation of\n  " + source + "\nis\n  " + sql +
                                                         "\nwhich the engine cannot read: " + e.EngineMessage());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::Text(data, size));
    ora::TTranslation t;
    try {
        t = ora::Translate(text, Session());
    } catch (const ora::ETranslateError& e) {
        fuzz::Check(!e.Construct().empty() && e.Message().find("line") != std::string::npos,
                    "a refusal that does not say what and where: " + e.Message());
        return 0;
    }
    switch (t.Kind) {
    case ora::TStatementKind::Select:
    case ora::TStatementKind::Insert:
    case ora::TStatementKind::Update:
    case ora::TStatementKind::Delete: Prepare(t.Sql, text); break;
    case ora::TStatementKind::Block:
        // The session evaluates each argument and assigned value as "SELECT <expression>".
        for (const ora::TBlockStep& step : t.Steps) {
            for (const ora::TCallArg& a : step.Args) Prepare("SELECT " + a.Sql, text);
            if (!step.Sql.empty()) Prepare("SELECT " + step.Sql, text);
        }
        break;
    case ora::TStatementKind::Commit:
    case ora::TStatementKind::Rollback: break;
    case ora::TStatementKind::Unknown: fuzz::Fail("a translation of no kind for: " + text);
    // Definitions are the server's own statements; a window's text never becomes one.
    case ora::TStatementKind::Ddl: fuzz::Fail("a window's text translated as a definition: " + text);
    }
    return 0;
}
