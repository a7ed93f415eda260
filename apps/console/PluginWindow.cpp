/*
 * Starts a console session on a database and opens a plug-in service window on it. StartConsole
 * opens the session, checks that the file takes a write lock, then makes the main form with the
 * version and session and sets it as the application's main form. OpenPluginWindow loads the
 * library, resolves an empty service id to the first one listed, and asks InitServiceForm for the
 * form, handing it the host. EndConsole undoes both. TConsoleWindow ties them to one object that
 * ends in End, in its destructor, or at once when its construction fails.
 */
#include "PluginWindow.h"

#include "R_CardsApi/R_CardsApi.h"
#include "ora/Engine.h"
#include "ora/OraSession.h"
#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Module.h"

namespace {

// A database that another program holds locked would only fail at the operator's first
// tick; it is named at the start instead.
void CheckNotLocked(const std::string& file) {
    // A server takes many sessions at once; its locks are its own.
    if (ora::IsServerAddress(file)) return;
    // A one-second busy wait makes a file held by another writer fail quickly instead of waiting.
    ora::TEngineOptions options;
    options.BusyTimeoutMs = 1000;
    try {
        auto connection = ora::OpenSQLiteConnection(file, options);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, and ROLLBACK releases it without
        // changing anything.
        connection->Execute("BEGIN IMMEDIATE; ROLLBACK;");
    } catch (const std::exception& e) {
        const std::string why = e.what();
        // The message text decides. "locked" or "busy" gives the locked message; any other
        // failure, such as a read-only file, is reported as not writable with its cause.
        if (why.find("locked") != std::string::npos || why.find("busy") != std::string::npos)
            throw rtl::Exception("the database \"" + file +
                                 "\" is locked by another program; try again when it is done");
        throw rtl::Exception("the database \"" + file + "\" cannot be written: " + why);
    }
}

}  // namespace

TConsoleMainForm* StartConsole(vcl::TComponent* owner, const std::string& db, const std::string& schema,
                               const std::string& version) {
    ora::TOraSession* session = OpenConsoleSession(owner, db, schema);
    // The session is opened before the lock check, so its errors are raised first.
    CheckNotLocked(db);
    auto* main = vcl::Create<TConsoleMainForm>(owner);
    main->SetCaption("Operator console");
    main->FileVersion = version;
    main->ProductVersion = version;
    main->Session = session;
    // The schema is read back from the session, so an empty requested schema becomes the
    // database's own.
    main->Schema = session->Schema();
    vcl::Application()->SetMainForm(main);
    return main;
}

vcl::TCustomForm* OpenPluginWindow(TConsoleHost& host, std::string& service, const std::string& mode) {
    const std::string path = rtl::HostExeFolder() + "R_Cards.dll";
    rtl::HMODULE lib = rtl::LoadLibrary(path);
    if (!lib) throw rtl::Exception("cannot load the plug-in \"" + path + "\": " + rtl::LastLibraryError());
    auto getList = reinterpret_cast<TGetServiceList>(rtl::GetProcAddress(lib, "GetServiceList"));
    auto initForm = reinterpret_cast<TInitServiceForm>(rtl::GetProcAddress(lib, "InitServiceForm"));
    if (!getList || !initForm)
        throw rtl::Exception("\"" + path + "\" does not export GetServiceList and InitServiceForm");
    // Only an empty id is filled, with the first listed service converted to UTF-8. The parameter
    // is a reference so the caller learns which service was opened.
    if (service.empty()) {
        char** list = getList();
        if (!list || !*list) throw rtl::Exception("\"" + path + "\" offers no service");
        service = rtl::Cp1251ToUtf8(*list);
    }
    // The library stays loaded until the program ends: what it handed out is its own.
    const std::string id = rtl::Utf8ToCp1251(service), accessMode = rtl::Utf8ToCp1251(mode);
    auto* form = static_cast<vcl::TCustomForm*>(initForm(id.c_str(), accessMode.c_str(), host.Host()));
    if (!form) throw rtl::Exception("the window of the service " + service + " was not opened");
    return form;
}

void EndConsole(TConsoleMainForm* main, TConsoleHost& host, vcl::TCustomForm* form) {
    // A window that closed itself is freed now; one still there is freed.
    vcl::Application()->ProcessMessages();
    // If the host recorded any closed service, the form is taken as freed and is not touched.
    // Otherwise it is freed only when the screen still lists it.
    if (form && host.Closed.empty()) {
        for (int i = 0; i < vcl::Screen()->FormCount(); ++i)
            if (vcl::Screen()->Forms(i) == form) {
                rtl::TObject::Free(form);
                break;
            }
    }
    // The application's main form is cleared before main is freed, so it never refers to a freed
    // form.
    vcl::Application()->SetMainForm(nullptr);
    rtl::TObject::Free(main);
}

TConsoleWindow::TConsoleWindow(const std::string& db, const std::string& schema, const std::string& version,
                               std::string service, const std::string& mode)
    : owner_(new vcl::TComponent(nullptr)) {
    // On any failure End frees what was made. When StartConsole itself threw, main_ is still null
    // and End does nothing, while owner_, already built, is destroyed with the object.
    try {
        main_ = StartConsole(owner_.get(), db, schema, version);
        form_ = OpenPluginWindow(host_, service, mode);
    } catch (...) {
        End();
        throw;
    }
}

void TConsoleWindow::End() {
    // End may run twice, once by the caller and again in the destructor. The null main_ makes the
    // second call do nothing.
    if (!main_) return;
    EndConsole(main_, host_, form_);
    main_ = nullptr;
    form_ = nullptr;
}
