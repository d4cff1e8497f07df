#pragma once

#include <string>
#include <string_view>

namespace Velmora::ServerModel::Modeling {

class ModelBuilder;

// Configures the primary key of one entity type.
class KeyBuilder {
public:
    KeyBuilder(ModelBuilder& builder, std::string entity);

    KeyBuilder& HasName(std::string_view constraintName);

private:
    ModelBuilder& builder_;
    std::string entity_;
};

}  // namespace Velmora::ServerModel::Modeling
