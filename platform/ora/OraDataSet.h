// TOraDataSet: the common part of the Oracle-style data sets (queries and stored
// procedures) — a db data set whose records come from a server cursor, read in blocks
// of FetchRows as the cursor moves on (all at once with FetchAll), with parameters, the
// session it works on, and AfterFetch after every further block. Grids, filters,
// bookmarks, Locate and client data sets work on it as on any db data set; its record
// count is the number of records read so far.
//
// Field types follow the server's columns: NUMBER(p) with p ≤ 9 an integer field, other
// numbers float fields, VARCHAR2(n) string fields of size n, DATE date-time fields; a
// computed column takes the type its expression makes.
#pragma once

#include "db/DataSet.h"
#include "ora/Engine.h"
#include "ora/OraParams.h"
#include "ora/Translator.h"

#include <memory>
#include <string>
#include <vector>

namespace ora {

class TOraSession;

class TOraDataSet : public db::TDataSet {
    RTL_DECLARE_CLASS(TOraDataSet)
public:
    // Takes the default session (TOraSession::DefaultSession).
    explicit TOraDataSet(vcl::TComponent* owner);

    TOraSession* Session() const noexcept { return session_; }
    // Closes the data set when the session changes.
    void SetSession(TOraSession* session);

    TOraParams& Params() noexcept { return params_; }
    virtual TOraParam& ParamByName(std::string_view name);
    TOraParam* FindParam(std::string_view name) { return params_.FindParam(name); }

    int FetchRows() const noexcept { return fetchRows_; }
    void SetFetchRows(int v) noexcept { fetchRows_ = v < 1 ? 1 : v; }
    bool FetchAll() const noexcept { return fetchAll_; }
    // On an open data set, switching it on reads the rest at once.
    void SetFetchAll(bool v);
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool v) noexcept { readOnly_ = v; }
    bool UniDirectional() const noexcept { return uniDirectional_; }
    void SetUniDirectional(bool v) noexcept { uniDirectional_ = v; }
    // Rows changed by the last statement run.
    std::int64_t RowsAffected() const noexcept { return rowsAffected_; }

    // Whether the server cursor has rows that were not read yet.
    bool HasPendingRows() const noexcept { return pending_; }
    // Reads the rest of the open cursor (before a rollback ends it).
    void FetchRemaining();
    // Lets go of the engine statement (the session is closing).
    virtual void ReleaseStatement() noexcept;

    db::TDataSetNotifyEvent AfterFetch;

protected:
    ~TOraDataSet() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

    struct TCursor {
        std::unique_ptr<IEngineStatement> Statement;  // prepared and bound, not yet stepped
        std::vector<TColumnHint> Hints;
    };
    // The cursor to read when the data set opens or is refreshed.
    virtual TCursor OpenCursor() = 0;
    // The name errors carry.
    std::string Where() const;
    TOraSession& CheckSession() const;

    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    bool FetchMore() override;
    void CheckPostRecord(std::int64_t row) override;

    // Copies the statement's current row into the record store's row, column by field name.
    void RefreshRowFrom(IEngineStatement& statement, db::TRecordStore::Row row);

    std::int64_t rowsAffected_ = 0;
    TOraParams params_;

private:
    struct TColumnMap {
        int Column;     // result column
        int StoreCol;   // record store column
        db::TColumnKind Kind;
        bool Date;
    };
    void StartCursor(TCursor cursor, bool describe);
    void ReadRows(long long count);
    std::vector<TColumnMap> MapColumns(IEngineStatement& statement);
    static void CopyRow(IEngineStatement& statement, db::TRecordStore& store, db::TRecordStore::Row row,
                        const std::vector<TColumnMap>& map);

    TOraSession* session_ = nullptr;
    std::unique_ptr<IEngineStatement> stmt_;
    std::vector<TColumnMap> map_;
    bool pending_ = false;
    int fetchRows_ = 25;
    bool fetchAll_ = false;
    bool readOnly_ = false;
    bool uniDirectional_ = false;
};

// The field definition for a result column: its declared type, the translator's hint,
// or the first value read.
db::TFieldDef DescribeColumn(const std::string& name, const std::string& declType, const TColumnHint* hint,
                             TEngineType firstValue);

}  // namespace ora
