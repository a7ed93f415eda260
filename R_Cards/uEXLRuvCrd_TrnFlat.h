// TEXLRuvCrd_TrnFlat: the turnover by servicing with bonus schemes ("Оборот по
// обслуживанию-2") — the servicings of the chosen cards whose discount percent lies in
// the window's range, with the number of cards per card type under the totals, on the
// template sheet "TrnFlat".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_TrnFlat : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TrnFlat)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // Also makes DS2 empty.
    void AfterCreate() override;
    // The base groups, then 1, 2, 3, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "AllowPOSType" and the window's discount range (numedtDscntRangeB12, numedtDscntRangeE12).
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    // The rows into DS; each card, once where its rows arrive together, counted under
    // the card type of its first row in DS2.
    void FillData() override;

    std::string AllowPOSType;
    double DiscountFrom = 0;
    double DiscountTo = 100;

    db::TClientDataSet* DS2 = nullptr;  // cards per card type: RUV_TYPE, RUV_TYPE_NAME, COUNT
    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_TRN_1 = nullptr;

protected:
    ~TEXLRuvCrd_TrnFlat() override;
    void CreateFormComponents() override;

private:
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
