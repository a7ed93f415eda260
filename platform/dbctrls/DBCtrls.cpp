/*
 * Implements the field data link and the data-aware memo that uses it. The link's data-link
 * callbacks (activation, layout, record, editing) look the field up again by name or re-check
 * editing, clear the pending-change flag and raise OnDataChange, OnEditingChange or
 * OnActiveChange. The memo answers OnDataChange by loading the field's text and OnUpdateData by
 * writing its own text back into the field. A keystroke first puts the data set into edit mode
 * through the link, Change marks the link modified, and leaving the control writes the pending
 * change through UpdateRecord.
 */
#include "dbctrls/DBCtrls.h"

#include "vcl/UserInterface.h"

namespace db {

RTL_DEFINE_CLASS(TDBMemo, vcl::TMemo)

// ------------------------------------------------------------------ field data link

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    // Without an active data set or without a name the field is nullptr, so CanModify fails and
    // the memo shows an empty text.
    field_ = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
    modified_ = false;
    if (OnDataChange) OnDataChange(nullptr);
}

bool TFieldDataLink::CanModify() const {
    return field_ && !field_->ReadOnly() && DataSource() && DataSource()->AutoEdit();
}

bool TFieldDataLink::Edit() {
    // Returns editing_ as it stands after the call; this method never sets it, only EditingChanged
    // does.
    if (!editing_ && CanModify()) DataSource()->Edit();
    return editing_;
}

void TFieldDataLink::UpdateRecord() {
    if (!modified_) return;
    if (OnUpdateData) OnUpdateData(nullptr);
    modified_ = false;
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange(nullptr);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(nullptr);
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A nullptr field means the whole record changed; a change to another field leaves this
    // control's pending edit alone.
    if (field && field != field_) return;
    modified_ = false;
    if (OnDataChange) OnDataChange(nullptr);
}

void TFieldDataLink::EditingChanged() {
    const bool editing = DataSet() && (DataSet()->State() == TDataSetState::dsEdit || DataSet()->State() == TDataSetState::dsInsert) &&
                         CanModify();
    if (editing == editing_) return;
    editing_ = editing;
    modified_ = false;
    if (OnEditingChange) OnEditingChange(nullptr);
}

void TFieldDataLink::UpdateData() { UpdateRecord(); }

// ------------------------------------------------------------------ memo

TDBMemo::TDBMemo(vcl::TComponent* owner) : vcl::TMemo(owner) {
    link_.OnDataChange = vcl::TNotifyEvent(this, &TDBMemo::DataChange);
    link_.OnUpdateData = vcl::TNotifyEvent(this, &TDBMemo::UpdateData);
}

TDBMemo::~TDBMemo() { link_.SetDataSource(nullptr); }

void TDBMemo::SetDataSource(TDataSource* source) {
    if (link_.DataSource()) link_.DataSource()->RemoveFreeNotification(this);
    link_.SetDataSource(source);
    if (source) source->FreeNotification(this);
}

void TDBMemo::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TMemo::Notification(component, operation);
    if (operation == vcl::TOperation::opRemove && component == link_.DataSource()) link_.SetDataSource(nullptr);
}

void TDBMemo::DataChange(rtl::TObject*) {
    // loading_ keeps Change from marking the link modified while the field's own value is put in;
    // the catch resets it before rethrowing, so a failing read does not leave later typing
    // unrecorded.
    loading_ = true;
    try {
        SetText(link_.Field() ? link_.Field()->GetAsString() : std::string());
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
}

void TDBMemo::UpdateData(rtl::TObject*) {
    if (link_.Field()) link_.Field()->SetAsString(Text());
}

void TDBMemo::KeyPress(char& key) {
    // A key that changes the text first puts the record into edit mode; when it cannot
    // be edited the key is refused.
    const bool edits = static_cast<unsigned char>(key) >= ' ' || key == '\b' || key == '\r';
    // Printable characters, backspace and Enter count as edits; other keys pass to the memo
    // without starting an edit.
    if (edits && !ReadOnly() && !link_.Edit()) {
        vcl::MessageBeep(0);
        key = 0;
        return;
    }
    vcl::TMemo::KeyPress(key);
}

void TDBMemo::Change() {
    if (!loading_) link_.Modified();
    vcl::TMemo::Change();
}

void TDBMemo::DoExit() {
    link_.UpdateRecord();
    vcl::TMemo::DoExit();
}

}  // namespace db
