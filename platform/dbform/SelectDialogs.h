// The selection dialogs of the parameter library: the operator picks service points,
// services or bonus schemes of the server from a list with check boxes (or all of them),
// and picks the records of a card list by a condition over its columns. Each dialog is a
// small modal window played by the user-interface service; its components keep fixed
// names so a script can reach them:
//  - list dialog "SelectListDialog": "chAll" (every object; the list is then not used),
//    "lbItems" (a check list, one item per object: "[id] name"), "btnOk", "btnCancel";
//  - condition dialog "CardConditionDialog": "edCondition" (a condition over the list's
//    columns in the filter notation of the data sets: NAME, CURRENT_BONUS > 100 AND
//    ID_CARD_STATE = 1 …), "chServed" (only cards served within the period),
//    "edBegin"/"edEnd" (the period, dd.mm.yyyy), "btnOk", "btnCancel".
#pragma once

#include "vcl/RowDialog.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

#include <string>
#include <vector>

namespace ora {
class TOraSession;
class TOraQuery;
}  // namespace ora
namespace vcl {
class TCheckListBox;
}

// One object the operator chose: its identity elements and its name.
struct TSelectedItem {
    std::vector<rtl::Variant> ID;
    std::string Name;
};

// What a list dialog hands back.
struct TSelection {
    std::vector<TSelectedItem> Items;
    bool AllSelected = false;
    int SubParam = -1;  // the identity element that carries the sub-identity (service points)
};

// The kinds of list the dialog offers. Service points carry four identity elements:
// ID_POS, ID_EMITENT, POS_DEPARTMENT (the sub-identity) and the point's name.
enum class TSelectKind { ServicePoints, Services, Schemes };

namespace dbform {

class TSelectListDialog : public vcl::TRowDialog {
    RTL_DECLARE_CLASS(TSelectListDialog)
public:
    TSelectListDialog(vcl::TComponent* owner, std::string caption, std::vector<TSelectedItem> objects);
    void Construct() override;
    // The ticked objects (none when "all" is ticked).
    TSelection Result() const;

private:
    void AllClick(rtl::TObject* sender);
    std::string caption_;
    std::vector<TSelectedItem> objects_;
    vcl::TCheckBox* all_ = nullptr;
    vcl::TCheckListBox* items_ = nullptr;
};

class TCardConditionDialog : public vcl::TRowDialog {
    RTL_DECLARE_CLASS(TCardConditionDialog)
public:
    TCardConditionDialog(vcl::TComponent* owner, ora::TOraQuery* query, rtl::TDateTime begin, rtl::TDateTime end);
    void Construct() override;

    std::string Condition() const;
    bool ServedOnly() const;
    // The period typed; false (with the offending text) when a date does not read.
    bool Period(rtl::TDateTime& begin, rtl::TDateTime& end, std::string& bad) const;

private:
    ora::TOraQuery* query_;
    rtl::TDateTime begin_, end_;
    vcl::TEdit *condition_ = nullptr, *beginEdit_ = nullptr, *endEdit_ = nullptr;
    vcl::TCheckBox* served_ = nullptr;
};

// The objects of a kind from the server, in name order.
std::vector<TSelectedItem> ServerObjects(ora::TOraSession* session, const std::string& schema, TSelectKind kind);
// Shows the list dialog for the kind; true (with the choice) when the operator confirmed.
bool SelectObjects(ora::TOraSession* session, const std::string& schema, TSelectKind kind, TSelection& selection);
// Ticks, in the server's selection store, the records of the query that match the
// condition the operator gives (and, when asked, were served within the period); the
// query is read again afterwards. The period the operator typed is handed back. Answers
// how many records were ticked, or -1 when the operator cancelled.
int TickByCondition(ora::TOraSession* session, const std::string& schema, ora::TOraQuery* query,
                    const std::string& keyField, rtl::TDateTime& begin, rtl::TDateTime& end);

}  // namespace dbform
