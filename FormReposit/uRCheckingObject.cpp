/*
 * Implements fast selection on the server for the report window's queries. The constructor creates
 * the data module and finds or adds the registry's entry for query components. SetupQueries hands
 * SetupQuery to that entry. For each qualifying query, SetupQuery fills the GUID_SERVICE and
 * NAME_QUERY macros, records in QueryStates whether the server already holds ticks for the name,
 * and hooks the check field's OnChange. A change in a hooked field marks the data module's list
 * stale, and IsRegistered then rechecks every recorded name. CanRChecking must approve a query
 * before RunRCHECK sends its GetQuerySQL text and kind to the data module.
 */
#include "FormReposit/uRCheckingObject.h"

#include "ComUnits/uComFuncOfServices.h"
#include "ComUnits/uComFunctions.h"
#include "ora/OraDialect.h"
#include "ora/SqlText.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

namespace {

// Unit name reported by the constructor's assertion.
constexpr const char* kRCheckingObjectUnit = "COMUNITS/uRCheckingObject";

// A parameter's value as statement text: numbers as they are, texts and dates as quoted
// literals (quotes doubled), nothing as NULL.
std::string LiteralOf(const ora::TOraParam& p) {
    const rtl::Variant& v = p.Value();
    if (v.IsClear()) return "NULL";
    // Tested first, so a parameter typed Date goes through TO_DATE whatever its variant holds.
    if (v.VarType() == rtl::varDate || p.DataType() == ora::TOraDataType::Date)
        return "TO_DATE('" + ora::FormatOraDate(v.AsDouble(), "YYYY-MM-DD HH24:MI:SS") + "', 'YYYY-MM-DD HH24:MI:SS')";
    // Booleans become 1 or 0 before the numeric test can see them.
    if (v.VarType() == rtl::varBoolean) return v.AsBoolean() ? "1" : "0";
    if (v.IsNumeric()) return ora::OraNumberText(v.AsDouble());
    return rtl::QuotedStr(v.AsString());
}

// Deleter of ObjectsDM: frees through rtl::TObject::Free and skips a null pointer.
void DestroyDM(TRcheckObjectsDM* dm) {
    if (dm) rtl::TObject::Free(dm);
}

}  // namespace

TRCheckingObject::TRCheckingObject(ora::TOraSession* session, const std::string& schema, TScrollComponentList* scrollList)
    : ObjectsDM(nullptr, DestroyDM) {
    rtl::Assert(scrollList != nullptr, "constructor TRCheckingObject.Create: AScrollList: TScrollComponentList = nil", kRCheckingObjectUnit, 59);
    // Created without an owner, so the unique_ptr's deleter is what frees it.
    ObjectsDM.reset(vcl::Create<TRcheckObjectsDM>(nullptr, session, schema));
    ServiceGUID = GetServiceGUID();
    ScrollList = scrollList;
    // An existing entry for TOraQuery is reused, so several checkers on one registry share it.
    QueryEntry = scrollList->FindEntry(ora::TOraQuery::StaticClass());
    if (!QueryEntry) QueryEntry = new TScrollComponent(scrollList, ora::TOraQuery::StaticClass());  // the registry owns it
}

TRCheckingObject::~TRCheckingObject() = default;

void TRCheckingObject::SetupQueries() { QueryEntry->Deliver(TOnComponentsScrollEvent(this, &TRCheckingObject::SetupQuery)); }

bool TRCheckingObject::IsRCheckable(ora::TOraQuery* q) const {
    return q && q->FindMacro("GUID_SERVICE") && q->FindMacro("NAME_QUERY") && q->FindField(CheckFieldName) &&
           q->FindField("ROWID_QUERY");
}

