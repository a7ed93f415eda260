// TdmexlUnservedCards: the unserved cards ("Необслуженные карты", the client's cards not
// presented for service) — the chosen cards without a single servicing in the period,
// with their holder, state, validity and bonuses, on the template sheet "UnservedCards".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

class TdmexlUnservedCards : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TdmexlUnservedCards)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 9, 10, 11, 12 and 15.
    void AddCaptions() override;
    ora::TOraDataSet* GetMainQuery() override;
    // The card's validity as the text of its date.
    void FillData() override;

    // Set by the window: the client's fax column.
    bool ShowFax = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_get_not_served_cards = nullptr;

protected:
    ~TdmexlUnservedCards() override;
    void CreateFormComponents() override;

private:
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
