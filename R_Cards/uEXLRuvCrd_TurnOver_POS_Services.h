// TEXLRuvCrd_TurnOver_POS_Services: the turnover by service points with service detail
// ("Оборот по ТО" with "Детализация по услугам") — per card and service point of the
// window's list, one row per service with its servicings summed, with point and card
// totals, on the template sheet "TurnOver_POS_Services".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

class TEXLRuvCrd_TurnOver_POS_Services : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TurnOver_POS_Services)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 4, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "SUMAmount" and "BNSDetail".
    void ReadParams() override;
    // With bonus detail the procedure that sums the bonuses too.
    ora::TOraDataSet* GetMainQuery() override;
    void FillData() override;
    // The service point's symbol line of the legend.
    TEXLBaseTXComReport_Ruv* SetLegendFlags() override;

    bool SumAmount = false;
    bool BonusDetail = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_POSSERVICE_BALANSE = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_POSSERVICE_BONUS_BLNS = nullptr;

protected:
    ~TEXLRuvCrd_TurnOver_POS_Services() override;
    void CreateFormComponents() override;

private:
    void ExlRepSetCellValue(rtl::TObject* sender, const xl::TEXLCellInfo& cell, rtl::Variant& value);
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
