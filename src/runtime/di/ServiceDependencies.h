#pragma once

namespace Velmora::Runtime {

// Declares the constructor parameters of a class that the container builds by type:
//
//     class DataTransferService {
//     public:
//         using Dependencies = ServiceDependencies<IAppStorage, ILocalizationService>;
//         DataTransferService(std::shared_ptr<IAppStorage>, std::shared_ptr<ILocalizationService>);
//     };
//
// Each listed service is resolved as required, left to right, and passed as std::shared_ptr.
template <class... TServices>
struct ServiceDependencies {};

}  // namespace Velmora::Runtime
