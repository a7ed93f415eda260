// TEXLRuvCrd_TrnNotFlat: the turnover by servicing ("Оборот по обслуживанию") — the
// servicings of the chosen cards grouped by card and, with client detail, by client,
// with card totals, on the template sheet "TrnDetail".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_TrnNotFlat : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TrnNotFlat)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "AllowPOSType", "SUMAmount", and the window's "Детализация по клиенту"
    // (ChBoxClientDetail1) and "Списания бонусов" (chkRealizedTurnoverBonus).
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    void FillData() override;
    // With the written-off bonuses, the rows go in order of card, client (with client
    // detail) and time.
    void AfterCount() override;
    // Without client detail the per-client group goes.
    void Execute() override;
    // The written-off bonuses' sign line of the legend.
    TEXLBaseTXComReport_Ruv* SetLegendFlags() override;

    std::string AllowPOSType;
    bool SumAmount = false;
    bool ClientDetail = false;
    bool WithWrittenBonus = false;
    // Set by the window: the card's holder in the card's heading, the service point's
    // address column.
    bool ShowHolders = false;
    bool ShowPOSAddress = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_TRN = nullptr;
    ora::TOraStoredProc* SP_WRITTEN_BONUS_TRN = nullptr;

protected:
    ~TEXLRuvCrd_TrnNotFlat() override;
    void CreateFormComponents() override;

private:
    void ExlRepBeforeBuild(rtl::TObject* sender);
};
