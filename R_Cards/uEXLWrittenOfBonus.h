// TEXLWrittenOfBonus: the written-off bonuses ("Списанные бонусы") — each write-off of the
// cards in the period with its service point and kind, the balance before and after, the
// amount shown negative, per card, on the template sheet "WrittenOfBonus". Its workbook
// component is "exlrptMain"; its one stored function is the main query the base finds.
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

class TEXLWrittenOfBonus : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLWrittenOfBonus)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 10, 11 and 12.
    void AddCaptions() override;
    // P_BEGINNING, P_ENDING := the period.
    void SetQueryParams() override;
    // The amount written off turns negative: it left the card.
    void FillData() override;

    xl::TEXLReport* exlrptMain = nullptr;
    ora::TOraStoredProc* SP_WRITTEN_OF_BONUS = nullptr;

protected:
    ~TEXLWrittenOfBonus() override;
    void CreateFormComponents() override;
};
