/*
 * Exercises the container through its public calls: a test fills a ServiceCollection, builds the
 * root provider from it, and resolves from the root or from scopes that the root creates.
 * Comparing the returned pointers shows which instances are shared. Objects derived from Tracked
 * write to a common Journal, whose entries show when and in what order they are disposed and
 * destroyed. Registrations come before the provider is built, and once a scope or the root is
 * disposed, resolving from it is expected to throw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/di/IDisposable.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/di/ServiceResolutionException.h"

namespace Velmora::Runtime {
namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

class Greeter : public IGreeter {
public:
    std::string Greet() const override { return "hello"; }
};

class INotifier {
public:
    virtual ~INotifier() = default;
};

// A second, unrelated interface gives StateProvider two base subobjects, so converting between the
// object and an interface may change the address.
class IStateProvider {
public:
    virtual ~IStateProvider() = default;
};

// One object that two interfaces reach, as the authentication state provider is reached both
// as its notifier and as the framework's provider.
class StateProvider : public INotifier, public IStateProvider {};

// Records when each instance is disposed and destroyed.
class Journal {
public:
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> entries;
};

// Owns a share of the journal because its destructor still writes there, possibly after the
// provider that supplied the journal has let go of it.
class Tracked : public IDisposable {
public:
    Tracked(std::shared_ptr<Journal> journal, std::string name)
        : journal_(std::move(journal)), name_(std::move(name)) {}
    // Destruction and disposal leave separate entries, so a test can tell an object that was
    // disposed but is still referenced from one that is gone.
    ~Tracked() override { journal_->Add("destroy " + name_); }
    void Dispose() override { journal_->Add("dispose " + name_); }

private:
    std::shared_ptr<Journal> journal_;
    std::string name_;
};

// Registered without a factory: the container constructs it from the Dependencies list, which
// names the constructor's parameters in their order.
class Storage : public Tracked {
public:
    using Dependencies = ServiceDependencies<Journal>;
    explicit Storage(std::shared_ptr<Journal> journal) : Tracked(std::move(journal), "storage") {}
};

// Needs a Storage as well as the journal, so a Storage has to exist before this object can be
// constructed. The disposal test relies on that order.
class StateService : public Tracked {
public:
    using Dependencies = ServiceDependencies<Journal, Storage>;
    StateService(std::shared_ptr<Journal> journal, std::shared_ptr<Storage> storage)
        : Tracked(std::move(journal), "state"), StorageUsed(std::move(storage)) {}
    std::shared_ptr<Storage> StorageUsed;
};

// Has no Dependencies list. Its static CreateService receives the resolving provider and fetches
// what the object needs from there.
class MadeByStaticFactory {
public:
    static std::shared_ptr<MadeByStaticFactory> CreateService(ServiceProvider& provider) {
        auto made = std::make_shared<MadeByStaticFactory>();
        made->Greeter = provider.GetRequiredService<IGreeter>();
        return made;
    }
    // Inside this class the name Greeter means this member and not the class above.
    std::shared_ptr<IGreeter> Greeter;
};

// Register is a plain function pointer, so the lambdas given for it must not capture. The flags
// are the expected results of comparing pointers: twice from one scope, from two scopes, and from
// the root against a scope.
struct LifetimeCase {
    const char* Name;
    void (*Register)(ServiceCollection&);
    bool SameWithinScope;
    bool SameAcrossScopes;
    bool RootSameAsScope;
};

class ServiceLifetimeTest : public testing::TestWithParam<LifetimeCase> {};

TEST_P(ServiceLifetimeTest, InstancesAreSharedAsTheLifetimeSays) {
    ServiceCollection services;
    GetParam().Register(services);
    auto root = services.BuildServiceProvider();
    ServiceScope first = root->CreateScope();
    ServiceScope second = root->CreateScope();

    // The five pointers are held until the comparisons are done. Otherwise a transient could be
    // freed and a later one made at the same address, which would look like sharing.
    auto a1 = first.Provider().GetRequiredService<IGreeter>();
    auto a2 = first.Provider().GetRequiredService<IGreeter>();
    auto b = second.Provider().GetRequiredService<IGreeter>();
    auto r1 = root->GetRequiredService<IGreeter>();
    auto r2 = root->GetRequiredService<IGreeter>();

    EXPECT_EQ(a1 == a2, GetParam().SameWithinScope);
    EXPECT_EQ(a1 == b, GetParam().SameAcrossScopes);
    EXPECT_EQ(r1 == a1, GetParam().RootSameAsScope);
    // The root is a scope of its own: it keeps its scoped instance too.
    EXPECT_EQ(r1 == r2, GetParam().SameWithinScope);
}

// A scoped service, for example, expects true, false, false: one object within a scope, another in
// the second scope, and a third in the root. The final lambda turns the case name into the test's
// suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lifetimes, ServiceLifetimeTest,
    testing::Values(
        LifetimeCase{"Singleton", [](ServiceCollection& s) { s.AddSingleton<IGreeter, Greeter>(); },
                     true, true, true},
        LifetimeCase{"Scoped", [](ServiceCollection& s) { s.AddScoped<IGreeter, Greeter>(); }, true,
                     false, false},
        LifetimeCase{"Transient", [](ServiceCollection& s) { s.AddTransient<IGreeter, Greeter>(); },
                     false, false, false},
        LifetimeCase{"ScopedFactory",
                     [](ServiceCollection& s) {
                         s.AddScoped<IGreeter>(
                             [](ServiceProvider&) { return std::make_shared<Greeter>(); });
                     },
                     true, false, false}),
    [](const testing::TestParamInfo<LifetimeCase>& info) { return info.param.Name; });

TEST(ServiceProviderTest, OneRegistrationUnderSeveralTypesGivesOneObjectPerScope) {
    ServiceCollection services;
    // As adds further lookup types to the same registration instead of making new registrations,
    // so the three types lead to one scoped object.
    services.AddScoped<StateProvider>().As<INotifier>().As<IStateProvider>();
    auto root = services.BuildServiceProvider();
    ServiceScope first = root->CreateScope();
    ServiceScope second = root->CreateScope();

    auto concrete = first.Provider().GetRequiredService<StateProvider>();
    auto notifier = first.Provider().GetRequiredService<INotifier>();
    auto provider = first.Provider().GetRequiredService<IStateProvider>();

    // The concrete pointer is cast to the interface before comparing, since the two bases need not
    // share an address within the object.
    EXPECT_EQ(notifier.get(), static_cast<INotifier*>(concrete.get()));
    EXPECT_EQ(provider.get(), static_cast<IStateProvider*>(concrete.get()));
    EXPECT_NE(second.Provider().GetRequiredService<INotifier>(), notifier);
}

TEST(ServiceProviderTest, FactoryForwardingToAnotherServiceSharesItsInstance) {
    ServiceCollection services;
    services.AddScoped<StateProvider>();
    // The factory gets the provider that is resolving. Asked through a scope, it therefore returns
    // that scope's StateProvider, converted to the interface pointer.
    services.AddScoped<INotifier>(
        [](ServiceProvider& provider) { return provider.GetRequiredService<StateProvider>(); });
    auto root = services.BuildServiceProvider();
    ServiceScope scope = root->CreateScope();

    auto concrete = scope.Provider().GetRequiredService<StateProvider>();
    EXPECT_EQ(scope.Provider().GetRequiredService<INotifier>().get(),
              static_cast<INotifier*>(concrete.get()));
}

TEST(ServiceProviderTest, MissingServiceIsNullOrAnErrorNamingTheType) {
    ServiceCollection services;
    // This service is registered, but its factory yields null. GetService hands the null back,
    // while GetRequiredService throws just as it does for a type without a registration.
    services.AddScoped<IGreeter>([](ServiceProvider&) { return std::shared_ptr<Greeter>(); });
    auto root = services.BuildServiceProvider();

    EXPECT_EQ(root->GetService<INotifier>(), nullptr);
    try {
        root->GetRequiredService<INotifier>();
        FAIL() << "expected an exception";
    } catch (const ServiceResolutionException& e) {
        EXPECT_NE(
            std::string(e.what()).find("'Velmora::Runtime::(anonymous namespace)::INotifier'"),
            std::string::npos)
            << e.what();
    }

    EXPECT_EQ(root->GetService<IGreeter>(), nullptr);
    EXPECT_THROW(root->GetRequiredService<IGreeter>(), ServiceResolutionException);
}

TEST(ServiceProviderTest, LastRegistrationWins) {
    struct Other : IGreeter {
        std::string Greet() const override { return "other"; }
    };
    ServiceCollection services;
    services.AddSingleton<IGreeter, Greeter>();
    services.AddSingleton<IGreeter, Other>();
    EXPECT_EQ(services.BuildServiceProvider()->GetRequiredService<IGreeter>()->Greet(), "other");
}

TEST(ServiceProviderTest, ConstructionFormsReceiveTheirDependencies) {
    ServiceCollection services;
    // Four forms meet here: an object handed over ready-made, classes built from their
    // Dependencies, a default-constructed implementation, and one made by CreateService.
    services.AddSingleton<Journal>(std::make_shared<Journal>());
    services.AddScoped<Storage>();
    services.AddScoped<StateService>();
    services.AddSingleton<IGreeter, Greeter>();
    services.AddTransient<MadeByStaticFactory>();
    auto root = services.BuildServiceProvider();
    ServiceScope scope = root->CreateScope();

    auto state = scope.Provider().GetRequiredService<StateService>();
    EXPECT_EQ(state->StorageUsed, scope.Provider().GetRequiredService<Storage>());
    // The transient is made in the scope, yet its greeter is a singleton and must be the very
    // object the root gives out.
    EXPECT_EQ(scope.Provider().GetRequiredService<MadeByStaticFactory>()->Greeter,
              root->GetRequiredService<IGreeter>());
}

TEST(ServiceProviderTest, SingletonFactoryResolvesScopedServicesFromTheRoot) {
    struct Holder {
        std::shared_ptr<Storage> StorageUsed;
    };
    ServiceCollection services;
    services.AddSingleton<Journal>(std::make_shared<Journal>());
    services.AddScoped<Storage>();
    services.AddSingleton<Holder>([](ServiceProvider& provider) {
        return std::make_shared<Holder>(Holder{provider.GetRequiredService<Storage>()});
    });
    auto root = services.BuildServiceProvider();
    ServiceScope scope = root->CreateScope();

    // The request comes through a scope, but the singleton's factory runs against the root. Its
    // Storage is thus the root's own scoped instance; one taken from this scope would be disposed
    // with the scope while the singleton lived on.
    auto holder = scope.Provider().GetRequiredService<Holder>();
    EXPECT_EQ(holder->StorageUsed, root->GetRequiredService<Storage>());
    EXPECT_NE(holder->StorageUsed, scope.Provider().GetRequiredService<Storage>());
}

TEST(ServiceProviderTest, ScopeDisposesWhatItCreatedNewestFirst) {
    auto journal = std::make_shared<Journal>();
    ServiceCollection services;
    services.AddSingleton<Journal>(journal);
    // Reaching one object under two types must not lead to two dispose entries for it.
    services.AddScoped<Storage>().As<Tracked>();
    services.AddScoped<StateService>();
    services.AddTransient<IDisposable>([](ServiceProvider& provider) {
        return std::make_shared<Tracked>(provider.GetRequiredService<Journal>(), "transient");
    });
    auto root = services.BuildServiceProvider();
    std::shared_ptr<IDisposable> transient;
    // Weak, so that the test does not itself keep the state service alive after the scope ends.
    std::weak_ptr<StateService> state;
    {
        ServiceScope scope = root->CreateScope();
        state = scope.Provider().GetRequiredService<StateService>();  // creates storage first
        scope.Provider().GetRequiredService<Tracked>();               // same storage object
        transient = scope.Provider().GetRequiredService<IDisposable>();
        EXPECT_TRUE(journal->entries.empty());
    }

    // Both disposals come before the first destruction. StateService releases its storage member
    // before its base destructor writes the entry, so "destroy state" can precede "destroy
    // storage" only while the scope still holds the storage.
    std::vector<std::string> expected{"dispose state", "dispose storage", "destroy state",
                                      "destroy storage"};
    EXPECT_EQ(journal->entries, expected);
    EXPECT_TRUE(state.expired());
    // The transient belongs to whoever resolved it; the handed-over journal to the caller.
    transient.reset();
    EXPECT_EQ(journal->entries.back(), "destroy transient");
}

TEST(ServiceProviderTest, DisposeReachesInstancesStillReferencedElsewhere) {
    auto journal = std::make_shared<Journal>();
    ServiceCollection services;
    services.AddSingleton<Journal>(journal);
    services.AddSingleton<Storage>();
    auto root = services.BuildServiceProvider();
    ServiceScope scope = root->CreateScope();
    // This reference lasts to the end of the test, so the checks below can see a dispose entry but
    // no destroy entry.
    auto storage = scope.Provider().GetRequiredService<Storage>();

    scope.Dispose();
    EXPECT_TRUE(journal->entries.empty()) << "a scope does not dispose singletons";
    // The disposed scope still gives access to its provider; it is the resolve that throws.
    EXPECT_THROW(scope.Provider().GetService<Storage>(), ServiceResolutionException);

    root->Dispose();
    EXPECT_EQ(journal->entries, std::vector<std::string>{"dispose storage"});
    EXPECT_THROW(root->GetService<Storage>(), ServiceResolutionException);
    EXPECT_THROW(root->CreateScope(), ServiceResolutionException);
}

TEST(ServiceProviderTest, SingletonHoldingAScopeDoesNotKeepTheRootAlive) {
    // As a client factory keeps one scope per handler chain.
    struct ScopeHolder {
        ServiceScope Scope;
    };
    ServiceCollection services;
    services.AddSingleton<IGreeter, Greeter>();
    // The root owns the singleton, and the singleton owns a scope of that root. If the scope owned
    // the root in return, the two would keep each other alive and the weak pointer below would not
    // expire.
    services.AddSingleton<ScopeHolder>([](ServiceProvider& root) {
        return std::make_shared<ScopeHolder>(ScopeHolder{root.CreateScope()});
    });
    auto root = services.BuildServiceProvider();
    std::weak_ptr<ServiceProvider> watch = root;
    ServiceScope outliving = root->CreateScope();
    root->GetRequiredService<ScopeHolder>();

    root.reset();
    EXPECT_TRUE(watch.expired());
    // The scope object itself survives its root, even for a singleton, but can no longer resolve.
    EXPECT_THROW(outliving.Provider().GetService<IGreeter>(), ServiceResolutionException);
}

TEST(ServiceProviderTest, ResolvingTheProviderGivesTheResolvingScope) {
    ServiceCollection services;
    auto root = services.BuildServiceProvider();
    ServiceScope scope = root->CreateScope();
    // ServiceProvider resolves without being registered, and the answer is the provider that was
    // asked.
    EXPECT_EQ(scope.Provider().GetRequiredService<ServiceProvider>().get(), &scope.Provider());
    EXPECT_EQ(root->GetRequiredService<ServiceProvider>(), root);
}

TEST(ServiceProviderTest, CircularDependencyIsReportedNotRecursedForever) {
    struct Chicken {};
    struct Egg {};
    ServiceCollection services;
    // Each factory asks for the other's service first, so neither reaches its return statement.
    // One is scoped and the other transient, so the cycle crosses lifetimes.
    services.AddScoped<Chicken>([](ServiceProvider& provider) {
        provider.GetRequiredService<Egg>();
        return std::make_shared<Chicken>();
    });
    services.AddTransient<Egg>([](ServiceProvider& provider) {
        provider.GetRequiredService<Chicken>();
        return std::make_shared<Egg>();
    });
    auto root = services.BuildServiceProvider();
    EXPECT_THROW(root->GetRequiredService<Chicken>(), ServiceResolutionException);
    // Nothing half-made stays behind.
    EXPECT_THROW(root->GetRequiredService<Chicken>(), ServiceResolutionException);
}

TEST(ServiceProviderTest, ConcurrentFirstUseCreatesOneSingleton) {
    struct Slow {
        // The sleep keeps the first construction running while the other threads ask for the
        // service, which gives a second construction time to show itself.
        explicit Slow(std::atomic<int>& constructions) {
            ++constructions;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    std::atomic<int> constructions = 0;
    ServiceCollection services;
    services.AddSingleton<Slow>(
        [&constructions](ServiceProvider&) { return std::make_shared<Slow>(constructions); });
    auto root = services.BuildServiceProvider();

    constexpr int threadCount = 8;
    // Each thread writes to its own element and the vector is not resized meanwhile, so the
    // results need no lock.
    std::vector<std::shared_ptr<Slow>> resolved(threadCount);
    std::vector<ServiceScope> scopes;
    for (int i = 0; i < threadCount; ++i) scopes.push_back(root->CreateScope());
    {
        // Leaving this block joins the threads, so the checks after it read finished results.
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] { resolved[i] = scopes[i].Provider().GetService<Slow>(); });
        }
    }
    EXPECT_EQ(constructions, 1);
    for (const auto& instance : resolved) EXPECT_EQ(instance, resolved[0]);
}

}  // namespace
}  // namespace Velmora::Runtime
