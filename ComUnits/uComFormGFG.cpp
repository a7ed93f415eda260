/*
 * Reads and writes the window settings INI through one process-wide TIniFile. Section names come
 * from GFGSection, joining the upper-cased schema, the module's file name and a kind. Writes run
 * through Keep, which turns an INI write failure into one warning per process. Dates are stored in
 * a fixed invariant text by GFGDateTimeText and read back by GFGReadDateTime, which falls back to
 * the locale's forms; typed settings are turned back into Variants by Convert according to
 * TSettingType.
 */
#include "ComUnits/uComFormGFG.h"

#include "ComUnits/uComFuncOfServices.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uINIConfig.h"
#include "res/Ucomlanguages.h"
#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/FloatToText.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "rtl/UserFolders.h"
#include "ymacomp/ReportSettings.h"

#include <cstdio>
#include <memory>

namespace {

// Created on first use; SetComFormGFGFileName replaces the object in place, so a reference from
// ComFormGFG is valid only until that call.
std::unique_ptr<rtl::TIniFile>& Store() {
    static std::unique_ptr<rtl::TIniFile> store =
        std::make_unique<rtl::TIniFile>(rtl::ProgramSettingsFile("ComFormGFG.INI"));
    return store;
}

void WarnNotKept(const std::exception& e) {
    // The flag is static, so only the first failure of the process is shown and later ones pass
    // silently.
    static bool warned = false;
    if (warned) return;
    warned = true;
    ShowKindBoxActive(
        CaseMessageTxt("Настройки окна не сохранены: ", "The window's settings were not kept: ") + rtl::Trim(e.what()),
        0);
}

// Runs a write to the store. A store that cannot be written (a read-only home, a full
// disk) must not stop the window: the operator is warned once per process and loses only
// the choices not kept.
template <class TWrite>
void Keep(TWrite write) {
    try {
        write();
    } catch (const rtl::EIniFileException& e) {
        WarnNotKept(e);
    }
}

std::string ModuleName() { return rtl::ExtractFileName(GetModulePath()); }

rtl::TDateTime ReadDate(const std::string& schema, const char* key) {
    const std::string text = ComFormGFG().ReadString(GFGSection(schema, "Period"), key, "");
    // A missing key or unreadable text gives 0, which the period code takes as nothing stored.
    return GFGReadDateTime(text).value_or(rtl::TDateTime(0.0));
}

void WriteDate(const std::string& schema, const char* key, rtl::TDateTime value) {
    Keep([&] { ComFormGFG().WriteString(GFGSection(schema, "Period"), key, GFGDateTimeText(value)); });
}

std::string OrderSection(const std::string& schema) { return GFGSection(schema, "OrderBy"); }

bool ReadKey(const std::string& section, const std::string& key, std::string& value) {
    // Checked first so that an existing empty value returns true with an empty order, unlike an
    // absent key.
    if (!ComFormGFG().ValueExists(section, key)) return false;
    value = ComFormGFG().ReadString(section, key, "");
    return true;
}

}  // namespace

rtl::TIniFile& ComFormGFG() { return *Store(); }

void SetComFormGFGFileName(const std::string& fileName) { Store() = std::make_unique<rtl::TIniFile>(fileName); }

std::string GFGSection(const std::string& schema, const char* kind, const std::string* module) {
    // For example schema "abc", module "Rep.dll" and kind "Period" give "ABC/Rep.dll/Period"; only
    // the schema is upper-cased.
    return rtl::AnsiUpperCase(schema) + "/" + (module ? *module : ModuleName()) + "/" + kind;
}

std::string GFGDateTimeText(rtl::TDateTime value) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value, rtl::InvariantFormatSettings());
}

std::optional<rtl::TDateTime> GFGReadDateTime(const std::string& text) {
    const std::string t = rtl::Trim(text);
    if (t.empty()) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
    // n counts only assigned fields, and used is set after the date and overwritten after the
    // milliseconds when the time matched. So a 10-character date alone or a full 23-character text
    // passes, with the time zero for the date alone, while a partial time such as "hh:nn" leaves
    // used at 10 and falls back to the locale's parse.
    const int n = std::sscanf(t.c_str(), "%4d-%2d-%2d%n %2d:%2d:%2d.%3d%n", &y, &mo, &d, &used, &h, &mi, &s, &ms, &used);
    rtl::TDateTime date(0.0), time(0.0);
    if (n >= 3 && static_cast<std::size_t>(used) == t.size() && rtl::TryEncodeDate(y, mo, d, date) &&
        rtl::TryEncodeTime(h, mi, s, ms, time))
        return rtl::TDateTime(date.Value() + time.Value());
    rtl::TDateTime value(0.0);
    if (rtl::TryStrToDateTime(t, value)) return value;
    return std::nullopt;
}

// ---- period

