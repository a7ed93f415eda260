// Binding the data-access components of a window or data module to the console's session
// and schema: the schema reaches queries through their "Shema" macro and packages and
// stored procedures through the text before the first "." of their names. A component
// whose Tag is not 0 keeps its schema.
#pragma once

#include <string>

namespace vcl {
class TComponent;
}
namespace ora {
class TOraSession;
}

// Replaces everything before the first "." of the name by the schema. A name without a
// dot raises "uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"<name>\"".
void fSetShemaName(std::string& name, const std::string& schema);

// Gives the session to every Oracle data set and package the owner owns directly.
void SetSessionOfComponents(vcl::TComponent* owner, ora::TOraSession* session);

// Applies the schema to every component the owner owns directly (fSetShemaOfComponent).
// An empty schema shows the error box "uOraFunctions.fSetShema: \r\nSchema is not define"
// and changes nothing. An error no component handles itself (a package or procedure
// name without a dot) leaves with the component's name and ": " in front, and the
// components after it are not processed.
void fSetShema(vcl::TComponent* owner, const std::string& schema);

// The rule for one component: a query's "Shema" macro takes the schema (a failure is
// shown as "Component: <name>:" and the error text); a package's name passes through
// fSetShemaName; a stored procedure whose name changes is renamed and prepared again
// with its parameter values carried over (a failure is shown under the caption
// "Conversion  of parameters"). Components with Tag ≠ 0 and other classes are left alone.
void fSetShemaOfComponent(vcl::TComponent* component, const std::string& schema);
