/*
 * Keeps a registry of window makers keyed by upper-cased service identity, and builds a service
 * row's window from its registered maker or, failing that, as a bare base window captioned from
 * the row.
 */
#include "R_Cards/uServiceWindow.h"

#include "R_Cards/uServiceTable.h"
#include "rtl/Strings.h"

#include <map>

namespace {
std::map<std::string, TServiceWindowMaker>& Makers() {
    // A function-local map is built on its first use, so a registration made at any time, even
    // from another file's static initialiser, finds it ready.
    static std::map<std::string, TServiceWindowMaker> makers;
    return makers;
}
}  // namespace

void SetServiceWindowMaker(const std::string& identity, TServiceWindowMaker maker) {
    if (maker) Makers()[rtl::AnsiUpperCase(identity)] = std::move(maker);
    else Makers().erase(rtl::AnsiUpperCase(identity));
}

TMainBaseForm* MakeServiceWindow(int row, const std::string& mode, TServiceHost* host) {
    const TServiceRow& r = ServiceRow(row);
    auto it = Makers().find(rtl::AnsiUpperCase(r.Identity));
    if (it != Makers().end()) return it->second(mode, host, r.Identity, r.IconName);
    TMainBaseForm* form = vcl::Create<TMainBaseForm>(mode, host, std::string(r.Identity), std::string(r.IconName));
    // Only the bare window takes the row's caption here; a registered maker gets just the mode,
    // host, identity and icon name.
    form->SetCaption(r.Caption);
    return form;
}