void SetPeriodStart(const std::string& schema, rtl::TDateTime value) { WriteDate(schema, "STARTING", value); }
void SetPeriodEnd(const std::string& schema, rtl::TDateTime value) { WriteDate(schema, "ENDING", value); }
void SetClosingDate(const std::string& schema, rtl::TDateTime date) {
    // Only the day is kept, so ClosedToday compares days.
    WriteDate(schema, "CLOSING", rtl::DateOf(date));
}
rtl::TDateTime GetPeriodStart(const std::string& schema) { return ReadDate(schema, "STARTING"); }
rtl::TDateTime GetPeriodEnd(const std::string& schema) { return ReadDate(schema, "ENDING"); }
rtl::TDateTime GetClosingDate(const std::string& schema) { return ReadDate(schema, "CLOSING"); }

bool ClosedToday(const std::string& schema) {
    const rtl::TDateTime closing = GetClosingDate(schema);
    return closing.Value() != 0 && rtl::SameDate(closing, rtl::Date());
}

void GetDefaultPeriod(rtl::TDateTime& begin, rtl::TDateTime& end) {
    rtl::TDateTime month = rtl::StartOfTheMonth(rtl::Date());
    if (INIConfig().GetDefRepPeriod() != 1) month = rtl::IncMonth(month, -1);
    begin = rtl::StartOfTheDay(month);
    end = rtl::EndOfTheMonth(month);
}

void GetReportPeriod(const std::string& schema, rtl::TDateTime& begin, rtl::TDateTime& end) {
    TINIConfig& ini = INIConfig();
    bool stored = false;
    // With CAN and Apply both set the LastPeriod option alone decides; otherwise CurrDay together
    // with a closing date of today does.
    if (ini.GetCAN() && ini.GetApply()) stored = ini.GetLastPeriod();
    else stored = ini.GetCurrDay() && ClosedToday(schema);
    if (stored) {
        begin = GetPeriodStart(schema);
        end = GetPeriodEnd(schema);
        // Both ends must be non-zero; otherwise the default period is used even when the stored
        // one was asked for.
        if (begin.Value() != 0 && end.Value() != 0) return;
    }
    GetDefaultPeriod(begin, end);
}

// ---- sort orders

void WriteOrder(const std::string& schema, const std::string& ident, const std::string& order) {
    Keep([&] { ComFormGFG().WriteString(OrderSection(schema), ident, order); });
}
bool ReadOrder(const std::string& schema, const std::string& ident, std::string& order) {
    return ReadKey(OrderSection(schema), ident, order);
}
void DeleteOrder(const std::string& schema, const std::string& ident) {
    Keep([&] { ComFormGFG().DeleteKey(OrderSection(schema), ident); });
}
void WriteDefaultOrder(const std::string& schema, const std::string& ident, const std::string& order) {
    // Kept in the same section under the identity with "_def" appended.
    WriteOrder(schema, ident + "_def", order);
}
bool ReadDefaultOrder(const std::string& schema, const std::string& ident, std::string& order) {
    return ReadOrder(schema, ident + "_def", order);
}
void DeleteDefaultOrder(const std::string& schema, const std::string& ident) { DeleteOrder(schema, ident + "_def"); }

bool OrderStoreEnabled(const std::string& schema) {
    // Read from a section of its own rather than a GFGSection one, so it is shared by all modules
    // of the schema.
    return ComFormGFG().ReadBool(rtl::AnsiUpperCase(schema) + "_ORDERBY", "SAVE", true);
}

// ---- typed settings

namespace {

std::string SettingKey(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "/" + name;
}

bool IsNumberKind(rtl::TVarType t) {
    using enum rtl::TVarType;
    return t == varSmallint || t == varInteger || t == varSingle || t == varDouble || t == varCurrency ||
           t == varShortInt || t == varByte || t == varWord || t == varLongWord || t == varInt64 || t == varUInt64;
}

// Integers parse through StrToInt and StrToInt64 and throw on bad text; floats use invariant
// settings, so "." is the separator; the three date kinds share GFGReadDateTime and then keep the
// date or time part.
rtl::Variant Convert(const std::string& text, int type) {
    const rtl::TFormatSettings& inv = rtl::InvariantFormatSettings();
    switch (type) {
    case stString: return rtl::Variant(text);
    case stBoolean: {
        bool b = false;
        if (rtl::TryStrToBool(rtl::Trim(text), b)) return rtl::Variant(b);
        throw rtl::EConvertError("'" + text + "' is not a valid boolean value");
    }
    case stInteger: return rtl::Variant(rtl::StrToInt(rtl::Trim(text)));
    case stInt64: return rtl::Variant(static_cast<long long>(rtl::StrToInt64(rtl::Trim(text))));
    case stFloat: return rtl::Variant(rtl::StrToFloat(rtl::Trim(text), inv));
    case stDateTime:
    case stDate:
    case stTime: {
        const auto dt = GFGReadDateTime(text);
        if (!dt) throw rtl::EConvertError("'" + text + "' is not a valid date and time");
        if (type == stDate) return rtl::Variant(rtl::DateOf(*dt));
        if (type == stTime) return rtl::Variant(rtl::TimeOf(*dt));
        return rtl::Variant(*dt);
    }
    default: throw rtl::EConvertError("unknown setting type " + std::to_string(type));
    }
}

// The default as the store would hold it.
std::string DefaultText(const rtl::Variant& def) {
    // Renders the default as the store would hold it, so it passes through the same Convert:
    // Booleans as "1"/"0", floats with the invariant separator, dates in the fixed text.
    if (def.IsClear()) return std::string();
    if (def.VarType() == rtl::TVarType::varDate) return GFGDateTimeText(rtl::TDateTime(def.AsDouble()));
    if (def.VarType() == rtl::TVarType::varBoolean) return def.AsBoolean() ? "1" : "0";
    if (IsNumberKind(def.VarType()))
        return def.IsFloat() ? rtl::FloatToStr(def.AsDouble(), rtl::InvariantFormatSettings()) : def.AsString();
    return def.AsString();
}

}  // namespace

