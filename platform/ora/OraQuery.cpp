/*
 * Keeps an Oracle-dialect statement as SQL lines and turns it into rows or changes on its session.
 * Editing the lines runs SQLChanged, which closes the query, drops the prepared translation and
 * rebuilds macros and parameters. FinalSQL expands macros and appends the master-detail and filter
 * conditions, and Translation reuses the kept translation of that text or asks the session for
 * one. OpenCursor binds master values and prepares a select, while ExecSQL runs other statements.
 * Posted and deleted records reach the server through RunChange unless LocalUpdate is set, and
 * while the query is open the master link reopens it whenever the master's key values change.
 */
#include "ora/OraQuery.h"

#include "ora/OraError.h"
#include "ora/OraSession.h"
#include "ora/SqlText.h"

#include "rtl/Strings.h"

namespace ora {

RTL_DEFINE_CLASS(TOraQuery, TOraDataSet)

namespace {

// Splits a field list on ';' or ',', trims each item and drops empty items: " ID; NAME,," gives ID
// and NAME, and an empty list gives none.
std::vector<std::string> SplitFields(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= lets the text after the last separator be read once; start passes the size only after
    // that final piece.
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(";,", start);
        if (end == std::string::npos) end = list.size();
        const std::string f = rtl::Trim(list.substr(start, end - start));
        if (!f.empty()) out.push_back(f);
        start = end + 1;
    }
    return out;
}

}  // namespace

TOraQuery::TOraQuery(vcl::TComponent* owner)
    : TOraDataSet(owner),
      sql_(std::make_unique<rtl::TStringList>()),
      sqlInsert_(std::make_unique<rtl::TStringList>()),
      sqlUpdate_(std::make_unique<rtl::TStringList>()),
      sqlDelete_(std::make_unique<rtl::TStringList>()),
      sqlRefresh_(std::make_unique<rtl::TStringList>()),
      masterLink_(*this) {
    // Every change to the lines, including SetSQLText and SetOrderBy, goes through SQLChanged.
    sql_->OnChange = vcl::TNotifyEvent(this, &TOraQuery::SQLChanged);
}

// Detaching the master link stops master events from calling MasterChanged on a query that is
// being destroyed.
TOraQuery::~TOraQuery() {
    masterLink_.SetDataSource(nullptr);
    // Unhooked so that later changes to the lines no longer call back into this query.
    sql_->OnChange = nullptr;
}

void TOraQuery::SQLChanged(rtl::TObject*) {
    if (Active()) Close();
    UnPrepare();
    const std::string text = sql_->Text();
    macros_.SetOwnerName(Where());
    params_.SetOwnerName(Where());
    macros_.Rebuild(MacroNames(text));
    std::vector<std::string> names = ParamNames(text);
    // Master field names become parameters only when DetailFields is set, since FinalSQL then
    // writes ":MASTER" into the text; a name already among the text's parameters, in any case, is
    // not added twice.
    if (!detailFields_.empty())
        for (const std::string& m : MasterNames())
            if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, m); }))
                names.push_back(m);
    params_.Rebuild(names);
}

std::vector<std::string> TOraQuery::MasterNames() const { return SplitFields(masterFields_); }
std::vector<std::string> TOraQuery::DetailNames() const { return SplitFields(detailFields_); }

void TOraQuery::SetMasterSource(db::TDataSource* source) {
    // Only the direct case, a source whose data set is this query, is refused; a null source
    // detaches the master.
    if (source && source->DataSet() == this) throw EOraError(Where(), "a query cannot be its own master");
    masterLink_.SetDataSource(source);
}

void TOraQuery::SetMasterFields(const std::string& v) {
    masterFields_ = v;
    // Going through SQLChanged closes the query and adds or drops the master parameters that the
    // new lists call for.
    SQLChanged(nullptr);
}

void TOraQuery::SetDetailFields(const std::string& v) {
    detailFields_ = v;
    SQLChanged(nullptr);
}

std::string TOraQuery::FinalSQL() const {
    std::string text = ExpandMacros(sql_->Text(), [this](std::string_view name) -> std::optional<std::string> {
        const TMacro* m = macros_.FindMacro(name);
        if (!m) return std::nullopt;
        // A known but inactive macro expands to nothing; nullopt leaves an unknown name to
        // ExpandMacros.
        return m->Active() ? m->Value() : std::string();
    });
    const std::vector<std::string> detail = DetailNames();
    if (MasterSource() && !detail.empty()) {
        const std::vector<std::string> master = MasterNames();
        std::string cond;
        // Fields pair by position and the longer list's extras are ignored: DetailFields
        // "DEPT_ID;KIND" with MasterFields "ID" gives "DEPT_ID = :ID".
        for (std::size_t i = 0; i < detail.size() && i < master.size(); ++i)
            cond += (i ? " AND " : "") + detail[i] + " = :" + master[i];
        text = AddWhere(text, cond);
    }
    // The filter is bracketed so an OR inside it cannot mix with the other conditions; a blank
    // filter adds nothing.
    if (!rtl::Trim(filterSQL_).empty()) text = AddWhere(text, "(" + filterSQL_ + ")");
    return text;
}

