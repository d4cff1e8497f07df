#pragma once

#include <type_traits>
#include <utility>

#include <boost/describe/class.hpp>

#include "server-model/modeling/DbContextOptions.h"
#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Modeling {

// The base of a database context: the options it was opened with and the model of its type.
// A context declares its entity sets as public DbSet<T> members, describes them with
// BOOST_DESCRIBE_CLASS, and builds its model once with ContextModel.h's BuildContextModel.
class DbContext {
public:
    const Model& GetModel() const { return *model_; }
    const DbContextOptionsBase& Options() const { return options_; }

protected:
    DbContext(DbContextOptionsBase options, const Model& model)
        : options_(std::move(options)), model_(&model) {}

    // Described without members, so that contexts may list it among their described bases.
    BOOST_DESCRIBE_CLASS(DbContext, (), (), (), ())

private:
    DbContextOptionsBase options_;
    const Model* model_;
};

}  // namespace Velmora::ServerModel::Modeling
