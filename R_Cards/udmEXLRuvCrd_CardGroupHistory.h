// TdmEXLRuvCrd_CardGroupHistory: the card group history ("История групп карт") — every
// move of the chosen cards between card subgroups, whenever it was (the period is not
// used), grouped by card, on the template sheet "CardsGroupsHistory".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

class TdmEXLRuvCrd_CardGroupHistory : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TdmEXLRuvCrd_CardGroupHistory)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 9, 10, 11 and 12.
    void AddCaptions() override;
    // The two legend lines, written directly: the symbols' heading and the group and
    // subgroup symbol.
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    // The procedure takes no period.
    void SetQueryParams() override {}
    void FillData() override;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_get_cards_groups_history = nullptr;

protected:
    ~TdmEXLRuvCrd_CardGroupHistory() override;
    void CreateFormComponents() override;
};
