// TOraQuery: a query over the session, kept as SQL lines with macros (&NAME, text put
// into the statement) and parameters (:NAME, always bound, never put into the text).
// The statement is translated from the Oracle dialect once per prepared text. A query
// reads its rows as a db data set (TOraDataSet); other statements run with ExecSQL.
//
// Edited records are posted locally with LocalUpdate; otherwise SQLInsert, SQLUpdate and
// SQLDelete carry the changes to the server (":FIELD" new values, ":OLD_FIELD" the values
// read). RefreshRecord reads the current record again through the SQLRefresh condition
// ("WHERE ID = :ID"). With a MasterSource the query follows the master's current record:
// the master's MasterFields values fill the parameters of the same names, and with
// DetailFields the condition "DETAIL = :MASTER" is added to the statement.
#pragma once

#include "db/DataSource.h"
#include "ora/OraDataSet.h"
#include "rtl/StringList.h"

#include <memory>
#include <string>

namespace ora {

class TOraQuery : public TOraDataSet {
    RTL_DECLARE_CLASS(TOraQuery)
public:
    explicit TOraQuery(vcl::TComponent* owner);

    // Changing the lines closes and unprepares the query and finds its macros and
    // parameters again (keeping the values of names that stay).
    rtl::TStringList& SQL() noexcept { return *sql_; }
    void SetSQLText(const std::string& text) { sql_->SetText(text); }

    TMacros& Macros() noexcept { return macros_; }
    TMacro& MacroByName(std::string_view name) { return macros_.MacroByName(name); }
    TMacro* FindMacro(std::string_view name) { return macros_.FindMacro(name); }

    // The statement as it runs: macros expanded (an inactive macro gives nothing), the
    // master condition added.
    std::string FinalSQL() const;
    TStatementKind SQLType() const;
    bool IsQuery() const { return SQLType() == TStatementKind::Select; }
    bool IsPLSQL() const { return SQLType() == TStatementKind::Block; }

    // Translates the final statement and keeps the translation; raises EOraError naming
    // the query and the construct when the text is not understood.
    void Prepare();
    void UnPrepare() noexcept;
    bool Prepared() const noexcept { return static_cast<bool>(prepared_); }

    // Runs a statement that gives no rows (a query's rows are not read); RowsAffected.
    void ExecSQL();
    // Opens a query, runs any other statement.
    void Execute();
    // Reads the current record again (SQLRefresh); raises EOraError when it is gone.
    void RefreshRecord();

    bool LocalUpdate() const noexcept { return localUpdate_; }
    void SetLocalUpdate(bool v) noexcept { localUpdate_ = v; }
    rtl::TStringList& SQLInsert() noexcept { return *sqlInsert_; }
    rtl::TStringList& SQLUpdate() noexcept { return *sqlUpdate_; }
    rtl::TStringList& SQLDelete() noexcept { return *sqlDelete_; }
    rtl::TStringList& SQLRefresh() noexcept { return *sqlRefresh_; }

    db::TDataSource* MasterSource() const noexcept { return masterLink_.DataSource(); }
    void SetMasterSource(db::TDataSource* source);
    const std::string& MasterFields() const noexcept { return masterFields_; }
    void SetMasterFields(const std::string& v);
    const std::string& DetailFields() const noexcept { return detailFields_; }
    void SetDetailFields(const std::string& v);

    // The ORDER BY clause of the lines (without ORDER BY), and its replacement (removed
    // for an empty list).
    std::string GetOrderBy() const;
    void SetOrderBy(const std::string& fields);
    // The server-side filter: a condition added to the statement's WHERE clause (empty:
    // none). Changing it closes and unprepares the query; it applies at the next open.
    const std::string& FilterSQL() const noexcept { return filterSQL_; }
    void SetFilterSQL(const std::string& condition);

protected:
    ~TOraQuery() override;
    TCursor OpenCursor() override;
    void CheckPostRecord(std::int64_t row) override;
    void RecordDeleting(db::TRecordStore::Row row) override;

private:
    class TMasterLink : public db::TDataLink {
    public:
        explicit TMasterLink(TOraQuery& owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override { owner_.MasterChanged(); }
        void DataSetChanged() override { owner_.MasterChanged(); }
        void DataSetScrolled(int) override { owner_.MasterChanged(); }

    private:
        TOraQuery& owner_;
    };

    void SQLChanged(rtl::TObject* sender);
    void MasterChanged();
    std::vector<std::string> MasterNames() const;
    std::vector<std::string> DetailNames() const;
    // Fills the master parameters from the master's current record; answers the values.
    std::vector<rtl::Variant> BindMaster();
    std::shared_ptr<const TTranslation> Translation();
    void RunChange(const rtl::TStringList& statement, const char* what, db::TRecordStore::Row oldRow, bool hasOld,
                   bool hasNew);

    std::unique_ptr<rtl::TStringList> sql_, sqlInsert_, sqlUpdate_, sqlDelete_, sqlRefresh_;
    TMacros macros_;
    std::shared_ptr<const TTranslation> prepared_;
    std::string preparedText_;
    bool localUpdate_ = false;
    TMasterLink masterLink_;
    std::string masterFields_, detailFields_;
    std::string filterSQL_;
    std::vector<rtl::Variant> lastMasterValues_;
};

}  // namespace ora
