/*
 * Finds the plug-in's own file from the address of a function inside it. It then loads that file
 * once more, calls its GetServiceList export and takes the first entry as the service identity.
 */
#include "ComUnits/uComFuncOfServices.h"

#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/Module.h"

#include <filesystem>
#include <system_error>

namespace {
constexpr const char* kComFuncOfServicesUnit = "COMUNITS/uComFuncOfServices";
}

std::string GetModulePath() {
    // The whole path, however long: a shortened one would name another file.
    const std::string path = rtl::ModuleFileNameOf(reinterpret_cast<const void*>(&GetModulePath));
    std::error_code ec;
    // Makes the path absolute and drops any "." and ".." parts; on any error the path is returned
    // as the system gave it.
    const std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    return ec ? path : full.string();
}

std::string GetServiceGUID() {
    rtl::HMODULE lib = rtl::LoadLibrary(GetModulePath());
    using TGetServiceList = char** (*)();
    auto getList = lib ? reinterpret_cast<TGetServiceList>(rtl::GetProcAddress(lib, "GetServiceList")) : nullptr;
    std::string id;
    try {
        rtl::Assert(getList != nullptr, "GetServiceGUID: @GetServiceList = nil!!!", kComFuncOfServicesUnit, 60);
        char** list = getList();
        // A null list or a null first entry leaves the identity empty; otherwise the entry is
        // converted from code page 1251 to UTF-8.
        if (list && list[0]) id = rtl::Cp1251ToUtf8(list[0]);
    } catch (...) {
        // Releases the extra load on every failing path before the error goes on.
        if (lib) rtl::FreeLibrary(lib);
        throw;
    }
    rtl::FreeLibrary(lib);
    return id;
}
