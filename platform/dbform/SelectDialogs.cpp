/*
 * Holds the two selection dialogs and the server work behind them. SelectObjects reads a kind's
 * objects with ServerObjects, shows them in TSelectListDialog and copies its Result.
 * TickByCondition checks the record list, then shows TCardConditionDialog again and again until
 * the input is valid and MatchingRows succeeds. It then calls a server package once per matched
 * rowid and reads the list again, keeping the current record. Every query and dialog is freed
 * through TFree when it goes out of scope.
 */
#include "dbform/SelectDialogs.h"

#include "db/DB.h"
#include "db/Fields.h"
#include "ora/OraPackage.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "res/Ucomlanguages.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"
#include "vcl/StdCtrls.h"
#include "vcl/UserInterface.h"

#include <cctype>
#include <memory>
#include <set>

RTL_DEFINE_CLASS(dbform::TSelectListDialog, vcl::TRowDialog)
RTL_DEFINE_CLASS(dbform::TCardConditionDialog, vcl::TRowDialog)

namespace dbform {

namespace {

// The schema goes into the statements as a name: only a plain identifier is taken.
std::string CheckedSchema(const std::string& schema) {
    // " MYSCHEMA " passes as "MYSCHEMA", while "A.B" or a blank text raises. The cast to unsigned
    // char keeps isalnum defined for bytes above 127.
    const std::string s = rtl::Trim(schema);
    bool ok = !s.empty();
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) ok = false;
    if (!ok) throw rtl::Exception("the schema \"" + schema + "\" is not a schema name");
    return s;
}

struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

std::unique_ptr<ora::TOraQuery, TFree> OpenQuery(ora::TOraSession* session, const std::string& sql) {
    // A missing session raises before any query object is made.
    if (!session) throw rtl::Exception("no database session is given");
    std::unique_ptr<ora::TOraQuery, TFree> q(vcl::Create<ora::TOraQuery>(nullptr));
    q->SetSession(session);
    q->SetSQLText(sql);
    q->SetFetchAll(true);
    q->Open();
    return q;
}

std::string Caption(TSelectKind kind) {
    switch (kind) {
        case TSelectKind::ServicePoints: return CaseMessageTxt("Точки обслуживания", "Service points");
        case TSelectKind::Services: return CaseMessageTxt("Услуги", "Services");
        // The default branch serves Schemes.
        default: return CaseMessageTxt("Схемы начисления бонусов", "Bonus schemes");
    }
}

std::string ItemText(const TSelectedItem& item) {
    // Every object from ServerObjects has at least one identity element. A numeric 12 with the
    // name "North" shows as "[12] North".
    const rtl::Variant& id = item.ID.front();
    return "[" + (id.IsNumeric() ? rtl::FloatToStr(id.AsDouble()) : id.AsString()) + "] " + item.Name;
}

}  // namespace

// ---------------------------------------------------------------- list dialog

TSelectListDialog::TSelectListDialog(vcl::TComponent* owner, std::string caption, std::vector<TSelectedItem> objects)
    : vcl::TRowDialog(owner), caption_(std::move(caption)), objects_(std::move(objects)) {}

void TSelectListDialog::Construct() {
    vcl::TRowDialog::Construct();
    SetName("SelectListDialog");
    SetCaption(caption_);
    all_ = AddCheck("chAll", CaseMessageTxt("Все", "All"));
    all_->OnClick = vcl::TNotifyEvent(this, &TSelectListDialog::AllClick);
    items_ = new vcl::TCheckListBox(this);
    items_->SetName("lbItems");
    items_->SetParent(this);
    // The check list starts at the row position top_ and is 200 high. top_ then moves on by 208,
    // which adds an 8-pixel gap, so the buttons go below it.
    items_->SetBounds(8, top_, 338, 200);
    items_->SetTabStop(true);
    top_ += 208;
    for (const TSelectedItem& o : objects_) items_->Items()->Add(ItemText(o));
    // The first line gets the cursor only when there is one.
    if (!objects_.empty()) items_->SetItemIndex(0);
    AddButton("btnOk", "OK", vcl::mrOk);
    AddButton("btnCancel", CaseMessageTxt("Отмена", "Cancel"), vcl::mrCancel);
}

