// TEXLRuvCrd_TurnOilGoods: the turnover of oil products and goods ("Оборот по
// нефтепродуктам и сопутствующим товарам") — one numbered row per card with its
// servicings of the services the window listed as oil products and as goods, each summed
// apart and together, on the template sheet "TurnOilGoods".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

class TEXLRuvCrd_TurnOilGoods : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TEXLRuvCrd_TurnOilGoods)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 2, 3, 9, 10, 11, 12, 19 and 23.
    void AddCaptions() override;
    ora::TOraDataSet* GetMainQuery() override;
    // The rows numbered from 1 in the server's order; the percents as the server gives them.
    void FillData() override;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_GET_CARD_TURN_GOODS_AND_OIL = nullptr;

protected:
    ~TEXLRuvCrd_TurnOilGoods() override;
    void CreateFormComponents() override;
};
