/*
 * Lets a model type declare checks on its members and runs them on an object to collect failures.
 * ForModel builds one rule set per model type through DescribeValidation, where Field starts a
 * field's rules and chained calls append checks. A check returns nothing when the member passes,
 * or the finished message when it fails. Validate and ValidateField take an untyped pointer, which
 * must point to a TModel, and reach the checks through holders that hide each member's type.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "components/forms/ModelValidator.h"
#include "components/localization/CompositeFormat.h"
#include "runtime/text/Regex.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/Utf16.h"

namespace Velmora::Components {

template <class TModel>
class ValidationRules;

namespace Detail {

// Gives the rules one view of plain and optional members: a pointer to the value, or null. A plain
// member is never null.
template <class M>
struct OptionalTraits {
    using Value = M;
    static const M* Get(const M& member) { return &member; }
};
// Unwraps the optional, so that rules for X also apply to an optional X. The pointer leads into
// the member itself and is valid only while that value stays in place.
template <class X>
struct OptionalTraits<std::optional<X>> {
    using Value = X;
    static const X* Get(const std::optional<X>& member) { return member ? &*member : nullptr; }
};

// Rule checks on a member's value; null (an empty optional) passes every rule but Required.
struct ValidationChecks {
    static bool IsBlank(std::string_view text);
    static bool IsEmailAddress(std::string_view text);
};

}  // namespace Detail

// The rules of one field, added in a model's DescribeValidation. Messages are composite formats:
// {0} is the field's name, {1} and {2} the rule's bounds.
template <class TModel, class M>
class FieldRules {
public:
    using Value = typename Detail::OptionalTraits<M>::Value;
    using Check = std::function<std::optional<std::string>(const M&)>;

    // A value must be present; a text must not be empty or white space only.
    FieldRules& Required(std::string message = "The {0} field is required.") {
        // The check keeps `this` to reach the field's name, so the FieldRules object must not move
        // or die before its checks; Field places it on the heap for that.
        return Add([this, message](const M& member) -> std::optional<std::string> {
            const Value* value = Detail::OptionalTraits<M>::Get(member);
            bool missing = value == nullptr;
            if constexpr (std::is_same_v<Value, std::string>) {
                // The null test comes first, since an empty optional has no text to read. For a
                // plain number nothing is ever missing: 0 counts as present.
                missing = missing || Detail::ValidationChecks::IsBlank(*value);
            }
            if (!missing) return std::nullopt;
            return Format(message, {});
        });
    }

    // A text of at most `maximum` (and at least `minimum`) characters, counted in UTF-16 units.
    FieldRules& StringLength(std::size_t maximum, std::size_t minimum = 0,
                             std::string message = {}) {
        static_assert(std::is_same_v<Value, std::string>, "StringLength applies to texts");
        // An empty message selects a default, and the minimum is mentioned only when it is not 0.
        if (message.empty()) {
            message = minimum == 0 ? "The field {0} must be a string with a maximum length of {1}."
                                   : "The field {0} must be a string with a minimum length of {2} "
                                     "and a maximum length of {1}.";
        }
        return Add([this, maximum, minimum,
                    message](const M& member) -> std::optional<std::string> {
            const Value* value = Detail::OptionalTraits<M>::Get(member);
            if (!value) return std::nullopt;
            std::size_t length = Runtime::Utf16::Length(*value);
            // With maximum 5 and minimum 3, "abc" passes, while "ab" and "abcdef" fail. An empty
            // text has length 0 and fails too, unlike in Pattern and EmailAddress; an empty
            // optional has already passed.
            if (length <= maximum && length >= minimum) return std::nullopt;
            // Both bounds are passed in this order even when the message names only the maximum,
            // so {1} stays the maximum and {2} the minimum.
            return Format(message,
                          {static_cast<std::int64_t>(maximum), static_cast<std::int64_t>(minimum)});
        });
    }

    // A number from `minimum` to `maximum`, both included.
    FieldRules& Range(double minimum, double maximum,
                      std::string message = "The field {0} must be between {1} and {2}.") {
        static_assert(std::is_arithmetic_v<Value> && !std::is_same_v<Value, bool>,
                      "Range applies to numbers");
        return Add(
            [this, minimum, maximum, message](const M& member) -> std::optional<std::string> {
                const Value* value = Detail::OptionalTraits<M>::Get(member);
                if (!value) return std::nullopt;
                double number = static_cast<double>(*value);
                // With bounds 1 and 10, both 1 and 10 pass and 11 fails. A NaN fails as well,
                // because each comparison with it is false.
                if (number >= minimum && number <= maximum) return std::nullopt;
                return Format(message, {minimum, maximum});
            });
    }

    // A text that the regular expression matches as a whole; an empty text passes.
    FieldRules& Pattern(
        std::string pattern,
        std::string message = "The field {0} must match the regular expression '{1}'.") {
        static_assert(std::is_same_v<Value, std::string>, "Pattern applies to texts");
        // The group makes the anchors cover the whole pattern: without it, "a|b" would become
        // "\Aa|b\z" and accept "ax". The expression is built once here and shared by copies of the
        // check.
        auto regex = std::make_shared<const Runtime::Regex>("\\A(?:" + pattern + ")\\z",
                                                            Runtime::RegexOptions::None,
                                                            std::chrono::milliseconds(100));
        return Add([this, regex, pattern, message](const M& member) -> std::optional<std::string> {
            const Value* value = Detail::OptionalTraits<M>::Get(member);
            if (!value || value->empty() || regex->IsMatch(*value)) return std::nullopt;
            // The message shows the pattern as the caller gave it, without the added anchors.
            return Format(message, {pattern});
        });
    }

    // A text with one '@' that is neither its first nor its last character; empty passes.
    FieldRules& EmailAddress(std::string message = "The {0} field is not a valid e-mail address.") {
        static_assert(std::is_same_v<Value, std::string>, "EmailAddress applies to texts");
        return Add([this, message](const M& member) -> std::optional<std::string> {
            const Value* value = Detail::OptionalTraits<M>::Get(member);
            // A field that may be left blank can use this rule alone; add Required to refuse an
            // empty text.
            if (!value || value->empty() || Detail::ValidationChecks::IsEmailAddress(*value)) {
                return std::nullopt;
            }
            return Format(message, {});
        });
    }

private:
    friend class ValidationRules<TModel>;

    FieldRules(std::string name, M TModel::*member) : name_(std::move(name)), member_(member) {}

    FieldRules& Add(Check check) {
        // Checks run in the order they were added, and one failure does not stop the next, so a
        // field can yield several messages.
        checks_.push_back(std::move(check));
        return *this;
    }
    std::string Format(const std::string& message, std::vector<FormatArgument> bounds) const {
        // The name goes in front of the bounds, which makes it {0} and moves the first bound to
        // {1}.
        std::vector<FormatArgument> arguments{FormatArgument(name_)};
        arguments.insert(arguments.end(), bounds.begin(), bounds.end());
        return CompositeFormat::Format(message, arguments);
    }

    std::string name_;
    M TModel::*member_;
    std::vector<Check> checks_;
};

// The validation rules of a model type, which the type declares itself:
//
//     struct Credentials {
//         std::string Username;
//         static void DescribeValidation(ValidationRules<Credentials>& rules) {
//             rules.Field("Username", &Credentials::Username).Required("Enter your user name.");
//         }
//     };
template <class TModel>
class ValidationRules final : public ModelValidator {
public:
    template <class M>
    FieldRules<TModel, M>& Field(std::string name, M TModel::*member) {
        // The constructor is private and open to this class as a friend; std::make_unique could
        // not call it, hence the direct new.
        auto rules = std::unique_ptr<FieldRules<TModel, M>>(
            new FieldRules<TModel, M>(std::move(name), member));
        auto& added = *rules;
        // Only the owning pointer moves into the holder. The rules keep their address, so the
        // returned reference stays valid when fields_ grows. Naming a member twice adds a second
        // set of rules and both are checked.
        fields_.push_back(std::make_unique<Holder<M>>(std::move(rules)));
        return added;
    }

    std::vector<ValidationResult> Validate(const void* model) const override {
        std::vector<ValidationResult> results;
        for (const auto& field : fields_) field->Check(*static_cast<const TModel*>(model), results);
        return results;
    }
    std::vector<ValidationResult> ValidateField(const void* model,
                                                const FieldIdentifier& identifier) const override {
        std::vector<ValidationResult> results;
        for (const auto& field : fields_) {
            // Identifiers are made afresh from the address of the member in this object and the
            // field's name, so they cannot be stored with the rules, which serve many objects.
            if (field->Identify(*static_cast<const TModel*>(model)) == identifier) {
                field->Check(*static_cast<const TModel*>(model), results);
            }
        }
        return results;
    }

    // The rules TModel describes (none when it has no DescribeValidation), built once.
    static std::shared_ptr<const ModelValidator> ForModel() {
        // A local static is initialised once, even when several threads arrive together; later
        // calls share the same rules.
        static const std::shared_ptr<const ModelValidator> rules = [] {
            auto described = std::make_shared<ValidationRules<TModel>>();
            // The test is made at compile time, so a type without a usable DescribeValidation
            // still compiles and gets a validator that reports nothing.
            if constexpr (requires(ValidationRules<TModel> & r) {
                              TModel::DescribeValidation(r);
                          }) {
                TModel::DescribeValidation(*described);
            }
            return std::shared_ptr<const ModelValidator>(described);
        }();
        return rules;
    }

private:
    // A common base lets one list hold fields whose members have different types.
    struct FieldHolder {
        virtual ~FieldHolder() = default;
        virtual FieldIdentifier Identify(const TModel& model) const = 0;
        virtual void Check(const TModel& model, std::vector<ValidationResult>& results) const = 0;
    };
    template <class M>
    struct Holder final : FieldHolder {
        explicit Holder(std::unique_ptr<FieldRules<TModel, M>> rules) : Rules(std::move(rules)) {}
        FieldIdentifier Identify(const TModel& model) const override {
            return FieldIdentifier(&(model.*(Rules->member_)), Rules->name_);
        }
        void Check(const TModel& model, std::vector<ValidationResult>& results) const override {
            for (const auto& check : Rules->checks_) {
                if (auto message = check(model.*(Rules->member_))) {
                    results.push_back({Identify(model), std::move(*message)});
                }
            }
        }
        std::unique_ptr<FieldRules<TModel, M>> Rules;
    };

    std::vector<std::unique_ptr<FieldHolder>> fields_;
};

}  // namespace Velmora::Components
