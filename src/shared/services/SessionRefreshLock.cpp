/*
 * Creates the process-wide lock on first use; C++ makes that initialisation thread-safe.
 */
#include "shared/services/SessionRefreshLock.h"

namespace Velmora::Shared::Services {

SessionRefreshLock& SessionRefreshLock::Shared() {
    static SessionRefreshLock lock;
    return lock;
}

}  // namespace Velmora::Shared::Services
