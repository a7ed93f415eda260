/*
 * Answers a service window's WM_SRV_REQUEST by sending the console's information record and
 * session record back to the asking window, hands a service's close to the TConsoleHost that owns
 * the host record, opens the console's database session and fills the printer list from the
 * spreadsheet shell. The host record's function table is built once and shared by every
 * TConsoleHost; ServiceClosed finds its object through the Owner field stored beside the record.
 */
#include "ConsoleHost.h"

#include "ora/Engine.h"

#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "server/Schema.h"
#include "server/ServerObjects.h"
#include "vcl/Printers.h"
#include "vcl/WinApi.h"
#include "xl/Shell.h"

#include <cstring>

RTL_DEFINE_CLASS(TConsoleMainForm, vcl::TForm)

namespace {
// Copies at most SRV_VERTEXT_SIZE - 1 bytes and always writes the final NUL, so a longer text is
// cut short instead of running past the field.
void Put(char (&to)[SRV_VERTEXT_SIZE], const std::string& from) {
    std::strncpy(to, from.c_str(), SRV_VERTEXT_SIZE - 1);
    to[SRV_VERTEXT_SIZE - 1] = '\0';
}
}  // namespace

void TConsoleMainForm::WndProc(vcl::TMessage& message) {
    if (message.Msg != WM_SRV_REQUEST) {
        vcl::TForm::WndProc(message);
        return;
    }
    // Counted before anything is sent, so refused requests are counted too.
    ++Requests;
    // The asking window's handle arrives in WParam; both records go to it and each answer is read
    // back.
    const auto asking = reinterpret_cast<vcl::HWND>(message.WParam);
    TConsoleInfo info{};
    info.IsConsole = IsConsole ? 1 : 0;
    Put(info.VerInfo.CompanyName, "Card processing");
    Put(info.VerInfo.FileDescription, "Operator console");
    Put(info.VerInfo.FileVersion, FileVersion);
    Put(info.VerInfo.InternalName, "console");
    Put(info.VerInfo.ProductVersion, ProductVersion);
    Put(info.VerInfo.ProductName, "Operator console");
    // The window keeps the schema's address: the text lives as long as this window.
    schemaText_ = rtl::Utf8ToCp1251(Schema);
    ConsoleSession session{schemaText_.c_str(), Session};
    const auto me = reinterpret_cast<vcl::WPARAM>(Handle());
    const auto a = static_cast<std::uint32_t>(
        vcl::SendMessage(asking, WM_SRV_CONSOLEINFO, me, reinterpret_cast<vcl::LPARAM>(&info)));
    const auto b = static_cast<std::uint32_t>(
        vcl::SendMessage(asking, WM_SRV_SESSION, me, reinterpret_cast<vcl::LPARAM>(&session)));
    // The information record is sent first and the session record second, each whatever the other
    // answered; the request is accepted only when both answers are SRV_ACCEPTED, and any other
    // value from either gives SRV_REFUSED.
    message.Result = a == SRV_ACCEPTED && b == SRV_ACCEPTED ? static_cast<vcl::LRESULT>(SRV_ACCEPTED)
                                                            : static_cast<vcl::LRESULT>(SRV_REFUSED);
}

TConsoleHost::TConsoleHost() {
    // One static table serves every TConsoleHost; its only entry is ServiceClosed.
    static const TServiceHostVtbl vtbl{&TConsoleHost::ServiceClosed};
    host_.Vtbl = &vtbl;
    host_.Owner = this;
}

int TConsoleHost::ServiceClosed(TServiceHost* host, void*, const char* identity, int) {
    // The cast holds because Host() hands out the address of host_, which is a THostRecord.
    TConsoleHost* self = static_cast<THostRecord*>(host)->Owner;
    // A null identity is kept as an empty string, so Closed still gets one entry for each close.
    self->Closed.push_back(identity ? rtl::Cp1251ToUtf8(identity) : std::string());
    return self->Status;
}

ora::TOraSession* OpenConsoleSession(vcl::TComponent* owner, const std::string& file, const std::string& schema) {
    // Server addresses are not checked on disk; only a file name must exist.
    if (!ora::IsServerAddress(file) && !rtl::FileExists(file))
        throw rtl::Exception("the database \"" + file + "\" does not exist (make one with: console demo-db \"" + file +
                             "\")");
    auto* s = vcl::Create<ora::TOraSession>(owner);
    s->SetServer(file);
    std::string name = schema;
    if (name.empty()) {
        // The schema the file was made for.
        s->SetUsername("CONSOLE");
        s->Connect();
        name = server::ProcessingSchema(s->Connection());
        s->Disconnect();
    }
    s->SetUsername(name);
    s->SetSchema(name);
    server::Attach(*s);
    s->Connect();
    return s;
}

void LoadConsolePrinters() {
    rtl::TStringList* list = vcl::Printer()->Printers();
    // The list is cleared and refilled inside one BeginUpdate/EndUpdate pair.
    list->BeginUpdate();
    list->Clear();
    for (const std::string& name : xl::TSpreadsheetShell::Instance().Printers()) list->Add(name);
    list->EndUpdate();
}
