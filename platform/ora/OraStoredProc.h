// TOraStoredProc: a server procedure or function ("schema.package.proc",
// "schema.function", "package.proc") whose parameters are described by the server when
// it is prepared: in, out, in/out, cursor results, and a function's value as RESULT.
// Values given before preparing are kept. Opened as a data set, it runs the procedure
// and reads the rows of its first cursor parameter.
#pragma once

#include "ora/OraDataSet.h"
#include "ora/OraServer.h"

#include <string>

namespace ora {

class TOraStoredProc : public TOraDataSet {
    RTL_DECLARE_CLASS(TOraStoredProc)
public:
    explicit TOraStoredProc(vcl::TComponent* owner);

    const std::string& StoredProcName() const noexcept { return name_; }
    // A new name closes and unprepares the procedure.
    void SetStoredProcName(const std::string& name);

    // Asks the session for the procedure and describes its parameters, keeping the
    // values of those already set. Raises EOraError for a procedure that does not
    // exist, and for a parameter set here that the procedure does not have (naming both).
    void Prepare();
    void UnPrepare() noexcept { desc_ = nullptr; }
    bool Prepared() const noexcept { return desc_ != nullptr; }

    // Prepares first when needed; a name the procedure does not have fails naming both.
    TOraParam& ParamByName(std::string_view name) override;

    // Runs the procedure; its out parameters receive their values.
    void ExecProc();
    // Opens when the procedure hands back a cursor, else runs it.
    void Execute();
    // Whether one of the parameters is a cursor.
    bool HasCursorParam();

protected:
    TCursor OpenCursor() override;

private:
    std::string name_;
    const TProcedureDesc* desc_ = nullptr;
};

}  // namespace ora
