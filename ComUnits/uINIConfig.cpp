/*
 * Reads and writes the workstation settings through the single rtl::TIniFile held by TINIConfig,
 * under five section names. Folder settings pass through ReadFolder/WriteFolder or GetPath, which
 * normalise the text and try to create the directory on each access; their defaults come from the
 * host folder or the working directory. The mail password goes through WrdScramble on writing and
 * WrdUnscramble on reading, and GetWrd rewrites a plain value typed into the file in scrambled
 * form. INIConfig gives the shared instance, built when the module's statics are initialised.
 */
#include "ComUnits/uINIConfig.h"

#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "rtl/UserFolders.h"

#include <unistd.h>

namespace {

constexpr const char* kCom = "COM_SETTINGS";
constexpr const char* kDbg = "DBG_SETTINGS";
constexpr const char* kMail = "E-MAIL";
constexpr const char* kExport = "EXPORT_SETTINGS";
constexpr const char* kFact = "FACT_AUTOSAVE";
// Added once per 1-based byte position, so the same letter scrambles differently at each position.
constexpr unsigned char kWrdStep = 0x2B;

// Creates the folder and any missing parents, and swallows every exception, so getters and setters
// carry on with the text even when the folder cannot be made.
void MakeFolder(const std::string& folder) {
    try {
        rtl::ForceDirectories(folder);
    } catch (...) {
        // The folder is wanted, not required: its users report a missing one themselves.
    }
}

// Accepts both upper- and lower-case digits and gives -1 for any other character; IsWrdScrambled
// relies on that -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Example "AB": 'A' 0x41 + 0x2B*1 = 0x6C and 'B' 0x42 + 0x2B*2 = 0x98, so the result is "6C98",
// always twice the input length.
std::string WrdScramble(const std::string& password) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(password.size() * 2);
    for (std::size_t i = 0; i < password.size(); ++i) {
        // The sum is computed in size_t and then cut to a byte, so it wraps modulo 256 however
        // long the password is.
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(password[i]) + kWrdStep * (i + 1));
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// An empty text passes both tests, which is why GetWrd checks for empty before calling this.
bool IsWrdScrambled(const std::string& stored) {
    if (stored.size() % 2 != 0) return false;
    for (char c : stored)
        if (HexDigit(c) < 0) return false;
    return true;
}

// Expects text that IsWrdScrambled accepted; a trailing odd character is skipped by the loop
// condition. Example "6C" at position 1: 0x6C - 0x2B = 0x41, that is 'A'.
std::string WrdUnscramble(const std::string& stored) {
    std::string out;
    out.reserve(stored.size() / 2);
    for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
        const unsigned b = static_cast<unsigned>(HexDigit(stored[i]) * 16 + HexDigit(stored[i + 1]));
        // i/2+1 turns the digit offset back into the 1-based byte position used by WrdScramble;
        // the byte cast undoes the modulo-256 wrap.
        out += static_cast<char>(static_cast<unsigned char>(b - kWrdStep * (i / 2 + 1)));
    }
    return out;
}

// hostFolder is kept as given; the default-folder builders add the trailing delimiter themselves.
TINIConfig::TINIConfig(std::string iniFileName, std::string hostFolder)
    : ini_(std::move(iniFileName)), hostFolder_(std::move(hostFolder)) {}

TINIConfig::TINIConfig(rtl::TIniFile ini, std::string hostFolder)
    : ini_(std::move(ini)), hostFolder_(std::move(hostFolder)) {}

// With no host folder the reports go under the working directory: "." + delimiter + "Reports" +
// delimiter.
std::string TINIConfig::DefaultPath() const {
    const std::string host = hostFolder_.empty() ? std::string(".") + rtl::PathDelim : rtl::IncludeTrailingPathDelimiter(hostFolder_);
    return host + "Reports" + rtl::PathDelim;
}

std::string TINIConfig::DefaultRepTmpltFldr() const {
    return rtl::IncludeTrailingPathDelimiter(hostFolder_) + "ReportTemplates" + rtl::PathDelim;
}

std::string TINIConfig::DefaultRepTempFldr() const {
    return rtl::IncludeTrailingPathDelimiter(hostFolder_) + "ReportTemp" + rtl::PathDelim;
}

// Built from the current directory at the moment of the call, so changing directory changes this
// default.
std::string TINIConfig::DefaultSendRepFldr() const {
    return rtl::IncludeTrailingPathDelimiter(rtl::GetCurrentDir()) + "Out" + rtl::PathDelim;
}

