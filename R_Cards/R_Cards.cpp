// The library's entry points: the console asks which services the library offers, for
// each service's caption, description and icon, and finally for the window of the
// service the operator opened. Texts cross this boundary in Windows-1251, zero
// terminated and owned by the library for as long as it stays loaded.
#include "R_CardsApi/R_CardsApi.h"
#include "R_Cards/uServiceTable.h"
#include "R_Cards/uServiceWindow.h"
#include "R_Cards/uFrm_Cards.h"

#include "ComUnits/uComFunctions.h"

#include "res/Ucomresources.h"
#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Module.h"
#include "vcl/Icons.h"
#include "vcl/UserInterface.h"

#include <array>
#include <type_traits>
#include <span>
#include <string>

extern const unsigned char r_cards_ico[];
extern const std::size_t r_cards_ico_size;


namespace {

const void* ModuleBase() { return rtl::ModuleBaseOf(reinterpret_cast<const void*>(&GetServiceList)); }

// The table's texts in the console's code page, made once at load.
struct ExportedTexts {
    std::array<std::string, ServiceCount> identity, caption, description, iconName;
    std::array<char*, ServiceCount + 1> list{};

    ExportedTexts() {
        for (int i = 0; i < ServiceCount; ++i) {
            const TServiceRow& row = ServiceRow(i);
            identity[i] = rtl::Utf8ToCp1251(row.Identity);
            caption[i] = rtl::Utf8ToCp1251(row.Caption);
            description[i] = rtl::Utf8ToCp1251(row.Description);
            iconName[i] = rtl::Utf8ToCp1251(row.IconName);
            list[i] = identity[i].data();
        }
        list[ServiceCount] = nullptr;
    }
};

// What loading the library sets up, and unloading takes down again.
struct LibraryState {
    ExportedTexts texts;

    LibraryState() {
        rtl::RegisterResource(ModuleBase(), rtl::RT_GROUP_ICON, "ICON1",
                              std::span<const unsigned char>(r_cards_ico, r_cards_ico_size));
        // Dates are written with a four-digit year throughout the process.
        auto& fs = rtl::FormatSettings();
        fs.ShortDateFormat = WidenShortDateFormat(fs.ShortDateFormat, fs.DateSeparator);
        // The library's one service opens the card report window.
        SetServiceWindowMaker(ServiceRow(0).Identity, [](const std::string& mode, TServiceHost* host,
                                                         const std::string& identity, const std::string& iconName) {
            return static_cast<TMainBaseForm*>(vcl::Create<TFrm_Cards>(mode, host, identity, iconName));
        });
        // The e-mail jobs and the report format setting exist from load on.
        EMailJobs();
        BaseReportSetting();
    }
    ~LibraryState() {
        EMailJobs().Clear();
        SetServiceWindowMaker(ServiceRow(0).Identity, nullptr);
        vcl::FreeModuleIcons(ModuleBase());
        rtl::UnregisterResources(ModuleBase());
    }
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

[[maybe_unused]] const bool kInitialisedAtLoad = (State(), true);

// Shows the error of an entry point to the operator and writes it to the debug log. It
// never throws: nothing may leave a C entry point.
void ReportEntryPointError(const char* entryPoint, const std::string& text) noexcept {
    try {
        const std::string message = std::string(entryPoint) + ": " + text;
        DebugLog(message);
        vcl::MessageBox(nullptr, message, "", vcl::MB_OK | vcl::MB_ICONERROR);
    } catch (...) {
    }
}

// Runs the body of an entry point; an error it raises is reported and `failed` returned.
template <class Body, class Result = std::invoke_result_t<Body>>
Result Guarded(const char* entryPoint, Body body, Result failed) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        ReportEntryPointError(entryPoint, e.what());
    } catch (...) {
        ReportEntryPointError(entryPoint, "unknown error");
    }
    return failed;
}

// Looks the identity up; an unknown one is reported to the operator.
int LookUp(const char* identity) {
    const std::string id = identity ? rtl::Cp1251ToUtf8(identity) : std::string();
    const int index = FindService(id);
    if (index < 0)
        vcl::MessageBox(nullptr, rtl::Format(TranslateAplText(rstr_fmtmsg_ServiceIsNotFound), {id}), "",
                        vcl::MB_OK | vcl::MB_ICONERROR);
    return index;
}

}  // namespace

extern "C" {

char** GetServiceList() {
    return Guarded("GetServiceList", [] { return State().texts.list.data(); }, static_cast<char**>(nullptr));
}

void GetServiceAttribute(ServiceAttributes* attributes, const char* identity) {
    Guarded("GetServiceAttribute", [&] {
        int index = LookUp(identity);
        if (index < 0) index = 0;  // an unknown service gets the first service's attributes
        if (!attributes) return true;
        ExportedTexts& t = State().texts;
        ServiceAttributes filled{};
        filled.Caption = t.caption[index].data();
        filled.Description = t.description[index].data();
        filled.Icon = vcl::LoadIconShared(ModuleBase(), ServiceRow(index).IconName);
        filled.IconName = t.iconName[index].data();
        *attributes = filled;
        return true;
    }, false);
}

void* InitServiceForm(const char* identity, const char* accessMode, void* host) {
    return Guarded("InitServiceForm", [&]() -> void* {
        const int index = LookUp(identity);
        if (index < 0) return nullptr;
        const std::string mode = accessMode ? rtl::Cp1251ToUtf8(accessMode) : std::string();
        vcl::TCustomForm* form = MakeServiceWindow(index, mode, static_cast<TServiceHost*>(host));
        return form;
    }, static_cast<void*>(nullptr));
}

}  // extern "C"
