// TEXLRuvCrd_TurnOver_POS: the turnover by service points ("Оборот по ТО") — per card,
// one row per service point of the window's list with its servicings summed, and card
// totals, on the template sheet "TurnOver_POS".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

class TEXLRuvCrd_TurnOver_POS : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TurnOver_POS)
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
    ora::TOraStoredProc* SP_GET_CARD_POS_BALANSE = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_POS_BONUS_BLNS = nullptr;

protected:
    ~TEXLRuvCrd_TurnOver_POS() override;
    void CreateFormComponents() override;

private:
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
