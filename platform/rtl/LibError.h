// Errors across the entry points of the outside libraries (the form library, the
// parameter library): no exception may leave a library, so an entry point catches what
// its body raised and hands it back as a class name and a text; the caller raises it
// again, so its users see the error as if the call had been a plain one.
#pragma once

#include <exception>
#include <string>

namespace rtl {
class Exception;
}

struct TLibError {
    std::string ClassName;
    std::string Message;
};

namespace rtl {

// Fills `error` (when given) from the exception being handled. Call only inside a catch.
void CatchLibError(TLibError* error) noexcept;

// Runs an entry point's body: true when it returned, false with `error` filled when it
// raised.
template <class Body>
bool GuardLibCall(TLibError* error, Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (...) {
        CatchLibError(error);
    }
    return false;
}

// Raises the error an outside library handed back: the runtime's own class when it is
// one of them, else an error that keeps the class name, so code that tells errors apart
// by name (the user break) still can.
[[noreturn]] void RaiseLibError(const TLibError& error);

}  // namespace rtl
