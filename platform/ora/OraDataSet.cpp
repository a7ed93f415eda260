/*
 * Reads a subclass's cursor into a db data set's record store. InternalOpen takes OpenCursor's
 * prepared statement, and StartCursor steps it once, describes fields from the first row when
 * asked, maps result columns to store columns by field name and reads the first block. FetchMore
 * and ReadRows then read further blocks from the kept statement, which is dropped as soon as the
 * cursor runs dry, so pending_ and stmt_ together say whether more rows can come. The data set
 * registers with its session and learns through Notification when that session goes away.
 */
#include "ora/OraDataSet.h"

#include "ora/OraDialect.h"
#include "ora/OraError.h"
#include "ora/OraSession.h"

#include "rtl/Strings.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace ora {

RTL_DEFINE_CLASS(TOraDataSet, db::TDataSet)

db::TFieldDef DescribeColumn(const std::string& name, const std::string& declType, const TColumnHint* hint,
                             TEngineType firstValue) {
    db::TFieldDef def;
    def.Name = name;
    const std::string t = rtl::UpperCase(rtl::Trim(declType));
    // Precision and scale come from the parenthesised part, with -1 meaning not given.
    // "NUMBER(10,2)" gives p 10 and s 2, and so a float field; "NUMBER(10)" gives s -1 and a large
    // integer field.
    int p = -1, s = -1;
    if (const std::size_t open = t.find('('); open != std::string::npos) {
        p = std::atoi(t.c_str() + open + 1);
        if (const std::size_t comma = t.find(',', open); comma != std::string::npos) s = std::atoi(t.c_str() + comma + 1);
    }
    if (!t.empty()) {
        // The tests run in this order, so a type matching an earlier test never reaches a later
        // one; a CHAR or TEXT type without a length gets size 4000.
        if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos) {
            def.DataType = db::TFieldType::ftString;
            def.Size = p > 0 ? p : 4000;
        } else if (t.find("CLOB") != std::string::npos) {
            def.DataType = db::TFieldType::ftMemo;
        } else if (t.rfind("DATE", 0) == 0 || t.rfind("TIMESTAMP", 0) == 0) {
            def.DataType = db::TFieldType::ftDateTime;
        } else if (t.find("INT") != std::string::npos) {
            def.DataType = db::TFieldType::ftInteger;
        } else if (t.rfind("NUMBER", 0) == 0 && p > 0 && s <= 0) {
            def.DataType = p <= 9 ? db::TFieldType::ftInteger : db::TFieldType::ftLargeint;
        } else if (t.find("BLOB") != std::string::npos) {
            def.DataType = db::TFieldType::ftBlob;
        } else {
            def.DataType = db::TFieldType::ftFloat;
        }
        return def;
    }
    if (hint) {
        switch (hint->Type) {
        case TValueHint::Text:
            def.DataType = db::TFieldType::ftString;
            def.Size = hint->Size > 0 ? hint->Size : 4000;
            return def;
        case TValueHint::Number: def.DataType = db::TFieldType::ftFloat; return def;
        case TValueHint::Date: def.DataType = db::TFieldType::ftDateTime; return def;
        default: break;
        }
    }
    switch (firstValue) {
    case TEngineType::Integer:
    // An integer first value still makes a float field, so fractional values in later rows keep
    // their fractions; no value at all makes a 4000-character string field.
    case TEngineType::Float: def.DataType = db::TFieldType::ftFloat; break;
    default:
        def.DataType = db::TFieldType::ftString;
        def.Size = 4000;
        break;
    }
    return def;
}

TOraDataSet::TOraDataSet(vcl::TComponent* owner) : db::TDataSet(owner) { SetSession(TOraSession::DefaultSession()); }

// The statement goes first, then the session forgets this data set.
TOraDataSet::~TOraDataSet() {
    stmt_.reset();
    if (session_) {
        session_->RemoveDataSet(this);
        session_->RemoveFreeNotification(this);
    }
}

void TOraDataSet::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    db::TDataSet::Notification(component, operation);
    // The session is being freed: the statement and the pointer are dropped so nothing later
    // reaches it.
    if (operation == vcl::TOperation::opRemove && component == session_) {
        ReleaseStatement();
        session_ = nullptr;
    }
}

