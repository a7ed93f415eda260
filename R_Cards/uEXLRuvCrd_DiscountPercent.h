// TEXLRuvCrd_DiscountPercent: the discounts ("Отчет по скидкам") — the servicings of each
// card (and, with service detail, each service) summed per discount level, the level
// rounded to the chosen decimals and written as text, on the template sheet
// "DiscountPercent". Only the services the window sent and the servicings whose discount
// lies in the chosen range count.
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_DiscountPercent : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_DiscountPercent)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The inherited initialisation and the dictionary entries "RoundPercent" (design
    // value "2") and the range's ends.
    void AfterCreate() override;
    // The base groups, then 1, 3, 4, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "SRVDetail", "DSCNTRound", "SUMAmount", and the range as the smaller and the larger
    // of the window's two range edits. Without service detail the per-service group goes
    // with its footer; "RoundPercent" := the decimals.
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    void FillData() override;

    bool ServiceDetail = false;
    int RoundDigits = 1;
    bool SumAmount = false;
    double DiscountFrom = 0, DiscountTo = 100;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_DISCOUNT_BALANSE = nullptr;

protected:
    ~TEXLRuvCrd_DiscountPercent() override;
    void CreateFormComponents() override;

private:
    void ExlRepSetCellValue(rtl::TObject* sender, const xl::TEXLCellInfo& cell, rtl::Variant& value);
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};

// A discount level rounded to `digits` decimals by adding a half and cutting towards
// zero, written with a thousands separator and exactly `digits` decimals (none, and no
// decimal separator, for 0): the text the discount reports show.
std::string RoundedPercentText(double percent, int digits);
// The number format of that text: "#,##0." followed by `digits` zeros.
std::string PercentFormatOf(int digits);
