/*
 * Calls into a server package through its session: each member name is joined as package.member,
 * resolved by the session, then read as a variable or run as a procedure. A freed session is
 * dropped through free notification, so later calls raise EOraError. ExecProc rebuilds lastParams_
 * from the procedure's description, binds the arguments and lets the session fill the list.
 */
#include "ora/OraPackage.h"

#include "ora/OraError.h"
#include "ora/OraSession.h"

#include "rtl/Strings.h"

namespace ora {

RTL_DEFINE_CLASS(TOraPackage, vcl::TComponent)

TOraPackage::TOraPackage(vcl::TComponent* owner) : vcl::TComponent(owner) { SetSession(TOraSession::DefaultSession()); }

TOraPackage::~TOraPackage() {
    if (session_) RemoveFreeNotification(session_);
}

// Clearing session_ here keeps a freed session from being used; calls then raise "the package has
// no session".
void TOraPackage::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TComponent::Notification(component, operation);
    if (operation == vcl::TOperation::opRemove && component == session_) session_ = nullptr;
}

void TOraPackage::SetSession(TOraSession* session) {
    if (session == session_) return;
    if (session_) RemoveFreeNotification(session_);
    session_ = session;
    if (session_) FreeNotification(session_);
}

std::string TOraPackage::Where() const { return Name().empty() ? packageName_ : Name(); }

rtl::Variant TOraPackage::GetVariable(const std::string& name) {
    if (!session_) throw EOraError(Where(), "the package has no session");
    session_->Connection();
    const auto [schema, object] = session_->ResolveName(packageName_ + "." + name);
    if (!session_->SchemaPrefix(schema)) throw EOraError(Where(), "the schema " + schema + " does not exist");
    const auto v = session_->FindVariable(schema, object);
    // The package part is the resolved object up to its last dot, e.g. PKG.V gives PKG.
    if (!v) throw EOraError(Where(), "the package " + schema + "." + object.substr(0, object.rfind('.')) +
                                         " has no variable " + rtl::UpperCase(name));
    return *v;
}

rtl::Variant TOraPackage::ExecProc(const std::string& name, const std::vector<rtl::Variant>& args) {
    if (!session_) throw EOraError(Where(), "the package has no session");
    session_->Connection();
    const TProcedureDesc& proc = session_->ProcedureByName(packageName_ + "." + name);
    lastParams_.Clear();
    lastParams_.SetOwnerName(proc.FullName());
    // Only parameters that are neither result nor output take arguments, in order: params (result,
    // in A, out B, in C) with {1,2} give A=1, C=2.
    std::size_t arg = 0;
    for (const TProcParamDesc& d : proc.Params) {
        TOraParam& p = lastParams_.CreateParam(d.Type, d.Name, d.Direction);
        if (d.Direction == TParamType::ptResult || d.Direction == TParamType::ptOutput) continue;
        if (arg < args.size()) p.SetValue(args[arg++]);
    }
    // Extra arguments raise before the call, with lastParams_ already rebuilt.
    if (arg < args.size())
        throw EOraError(proc.FullName(), "too many arguments (" + std::to_string(args.size()) + "; the procedure takes " +
                                             std::to_string(arg) + ")");
    session_->CallProcedure(proc, lastParams_);
    for (const TProcParamDesc& d : proc.Params)
        if (d.Direction != TParamType::ptInput) return lastParams_.ParamByName(d.Name).Value();
    return rtl::Variant::Null();
}

}  // namespace ora