void TOraDataSet::SetSession(TOraSession* session) {
    if (session == session_) return;
    if (Active()) Close();
    if (session_) {
        session_->RemoveDataSet(this);
        RemoveFreeNotification(session_);
    }
    session_ = session;
    if (session_) {
        session_->AddDataSet(this);
        // FreeNotification makes the session's destruction reach Notification above.
        FreeNotification(session_);
    }
    // A statement left from the previous session is dropped.
    ReleaseStatement();
}

TOraParam& TOraDataSet::ParamByName(std::string_view name) { return params_.ParamByName(name); }

std::string TOraDataSet::Where() const { return Name().empty() ? std::string(ClassType().ClassName()) : Name(); }

TOraSession& TOraDataSet::CheckSession() const {
    if (!session_) throw EOraError(Where(), "the data set has no session");
    return *session_;
}

void TOraDataSet::SetFetchAll(bool v) {
    fetchAll_ = v;
    if (v && Active()) FetchAllRows();
}

void TOraDataSet::FetchRemaining() {
    if (Active() && pending_) FetchAllRows();
}

void TOraDataSet::ReleaseStatement() noexcept {
    stmt_.reset();
    pending_ = false;
}

void TOraDataSet::StartCursor(TCursor cursor, bool describe) {
    stmt_ = std::move(cursor.Statement);
    // Block size 0 asks the engine for all rows when FetchAll is on.
    stmt_->SetFetchBlock(fetchAll_ ? 0 : fetchRows_);
    pending_ = false;
    try {
        // The first Step runs before describing, so DescribeColumn can see the first row's value
        // types. On failure the statement is dropped and the engine's message is rethrown under
        // the data set's name.
        pending_ = stmt_->Step();
    } catch (const EOraError& e) {
        stmt_.reset();
        throw EOraError(Where(), e.EngineMessage(), e.ErrorCode());
    }
    const int n = stmt_->ColumnCount();
    std::vector<std::string> names;
    for (int c = 0; c < n; ++c) names.push_back(rtl::UpperCase(stmt_->ColumnName(c)));
    // A refresh passes describe false: the fields stay as defined and only the stored rows are
    // cleared.
    if (describe) {
        FieldDefs().Clear();
        for (int c = 0; c < n; ++c) {
            if (FieldDefs().IndexOf(names[static_cast<std::size_t>(c)]) >= 0) continue;  // a second column of one name is not shown
            const TColumnHint* hint = nullptr;
            // Hints match the upper-cased column name; when several match, the last one wins.
            for (const TColumnHint& h : cursor.Hints)
                if (h.Name == names[static_cast<std::size_t>(c)]) hint = &h;
            const db::TFieldDef d = DescribeColumn(names[static_cast<std::size_t>(c)], stmt_->ColumnDeclType(c), hint,
                                                   pending_ ? stmt_->ColumnType(c) : TEngineType::Null);
            FieldDefs().Add(d.Name, d.DataType, d.Size, false);
        }
        DefineStore();
    } else {
        Store().Clear();
    }
    // A field with no matching result column aborts the open and drops the statement.
    try {
        map_ = MapColumns(*stmt_);
    } catch (...) {
        stmt_.reset();
        pending_ = false;
        throw;
    }
    ReadRows(fetchAll_ ? std::numeric_limits<long long>::max() : fetchRows_);
}

std::vector<TOraDataSet::TColumnMap> TOraDataSet::MapColumns(IEngineStatement& st) {
    std::vector<TColumnMap> map;
    const int n = st.ColumnCount();
    for (int i = 0; i < FieldCount(); ++i) {
        db::TField* f = Fields(i);
        // Fields whose FieldNo is not positive get no store column; StoreCol is FieldNo minus one.
        // Names compare case-insensitively, and the first matching column is used.
        if (f->FieldNo() <= 0) continue;
        int col = -1;
        for (int c = 0; c < n && col < 0; ++c)
            if (rtl::SameText(st.ColumnName(c), f->FieldName())) col = c;
        if (col < 0) throw EOraError(Where(), "Field '" + f->FieldName() + "' not found");
        const db::TFieldType t = f->DataType();
        const bool date = t == db::TFieldType::ftDate || t == db::TFieldType::ftDateTime || t == db::TFieldType::ftTime ||
                          t == db::TFieldType::ftTimeStamp;
        map.push_back(TColumnMap{col, f->FieldNo() - 1, db::ColumnKindOf(t), date});
    }
    return map;
}

