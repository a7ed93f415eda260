// The card window as an operator meets it in a test: a demo database made once per
// program, the console's main window answering the handshake on a session of it, and
// the card report window opened through R_Cards.dll as the console opens it, driven
// through its controls by the console's own driver.
#pragma once

#include "CardWindowDriver.h"
#include "PluginWindow.h"

#include "ComUnits/TempFolder.h"
#include "ora/OraSession.h"
#include "server/DemoData.h"
#include "server/DemoDatabaseOnce.h"
#include "vcl/Forms.h"
#include "vcl/ScriptedUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cardwindow {

// engine: "SQLite" (a file) or "PostgreSQL" (a schema of its own on the test server).
inline const std::string& DemoFile(const std::string& engine = "SQLite") {
    return servertest::DemoDatabaseOnce(30, 1500, 3, engine);
}

// The console with its session, and the window on it, shown; freed at the end.
class CardWindowTest : public ::testing::Test {
protected:
    std::string engine = "SQLite";
    vcl::TScriptedUI ui;
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    TConsoleMainForm* main = nullptr;
    TConsoleHost host;
    vcl::TCustomForm* form = nullptr;
    std::unique_ptr<TCardWindowDriver> window;
    TTempFolder out;

    void SetUp() override {
        main = StartConsole(owner.get(), DemoFile(engine), "", "4.0.1.0");
        std::string service;
        form = OpenPluginWindow(host, service, "");
        form->Show();
        window = std::make_unique<TCardWindowDriver>(form);
    }
    void TearDown() override {
        if (main) EndConsole(main, host, form);
    }
    ora::TOraSession* Session() const { return main->Session; }
    // A statement in the server's own words on the window's session.
    std::unique_ptr<ora::IEngineStatement> Prep(const std::string& sql) const {
        return Session()->Connection().Prepare(Session()->ServerSql(sql));
    }
    std::string Boxes() const {
        std::string s;
        for (const auto& b : ui.Boxes()) s += "[" + b.Caption + "] " + b.Text + "\n";
        return s;
    }
};

// The tests of a fixture once on each engine, for what the window asks of the server;
// the server's case is skipped when the tests have no server.
template <class Fixture>
class TOnEngines : public Fixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        CR_SKIP_WITHOUT_SERVER(this->GetParam());
        this->engine = this->GetParam();
        Fixture::SetUp();
    }
};

}  // namespace cardwindow
