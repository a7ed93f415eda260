// Data types of parameters, and the server's object types with their objects: an object
// type has named attributes (numbers, texts, dates, or objects of another type), a
// collection type holds elements of one object type. Server procedures receive object
// parameters as these objects (the item lists the windows send, TARRAYOBJECT of TARRAY
// of TDBITEM, for one).
#pragma once

#include "rtl/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ora {

enum class TOraDataType { Unknown, String, Integer, Float, Date, Boolean, Cursor, Object };

const char* OraDataTypeName(TOraDataType type) noexcept;

struct TOraAttribute {
    std::string Name;         // upper case
    TOraDataType Type = TOraDataType::String;
    std::string ObjectType;   // for Object: the attribute's type name (upper case, without schema)
};

struct TOraTypeDesc {
    std::string Schema, Name;  // upper case
    bool Collection = false;
    std::vector<TOraAttribute> Attributes;  // object types
    std::string ElementType;                // collection types: the element's object type name
    std::string FullName() const { return Schema + "." + Name; }
    int IndexOf(std::string_view attribute) const;
};

class TOraObject;
using TOraObjectPtr = std::shared_ptr<TOraObject>;

// A value of an object or collection type. Copies are deep (an element set from an
// object keeps the values the object had then, as the server does).
class TOraObject {
public:
    using TTypeResolver = std::function<std::shared_ptr<const TOraTypeDesc>(const std::string& name)>;
    // An object with null values; object-typed attributes get empty objects of their
    // types (found through resolve).
    TOraObject(std::shared_ptr<const TOraTypeDesc> type, const TTypeResolver& resolve);
    TOraObject(const TOraObject& other);
    TOraObject& operator=(const TOraObject& other);

    const TOraTypeDesc& Type() const noexcept { return *type_; }
    // Attributes by name (case ignored); an unknown name raises EOraError naming the
    // attribute and the type.
    rtl::Variant AttrValue(std::string_view name) const;
    void SetAttrValue(std::string_view name, const rtl::Variant& value);
    bool AttrIsNull(std::string_view name) const { return AttrValue(name).IsClear(); }
    // An object-typed attribute; made (empty) on first use.
    TOraObject& AttrObject(std::string_view name);

    // Collections.
    int Count() const noexcept { return static_cast<int>(elements_.size()); }
    const TOraObject& Element(int index) const;
    // Sets element index to a copy of the value, growing the collection as needed.
    void SetElement(int index, const TOraObject& value);
    void Clear() { elements_.clear(); }

private:
    int Attr(std::string_view name) const;
    std::shared_ptr<const TOraTypeDesc> type_;
    std::vector<rtl::Variant> values_;
    std::vector<std::unique_ptr<TOraObject>> objects_;  // per attribute, for object-typed ones
    std::vector<std::unique_ptr<TOraObject>> elements_;
};

}  // namespace ora