// Ticking "All" disables the list, because Result ignores its ticks then.
void TSelectListDialog::AllClick(rtl::TObject*) { items_->SetEnabled(!all_->Checked()); }

TSelection TSelectListDialog::Result() const {
    TSelection s;
    s.AllSelected = all_->Checked();
    if (s.AllSelected) return s;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Checked(i)) s.Items.push_back(objects_[static_cast<std::size_t>(i)]);
    return s;
}

std::vector<TSelectedItem> ServerObjects(ora::TOraSession* session, const std::string& schema, TSelectKind kind) {
    const std::string s = CheckedSchema(schema);
    std::vector<TSelectedItem> out;
    switch (kind) {
        case TSelectKind::ServicePoints: {
            auto q = OpenQuery(
                session, "SELECT ID_POS, ID_EMITENT, POS_DEPARTMENT, NAME FROM " + s + ".POS ORDER BY NAME, ID_POS");
            for (q->First(); !q->Eof(); q->Next()) {
                const std::string name = q->FieldByName("NAME")->GetAsString();
                // A service point's identity is ID_POS, ID_EMITENT, POS_DEPARTMENT and the name
                // again as a fourth element.
                out.push_back({{q->FieldByName("ID_POS")->GetAsFloat(), q->FieldByName("ID_EMITENT")->GetAsFloat(),
                                q->FieldByName("POS_DEPARTMENT")->GetAsFloat(), name},
                               name});
            }
            break;
        }
        case TSelectKind::Services: {
            auto q = OpenQuery(session, "SELECT ID_SERVICE, NAME FROM " + s + ".SERVICE ORDER BY NAME, ID_SERVICE");
            for (q->First(); !q->Eof(); q->Next())
                out.push_back({{q->FieldByName("ID_SERVICE")->GetAsFloat()}, q->FieldByName("NAME")->GetAsString()});
            break;
        }
        case TSelectKind::Schemes: {
            // Bonus schemes come in RUV_TYPE order, not name order.
            auto q = OpenQuery(session, "SELECT RUV_TYPE, NAME FROM " + s + ".BONUS_SCHEME ORDER BY RUV_TYPE");
            for (q->First(); !q->Eof(); q->Next())
                out.push_back({{q->FieldByName("RUV_TYPE")->GetAsFloat()}, q->FieldByName("NAME")->GetAsString()});
            break;
        }
    }
    return out;
}

bool SelectObjects(ora::TOraSession* session, const std::string& schema, TSelectKind kind, TSelection& selection) {
    std::unique_ptr<TSelectListDialog, TFree> dlg(
        vcl::Create<TSelectListDialog>(nullptr, Caption(kind), ServerObjects(session, schema, kind)));
    if (dlg->ShowModal() != vcl::mrOk) return false;
    selection = dlg->Result();
    // 2 is the index of POS_DEPARTMENT within a service point's ID.
    if (kind == TSelectKind::ServicePoints) selection.SubParam = 2;
    return true;
}

// ---------------------------------------------------------------- condition dialog

TCardConditionDialog::TCardConditionDialog(vcl::TComponent* owner, ora::TOraQuery* query, rtl::TDateTime begin,
                                           rtl::TDateTime end)
    : vcl::TRowDialog(owner), query_(query), begin_(begin), end_(end) {}

void TCardConditionDialog::Construct() {
    vcl::TRowDialog::Construct();
    SetName("CardConditionDialog");
    SetCaption(CaseMessageTxt("Выделить по условию", "Select by condition"));
    condition_ = AddEdit("edCondition", CaseMessageTxt("Условие", "Condition"));
    served_ = AddCheck("chServed", CaseMessageTxt("Обслуживались в периоде", "Served within the period"));
    beginEdit_ = AddEdit("edBegin", CaseMessageTxt("Начало периода", "Period begins"));
    endEdit_ = AddEdit("edEnd", CaseMessageTxt("Конец периода", "Period ends"));
    // The defaults are written as dd.mm.yyyy, the same format Period reads back.
    beginEdit_->SetText(rtl::FormatDateTime("dd.mm.yyyy", begin_));
    endEdit_->SetText(rtl::FormatDateTime("dd.mm.yyyy", end_));
    AddButton("btnOk", "OK", vcl::mrOk);
    AddButton("btnCancel", CaseMessageTxt("Отмена", "Cancel"), vcl::mrCancel);
    (void)query_;
}

