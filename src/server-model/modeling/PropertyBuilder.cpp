/*
 * Writes the settings of one property into the model, finding it by entity and property name for
 * each change. Setters that can be given a wrong value check it first and throw ModelError before
 * they change anything. Some settings are tied together: a constant default and an SQL default
 * replace each other, and the identity and row version setters also set when the value is
 * generated.
 */
#include "server-model/modeling/PropertyBuilder.h"

#include <utility>

#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {

PropertyBuilder::PropertyBuilder(ModelBuilder& builder, std::string entity, std::string property)
    : builder_(builder), entity_(std::move(entity)), property_(std::move(property)) {}

// Fetched anew for each use, so the builder never keeps a reference into the entity's property
// list, which may grow between calls.
Property& PropertyBuilder::Target() {
    return builder_.Metadata().GetEntity(entity_).GetProperty(property_);
}

PropertyBuilder& PropertyBuilder::IsRequired(bool required) {
    Target().IsNullable = !required;
    return *this;
}

PropertyBuilder& PropertyBuilder::HasMaxLength(int maxLength) {
    if (maxLength <= 0) throw ModelError(entity_ + "." + property_ + ": a length must be positive");
    Target().MaxLength = maxLength;
    return *this;
}

PropertyBuilder& PropertyBuilder::HasColumnType(SqlFragment columnType) {
    Target().ColumnType = columnType;
    return *this;
}

PropertyBuilder& PropertyBuilder::HasColumnName(std::string_view column) {
    Target().ColumnName = column;
    return *this;
}

PropertyBuilder& PropertyBuilder::HasPrecision(int precision, int scale) {
    // Scale counts digits within the precision: (18, 2) passes, while (2, 3) throws because the
    // scale is larger.
    if (precision <= 0 || scale < 0 || scale > precision) {
        throw ModelError(entity_ + "." + property_ + ": precision and scale out of range");
    }
    auto& property = Target();
    property.Precision = precision;
    property.Scale = scale;
    return *this;
}

void PropertyBuilder::SetDefault(ConstantValue value) {
    auto& property = Target();
    // The value is checked against the kind the property has now, before either default field is
    // touched.
    if (!FitsKind(value, property.Kind)) {
        throw ModelError(entity_ + "." + property_ + ": default " + DisplayText(value) +
                         " does not suit a " + std::string(ValueKindName(property.Kind)));
    }
    property.DefaultValue = std::move(value);
    // A property has one default, so setting a constant drops an SQL expression configured
    // earlier.
    property.DefaultValueSql.reset();
}

PropertyBuilder& PropertyBuilder::HasDefaultValue(ConstantValue value) {
    SetDefault(std::move(value));
    // Clears the name left by an earlier named default; otherwise the new default would inherit
    // it.
    Target().DefaultConstraintName.reset();
    return *this;
}

PropertyBuilder& PropertyBuilder::HasDefaultValue(ConstantValue value,
                                                  std::string_view constraintName) {
    SetDefault(std::move(value));
    Target().DefaultConstraintName = std::string(constraintName);
    return *this;
}

PropertyBuilder& PropertyBuilder::HasDefaultValueSql(SqlFragment sql) {
    auto& property = Target();
    property.DefaultValueSql = sql;
    property.DefaultValue.reset();
    property.DefaultConstraintName.reset();
    return *this;
}

PropertyBuilder& PropertyBuilder::HasDefaultValueSql(SqlFragment sql,
                                                     std::string_view constraintName) {
    HasDefaultValueSql(sql);
    // The name has to be set last, because the unnamed overload called above clears it.
    Target().DefaultConstraintName = std::string(constraintName);
    return *this;
}

void PropertyBuilder::SetGeneration(ValueGeneration generation) {
    auto& property = Target();
    property.Generated = generation;
    // An identity column generates values on insert, so it cannot stay once generation is Never.
    // The other two settings leave it in place.
    if (property.Generated == ValueGeneration::Never) property.Identity.reset();
    // Never is also the field's initial value, so the field alone cannot show that it was chosen.
    // This call records the choice, whichever value was given.
    builder_.MarkGenerationConfigured(entity_, property_);
}

PropertyBuilder& PropertyBuilder::ValueGeneratedNever() {
    SetGeneration(ValueGeneration::Never);
    return *this;
}

PropertyBuilder& PropertyBuilder::ValueGeneratedOnAdd() {
    SetGeneration(ValueGeneration::OnAdd);
    return *this;
}

PropertyBuilder& PropertyBuilder::ValueGeneratedOnAddOrUpdate() {
    SetGeneration(ValueGeneration::OnAddOrUpdate);
    return *this;
}

PropertyBuilder& PropertyBuilder::UseIdentityColumn(std::int64_t seed, std::int32_t increment) {
    if (!IsIntegerKind(Target().Kind)) {
        throw ModelError(entity_ + "." + property_ + ": only an integer can be an identity column");
    }
    // Goes through SetGeneration, so the property is also marked as configured. A later
    // ValueGeneratedNever removes the identity again.
    ValueGeneratedOnAdd();
    Target().Identity = IdentityColumn{seed, increment};
    return *this;
}

PropertyBuilder& PropertyBuilder::IsConcurrencyToken(bool concurrencyToken) {
    Target().IsConcurrencyToken = concurrencyToken;
    return *this;
}

PropertyBuilder& PropertyBuilder::IsRowVersion() {
    if (Target().Kind != ValueKind::Bytes) {
        throw ModelError(entity_ + "." + property_ + ": a row version is a byte array");
    }
    // Nullability is not changed here; a byte array is nullable by its traits, so a required row
    // version also needs IsRequired.
    ValueGeneratedOnAddOrUpdate();
    auto& property = Target();
    property.IsRowVersion = true;
    property.IsConcurrencyToken = true;
    return *this;
}

}  // namespace Velmora::ServerModel::Modeling