void TOraDataSet::CopyRow(IEngineStatement& st, db::TRecordStore& store, db::TRecordStore::Row r,
                          const std::vector<TColumnMap>& map) {
    for (const TColumnMap& m : map) {
        const TEngineType type = st.ColumnType(m.Column);
        if (type == TEngineType::Null) {
            store.SetNull(r, m.StoreCol);
            continue;
        }
        // The store column's kind, not the engine type, decides the conversion. A Float into an
        // Int column is rounded half away from zero (2.5 gives 3), and text is parsed by atoll,
        // with non-numeric text giving 0.
        switch (m.Kind) {
        case db::TColumnKind::Int:
            if (type == TEngineType::Integer) store.SetInt(r, m.StoreCol, st.ColumnInt(m.Column));
            else if (type == TEngineType::Float) store.SetInt(r, m.StoreCol, std::llround(st.ColumnFloat(m.Column)));
            else store.SetInt(r, m.StoreCol, std::atoll(std::string(st.ColumnText(m.Column)).c_str()));
            break;
        case db::TColumnKind::Float:
            if (type == TEngineType::Integer || type == TEngineType::Float) store.SetFloat(r, m.StoreCol, st.ColumnFloat(m.Column));
            else if (!m.Date) store.SetFloat(r, m.StoreCol, std::atof(std::string(st.ColumnText(m.Column)).c_str()));
            else store.SetNull(r, m.StoreCol);
            break;
        case db::TColumnKind::Text:
            if (type == TEngineType::Text || type == TEngineType::Blob) {
                const std::string_view v = st.ColumnText(m.Column);
                if (v.empty()) store.SetNull(r, m.StoreCol);  // '' is NULL
                else store.SetText(r, m.StoreCol, v);
            } else if (type == TEngineType::Integer) {
                store.SetText(r, m.StoreCol, std::to_string(st.ColumnInt(m.Column)));
            } else {
                // A fractional value is written the Oracle way, so 2.50 becomes "2.5".
                store.SetText(r, m.StoreCol, OraNumberText(st.ColumnFloat(m.Column)));
            }
            break;
        case db::TColumnKind::Var: store.SetVar(r, m.StoreCol, st.ColumnValue(m.Column)); break;
        }
    }
}

void TOraDataSet::RefreshRowFrom(IEngineStatement& st, db::TRecordStore::Row row) {
    // The map is built afresh, because this statement's columns need not line up with the data
    // set's own cursor.
    CopyRow(st, Store(), row, MapColumns(st));
}

void TOraDataSet::ReadRows(long long count) {
    try {
        // Each pass copies the current row and then steps, so pending_ says whether the statement
        // holds an unread row.
        for (long long i = 0; i < count && pending_; ++i) {
            CopyRow(*stmt_, Store(), Store().AppendRow(), map_);
            pending_ = stmt_->Step();
        }
    } catch (const EOraError& e) {
        pending_ = false;
        stmt_.reset();
        throw EOraError(Where(), e.EngineMessage(), e.ErrorCode());
    }
    // A finished cursor lets go of its statement, and with it of its read of the database.
    if (!pending_) stmt_.reset();
}

void TOraDataSet::InternalOpen() {
    TCursor cursor = OpenCursor();
    StartCursor(std::move(cursor), true);
}

void TOraDataSet::InternalClose() {
    stmt_.reset();
    pending_ = false;
    map_.clear();
}

void TOraDataSet::InternalRefresh() {
    const int keep = RecNo();
    // The new cursor is opened before the old statement is dropped, so a failure in OpenCursor
    // leaves the old cursor in place.
    TCursor cursor = OpenCursor();
    stmt_.reset();
    StartCursor(std::move(cursor), false);
    // Read far enough to find the record the cursor was on again.
    while (static_cast<int>(Store().RowCount()) < keep && pending_) ReadRows(fetchRows_);
    Reorder();
}

bool TOraDataSet::FetchMore() {
    if (!pending_ || !stmt_) return false;
    const db::TRecordStore::Row first = Store().RowCount();
    ReadRows(fetchAll_ ? std::numeric_limits<long long>::max() : fetchRows_);
    // RowsAppended is told where the new rows start; the result is true only when this block added
    // at least one row.
    RowsAppended(first);
    if (AfterFetch) AfterFetch(this);
    return Store().RowCount() > first;
}

void TOraDataSet::CheckPostRecord(std::int64_t row) {
    // A read-only data set refuses a post before the base class checks anything.
    if (readOnly_) throw EOraError(Where(), "the data set is read-only");
    db::TDataSet::CheckPostRecord(row);
}

}  // namespace ora
