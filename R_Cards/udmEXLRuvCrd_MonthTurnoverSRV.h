// TdmEXLRuvCrd_MonthTurnoverSRV: the monthly turnover by services ("Месячные обороты по
// услугам") — per card, and with service detail per card and service, the sum paid in
// each calendar month of the period and the month's share of the period's sum, over the
// service points (and services) the window sent, on the template sheet
// "CardMonthTurnoverServices".
#pragma once

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include <string>

// A month's share as the sheet shows it: empty for 0, else the number in general form
// (fifteen significant digits, trailing zeros dropped, the locale's decimal separator)
// followed by "%".
std::string PercentText(double value);

class TdmEXLRuvCrd_MonthTurnoverSRV : public TEXLBaseRuvRep_OthersCards {
    RTL_DECLARE_CLASS(TdmEXLRuvCrd_MonthTurnoverSRV)
public:
    using TEXLBaseRuvRep_OthersCards::TEXLBaseRuvRep_OthersCards;

    // The base groups, then 1, 3, 10, 11, 12 and 15.
    void AddCaptions() override;
    // The window's "C детализацией по услугам" (chbDetailServices).
    void ReadParams() override;
    ora::TOraDataSet* GetMainQuery() override;
    // The period, and P_SERVICE 1 with service detail, else 0.
    void SetQueryParams() override;
    void FillData() override;
    // The legend is the client's symbol line alone, whatever else was asked.
    void Execute() override;

    bool DetailServices = false;

    xl::TEXLReport* ExlRep = nullptr;
    ora::TOraStoredProc* SP_CARD_MONTH_TURNOVER_SERVICES = nullptr;

protected:
    ~TdmEXLRuvCrd_MonthTurnoverSRV() override;
    void CreateFormComponents() override;

private:
    void ExlRepBeforeBuild(rtl::TObject* sender);
};
