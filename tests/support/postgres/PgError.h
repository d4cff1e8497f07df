#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Tests::Postgres {

// A statement that PostgreSQL refused, with its five-character SQLSTATE (23505 for a unique
// violation, 23503 for a foreign key, 23502 for a null, 22001 for a text that is too long).
class PgError : public std::runtime_error {
public:
    PgError(std::string sqlState, const std::string& message)
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}

    const std::string& SqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// SQLSTATE codes the tests look for.
namespace SqlStates {
inline constexpr const char* NotNullViolation = "23502";
inline constexpr const char* ForeignKeyViolation = "23503";
inline constexpr const char* UniqueViolation = "23505";
inline constexpr const char* CheckViolation = "23514";
inline constexpr const char* StringDataRightTruncation = "22001";
}  // namespace SqlStates

}  // namespace Velmora::Tests::Postgres
