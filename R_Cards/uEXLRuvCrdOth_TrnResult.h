// TEXLRuvCrdOth_TrnResult: the turnover by servicing, totals only ("Оборот по
// обслуживанию" with "Показывать только итоги") — one row per card (and client) with its
// servicings summed, optionally with a row of the card's written-off bonuses beside it,
// on the template sheet "TrnResult".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrdOth_TrnResult : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrdOth_TrnResult)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 9, 10, 11 and 12.
    void AddCaptions() override;
    // "AllowPOSType", "SUMAmount", and the window's "Детализация по клиенту"
    // (ChBoxClientDetail1) and "Списания бонусов" (chkRealizedTurnoverBonus).
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    void SetQueryParams() override;
    // The card totals; then, with the written-off bonuses, one row of them per card.
    // Without client detail every row belongs to client 0.
    void FillData() override;
    // With the written-off bonuses, a card's rows go together (card, then client).
    void AfterCount() override;
    // The written-off bonuses' sign line of the legend.
    TEXLBaseTXComReport_Ruv* SetLegendFlags() override;

    std::string AllowPOSType;
    bool SumAmount = false;
    bool WithWrittenBonus = false;
    bool ClientDetail = false;
    // Set by the window: the card's holder column.
    bool ShowHolders = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_BALANSE = nullptr;
    ora::TOraStoredProc* SP_WRITTEN_BONUS_TRN = nullptr;

protected:
    ~TEXLRuvCrdOth_TrnResult() override;
    void CreateFormComponents() override;

private:
    void ExlRepBeforeBuild(rtl::TObject* sender);
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