// No trailing delimiter is added here, unlike GetPath and GetSendRepFldr, so a value typed without
// one comes back without one.
std::string TINIConfig::ReadFolder(const char* section, const char* key, const std::string& def) const {
    std::string folder = ini_.ReadString(section, key, def);
    MakeFolder(folder);
    return folder;
}

// Example: "  /data/x " is stored as "/data/x/"; a blank value stores def with its delimiter.
void TINIConfig::WriteFolder(const char* section, const char* key, const std::string& value, const std::string& def) {
    std::string folder = rtl::Trim(value);
    if (folder.empty()) folder = def;
    folder = rtl::IncludeTrailingPathDelimiter(folder);
    ini_.WriteString(section, key, folder);
    MakeFolder(folder);
}

// Each read also tries to create the folder, even though the method is const.
std::string TINIConfig::GetPath() const {
    std::string folder = rtl::IncludeTrailingPathDelimiter(ini_.ReadString(kFact, "Path", DefaultPath()));
    MakeFolder(folder);
    return folder;
}

// The default is GetPath(), so reading this also creates the FACT_AUTOSAVE folder.
std::string TINIConfig::GetAutoSaveFolder() const { return ReadFolder(kCom, "AutoSaveFolder", GetPath()); }
// An empty folder has no drive root to fall back to on this platform: the default
// folder takes its place, as for the template folders.
void TINIConfig::SetAutoSaveFolder(const std::string& v) { WriteFolder(kCom, "AutoSaveFolder", v, GetPath()); }
std::string TINIConfig::GetRepTmpltFldr() const { return ReadFolder(kCom, "RepTmpltFldr", DefaultRepTmpltFldr()); }
void TINIConfig::SetRepTmpltFldr(const std::string& v) { WriteFolder(kCom, "RepTmpltFldr", v, DefaultRepTmpltFldr()); }
std::string TINIConfig::GetRepTempFldr() const { return ReadFolder(kCom, "RepTempFldr", DefaultRepTempFldr()); }
void TINIConfig::SetRepTempFldr(const std::string& v) { WriteFolder(kCom, "RepTempFldr", v, DefaultRepTempFldr()); }

