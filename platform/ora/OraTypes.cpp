/*
 * Describes server object types and holds their values. A TOraObject keeps one variant and one
 * nested object slot per attribute of its type, with the same index as TOraTypeDesc::Attributes,
 * plus an element list for collections. Attribute names are resolved through IndexOf, ignoring
 * case, and copies and element assignment duplicate whole nested trees.
 */
#include "ora/OraTypes.h"

#include "ora/OraError.h"

#include "rtl/Strings.h"

namespace ora {

const char* OraDataTypeName(TOraDataType type) noexcept {
    switch (type) {
    case TOraDataType::Unknown: return "unknown";
    case TOraDataType::String: return "string";
    case TOraDataType::Integer: return "integer";
    case TOraDataType::Float: return "number";
    case TOraDataType::Date: return "date";
    case TOraDataType::Boolean: return "boolean";
    case TOraDataType::Cursor: return "cursor";
    case TOraDataType::Object: return "object";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// Linear search with case ignored; the first match wins, and -1 means no attribute of that name.
int TOraTypeDesc::IndexOf(std::string_view attribute) const {
    for (std::size_t i = 0; i < Attributes.size(); ++i)
        if (rtl::SameText(Attributes[i].Name, attribute)) return static_cast<int>(i);
    return -1;
}

// Every attribute starts as Null, and each object-typed attribute gets its nested object at once,
// built recursively through resolve. A failing resolve therefore makes construction fail.
TOraObject::TOraObject(std::shared_ptr<const TOraTypeDesc> type, const TTypeResolver& resolve) : type_(std::move(type)) {
    values_.resize(type_->Attributes.size(), rtl::Variant::Null());
    objects_.resize(type_->Attributes.size());
    for (std::size_t i = 0; i < type_->Attributes.size(); ++i)
        if (type_->Attributes[i].Type == TOraDataType::Object)
            objects_[i] = std::make_unique<TOraObject>(resolve(type_->Attributes[i].ObjectType), resolve);
}

TOraObject::TOraObject(const TOraObject& other) : type_(other.type_), values_(other.values_) {
    objects_.resize(other.objects_.size());
    for (std::size_t i = 0; i < other.objects_.size(); ++i)
        if (other.objects_[i]) objects_[i] = std::make_unique<TOraObject>(*other.objects_[i]);
    for (const auto& e : other.elements_) elements_.push_back(std::make_unique<TOraObject>(*e));
}

TOraObject& TOraObject::operator=(const TOraObject& other) {
    if (this != &other) {
        // The copy is built before any member changes, so a throw while copying leaves this object
        // as it was. It also stays correct when other is nested inside this object.
        TOraObject copy(other);
        type_ = copy.type_;
        values_ = std::move(copy.values_);
        objects_ = std::move(copy.objects_);
        elements_ = std::move(copy.elements_);
    }
    return *this;
}

int TOraObject::Attr(std::string_view name) const {
    const int i = type_->IndexOf(name);
    if (i < 0) throw EOraError(type_->FullName(), "the type has no attribute " + std::string(name));
    return i;
}

rtl::Variant TOraObject::AttrValue(std::string_view name) const { return values_[static_cast<std::size_t>(Attr(name))]; }

void TOraObject::SetAttrValue(std::string_view name, const rtl::Variant& value) {
    const int i = Attr(name);
    // Object-typed attributes are changed only through AttrObject, so their value slots stay Null.
    if (type_->Attributes[static_cast<std::size_t>(i)].Type == TOraDataType::Object)
        throw EOraError(type_->FullName(), "the attribute " + std::string(name) + " holds an object, not a value");
    values_[static_cast<std::size_t>(i)] = value;
}

TOraObject& TOraObject::AttrObject(std::string_view name) {
    const auto i = static_cast<std::size_t>(Attr(name));
    if (type_->Attributes[i].Type != TOraDataType::Object)
        throw EOraError(type_->FullName(), "the attribute " + std::string(name) + " holds a value, not an object");
    // The slot can be empty only when it was not made at construction.
    if (!objects_[i]) throw EOraError(type_->FullName(), "the attribute " + std::string(name) + " has no object type");
    return *objects_[i];
}

const TOraObject& TOraObject::Element(int index) const {
    if (index < 0 || index >= Count())
        throw EOraError(type_->FullName(), "no element " + std::to_string(index) + " (the collection holds " +
                                               std::to_string(Count()) + ")");
    return *elements_[static_cast<std::size_t>(index)];
}

// Growth fills the gap with copies of the value. For example, with an empty collection and index
// 2, three copies are pushed, then element 2 is assigned again.
void TOraObject::SetElement(int index, const TOraObject& value) {
    if (!type_->Collection) throw EOraError(type_->FullName(), "the type is not a collection");
    if (index < 0) throw EOraError(type_->FullName(), "no element " + std::to_string(index));
    // Elements are checked only by type name, with case ignored; the schema is not compared.
    if (!rtl::SameText(value.Type().Name, type_->ElementType))
        throw EOraError(type_->FullName(), "an element of type " + value.Type().Name + " where " + type_->ElementType + " belongs");
    while (Count() <= index) elements_.push_back(std::make_unique<TOraObject>(value));
    *elements_[static_cast<std::size_t>(index)] = value;
}

}  // namespace ora
