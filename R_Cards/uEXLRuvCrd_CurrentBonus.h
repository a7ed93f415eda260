// TEXLRuvCrd_CurrentBonus: the current bonuses ("Текущие бонусы") — one row per card with
// its bonus account as it stands (scheme, discount level, the most it may hold, the
// balance at the start of the month and now, what it may still earn), by card number or
// grouped by bonus scheme, on the template sheet "CurrentBonus". The period plays no part.
// The window makes it with the constructor that also takes its report data set.
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

class TEXLRuvCrd_CurrentBonus : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_CurrentBonus)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 4, 9, 10, 11 and 12.
    void AddCaptions() override;
    // OrderBy: "RUV_TYPE" when the window's "Сортировать" group has its second item
    // ("по сх. начисления бонуса") selected, else "GRAPH_NUM".
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    // P_ORDER_BY := OrderBy (the procedure takes no period).
    void SetQueryParams() override;
    void FillData() override;
    // The inherited Execute; then, unless the cards are sorted by scheme, the scheme's
    // group goes with its footer.
    void Execute() override;

    std::string OrderBy = "GRAPH_NUM";

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARDS_BONUS = nullptr;

protected:
    ~TEXLRuvCrd_CurrentBonus() override;
    void CreateFormComponents() override;

private:
    void ExlRepFormatCell(rtl::TObject* sender, const xl::TEXLCellInfo& cell);
};
