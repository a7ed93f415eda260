// The parameters of the server-side settings as the parameter module hands them out: a
// named value with its type (the parameter table's S text, I integer, B Boolean 0/1, F
// number), read as text, number or Boolean.
#pragma once

#include "rtl/Variant.h"

#include <memory>
#include <string>
#include <vector>

class TDMParam {
public:
    TDMParam(std::string name, char dataType, rtl::Variant value, std::string description);

    const std::string& Name() const noexcept { return name_; }
    // 'S', 'I', 'B' or 'F'.
    char DataType() const noexcept { return dataType_; }
    const std::string& Description() const noexcept { return description_; }
    bool IsNull() const noexcept { return value_.IsClear(); }
    const rtl::Variant& Value() const noexcept { return value_; }
    void SetValue(const rtl::Variant& value) { value_ = value; }

    // "" for a null value.
    std::string AsString() const;
    // 0 for a null value; raises rtl::EConvertError naming the parameter and its text
    // when the text is no whole number.
    long long AsInteger() const;
    // False for a null value, "0", "False" or "N" (any case); True for other texts.
    bool AsBoolean() const;
    // 0 for a null value; raises rtl::EConvertError naming the parameter and its text
    // when the text is no number ("." or "," as the separator).
    double AsFloat() const;

private:
    std::string name_;
    char dataType_;
    rtl::Variant value_;
    std::string description_;
};

class TDMParams {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TDMParam& Items(int index) const;
    // The parameter of that name (case ignored), or nullptr.
    TDMParam* FindParam(const std::string& name) const;
    TDMParam& Add(std::string name, char dataType, rtl::Variant value, std::string description);
    void Clear() noexcept { items_.clear(); }

private:
    std::vector<std::unique_ptr<TDMParam>> items_;
};
