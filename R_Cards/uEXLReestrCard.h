// TEXLReestrCard: the card register ("Реестр карт") — the chosen cards of one kind with
// their clients' name, address, telephone, fax and INN, on the template sheet
// "ReestrCard". The workbook is laid out straight from the server's cursor: nothing is
// copied into a data set of the module.
#pragma once

#include "R_Cards/uEXLBaseRuvRep_Card.h"

#include "VURovavu/RUV_FormReposit/uRuv_ComDataModule.h"

#include <string>
#include <vector>

// The card kinds the register offers, in the window's order: the code the server takes
// (Value) and the caption the window shows translated (Name). NOTFREE "Все выданные",
// IN_WORK "В работе", BLACKLIST "В ЧС", LOST "Утерянные", FREE "Не выданные".
const std::vector<TCorrespondence_Str_Name>& ReestrCardTypes();

class TEXLReestrCard : public TEXLBaseRuvRep_Card {
    RTL_DECLARE_CLASS(TEXLReestrCard)
public:
    using TEXLBaseRuvRep_Card::TEXLBaseRuvRep_Card;

    // The workbook component lays out the procedure's cursor; the inherited
    // initialisation; the sheet; one counting pass.
    void AfterCreate() override;
    // The base groups, then 3, 11, 12 and 13.
    void AddCaptions() override;
    // The card kind: the code of the kind chosen in the window's CmBoxTypeCard. Without
    // the window, the code a run put into the parameters under that control's name; an
    // unknown code there fails naming it.
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    // The inherited parameters, then PCARD_TYPE.
    void PrepareQuery(TDBItem* item) override;

    std::string CardType = "NOTFREE";
    // Set by the window: the INN column ("Отображать ИНН") and the client's fax column.
    bool ShowINN = false;
    bool ShowFax = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* ospGET_CARDS_LIST = nullptr;

protected:
    ~TEXLReestrCard() override;
    void CreateFormComponents() override;

private:
    void ExlRepAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
};