void TRCheckingObject::SetupQuery(vcl::TComponent* component) {
    auto* q = dynamic_cast<ora::TOraQuery*>(component);
    // dynamic_cast gives null for components that are not queries, and IsRCheckable rejects null.
    if (!IsRCheckable(q)) return;
    q->MacroByName("GUID_SERVICE").SetAsString(ServiceGUID);
    q->MacroByName("NAME_QUERY").SetAsString(q->Name());
    // Read back from the macro and upper-cased, so the QueryStates keys match the upper-cased
    // lookup in IsRegistered.
    const std::string name = rtl::AnsiUpperCase(q->MacroByName("NAME_QUERY").AsString());
    // Adds an entry such as "QRYCARDS=1"; a repeated name adds a second entry, and IndexOfName
    // finds only the first.
    QueryStates.Add(name + "=" + (ObjectsDM->RCheckExists(name) ? "1" : "0"));
    db::TField* f = q->FindField(CheckFieldName);
    SavedChanges[f] = f->OnChange;
    f->OnChange = db::TFieldNotifyEvent(this, &TRCheckingObject::FieldChanged);
}

void TRCheckingObject::FieldChanged(db::TField* field) {
    // Each field keeps its own handler: another field's is never called.
    if (auto it = SavedChanges.find(field); it != SavedChanges.end() && it->second) it->second(field);
    ObjectsDM->ListStale = true;
}

bool TRCheckingObject::IsRegistered(const std::string& queryName) {
    if (ObjectsDM->ListStale)
        for (int i = 0; i < QueryStates.Count(); ++i) {
            const std::string name = QueryStates.Names(i);
            QueryStates.SetStrings(i, name + "=" + (ObjectsDM->RCheckExists(name) ? "1" : "0"));
        }
    // An unknown name gives -1, so the answer is False.
    const int i = QueryStates.IndexOfName(rtl::AnsiUpperCase(queryName));
    return i >= 0 && QueryStates.ValueFromIndex(i) == "1";
}

bool TRCheckingObject::CanRChecking(ora::TOraQuery* q) {
    bool ok = IsRCheckable(q);
    // The server receives only FinalSQL with the parameter values. A query narrowed by a non-blank
    // local filter is therefore refused; an all-blank filter is accepted.
    if (ok && q->Filtered() && !rtl::Trim(q->Filter()).empty()) ok = false;
    // Cleared on refusal, so a RunRCHECK that follows warns instead of running.
    CheckedQuery = ok ? q : nullptr;
    return ok;
}

std::string TRCheckingObject::GetQuerySQL(ora::TOraQuery* q) const {
    std::string text = q->FinalSQL();
    for (int i = 0; i < q->Params().Count(); ++i) {
        const ora::TOraParam& p = q->Params().Items(i);
        const std::string literal = LiteralOf(p);
        // Each pass replaces only the bind whose name matches p (case ignored); returning nullopt
        // leaves the others as they are.
        text = ora::ReplaceBinds(text, [&](std::string_view name) -> std::optional<std::string> {
            if (rtl::SameText(name, p.Name())) return literal;
            return std::nullopt;
        });
    }
    text = ora::SetOrderBy(text, "");
    text = rtl::Trim(text);
    // Blanks are squeezed between the words of the statement only: inside a quoted
    // literal ('A  B', a doubled quote included) or a quoted name they are its value.
    std::string out;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            // Example: in 'it''s' the second quote closes and the third reopens, so the blanks
            // inside are copied unchanged.
            if (c == quote) quote = 0;  // a doubled quote closes and reopens at once
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            // Example outside quotes: "A \t B" gives "A", then one blank, and the tab and the next
            // blank are dropped, giving "A B".
            if (c == '\t') c = ' ';
            if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        }
        out += c;
    }
    return out;
}

bool TRCheckingObject::RunRCHECK(ora::TOraQuery* q, int kind) {
    // A null query is refused even when CheckedQuery is null too.
    if (q != CheckedQuery || !q) {
        ShowKindBoxActive("TRCheckingObject.RunRCHECK:  Incorrect usage of \"RunRCHECK\" procedure\r\n"
                          "Before start \"RunRCHECK\" it is necessary to start \"CanRChecking\"",
                          0);
        return true;
    }
    try {
        // A statement the data module refuses as too long also ends here with True; only an
        // exception gives False.
        ObjectsDM->RunRCheckAll(q->Name(), GetQuerySQL(q), kind);
        return true;
    } catch (const std::exception& e) {
        ShowKindBoxActive("TRCheckingObject.RunRCHECK: " +
                              CaseMessageTxt("Ошибка при попытке быстрого выделения:", "Error at attempt of fast selection:") +
                              "\r\n" + rtl::Trim(e.what()),
                          1);
        return false;
    }
}
