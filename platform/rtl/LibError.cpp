/*
 * Turns the exception being handled into a class name and a message, and turns such a pair back
 * into an exception of the matching class.
 */
#include "rtl/LibError.h"

#include "rtl/Exceptions.h"

namespace rtl {

void CatchLibError(TLibError* error) noexcept {
    if (!error) return;
    try {
        // Rethrowing the current exception sorts it by type. Outside a catch there is no current
        // exception, and the program terminates.
        throw;
    } catch (const Exception& e) {
        *error = TLibError{e.ClassName(), e.Message()};
    } catch (const std::exception& e) {
        *error = TLibError{"Exception", e.what()};
    } catch (...) {
        *error = TLibError{"Exception", "unknown error"};
    }
}

void RaiseLibError(const TLibError& e) {
    const std::string& c = e.ClassName;
    if (c == "EAbort") throw EAbort(e.Message);
    if (c == "ETerminated") throw ETerminated(e.Message);
    if (c == "EConvertError") throw EConvertError(e.Message);
    if (c == "EInOutError") throw EInOutError(e.Message);
    if (c == "EListError") throw EListError(e.Message);
    if (c == "EInvalidOperation") throw EInvalidOperation(e.Message);
    // The system error code is not carried across, so the error is raised with 0.
    if (c == "EOSError") throw EOSError(e.Message, 0);
    if (c == "EAssertionFailed") {
        EAssertionFailed a(e.Message, "", 0);
        a.SetMessage(e.Message);
        throw a;
    }
    // An empty class name is raised as a plain Exception.
    if (c == "Exception" || c.empty()) throw Exception(e.Message);
    // Any other class keeps its name, so code that tells errors apart by name still can.
    class ENamed : public Exception {
    public:
        ENamed(std::string name, std::string message) : Exception(std::move(message)), name_(std::move(name)) {}
        const char* ClassName() const noexcept override { return name_.c_str(); }

    private:
        std::string name_;
    };
    throw ENamed(c, e.Message);
}

}  // namespace rtl
