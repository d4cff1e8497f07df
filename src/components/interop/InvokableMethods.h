/*
 * Builds a table from method names to invokers of one common type, so that a name and a JSON array
 * can reach a typed C++ method. Add wraps a member pointer, and Find hands out the stored invoker,
 * which checks the argument count, converts the arguments, calls the method and turns its result
 * into a task of JSON. Errors thrown on the way come back as failed tasks.
 */
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include "runtime/json/JsonSerializer.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// The methods of T that the page may call through a callback reference, by name. Arguments are
// read from JSON and results written to JSON with the web defaults. A method returns void, a
// value, Task<> or Task<V>.
//
//     static void DescribeInvokables(InvokableMethods<Chat>& methods) {
//         methods.Add("OnStreamUpdate", &Chat::OnStreamUpdate)
//                .Add("OnStreamComplete", &Chat::OnStreamComplete);
//     }
template <class T>
class InvokableMethods {
public:
    using Invoker = std::function<Runtime::Task<boost::json::value>(T&, const boost::json::array&)>;

    // R and A are deduced from the member pointer, which fixes the number and types of the
    // arguments. Adding a name again replaces its earlier method, so overloads need different
    // names.
    template <class R, class... A>
    InvokableMethods& Add(std::string name, R (T::*method)(A...)) {
        methods_[name] = MakeInvoker<R, A...>(name, [method](T& target, A... arguments) -> R {
            return (target.*method)(std::forward<A>(arguments)...);
        });
        return *this;
    }
    // A separate overload, because a pointer to a const method is a different type that the one
    // above does not match.
    template <class R, class... A>
    InvokableMethods& Add(std::string name, R (T::*method)(A...) const) {
        methods_[name] = MakeInvoker<R, A...>(name, [method](T& target, A... arguments) -> R {
            return (target.*method)(std::forward<A>(arguments)...);
        });
        return *this;
    }

    // Returns null for an unknown name. The pointer refers into the map, so it must not outlive
    // this table.
    const Invoker* Find(std::string_view name) const {
        auto found = methods_.find(name);
        return found == methods_.end() ? nullptr : &found->second;
    }

private:
    template <class V>
    struct IsTask : std::false_type {};
    template <class V>
    struct IsTask<Runtime::Task<V>> : std::true_type {
        using Value = V;
    };

    template <class R, class... A, class F>
    static Invoker MakeInvoker(std::string name, F call) {
        return [name, call](T& target, const boost::json::array& arguments) {
            // A method with two parameters accepts exactly two elements. The check also keeps
            // arguments[I] in Call within the array.
            if (arguments.size() != sizeof...(A)) {
                return Runtime::FromException<boost::json::value>(std::make_exception_ptr(
                    std::invalid_argument("'" + name + "' takes " + std::to_string(sizeof...(A)) +
                                          " arguments, the page passed " +
                                          std::to_string(arguments.size()))));
            }
            // Catches what is thrown before Call returns, such as a failed conversion or a plain
            // method's own exception, and reports it through the task.
            try {
                return Call<R, A...>(target, call, arguments, std::index_sequence_for<A...>{});
            } catch (...) {
                return Runtime::FromException<boost::json::value>(std::current_exception());
            }
        };
    }

    template <class R, class... A, class F, std::size_t... I>
    static Runtime::Task<boost::json::value> Call(T& target, const F& call,
                                                  const boost::json::array& arguments,
                                                  std::index_sequence<I...>) {
        const auto options = Runtime::JsonOptions::Web();
        // Braced initialisation reads the arguments left to right.
        std::tuple<std::decay_t<A>...> values{
            Runtime::JsonSerializer::FromValue<std::decay_t<A>>(arguments[I], options)...};
        // Moves the values out of the tuple, so it may run just once; each branch below calls it
        // one time.
        auto invoke = [&] { return call(target, std::move(std::get<I>(values))...); };
        if constexpr (std::is_void_v<R>) {
            invoke();
            return Runtime::Task<boost::json::value>::FromResult(boost::json::value(nullptr));
        } else if constexpr (IsTask<R>::value) {
            return AwaitResult<typename IsTask<R>::Value>(invoke());
        } else {
            return Runtime::Task<boost::json::value>::FromResult(
                Runtime::JsonSerializer::ToValue(invoke(), options));
        }
    }

    // Takes the task by value so that it lives in the coroutine frame across the await. A Task<>
    // gives JSON null, as a void method does.
    template <class V>
    static Runtime::Task<boost::json::value> AwaitResult(Runtime::Task<V> pending) {
        if constexpr (std::is_void_v<V>) {
            co_await pending;
            co_return boost::json::value(nullptr);
        } else {
            V value = co_await pending;
            co_return Runtime::JsonSerializer::ToValue(value, Runtime::JsonOptions::Web());
        }
    }

    std::map<std::string, Invoker, std::less<>> methods_;
};

}  // namespace Velmora::Components
