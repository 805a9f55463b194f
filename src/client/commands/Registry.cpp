/*
 * Holds the program's single registry as a function-local static, created on first use.
 */
#include "Registry.h"

namespace commands {

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace commands
