/*
 * Holds bind parameters and macros in lists of owned entries searched by name without regard to
 * case, with errors naming the list's owner. A parameter with no data type takes one from the
 * first value it gets, and the typed setters fix the type before storing. Rebuild moves kept
 * entries into a new list in the given order, so their values survive. Macro values are raw
 * statement text that the string setter quotes.
 */
#include "ora/OraParams.h"

#include "ora/OraDialect.h"
#include "ora/OraError.h"

#include "rtl/Strings.h"

namespace ora {

void TOraParam::SetValue(const rtl::Variant& value) {
    value_ = value;
    bound_ = true;
    // Inference runs only while the type is Unknown and the value is not clear; the first matching
    // test wins, and a value matching none stays Unknown.
    if (dataType_ != TOraDataType::Unknown || value.IsClear()) return;
    if (value.IsString()) dataType_ = TOraDataType::String;
    else if (value.VarType() == rtl::varDate) dataType_ = TOraDataType::Date;
    else if (value.VarType() == rtl::varBoolean) dataType_ = TOraDataType::Boolean;
    else if (value.IsOrdinal()) dataType_ = TOraDataType::Integer;
    else if (value.IsFloat()) dataType_ = TOraDataType::Float;
}

void TOraParam::Clear() {
    value_ = rtl::Variant::Null();
    object_.reset();
    cursor_.reset();
    // A cleared parameter still counts as given, with a null value; its type and direction stay.
    bound_ = true;
}

void TOraParam::SetAsString(const std::string& v) {
    // Setting the type first makes SetValue skip its inference.
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::String;
    SetValue(rtl::Variant(v));
}
// A clear value reads as zero here, as 0.0, day 0 and false do in the readers below, instead of
// being converted.
int TOraParam::AsInteger() const { return value_.IsClear() ? 0 : value_.AsInteger(); }
void TOraParam::SetAsInteger(long long v) {
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::Integer;
    SetValue(rtl::Variant(v));
}
double TOraParam::AsFloat() const { return value_.IsClear() ? 0.0 : value_.AsDouble(); }
void TOraParam::SetAsFloat(double v) {
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::Float;
    SetValue(rtl::Variant(v));
}
rtl::TDateTime TOraParam::AsDateTime() const { return value_.IsClear() ? rtl::TDateTime(0.0) : value_.AsDateTime(); }
void TOraParam::SetAsDateTime(rtl::TDateTime v) {
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::Date;
    SetValue(rtl::Variant(v));
}
bool TOraParam::AsBoolean() const { return !value_.IsClear() && value_.AsBoolean(); }
void TOraParam::SetAsBoolean(bool v) {
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::Boolean;
    SetValue(rtl::Variant(v));
}
// Object and cursor are kept beside value_, which is left as is; IsNull looks at all three.
void TOraParam::SetAsObject(TOraObjectPtr object) {
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::Object;
    object_ = std::move(object);
    bound_ = true;
}
void TOraParam::SetAsCursor(std::shared_ptr<TCursorResult> cursor) {
    if (dataType_ == TOraDataType::Unknown) dataType_ = TOraDataType::Cursor;
    cursor_ = std::move(cursor);
    bound_ = true;
}
// Everything but the name is copied, including whether a value was bound.
void TOraParam::Assign(const TOraParam& other) {
    dataType_ = other.dataType_;
    paramType_ = other.paramType_;
    value_ = other.value_;
    object_ = other.object_;
    cursor_ = other.cursor_;
    bound_ = other.bound_;
}

TOraParam& TOraParams::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EOraError(owner_, "parameter index " + std::to_string(index) + " out of bounds");
    return *items_[static_cast<std::size_t>(index)];
}

TOraParam* TOraParams::FindParam(std::string_view name) const {
    for (const auto& p : items_)
        if (rtl::SameText(p->Name(), name)) return p.get();
    return nullptr;
}

TOraParam& TOraParams::ParamByName(std::string_view name) const {
    TOraParam* p = FindParam(name);
    if (!p) throw EOraError(owner_, "Parameter '" + std::string(name) + "' not found");
    return *p;
}

TOraParam& TOraParams::CreateParam(TOraDataType type, const std::string& name, TParamType paramType) {
    items_.push_back(std::make_unique<TOraParam>(name, type, paramType));
    return *items_.back();
}

void TOraParams::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TOraParam>> next;
    for (const std::string& n : names) {
        // Moved-from slots are null, so a name repeated in names matches its parameter once:
        // {"A","a"} with A existing keeps A, then adds a fresh Unknown input a.
        auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p && rtl::SameText(p->Name(), n); });
        if (it != items_.end()) next.push_back(std::move(*it));
        else next.push_back(std::make_unique<TOraParam>(n, TOraDataType::Unknown, TParamType::ptInput));
    }
    // Parameters whose names are not listed are destroyed here.
    items_ = std::move(next);
}

void TOraParams::AssignValues(const TOraParams& other) {
    // Type and direction are copied along with the value; parameters on only one side are left
    // alone.
    for (const auto& p : other.items_)
        if (TOraParam* mine = FindParam(p->Name())) mine->Assign(*p);
}

std::string TMacro::AsString() const {
    const std::string v = rtl::Trim(value_);
    // Only a trimmed value quoted at both ends is dequoted: 'it''s' reads as it's; anything else
    // comes back untrimmed.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return rtl::AnsiDequotedStr(v, '\'');
    return value_;
}

void TMacro::SetAsString(const std::string& v) { value_ = rtl::QuotedStr(v); }

// The macro gets Oracle's number text, without trailing zeros.
void TMacro::SetAsFloat(double v) { value_ = OraNumberText(v); }

TMacro& TMacros::Items(int index) const {
    if (index < 0 || index >= Count()) throw EOraError(owner_, "macro index " + std::to_string(index) + " out of bounds");
    return *items_[static_cast<std::size_t>(index)];
}

TMacro* TMacros::FindMacro(std::string_view name) const {
    for (const auto& m : items_)
        if (rtl::SameText(m->Name(), name)) return m.get();
    return nullptr;
}

TMacro& TMacros::MacroByName(std::string_view name) const {
    TMacro* m = FindMacro(name);
    if (!m) throw EOraError(owner_, "Macro '" + std::string(name) + "' not found");
    return *m;
}

void TMacros::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TMacro>> next;
    for (const std::string& n : names) {
        // As for parameters, the null check keeps a repeated name from taking the same macro
        // twice.
        auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& m) { return m && rtl::SameText(m->Name(), n); });
        if (it != items_.end()) next.push_back(std::move(*it));
        else next.push_back(std::make_unique<TMacro>(n));
    }
    items_ = std::move(next);
}

}  // namespace ora
