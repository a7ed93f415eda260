// TEXLRuvCrd_TrnOfLevelDiscount: the servicings at a discount change ("Обслуживания при
// изменении скидки") — of the cards' servicings in time order, those whose discount
// level differs from the row kept before, per card and client with the client's telephone
// and address, on the template sheet "TrnOfLevelDiscount".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_TrnOfLevelDiscount : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TrnOfLevelDiscount)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 4, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "DSCNTRound", "SUMAmount"; PercentFormat follows the decimals.
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    // Keeps a row when its level differs from the last one kept (0 to begin with; the
    // comparison runs over the whole result, not per card); a single row kept is no
    // change and goes again.
    void FillData() override;

    int RoundDigits = 1;
    bool SumAmount = false;
    std::string PercentFormat = "#,##0.0";

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_DISCOUNT_BALANSE_1 = nullptr;

protected:
    ~TEXLRuvCrd_TrnOfLevelDiscount() override;
    void CreateFormComponents() override;

private:
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
