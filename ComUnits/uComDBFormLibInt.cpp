#include "ComUnits/uComDBFormLibInt.h"

#include "rtl/Exceptions.h"

namespace {

// An error of another module, raised again under the class name it had there.
class ELibraryError : public rtl::Exception {
public:
    ELibraryError(std::string className, std::string message)
        : rtl::Exception(std::move(message)), className_(std::move(className)) {}
    const char* ClassName() const noexcept override { return className_.c_str(); }

private:
    std::string className_;
};

}  // namespace

void RaiseLibError(const TLibError& error) { throw ELibraryError(error.ClassName, error.Message); }

rtl::IPtr<IParamDM> GetIntParamDM(ora::TOraSession* session, const std::string& schema) {
    rtl::IPtr<IParamDM> module;
    TLibError error;
    if (!_GetIntParamDM(&module, session, schema.c_str(), &error)) RaiseLibError(error);
    return module;
}
