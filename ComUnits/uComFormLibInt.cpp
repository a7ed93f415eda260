/*
 * Binds wrappers to procedures of ComFormLibs.dll by their exported names when each wrapper is
 * called. LoadComFormLib loads the library from the host program's folder and keeps its handle in
 * gLib until UnloadComFormLib clears it. Find asks for that handle on every lookup, so the first
 * wrapper call is the one that loads the library. Call resolves the procedure and passes the
 * wrapper's arguments followed by the address of a TLibError; when the procedure answers false,
 * the error is raised again through rtl::RaiseLibError. FieldTagOfOptions stands apart and only
 * builds a number.
 */
#include "ComUnits/uComFormLibInt.h"

#include "formlib/ComFormLibsProcs.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/Module.h"

namespace {

constexpr const char* kComFormLibIntUnit = "ComUnits/uComFormLibInt";
// Shared handle, where null means not loaded. It is set only after a load succeeds, so a failed
// load is tried again on the next call.
rtl::HMODULE gLib = nullptr;

template <class Proc>
Proc Find(const char* name) {
    // Loads the library on the first call only; every later call gets the cached handle.
    void* lib = LoadComFormLib();
    void* p = rtl::GetProcAddress(lib, name);
    // A missing export fails this assertion, whose text names the procedure, before any call
    // through a null pointer.
    rtl::Assert(p != nullptr, rtl::Format("uComFormLibInt: \"%s\" procedure not found in ComFormLibs.dll", {name}),
                kComFormLibIntUnit, 0);
    return reinterpret_cast<Proc>(p);
}

// Calls the procedure and raises what it handed back.
template <class Proc, class... A>
void Call(const char* name, A... args) {
    // Filled in by the procedure and read only when the procedure reports failure.
    TLibError error;
    // The error slot always goes last, after the wrapper's own arguments, so those arguments must
    // match Proc's parameter order.
    if (!Find<Proc>(name)(args..., &error)) rtl::RaiseLibError(error);
}

}  // namespace

std::string ComFormLibPath() { return rtl::HostExeFolder() + "ComFormLibs.dll"; }

void* LoadComFormLib() {
    if (gLib) return gLib;
    const std::string path = ComFormLibPath();
    // Checked before loading so that a missing file gets its own message with the path, not the
    // system's load error.
    if (!rtl::FileExists(path))
        throw rtl::Exception(rtl::Format("uComFormLibInt.LoadLib: \"%s\" library is not found", {path}));
    rtl::HMODULE lib = rtl::LoadLibrary(path);
    if (!lib) throw rtl::EOSError(rtl::LastLibraryError(), 0);
    gLib = lib;
    return gLib;
}

void UnloadComFormLib() {
    if (rtl::HMODULE lib = gLib) {
        // Cleared before freeing so that the global never refers to a module that is being
        // released.
        gLib = nullptr;
        rtl::FreeLibrary(lib);
    }
}


void SortDBGridB(db::TDataSet* dataSet, const std::string& caption) {
    Call<T_SortDBGridB>("_SortDBGridB", dataSet, caption.c_str());
}

void FindByDBGridExB(db::TDataSet* dataSet, const std::string& caption, int& fieldIndex) {
    Call<T_FindByDBGridExB>("_FindByDBGridExB", dataSet, caption.c_str(), &fieldIndex);
}

void FilterByDBGridD(unsigned char& state, IDBGrid* grid, const std::string& caption) {
    Call<T_FilterByDBGridD>("_FilterByDBGridD", &state, grid, caption.c_str());
}

void GridReport(db::TDataSet* master, db::TDataSet* detail, const std::string& masterHint,
                const std::string& detailHint, const std::string& title) {
    Call<T_GridReport>("GridReport", master, detail, masterHint.c_str(), detailHint.c_str(), title.c_str());
}

void RunSelectGrid(IDBGrid* grid, unsigned char mode, const std::string& fieldName, bool flag) {
    // The flag crosses to the library as a single byte, 0 or 1.
    Call<T_RunSelectGrid>("RunSelectGrid", grid, mode, fieldName.c_str(), static_cast<unsigned char>(flag));
}

void RunMySelect(db::TDataSet* dataSet, unsigned char mode, const TDataSetWorkEvent& run,
                 const TDataSetWorkEvent& after, const std::string& fieldName, bool flag) {
    Call<T_RunMySelect>("RunMySelect", dataSet, mode, &run, &after, fieldName.c_str(),
                        static_cast<unsigned char>(flag));
}

void RunMailSenderEx(const rtl::TStringList& jobs, const TSMTPConnectInfo& server, const TEMailMessageComInfo& from,
                     const TEMailMessageToInfo& letter, const std::string& archiveName,
                     const rtl::TStringList* prepared) {
    Call<T_RunMailSenderEx>("_RunMailSenderEx", &jobs, &server, &from, &letter, archiveName.c_str(), prepared);
}

void DlgSendingFilesByEMail_A(const std::string& folder, unsigned char mode, const TSMTPConnectInfo& server,
                              const TEMailMessageComInfo& from, const TEMailMessageToInfo& letter, bool pack,
                              bool clearAfterSending) {
    Call<T_DlgSendingFilesByEMail_A>("_DlgSendingFilesByEMail_A", folder.c_str(), mode, &server, &from, &letter,
                                     pack, clearAfterSending);
}

std::uint16_t FieldTagOfOptions(std::initializer_list<int> options) {
    std::uint16_t tag = 0;
    for (int o : options) {
        // Option 0 anywhere wins: the function returns 0 at once and drops any bits already
        // gathered. Example: {1, 2} gives 0xF9 | 0xFA = 0xFB, while {1, 0, 3} gives 0. Values
        // outside 0 to 3 add nothing.
        if (o == 0) return 0;
        if (o == 1) tag |= 0xF9;
        if (o == 2) tag |= 0xFA;
        if (o == 3) tag |= 0xFC;
    }
    return tag;
}