void TOraQuery::SetFilterSQL(const std::string& condition) {
    // An unchanged condition leaves an open query open.
    if (condition == filterSQL_) return;
    Close();
    UnPrepare();
    filterSQL_ = condition;
}

TStatementKind TOraQuery::SQLType() const { return StatementKindOf(FinalSQL()); }

std::shared_ptr<const TTranslation> TOraQuery::Translation() {
    const std::string text = FinalSQL();
    // The kept translation is reused only while the final text still matches; otherwise the
    // session translates afresh and prepared_ is left as it was.
    if (prepared_ && preparedText_ == text) return prepared_;
    if (rtl::Trim(text).empty()) throw EOraError(Where(), "the query has no statement (SQL is empty)");
    return CheckSession().Translate(text, Where());
}

void TOraQuery::Prepare() {
    auto t = Translation();
    // The translation is taken first, so a text that fails leaves the previous prepared state
    // unchanged.
    preparedText_ = FinalSQL();
    prepared_ = std::move(t);
}

void TOraQuery::UnPrepare() noexcept {
    prepared_.reset();
    preparedText_.clear();
}

std::vector<rtl::Variant> TOraQuery::BindMaster() {
    std::vector<rtl::Variant> values;
    db::TDataSet* master = masterLink_.DataSet();
    if (!master) return values;
    // An inactive or empty master binds NULL to every master field.
    const bool hasRecord = master->Active() && !master->IsEmpty();
    for (const std::string& name : MasterNames()) {
        rtl::Variant v = rtl::Variant::Null();
        if (hasRecord) v = master->FieldByName(name)->GetAsVariant();
        values.push_back(v);
        // Each value is returned even when no parameter has its name, so the list has one entry
        // per master field in order, which MasterChanged compares.
        if (TOraParam* p = params_.FindParam(name)) p->SetValue(v);
    }
    return values;
}

void TOraQuery::MasterChanged() {
    db::TDataSet* master = masterLink_.DataSet();
    if (!Active() || !master) return;
    std::vector<rtl::Variant> now;
    const bool hasRecord = master->Active() && !master->IsEmpty();
    for (const std::string& name : MasterNames()) now.push_back(hasRecord ? master->FieldByName(name)->GetAsVariant() : rtl::Variant::Null());
    // The lists match only with the same length and each pair equal and both or neither NULL; any
    // difference closes and reopens the query with the new values.
    bool same = now.size() == lastMasterValues_.size();
    for (std::size_t i = 0; same && i < now.size(); ++i)
        same = rtl::VarCompareValue(now[i], lastMasterValues_[i]) == rtl::TVariantRelationship::vrEqual &&
               now[i].IsClear() == lastMasterValues_[i].IsClear();
    if (same) return;
    Close();
    Open();
}

TOraDataSet::TCursor TOraQuery::OpenCursor() {
    TOraSession& s = CheckSession();
    auto t = Translation();
    // Only a select gives a cursor; other statements, blocks and transaction statements go through
    // ExecSQL.
    if (t->Kind != TStatementKind::Select)
        throw EOraError(Where(), "the statement gives no rows to open (it is not a query); use ExecSQL");
    // The bound values are kept so MasterChanged can tell whether a move of the master needs a
    // reopen.
    lastMasterValues_ = BindMaster();
    TCursor c;
    s.Connection();  // a session that cannot connect says so in its own name
    try {
        c.Statement = s.PrepareBound(*t, params_);
    } catch (const EOraError& e) {
        // An engine error is raised again under the query's name, keeping its message and code.
        throw EOraError(Where(), e.EngineMessage(), e.ErrorCode());
    }
    c.Hints = t->Columns;
    return c;
}

void TOraQuery::ExecSQL() {
    TOraSession& s = CheckSession();
    Translation();  // a text the translator does not understand fails before anything runs
    // Fills the master parameters before the statement runs; the returned values are not kept
    // here.
    BindMaster();
    rowsAffected_ = s.ExecSQL(FinalSQL(), params_, Where());
}

