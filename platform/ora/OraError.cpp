/*
 * Builds the error's message from where and the engine text, keeping both and the code separately.
 */
#include "ora/OraError.h"

namespace ora {

EOraError::EOraError(std::string where, std::string engineMessage, int code)
    : db::EDatabaseError(where.empty() ? engineMessage : where + ": " + engineMessage),
      where_(std::move(where)),
      engineMessage_(std::move(engineMessage)),
      code_(code) {}

}  // namespace ora
