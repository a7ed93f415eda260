// TEXLBaseRuvRep_Card: the base of the card register report; and the card item, how a
// selected card of the card window becomes an item with the card's type and bonuses.
#pragma once

#include "VURovavu/RUV_FormReposit/uEXLBaseTXComReport_Ruv.h"

#include "rtl/DateTime.h"
#include "rtl/StringList.h"

#include <string>

namespace db {
class TClientDataSet;
class TDataSet;
}  // namespace db

// The template workbook of the card reports.
inline constexpr const char* kCardReportTemplate = "RUV_CardRep.xls";

// Whether the component is the card report window (its class is TFrm_Cards or derives
// from it).
bool IsCardWindow(const vcl::TComponent* component);

// The column names of a card item's identity elements, in element order (the group
// columns empty when the last card data set examined had none): NAME, CLIENT_ID,
// CARRIER, RUV_TYPE, RUV_TYPE_NAME, ID_GROUP, GROUP_NAME, MAX_BONUS, CURRENT_BONUS,
// OLD_BONUS, DISCONT_PERCENT. Process-wide.
rtl::TStringList& CardFieldNames();
// Notes the positions of the card columns in the data set (nothing when it is the one
// noted last) and rebuilds CardFieldNames. A data set without one of the nine columns
// other than ID_GROUP and GROUP_NAME raises the field-not-found error.
void CacheCardFields(db::TDataSet* dataSet);
// The item of the data set's current card (the caller owns it): the eleven elements,
// numbers as floating-point values, texts as text; ID_GROUP -1 and GROUP_NAME empty
// without group columns; named "карта: " and the card number.
TDBItem* CardItemOfFields(db::TDataSet* dataSet);

// "(" + characters 1-4 + ") " + 5-7 + "-" + 8-17 of the text padded on the left to 11
// characters, behind the translated short telephone label and ":", followed by ";".
// An empty text gives an empty result.
std::string FormatPhone(const std::string& text);

// Sets the first existing of the begin parameters (PDATEOFSTART, P_DATE_OF_START,
// P_DATE_BEGIN) and of the end parameters (PDATEOFEND, P_DATE_OF_END, P_DATE_END) of the
// query; missing ones are skipped.
void SetPeriodParams(ora::TOraDataSet* query, rtl::TDateTime begin, rtl::TDateTime end);

class TEXLBaseRuvRep_Card : public TEXLBaseTXComReport_Ruv {
    RTL_DECLARE_CLASS(TEXLBaseRuvRep_Card)
public:
    using TEXLBaseTXComReport_Ruv::TEXLBaseTXComReport_Ruv;

    // The inherited initialisation, the template workbook and a second "DateCaption".
    void AfterCreate() override;
    // The period, and for an item its card number (PGRAPH_NUM or P_GRAPH_NUM).
    void PrepareQuery(TDBItem* item) override;
    // The inherited Execute, DS made afresh, then the counting.
    void Execute() override;
    // The card window that owns the module; fails an assertion for any other owner.
    vcl::TComponent* GetMainForm() const;

    db::TClientDataSet* DS = nullptr;

protected:
    ~TEXLBaseRuvRep_Card() override;
    void CreateFormComponents() override;
};