void TOraQuery::Execute() {
    if (IsQuery()) Open();
    else ExecSQL();
}

void TOraQuery::RunChange(const rtl::TStringList& statement, const char* what, db::TRecordStore::Row oldRow, bool hasOld,
                          bool hasNew) {
    const std::string text = statement.Text();
    if (rtl::Trim(text).empty())
        throw EOraError(Where(), std::string("the query has no ") + what +
                                     " statement; set LocalUpdate to keep changes in the data set only");
    TOraParams values;
    values.SetOwnerName(Where());
    for (const std::string& name : ParamNames(text)) {
        TOraParam& p = values.CreateParam(TOraDataType::Unknown, name, TParamType::ptInput);
        // A name like OLD_SALARY reads field SALARY from the row as read; the bare name OLD_ is
        // treated as a field name.
        const bool old = name.size() > 4 && rtl::SameText(name.substr(0, 4), "OLD_");
        const std::string fieldName = old ? name.substr(4) : name;
        db::TField* f = FindField(fieldName);
        // A name that is no field takes the query's parameter of that name, or stays an unset
        // input when there is none.
        if (!f) {
            if (const TOraParam* q = params_.FindParam(name)) p.Assign(*q);
            continue;
        }
        // For a delete (hasNew false) every field name takes the old value; for an insert (hasOld
        // false) OLD_ names bind NULL.
        if (old || !hasNew) p.SetValue(hasOld ? RowValue(*f, oldRow) : rtl::Variant::Null());
        else p.SetValue(f->GetAsVariant());
    }
    rowsAffected_ = CheckSession().ExecSQL(text, values, Where());
}

// Base checks run first; a negative row is a new record and goes to SQLInsert, otherwise the row
// index supplies the old values for SQLUpdate.
void TOraQuery::CheckPostRecord(std::int64_t row) {
    TOraDataSet::CheckPostRecord(row);
    if (localUpdate_) return;
    if (row < 0) RunChange(*sqlInsert_, "insert", 0, false, true);
    else RunChange(*sqlUpdate_, "update", static_cast<db::TRecordStore::Row>(row), true, true);
}

void TOraQuery::RecordDeleting(db::TRecordStore::Row row) {
    if (ReadOnly()) throw EOraError(Where(), "the data set is read-only");
    // The server delete runs before the base removes the row, so a failing delete never reaches
    // the base call and the record stays.
    if (!localUpdate_) RunChange(*sqlDelete_, "delete", row, true, false);
    TOraDataSet::RecordDeleting(row);
}

void TOraQuery::RefreshRecord() {
    if (!Active() || IsEmpty()) throw EOraError(Where(), "there is no record to refresh");
    CheckBrowseMode();
    std::string cond = rtl::Trim(sqlRefresh_->Text());
    if (cond.empty()) throw EOraError(Where(), "the query has no refresh condition (SQLRefresh is empty)");
    // A leading WHERE, in any case, is dropped so only the condition goes to AddWhere: "WHERE ID =
    // :ID" becomes "ID = :ID".
    if (cond.size() >= 5 && rtl::SameText(cond.substr(0, 5), "WHERE")) cond = rtl::Trim(cond.substr(5));
    // The ORDER BY is removed before the condition is added, and this text is translated by the
    // session directly, not through the query's prepared translation.
    const std::string text = AddWhere(ora::SetOrderBy(FinalSQL(), ""), cond);
    TOraSession& s = CheckSession();
    auto t = s.Translate(text, Where());
    TOraParams values;
    values.SetOwnerName(Where());
    // Each bind is filled from the current record's field of that name, then from the query's
    // parameters; a name found in neither stays unset.
    for (const std::string& name : t->Binds) {
        TOraParam& p = values.CreateParam(TOraDataType::Unknown, name, TParamType::ptInput);
        if (db::TField* f = FindField(name)) p.SetValue(f->GetAsVariant());
        else if (const TOraParam* q = params_.FindParam(name)) p.Assign(*q);
    }
    auto st = s.PrepareBound(*t, values);
    // Only the first row is read into the current record.
    if (!st->Step()) throw EOraError(Where(), "the record is no longer on the server (refresh found no row)");
    RefreshRowFrom(*st, *CurrentRow());
    DataEvent(db::TDataEvent::deRecordChange);
}

std::string TOraQuery::GetOrderBy() const { return ora::GetOrderBy(sql_->Text()); }

// Setting the text fires OnChange, so the query closes and its macros and parameters are rebuilt.
void TOraQuery::SetOrderBy(const std::string& fields) { sql_->SetText(ora::SetOrderBy(sql_->Text(), fields)); }

}  // namespace ora
