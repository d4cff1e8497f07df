/*
 * Builds the message for each kind of resolution failure and returns the exception, leaving the
 * throw to the caller.
 */
#include "runtime/di/ServiceResolutionException.h"

namespace Velmora::Runtime {

namespace {

// Copies the view into the message, so the exception does not depend on the caller's string.
std::string Quoted(std::string_view typeName) {
    return "'" + std::string(typeName) + "'";
}

}  // namespace

ServiceResolutionException ServiceResolutionException::NotRegistered(std::string_view typeName) {
    return ServiceResolutionException("No service for type " + Quoted(typeName) +
                                      " has been registered.");
}

ServiceResolutionException ServiceResolutionException::NullInstance(std::string_view typeName) {
    return ServiceResolutionException("The factory registered for type " + Quoted(typeName) +
                                      " returned no instance.");
}

// The provider passes the implementation name here, so the message names the class being created,
// which may differ from the service type requested.
ServiceResolutionException ServiceResolutionException::CircularDependency(
    std::string_view typeName) {
    return ServiceResolutionException("A circular dependency was detected while creating " +
                                      Quoted(typeName) + ".");
}

// The name may be a service type, an implementation or ServiceScope, depending on which check
// failed.
ServiceResolutionException ServiceResolutionException::Disposed(std::string_view typeName) {
    return ServiceResolutionException("Cannot resolve " + Quoted(typeName) +
                                      ": the service provider has been disposed.");
}

}  // namespace Velmora::Runtime
