#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server-model/modeling/ConstantValue.h"
#include "server-model/modeling/SqlFragment.h"
#include "server-model/modeling/ValueGeneration.h"

namespace Velmora::ServerModel::Modeling {

class ModelBuilder;
struct Property;

// Configures the column of one property.
class PropertyBuilder {
public:
    PropertyBuilder(ModelBuilder& builder, std::string entity, std::string property);

    PropertyBuilder& IsRequired(bool required = true);
    PropertyBuilder& HasMaxLength(int maxLength);
    PropertyBuilder& HasColumnType(SqlFragment columnType);
    PropertyBuilder& HasColumnName(std::string_view column);
    PropertyBuilder& HasPrecision(int precision, int scale);

    // A constant default; its type must suit the property (ModelError otherwise). With a
    // constraint name the default constraint carries it; without one the database names it.
    PropertyBuilder& HasDefaultValue(ConstantValue value);
    PropertyBuilder& HasDefaultValue(ConstantValue value, std::string_view constraintName);
    // A text literal is a text default (it would otherwise convert to bool). Arrays only: a
    // pointer overload would also catch the literal 0.
    template <std::size_t N>
    PropertyBuilder& HasDefaultValue(const char (&text)[N]) {
        return HasDefaultValue(ConstantValue(std::string(text, N - 1)));
    }
    template <std::size_t N>
    PropertyBuilder& HasDefaultValue(const char (&text)[N], std::string_view constraintName) {
        return HasDefaultValue(ConstantValue(std::string(text, N - 1)), constraintName);
    }
    PropertyBuilder& HasDefaultValueSql(SqlFragment sql);
    PropertyBuilder& HasDefaultValueSql(SqlFragment sql, std::string_view constraintName);

    PropertyBuilder& ValueGeneratedNever();
    PropertyBuilder& ValueGeneratedOnAdd();
    PropertyBuilder& ValueGeneratedOnAddOrUpdate();
    PropertyBuilder& UseIdentityColumn(std::int64_t seed = 1, std::int32_t increment = 1);

    PropertyBuilder& IsConcurrencyToken(bool concurrencyToken = true);
    // A row version: set by the database on every insert and update, and a concurrency token.
    PropertyBuilder& IsRowVersion();

private:
    Property& Target();
    void SetDefault(ConstantValue value);
    void SetGeneration(ValueGeneration generation);

    ModelBuilder& builder_;
    std::string entity_;
    std::string property_;
};

}  // namespace Velmora::ServerModel::Modeling
