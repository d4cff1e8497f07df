#pragma once

namespace Velmora::Runtime {

// How long an instance made by the container lives.
enum class ServiceLifetime {
    Singleton,  // one instance for the root provider and all its scopes
    Scoped,     // one instance per scope; the root provider counts as a scope of its own
    Transient,  // a new instance per resolution, owned by whoever resolved it
};

}  // namespace Velmora::Runtime