// access() checks write and search permission for the real user; GetRepTempFldr has already tried
// to create the folder.
std::string TINIConfig::GetRepWorkFldr() const {
    const std::string folder = GetRepTempFldr();
    if (rtl::DirectoryExists(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
    return rtl::UserTempFolder();
}

std::string TINIConfig::GetSendRepFldr() const {
    std::string folder = rtl::IncludeTrailingPathDelimiter(ini_.ReadString(kMail, "SendRepFldr", DefaultSendRepFldr()));
    MakeFolder(folder);
    return folder;
}
void TINIConfig::SetSendRepFldr(const std::string& v) { WriteFolder(kMail, "SendRepFldr", v, DefaultSendRepFldr()); }

// Example: a stored 2 or -1 reads as 0.
int TINIConfig::GetDefRepPeriod() const {
    const int v = ini_.ReadInteger(kCom, "DefRepPeriod", 0);
    return v == 0 || v == 1 ? v : 0;
}
void TINIConfig::SetDefRepPeriod(int v) { ini_.WriteInteger(kCom, "DefRepPeriod", v); }
bool TINIConfig::GetStoreSelect() const { return ini_.ReadBool(kCom, "StoreSelect", true); }
void TINIConfig::SetStoreSelect(bool v) { ini_.WriteBool(kCom, "StoreSelect", v); }
bool TINIConfig::GetCurrDay() const { return ini_.ReadBool(kCom, "CurrDay", false); }
void TINIConfig::SetCurrDay(bool v) { ini_.WriteBool(kCom, "CurrDay", v); }

bool TINIConfig::GetApply() const { return ini_.ReadBool(kDbg, "Apply", false); }
void TINIConfig::SetApply(bool v) { ini_.WriteBool(kDbg, "Apply", v); }
bool TINIConfig::GetLastPeriod() const { return ini_.ReadBool(kDbg, "LastPeriod", false); }
void TINIConfig::SetLastPeriod(bool v) { ini_.WriteBool(kDbg, "LastPeriod", v); }
bool TINIConfig::GetCAN() const { return ini_.ReadBool(kDbg, "CAN", false); }

bool TINIConfig::GetRecyClear() const { return ini_.ReadBool(kMail, "RecyClear", true); }
void TINIConfig::SetRecyClear(bool v) { ini_.WriteBool(kMail, "RecyClear", v); }
bool TINIConfig::GetToPack() const { return ini_.ReadBool(kMail, "ToPack", true); }
void TINIConfig::SetToPack(bool v) { ini_.WriteBool(kMail, "ToPack", v); }
int TINIConfig::GetSendErrorTimeOut() const { return ini_.ReadInteger(kMail, "SendErrorTimeOut", 30); }
void TINIConfig::SetSendErrorTimeOut(int v) { ini_.WriteInteger(kMail, "SendErrorTimeOut", v); }
int TINIConfig::GetSendErrorCount() const { return ini_.ReadInteger(kMail, "SendErrorCount", 3); }
void TINIConfig::SetSendErrorCount(int v) { ini_.WriteInteger(kMail, "SendErrorCount", v); }
int TINIConfig::GetLettersCount() const { return ini_.ReadInteger(kMail, "LettersCount", 1); }
void TINIConfig::SetLettersCount(int v) { ini_.WriteInteger(kMail, "LettersCount", v); }
int TINIConfig::GetSessionInterval() const { return ini_.ReadInteger(kMail, "SessionInterval", 0); }
void TINIConfig::SetSessionInterval(int v) { ini_.WriteInteger(kMail, "SessionInterval", v); }
std::string TINIConfig::GetSrv() const { return ini_.ReadString(kMail, "Srv", ""); }
void TINIConfig::SetSrv(const std::string& v) { ini_.WriteString(kMail, "Srv", v); }
std::string TINIConfig::GetUsr() const { return ini_.ReadString(kMail, "Usr", ""); }
void TINIConfig::SetUsr(const std::string& v) { ini_.WriteString(kMail, "Usr", v); }
std::string TINIConfig::GetFrom() const { return ini_.ReadString(kMail, "From", ""); }
void TINIConfig::SetFrom(const std::string& v) { ini_.WriteString(kMail, "From", v); }
std::string TINIConfig::GetCopy() const { return ini_.ReadString(kMail, "Copy", ""); }
void TINIConfig::SetCopy(const std::string& v) { ini_.WriteString(kMail, "Copy", v); }
std::string TINIConfig::GetSbct() const { return ini_.ReadString(kMail, "Sbct", ""); }
void TINIConfig::SetSbct(const std::string& v) { ini_.WriteString(kMail, "Sbct", v); }
std::string TINIConfig::GetTxt() const { return ini_.ReadString(kMail, "Txt", ""); }
// The quotes are written around the value; GetTxt returns whatever ReadString gives back for them.
void TINIConfig::SetTxt(const std::string& v) { ini_.WriteString(kMail, "Txt", "\"" + v + "\""); }
int TINIConfig::GetPort() const { return ini_.ReadInteger(kMail, "Port", 0); }
void TINIConfig::SetPort(int v) { ini_.WriteInteger(kMail, "Port", v); }
bool TINIConfig::GetISPswrd() const { return ini_.ReadBool(kMail, "ISPswrd", false); }
void TINIConfig::SetISPswrd(bool v) { ini_.WriteBool(kMail, "ISPswrd", v); }
bool TINIConfig::GetMD5() const { return ini_.ReadBool(kMail, "MD5", false); }
void TINIConfig::SetMD5(bool v) { ini_.WriteBool(kMail, "MD5", v); }

// Not const, because reading a plain value writes it back scrambled.
std::string TINIConfig::GetWrd() {
    const std::string stored = ini_.ReadString(kMail, "Wrd", "");
    if (stored.empty()) return {};
    if (IsWrdScrambled(stored)) return WrdUnscramble(stored);
    // Typed into the file by hand: that text is the password. Store it scrambled so the
    // file no longer shows it, and give it back unchanged.
    try {
        // The stored text itself is scrambled, so the next read takes the WrdUnscramble path and
        // yields the same password.
        ini_.WriteString(kMail, "Wrd", WrdScramble(stored));
    } catch (...) {
        // A read-only settings file still yields the password.
    }
    return stored;
}

void TINIConfig::SetWrd(const std::string& v) { ini_.WriteString(kMail, "Wrd", WrdScramble(v)); }

int TINIConfig::GetExport_Type() const { return ini_.ReadInteger(kExport, "Export_Type", 0); }

// A function-local static, built on the first call; every caller shares this one object.
TINIConfig& INIConfig() {
    static TINIConfig config(rtl::ProgramSettingsFile("Settings.ini"), rtl::HostExeFolder());
    return config;
}

namespace {
// The path is fixed when the module loads, as the settings' owner expects.
[[maybe_unused]] const bool kFixedAtLoad = (INIConfig(), true);
}  // namespace
