// TEXLBaseTXComReport_Ruv: the base of the card reports. It takes the report window's
// parameter set, finds the template folder in the server-side settings, writes the
// legend lines under a report (dictionary entries "SummaryDataInfo1" … "SummaryDataInfo12")
// and turns the main query protocol into two hooks: set the query's parameters, and
// read the opened query.
#pragma once

#include "FormReposit/uEXLBaseVostelReport.h"

#include "ComUnits/uComDBFormLibInt.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <string>

class TMyParam;
class TMyParams;

// Legend lines, by the bit of LegendFlags that asks for them.
namespace legend {
inline constexpr std::uint16_t SignsOfValues = 0x0001;
inline constexpr std::uint16_t DiscountInAmount = 0x0002;
inline constexpr std::uint16_t POSGroupTotals = 0x0004;
inline constexpr std::uint16_t Emitent = 0x0008;
inline constexpr std::uint16_t FilialOfEmitent = 0x0010;
inline constexpr std::uint16_t POSGroup = 0x0020;
inline constexpr std::uint16_t POS = 0x0040;
inline constexpr std::uint16_t Client = 0x0080;
inline constexpr std::uint16_t Personal = 0x0100;
inline constexpr std::uint16_t EmitentGroup = 0x0200;
inline constexpr std::uint16_t POSOfTerminal = 0x0400;
inline constexpr std::uint16_t CardGroup = 0x0800;
inline constexpr std::uint16_t OwnLines = 0x1000;  // the lines of GetLegendLines
inline constexpr std::uint16_t BonusSigns = 0x2000;
}  // namespace legend

class TEXLBaseTXComReport_Ruv : public TEXLBaseVostelReport {
    RTL_DECLARE_CLASS(TEXLBaseTXComReport_Ruv)
public:
    using TEXLBaseVostelReport::TEXLBaseVostelReport;

    // The inherited initialisation, the twelve legend entries (empty) and the query hooks.
    void AfterCreate() override;
    // The folder the server-side parameter "COM_SETTINGS&RepTmpltFldr" names, trimmed,
    // a relative one taken beside the program; when it is missing or empty,
    // "ReportTemplates" beside the program.
    std::string GetTemplateFolder() override;
    const rtl::TMetaClass& MainQueryClass() const override;
    // ReadParams, then the inherited Execute.
    void Execute() override;
    // The inherited step, SetLegendFlags, then the legend lines.
    void PrepareExecute() override;

    // ---- overridable steps
    // Called just before the legend is written; reports add their bits to LegendFlags.
    virtual TEXLBaseTXComReport_Ruv* SetLegendFlags() { return this; }
    // The report's options, first step of Execute.
    virtual void ReadParams() {}
    // The main query's parameters.
    virtual void PrepareQuery(TDBItem*) {}
    // Reading the opened main query.
    virtual void ProcessQuery(TDBItem*) {}
    // The report's own legend lines (LegendFlags bit 0x1000).
    virtual std::unique_ptr<rtl::TStringList> GetLegendLines() { return std::make_unique<rtl::TStringList>(); }

    // The parameter of that name of the window's set. No set fails an assertion; a name
    // the set does not have fails as the set's lookup does.
    TMyParam& ReportParam(const std::string& name) const;

    // The legend entries the dictionary holds.
    static constexpr int kLegendEntries = 12;

    TMyParams* Params = nullptr;  // the window's parameter set, not owned
    rtl::IPtr<IParamDM> ParamDM;
    TDMParam* TemplateFolderParam = nullptr;  // owned by ParamDM
    std::uint16_t LegendFlags = 0;

protected:
    ~TEXLBaseTXComReport_Ruv() override;
    // The parameter module first (the template folder is needed from AfterCreate on),
    // then the inherited handler.
    void DataModuleCreate(rtl::TObject* sender) override;

private:
    void PrepareQueryHandler(TDBItem* item, ora::TOraDataSet*) { PrepareQuery(item); }
    void ProcessQueryHandler(TDBItem* item, ora::TOraDataSet*) { ProcessQuery(item); }
};
