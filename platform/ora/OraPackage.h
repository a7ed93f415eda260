// TOraPackage: a server package ("schema.PACKAGE"): its variables read by name, and its
// procedures and functions called with positional arguments.
#pragma once

#include "ora/OraParams.h"
#include "vcl/Component.h"

#include <string>
#include <vector>

namespace ora {

class TOraSession;

class TOraPackage : public vcl::TComponent {
    RTL_DECLARE_CLASS(TOraPackage)
public:
    // Takes the default session.
    explicit TOraPackage(vcl::TComponent* owner);

    TOraSession* Session() const noexcept { return session_; }
    void SetSession(TOraSession* session);
    const std::string& PackageName() const noexcept { return packageName_; }
    void SetPackageName(const std::string& name) { packageName_ = name; }

    // A package variable; raises EOraError naming the package and the variable when the
    // package has none of that name.
    rtl::Variant GetVariable(const std::string& name);
    // Calls PACKAGE.name with the arguments in order: answers a function's value, or for
    // a procedure the value of its first out parameter (null when it has none). The
    // parameters of the last call stay readable in LastParams.
    rtl::Variant ExecProc(const std::string& name, const std::vector<rtl::Variant>& args = {});
    const TOraParams& LastParams() const noexcept { return lastParams_; }

protected:
    ~TOraPackage() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    std::string Where() const;
    TOraSession* session_ = nullptr;
    std::string packageName_;
    TOraParams lastParams_;
};

}  // namespace ora
