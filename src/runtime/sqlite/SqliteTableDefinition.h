#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Velmora::Runtime {

struct SqliteIndexDefinition {
    std::string Name;
    std::vector<std::string> Columns;  // member names, in index order
    bool Unique = false;
};

// What a row type's table looks like beyond its columns, which are the row type's described
// members in declaration order. Column and index names are the members' C++ names:
//     SqliteTableDefinition("Notes").AutoIncrementKey("Id").Index("IX_Notes_Date", {"Date"})
class SqliteTableDefinition {
public:
    explicit SqliteTableDefinition(std::string name) : name_(std::move(name)) {}

    // The primary key, supplied by the caller; required for Find, Update and Delete.
    SqliteTableDefinition& PrimaryKey(std::string member) {
        primaryKey_ = std::move(member);
        autoIncrement_ = false;
        return *this;
    }
    // An integer primary key that SQLite generates on insert.
    SqliteTableDefinition& AutoIncrementKey(std::string member) {
        primaryKey_ = std::move(member);
        autoIncrement_ = true;
        return *this;
    }
    SqliteTableDefinition& Index(std::string name, std::vector<std::string> members) {
        indexes_.push_back({std::move(name), std::move(members), false});
        return *this;
    }
    SqliteTableDefinition& UniqueIndex(std::string name, std::vector<std::string> members) {
        indexes_.push_back({std::move(name), std::move(members), true});
        return *this;
    }

    const std::string& Name() const noexcept { return name_; }
    const std::string& PrimaryKeyMember() const noexcept { return primaryKey_; }
    bool AutoIncrement() const noexcept { return autoIncrement_; }
    const std::vector<SqliteIndexDefinition>& Indexes() const noexcept { return indexes_; }

private:
    std::string name_;
    std::string primaryKey_;
    bool autoIncrement_ = false;
    std::vector<SqliteIndexDefinition> indexes_;
};

// A row type names its table either with a static member function
//     static SqliteTableDefinition SqliteTable();
// or by specialising this template.
template <class Row>
struct SqliteTableSchema {
    static SqliteTableDefinition Definition() { return Row::SqliteTable(); }
};

}  // namespace Velmora::Runtime