std::string TCardConditionDialog::Condition() const { return rtl::Trim(condition_->Text()); }
bool TCardConditionDialog::ServedOnly() const { return served_->Checked(); }

bool TCardConditionDialog::Period(rtl::TDateTime& begin, rtl::TDateTime& end, std::string& bad) const {
    // A copy of the settings with fixed separator and format makes parsing independent of the
    // locale's date format.
    rtl::TFormatSettings fs = rtl::FormatSettings();
    fs.DateSeparator = '.';
    fs.ShortDateFormat = "dd.mm.yyyy";
    rtl::TDateTime b, e;
    if (!rtl::TryStrToDate(rtl::Trim(beginEdit_->Text()), b, fs)) {
        // The text is handed back as typed, untrimmed.
        bad = beginEdit_->Text();
        return false;
    }
    if (!rtl::TryStrToDate(rtl::Trim(endEdit_->Text()), e, fs)) {
        bad = endEdit_->Text();
        return false;
    }
    begin = b;
    // A day typed without a time ends at its last millisecond.
    end = rtl::TDateTime(e.Value() + (86400000.0 - 1.0) / 86400000.0);
    return true;
}

// The rowids of the query's records not ticked yet that match the condition (added to the
// list's own filter) and, when asked, were served within the period. The list's filter
// and place are as before afterwards.
std::vector<std::string> MatchingRows(ora::TOraSession* session, const std::string& s, ora::TOraQuery* query,
                                      const std::string& keyField, const std::string& condition, bool servedOnly,
                                      rtl::TDateTime b, rtl::TDateTime e) {
    // Parsing here lets an unreadable condition fail before the served query runs or the list's
    // filter changes.
    if (!condition.empty()) db::TFilterExpr::Parse(condition);
    std::set<std::string> served;
    if (servedOnly) {
        std::unique_ptr<ora::TOraQuery, TFree> q(vcl::Create<ora::TOraQuery>(nullptr));
        q->SetSession(session);
        // The served set holds card NAMEs from CARD joined to SERVICING within [b, e]. It is
        // matched against keyField values, so the served test only finds rows whose key holds the
        // card's name.
        q->SetSQLText("SELECT DISTINCT c.NAME FROM " + s + ".SERVICING t JOIN " + s +
                      ".CARD c ON c.ID_CARD = t.ID_CARD WHERE t.DATEOF >= :PBEGIN AND t.DATEOF <= :PEND");
        q->ParamByName("PBEGIN").SetAsDateTime(b);
        q->ParamByName("PEND").SetAsDateTime(e);
        q->SetFetchAll(true);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) served.insert(q->Fields(0)->GetAsString());
    }
    std::vector<std::string> rows;
    const std::string savedFilter = query->Filter();
    const bool savedFiltered = query->Filtered();
    const db::TBookmark here = query->GetBookmark();
    // Restores the filter, the filtered flag and the position, and enables controls again. It runs
    // on success and on any exception alike.
    auto restore = [&] {
        query->SetFilter(savedFilter);
        query->SetFiltered(savedFiltered);
        if (query->BookmarkValid(here)) query->GotoBookmark(here);
        query->EnableControls();
    };
    // Controls are disabled so that grids showing the list do not follow the walk through it.
    query->DisableControls();
    try {
        if (!condition.empty()) {
            // A saved active filter "ID_CARD_STATE = 1" and the condition "CURRENT_BONUS > 100"
            // give "(ID_CARD_STATE = 1) AND (CURRENT_BONUS > 100)". An inactive or blank filter is
            // replaced by the condition alone.
            const std::string combined = savedFiltered && !rtl::Trim(savedFilter).empty()
                                             ? "(" + savedFilter + ") AND (" + condition + ")"
                                             : condition;
            query->SetFilter(combined);
            query->SetFiltered(true);
        }
        db::TField* check = query->FieldByName("RCHECK");
        db::TField* rowid = query->FieldByName("ROWID_QUERY");
        db::TField* key = query->FieldByName(keyField);
        for (query->First(); !query->Eof(); query->Next()) {
            // "+" in RCHECK marks a record already ticked, and such records are skipped.
            if (check->GetAsString() == "+") continue;
            if (servedOnly && !served.count(key->GetAsString())) continue;
            rows.push_back(rowid->GetAsString());
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return rows;
}

int TickByCondition(ora::TOraSession* session, const std::string& schema, ora::TOraQuery* query,
                    const std::string& keyField, rtl::TDateTime& begin, rtl::TDateTime& end) {
    if (!query) throw rtl::Exception("GetCardCondition: no record list is given");
    const std::string s = CheckedSchema(schema);
    // A closed list is opened so its fields can be checked.
    if (!query->Active()) query->Open();
    if (!query->FindField("ROWID_QUERY") || !query->FindField("RCHECK") || !query->FindField(keyField))
        throw rtl::Exception("GetCardCondition: the list \"" + query->Name() +
                             "\" has no columns RCHECK, ROWID_QUERY and " + keyField);
    // The GUID_SERVICE macro's value names the selection-store session that each package call
    // gets.
    const ora::TMacro* guid = query->FindMacro("GUID_SERVICE");
    if (!guid)
        throw rtl::Exception("GetCardCondition: the list \"" + query->Name() + "\" is not kept in the selection store");

    std::unique_ptr<TCardConditionDialog, TFree> dlg(vcl::Create<TCardConditionDialog>(nullptr, query, begin, end));
    std::vector<std::string> rows;
    // After a warning the same dialog shows again with what the operator typed, until the input
    // passes or the operator cancels.
    for (;;) {
        // On cancel, begin and end are left as they were.
        if (dlg->ShowModal() != vcl::mrOk) return -1;
        std::string problem;
        rtl::TDateTime b, e;
        std::string bad;
        const std::string condition = dlg->Condition();
        if (!dlg->Period(b, e, bad))
            problem = CaseMessageTxt("Не дата: \"", "Not a date: \"") + bad + "\"";
        else if (e.Value() < b.Value())
            problem = CaseMessageTxt("Период заканчивается раньше, чем начинается", "The period ends before it begins");
        else if (condition.empty() && !dlg->ServedOnly())
            problem = CaseMessageTxt("Условие не задано", "No condition is given");
        if (problem.empty()) {
            try {
                rows = MatchingRows(session, s, query, keyField, condition, dlg->ServedOnly(), b, e);
                // The period is handed back only once rows were found without error.
                begin = b;
                end = e;
                break;
            } catch (const db::EDatabaseError& ex) {
                problem = rtl::Trim(ex.what());  // a condition that does not read, or names no column
            }
        }
        vcl::MessageBox(nullptr, problem, dlg->Caption(), vcl::MB_OK | vcl::MB_ICONWARNING);
    }

    std::unique_ptr<ora::TOraPackage, TFree> pack(vcl::Create<ora::TOraPackage>(nullptr));
    pack->SetSession(session);
    pack->SetPackageName(s + ".TEMP_SELECT_PACK");
    const std::string service = guid->AsString();
    // Each insert gets the store session, the list's name and one rowid, and all of them run
    // inside one RunInTransaction call.
    session->RunInTransaction([&] {
        for (const std::string& r : rows) pack->ExecProc("INS_ORDER_LINES_REPORT", {service, query->Name(), r});
    });
    // The list is read again so the new ticks show, and the record the operator was on is found
    // again when its bookmark is still valid.
    const db::TBookmark here = query->GetBookmark();
    query->Refresh();
    if (query->BookmarkValid(here)) query->GotoBookmark(here);
    // The count of rowids sent, which can be 0.
    return static_cast<int>(rows.size());
}

}  // namespace dbform
