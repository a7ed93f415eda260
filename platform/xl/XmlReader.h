// Reading an XML part through expat: the handler sees each element's start (name
// without its namespace prefix, and its attributes), its text and its end.
#pragma once

#include <string>
#include <string_view>

namespace xl {

class TXmlHandler {
public:
    virtual ~TXmlHandler() = default;
    // attrs: expat's name/value array, ended by a null name.
    virtual void StartElement(std::string_view name, const char** attrs) = 0;
    virtual void EndElement(std::string_view name) = 0;
    virtual void Characters(std::string_view) {}
};

// Parses the text; a malformed part raises rtl::EConvertError "\"file\" is not a
// workbook: part …: <expat's reason> at line N".
void ParseXml(const std::string& text, TXmlHandler& handler, const std::string& file, const std::string& part);

// The value of an attribute (matched without its namespace prefix), or nullptr.
const char* XmlAttr(const char** attrs, std::string_view name);

}  // namespace xl
