// TEXLRuvCrd_Trn: the servicings report ("Отчет по обслуживаниям") — one row per
// servicing of the chosen cards in the period, optionally with the written-off bonuses
// among them, on the template sheet "TrnDetail_Flat".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_Trn : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_Trn)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "AllowPOSType", "SUMAmount", and the window's "Списания бонусов" (chkRealizedTurnoverBonus0).
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    void FillData() override;
    // With the written-off bonuses, the rows go in order of card, client and time.
    void AfterCount() override;

    std::string AllowPOSType;
    bool SumAmount = false;
    bool WithWrittenBonus = false;
    // Set by the window: take the goods transactions too.
    bool UseIBSTrn = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_TRN = nullptr;
    ora::TOraStoredProc* SP_WRITTEN_BONUS_TRN = nullptr;

protected:
    ~TEXLRuvCrd_Trn() override;
    void CreateFormComponents() override;

private:
    void ExlRepBeforeBuild(rtl::TObject* sender);
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
