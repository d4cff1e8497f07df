#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/forms/FieldIdentifier.h"

namespace Velmora::Components {

class EditContext;

// Validation messages that one validator keeps for an edit context; the context shows the
// messages of all its stores. The store leaves the context when destroyed.
class ValidationMessageStore {
public:
    explicit ValidationMessageStore(const std::shared_ptr<EditContext>& context);
    ~ValidationMessageStore();
    ValidationMessageStore(const ValidationMessageStore&) = delete;
    ValidationMessageStore& operator=(const ValidationMessageStore&) = delete;

    void Add(const FieldIdentifier& field, std::string message);
    void Clear();
    void Clear(const FieldIdentifier& field);

    const std::vector<std::pair<FieldIdentifier, std::string>>& Messages() const {
        return messages_;
    }

private:
    std::weak_ptr<EditContext> context_;
    std::vector<std::pair<FieldIdentifier, std::string>> messages_;
};

}  // namespace Velmora::Components
