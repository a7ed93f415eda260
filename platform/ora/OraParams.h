// Parameters (:NAME binds of a query, the arguments of a server procedure) and macros
// (&NAME, text put into a query's statement before it runs). Both are found by name
// without regard to case.
#pragma once

#include "ora/OraTypes.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ora {

struct TCursorResult;

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TOraParam {
public:
    TOraParam(std::string name, TOraDataType type, TParamType paramType)
        : name_(std::move(name)), dataType_(type), paramType_(paramType) {}

    const std::string& Name() const noexcept { return name_; }
    TOraDataType DataType() const noexcept { return dataType_; }
    void SetDataType(TOraDataType type) noexcept { dataType_ = type; }
    TParamType ParamType() const noexcept { return paramType_; }
    void SetParamType(TParamType type) noexcept { paramType_ = type; }
    // Whether a value was given (a parameter never given is passed as NULL).
    bool Bound() const noexcept { return bound_; }

    const rtl::Variant& Value() const noexcept { return value_; }
    // Sets the value; a parameter without a data type takes the value's.
    void SetValue(const rtl::Variant& value);
    bool IsNull() const noexcept { return value_.IsClear() && !object_ && !cursor_; }
    void Clear();

    std::string AsString() const { return value_.IsClear() ? std::string() : value_.AsString(); }
    void SetAsString(const std::string& v);
    int AsInteger() const;
    void SetAsInteger(long long v);
    double AsFloat() const;
    void SetAsFloat(double v);
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);

    // Object parameters: the object (shared, so a caller's object can be passed as it is).
    const TOraObjectPtr& AsObject() const noexcept { return object_; }
    void SetAsObject(TOraObjectPtr object);
    // Cursor parameters: the rows a server procedure handed back.
    const std::shared_ptr<TCursorResult>& AsCursor() const noexcept { return cursor_; }
    void SetAsCursor(std::shared_ptr<TCursorResult> cursor);

    // Copies type, direction and value.
    void Assign(const TOraParam& other);

private:
    std::string name_;
    TOraDataType dataType_;
    TParamType paramType_;
    rtl::Variant value_;
    TOraObjectPtr object_;
    std::shared_ptr<TCursorResult> cursor_;
    bool bound_ = false;
};

class TOraParams {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TOraParam& Items(int index) const;
    TOraParam* FindParam(std::string_view name) const;
    // Raises EOraError "Parameter 'X' not found" (with the owner's name in front).
    TOraParam& ParamByName(std::string_view name) const;
    TOraParam& CreateParam(TOraDataType type, const std::string& name, TParamType paramType);
    void Clear() noexcept { items_.clear(); }
    // Makes the list exactly the given names, in that order, keeping each kept
    // parameter's type and value.
    void Rebuild(const std::vector<std::string>& names);
    // For each parameter of the other list with the same name here, takes its value.
    void AssignValues(const TOraParams& other);
    void SetOwnerName(std::string name) { owner_ = std::move(name); }

private:
    std::vector<std::unique_ptr<TOraParam>> items_;
    std::string owner_;
};

class TMacro {
public:
    explicit TMacro(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const noexcept { return name_; }
    // The text put into the statement.
    const std::string& Value() const noexcept { return value_; }
    void SetValue(const std::string& v) { value_ = v; }
    // An inactive macro puts nothing into the statement.
    bool Active() const noexcept { return active_; }
    void SetActive(bool v) noexcept { active_ = v; }
    // As a string: set as a quoted literal ('it''s'); read back without the quotes.
    std::string AsString() const;
    void SetAsString(const std::string& v);
    void SetAsInteger(long long v) { value_ = std::to_string(v); }
    void SetAsFloat(double v);

private:
    std::string name_;
    std::string value_;
    bool active_ = true;
};

class TMacros {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TMacro& Items(int index) const;
    TMacro* FindMacro(std::string_view name) const;
    // Raises EOraError "Macro 'X' not found" (with the owner's name in front).
    TMacro& MacroByName(std::string_view name) const;
    // Makes the list exactly the given names, keeping the values of the names kept.
    void Rebuild(const std::vector<std::string>& names);
    void SetOwnerName(std::string name) { owner_ = std::move(name); }

private:
    std::vector<std::unique_ptr<TMacro>> items_;
    std::string owner_;
};

}  // namespace ora