void SetSetting(const std::string& schema, const std::string& prefix, const std::string& name,
                const std::string* module, const rtl::Variant& value) {
    const std::string section = GFGSection(schema, "Settings", module);
    const std::string key = SettingKey(prefix, name);
    const rtl::TVarType t = value.VarType();
    rtl::TIniFile& ini = ComFormGFG();
    if (t == rtl::TVarType::varString || t == rtl::TVarType::varUString) {
        Keep([&] { ini.WriteString(section, key, value.AsString()); });
    } else if (t == rtl::TVarType::varDate) {
        Keep([&] { ini.WriteString(section, key, GFGDateTimeText(rtl::TDateTime(value.AsDouble()))); });
    } else if (t == rtl::TVarType::varBoolean) {
        Keep([&] { ini.WriteBool(section, key, value.AsBoolean()); });
    } else if (IsNumberKind(t)) {
        // Every number kind goes through AsDouble and FloatToStr, so integers are stored as float
        // text as well.
        Keep([&] { ini.WriteString(section, key, rtl::FloatToStr(value.AsDouble(), rtl::InvariantFormatSettings())); });
    } else {
        // Any other kind, such as an empty Variant, writes nothing; the box names the section and
        // key.
        ShowBoxActive("uComFormGFG.SetSetting:\r\nSection: " + section + "\r\n" + "Key: " + key + "\r\n" +
                          "Incorrect type of written value",
                      "Error", 1);
    }
}

void GetSetting(const std::string& schema, const std::string& prefix, const std::string& name, rtl::Variant& value,
                const std::string* module, int type, const rtl::Variant& def) {
    const std::string section = GFGSection(schema, "Settings", module);
    const std::string key = SettingKey(prefix, name);
    std::string text = ComFormGFG().ReadString(section, key, "");
    if (text.empty()) text = DefaultText(def);
    // When even the default gives no text, the default is returned unconverted; for stString the
    // empty text is converted instead.
    if (text.empty() && type != stString) {
        value = def;
        return;
    }
    // Stored and default texts both pass through Convert, so a default that does not convert to
    // the type raises this error too.
    try {
        value = Convert(text, type);
    } catch (const std::exception& e) {
        throw rtl::EConvertError("uComFormGFG.GetSetting\nсекция: " + section + "\n" + "ключ: " + key + "\n" +
                                 "Неверный тип считываемого значения: <" + text + ">" + "\n" + "Ошибка:" +
                                 rtl::Trim(e.what()));
    }
}

// ---- report settings

void SaveReportSettings(const std::string& schema, yma::TReportSettings& settings) {
    const std::string section = GFGSection(schema, "ReportSettings");
    rtl::TIniFile& ini = ComFormGFG();
    rtl::TStringList* list = settings.EmailList();
    Keep([&] {
        // An empty or missing list removes both keys; on load the list then stays as it is and the
        // index reads -1.
        if (!list || list->Count() == 0) {
            ini.DeleteKey(section, "ELst");
            ini.DeleteKey(section, "EInd");
        } else {
            ini.WriteString(section, "ELst", "\"" + list->DelimitedText() + "\"");
            ini.WriteInteger(section, "EInd", settings.EmailIndex());
        }
        // Flags that are off are removed rather than written as 0; on load an absent key keeps
        // what the settings object already holds.
        if (settings.ShortStyle())
            ini.WriteInteger(section, "Shrt", 1);
        else
            ini.DeleteKey(section, "Shrt");
        if (settings.UseCurrentAddress())
            ini.WriteInteger(section, "AtAdr", 1);
        else
            ini.DeleteKey(section, "AtAdr");
    });
}

void LoadReportSettings(const std::string& schema, yma::TReportSettings& settings) {
    const std::string section = GFGSection(schema, "ReportSettings");
    rtl::TIniFile& ini = ComFormGFG();
    if (rtl::TStringList* list = settings.EmailList(); list && ini.ValueExists(section, "ELst"))
        list->SetDelimitedText(ini.ReadString(section, "ELst", ""));
    settings.SetEmailIndex(ini.ReadInteger(section, "EInd", -1));
    settings.SetShortStyle(ini.ReadInteger(section, "Shrt", settings.ShortStyle() ? 1 : 0) == 1);
    settings.SetUseCurrentAddress(ini.ReadInteger(section, "AtAdr", settings.UseCurrentAddress() ? 1 : 0) == 1);
}
