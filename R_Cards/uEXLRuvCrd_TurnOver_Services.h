// TEXLRuvCrd_TurnOver_Services: the turnover by services ("Оборот по услугам") — per card,
// one row per service with its servicings summed and card totals, and on request the
// totals per service over all the cards under the report's total, on the template sheet
// "TurnOver_Services".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_TurnOver_Services : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TurnOver_Services)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // Also makes DS_2 empty.
    void AfterCreate() override;
    // The base groups, then 1, 3, 4, 7, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "AllowPOSType", "SUMAmount" and "BNSDetail".
    void ReadParams() override;
    // With bonus detail the procedure that sums the bonuses too.
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    // The rows into DS; with the service totals, each service's sums added up in DS_2
    // (one row per service, in the order the services first come, with the number of the
    // first card that has it).
    void FillData() override;

    std::string AllowPOSType;
    bool SumAmount = false;
    bool BonusDetail = false;
    // Set by the window: the totals per service, and the goods transactions too.
    bool ShowTotalOfService = false;
    bool UseIBSTrn = false;

    db::TClientDataSet* DS_2 = nullptr;
    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_SERVICE_BALANSE = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_SERVICE_BONUS_BLNS = nullptr;

protected:
    ~TEXLRuvCrd_TurnOver_Services() override;
    void CreateFormComponents() override;

private:
    void ExlRepBeforeBuild(rtl::TObject* sender);
    void ExlRepSetCellValue(rtl::TObject* sender, const xl::TEXLCellInfo& cell, rtl::Variant& value);
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
