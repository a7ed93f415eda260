// The window settings store "ComFormGFG.INI": the user's own in the user's configuration
// folder, over the one beside the host program (rtl::ProgramSettingsFile). It holds the
// report period and the day it was saved, the sort orders of the grids, typed free
// settings and the report output settings. Sections are "<SCHEMA>/<module>/<kind>", the
// module being the plug-in's file name. Every read and write goes to the file at once; a
// missing or unreadable file gives the defaults, and a stored value that does not read as
// its type is taken as absent (except through GetSetting, which reports it). A setting
// that cannot be written costs that setting alone: the first such failure of the process
// is shown as a warning naming the file and the cause, and the work goes on.
#pragma once

#include "rtl/DateTime.h"
#include "rtl/IniFile.h"
#include "rtl/Variant.h"

#include <optional>
#include <string>

namespace yma {
class TReportSettings;
}

// The store's file (fixed at load).
rtl::TIniFile& ComFormGFG();
// Points the store at another file (a host with its settings elsewhere; tests).
void SetComFormGFGFileName(const std::string& fileName);
// "<SCHEMA>/<module>/<kind>"; module: the plug-in's file name when none is given.
std::string GFGSection(const std::string& schema, const char* kind, const std::string* module = nullptr);

// ---- period ("Period": STARTING, ENDING, CLOSING); getters give 0 when absent
void SetPeriodStart(const std::string& schema, rtl::TDateTime value);
void SetPeriodEnd(const std::string& schema, rtl::TDateTime value);
void SetClosingDate(const std::string& schema, rtl::TDateTime date);
rtl::TDateTime GetPeriodStart(const std::string& schema);
rtl::TDateTime GetPeriodEnd(const std::string& schema);
rtl::TDateTime GetClosingDate(const std::string& schema);
// The period was saved today.
bool ClosedToday(const std::string& schema);
// The previous calendar month (COM_SETTINGS/DefRepPeriod 0) or the current one (1), from
// the first day 00:00 to the last day 23:59:59.999.
void GetDefaultPeriod(rtl::TDateTime& begin, rtl::TDateTime& end);
// The period a report window opens with: the stored one when the debug settings ask for
// the last period or when the window was closed today with COM_SETTINGS/CurrDay on;
// otherwise (or when none is stored) the default period.
void GetReportPeriod(const std::string& schema, rtl::TDateTime& begin, rtl::TDateTime& end);

// ---- sort orders ("OrderBy"); identity: the query's identity of the base window
void WriteOrder(const std::string& schema, const std::string& ident, const std::string& order);
bool ReadOrder(const std::string& schema, const std::string& ident, std::string& order);
void DeleteOrder(const std::string& schema, const std::string& ident);
void WriteDefaultOrder(const std::string& schema, const std::string& ident, const std::string& order);
bool ReadDefaultOrder(const std::string& schema, const std::string& ident, std::string& order);
void DeleteDefaultOrder(const std::string& schema, const std::string& ident);
// "<SCHEMA>_ORDERBY"/SAVE, true when absent.
bool OrderStoreEnabled(const std::string& schema);

// ---- typed settings ("Settings"): key prefix + "/" + name, or name alone
// Value kinds: text, date-time, Boolean, other numbers (as floats with "."). Any other
// kind is shown as an error box and nothing is written.
void SetSetting(const std::string& schema, const std::string& prefix, const std::string& name,
                const std::string* module, const rtl::Variant& value);
// Types: 0 string, 1 Boolean, 2 integer, 3 64-bit integer, 4 float, 5 date-time, 6 date,
// 7 time. An absent or empty key gives the default, converted. A stored text that does
// not convert raises the error naming the section, key and text.
enum TSettingType { stString, stBoolean, stInteger, stInt64, stFloat, stDateTime, stDate, stTime };
void GetSetting(const std::string& schema, const std::string& prefix, const std::string& name, rtl::Variant& value,
                const std::string* module, int type, const rtl::Variant& def);

// ---- report output settings ("ReportSettings": ELst, EInd, Shrt, AtAdr)
void SaveReportSettings(const std::string& schema, yma::TReportSettings& settings);
void LoadReportSettings(const std::string& schema, yma::TReportSettings& settings);

// The date-time text of the store ("yyyy-mm-dd hh:nn:ss.zzz") and its reading, which
// also takes the locale's forms; none for a text that is no date-time.
std::string GFGDateTimeText(rtl::TDateTime value);
std::optional<rtl::TDateTime> GFGReadDateTime(const std::string& text);
