/*
 * Converts a parameter's stored value into text, a whole number, a Boolean or a float, and keeps
 * the parameters in a list that owns them and finds them by name. A value that is already numeric
 * converts directly. A text value is trimmed and parsed, and a text that does not parse raises an
 * error naming the parameter.
 */
#include "dbform/DMParams.h"

#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

#include <cerrno>
#include <cstdlib>

TDMParam::TDMParam(std::string name, char dataType, rtl::Variant value, std::string description)
    : name_(std::move(name)), dataType_(dataType), value_(std::move(value)), description_(std::move(description)) {}

std::string TDMParam::AsString() const { return value_.IsClear() ? std::string() : value_.AsString(); }

long long TDMParam::AsInteger() const {
    if (value_.IsClear()) return 0;
    // A numeric value is cut toward zero, so 3.9 reads as 3 and -3.9 as -3.
    if (value_.IsNumeric()) return static_cast<long long>(value_.AsDouble());
    const std::string text = rtl::Trim(value_.AsString());
    char* end = nullptr;
    // errno is cleared first so that an out-of-range text (strtoll sets ERANGE) is caught, and an
    // errno left over from earlier cannot cause a false error.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // "12abc" leaves end on 'a' and raises, and a blank text raises as well.
    if (text.empty() || *end || errno) throw rtl::EConvertError("The parameter " + name_ + " holds \"" + text + "\", not a whole number");
    return v;
}

bool TDMParam::AsBoolean() const {
    if (value_.IsClear()) return false;
    if (value_.IsNumeric()) return value_.AsDouble() != 0.0;
    const std::string text = rtl::UpperCase(rtl::Trim(value_.AsString()));
    // Only whole words match after upper-casing, so " n " reads false while "NO" reads true.
    return !(text.empty() || text == "0" || text == "FALSE" || text == "N");
}

double TDMParam::AsFloat() const {
    if (value_.IsClear()) return 0.0;
    if (value_.IsNumeric()) return value_.AsDouble();
    std::string text = rtl::Trim(value_.AsString());
    // "3,5" becomes "3.5" before strtod reads it.
    for (char& ch : text)
        if (ch == ',') ch = '.';
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end) throw rtl::EConvertError("The parameter " + name_ + " holds \"" + text + "\", not a number");
    return v;
}

TDMParam& TDMParams::Items(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *items_[static_cast<std::size_t>(index)];
}

TDMParam* TDMParams::FindParam(const std::string& name) const {
    for (const auto& p : items_)
        if (rtl::SameText(p->Name(), name)) return p.get();
    return nullptr;
}

TDMParam& TDMParams::Add(std::string name, char dataType, rtl::Variant value, std::string description) {
    // Each parameter sits on the heap, so references handed out stay valid when the vector grows.
    items_.push_back(std::make_unique<TDMParam>(std::move(name), dataType, std::move(value), std::move(description)));
    return *items_.back();
}
