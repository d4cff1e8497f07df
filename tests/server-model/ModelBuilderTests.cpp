/*
 * Builds small models from described C++ types and from plain names, then checks what the builder
 * derives and what it refuses. A test starts from RegisterBlogModel or BuildNamedModel, may add
 * configuration on the same builder, and reads the finished Model by entity and property name
 * after Build. The blog types are shaped so that the key, identity, relationship and default rules
 * meet cases that apply and cases that do not. The later types and the case table hold models that
 * must end in a ModelError with a telling message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "server-model/modeling/EntityTypeBuilder.h"
#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelDumper.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {
namespace {

// A small model with one relationship of each shape the conventions handle.
struct Post;
struct Blog {
    std::int32_t BlogId = 0;
    std::optional<std::string> Title;
    std::optional<std::string> Slug = std::string();  // "" from construction, not null
    bool IsActive = true;
    std::vector<std::shared_ptr<Post>> Posts;
};
BOOST_DESCRIBE_STRUCT(Blog, (), (BlogId, Title, Slug, IsActive, Posts))

struct Editor {
    std::int32_t EditorId = 0;
};
BOOST_DESCRIBE_STRUCT(Editor, (), (EditorId))

struct Post {
    // The two foreign keys differ in optionality: BlogId must hold a value, so its relationship is
    // required and cascades, while EditorId may be null and gets NoAction.
    std::int32_t PostId = 0;
    std::int32_t BlogId = 0;
    std::optional<std::int32_t> EditorId;
    std::optional<std::string> Body;
    std::int32_t Likes = 0;
    // The type is fully qualified because the member bears the same name: an unqualified Blog
    // would mean the type before this declaration and the member after it, which C++ does not
    // allow within one class.
    std::shared_ptr<Velmora::ServerModel::Modeling::Blog> Blog;
    std::shared_ptr<Velmora::ServerModel::Modeling::Editor> Editor;
};
BOOST_DESCRIBE_STRUCT(Post, (), (PostId, BlogId, EditorId, Body, Likes, Blog, Editor))

struct Tag {
    std::optional<std::string> Id;
};
BOOST_DESCRIBE_STRUCT(Tag, (), (Id))

// Neither a key by rule nor a configured one: declared beside the type.
struct PostTag {
    std::int32_t PostRef = 0;
    std::int32_t Position = 0;
};
BOOST_DESCRIBE_STRUCT(PostTag, (), (PostRef, Position))

}  // namespace

// A specialization has to stand in the namespace of its primary template or in one that encloses
// it, so the unnamed namespace is closed before it and reopened after. It must be declared before
// Entity<PostTag>() is used. The order of the pointers gives the key its column order, PostRef and
// then Position.
template <>
struct DeclaredKey<PostTag> {
    static constexpr auto Members = std::tuple{&PostTag::PostRef, &PostTag::Position};
};

namespace {

// Leaves the builder open, so a caller can still add to these entities or override them before
// Build. A set name such as Blogs becomes the table name; Editor gets no set.
void RegisterBlogModel(ModelBuilder& builder) {
    builder.Entity<Blog>().Named().HasEntitySetName("Blogs");
    builder.Entity<Post>().Named().HasEntitySetName("Posts");
    builder.Entity<Editor>();
}

Model BuildBlogModel() {
    ModelBuilder builder;
    RegisterBlogModel(builder);
    builder.Entity<Tag>();
    builder.Entity<PostTag>();
    // Entity<Post>() picks up the entity registered above instead of adding a second one. With a
    // default the database supplies a value on insert, so Likes is expected as OnAdd although it
    // is no key.
    builder.Entity<Post>().Property(&Post::Likes).HasDefaultValue(0);
    return builder.Build();
}

// Sets the key rules side by side: BlogId, a single integer, gets identity (1, 1), while the text
// key of Tag and the two-column key of PostTag get none, even though PostRef is an integer.
TEST(ModelConventions, KeysTablesAndIdentityFollowTheRules) {
    const auto model = BuildBlogModel();

    const auto& blog = model.GetEntity("Blog");
    EXPECT_EQ(blog.TableName, "Blogs");
    EXPECT_EQ(blog.PrimaryKey->Properties, std::vector<std::string>{"BlogId"});
    const auto& blogId = blog.GetProperty("BlogId");
    EXPECT_EQ(blogId.Generated, ValueGeneration::OnAdd);
    EXPECT_EQ(blogId.Identity, (IdentityColumn{1, 1}));
    EXPECT_TRUE(blog.GetProperty("Title").IsNullable);

    EXPECT_EQ(model.GetEntity("Editor").TableName, "Editor");  // no set: the entity's name

    const auto& tag = model.GetEntity("Tag");  // text key: assigned by the application
    EXPECT_EQ(tag.PrimaryKey->Properties, std::vector<std::string>{"Id"});
    EXPECT_FALSE(tag.GetProperty("Id").IsNullable);
    EXPECT_FALSE(tag.GetProperty("Id").Identity.has_value());

    const auto& postTag = model.GetEntity("PostTag");  // composite: no identity
    EXPECT_EQ(postTag.PrimaryKey->Properties, (std::vector<std::string>{"PostRef", "Position"}));
    EXPECT_FALSE(postTag.GetProperty("PostRef").Identity.has_value());

    EXPECT_EQ(model.GetEntity("Post").GetProperty("Likes").Generated, ValueGeneration::OnAdd);
}

TEST(ModelConventions, ApplicationAssignedKeyGetsNoIdentity) {
    ModelBuilder builder;
    RegisterBlogModel(builder);
    builder.Entity<Blog>().Property(&Blog::BlogId).ValueGeneratedNever();
    const auto model = builder.Build();
    const auto& blogId = model.GetEntity("Blog").GetProperty("BlogId");
    EXPECT_EQ(blogId.Generated, ValueGeneration::Never);
    EXPECT_FALSE(blogId.Identity.has_value());
}

TEST(ModelConventions, RelationshipsFoundFromNavigations) {
    const auto model = BuildBlogModel();
    const auto& post = model.GetEntity("Post");
    ASSERT_EQ(post.ForeignKeys.size(), 2u);

    // Relationships are expected in the order of the navigations in Post, Blog before Editor. The
    // key property is matched by its name, and its non-optional type makes the relationship
    // required with Cascade.
    const auto& toBlog = post.ForeignKeys[0];
    EXPECT_EQ(toBlog.Properties, std::vector<std::string>{"BlogId"});
    EXPECT_EQ(toBlog.PrincipalEntity, "Blog");
    EXPECT_EQ(toBlog.PrincipalKey, std::vector<std::string>{"BlogId"});
    EXPECT_EQ(toBlog.PrincipalNavigation, "Posts");
    EXPECT_TRUE(toBlog.IsRequired);
    EXPECT_EQ(toBlog.OnDelete, DeleteBehavior::Cascade);
    EXPECT_FALSE(toBlog.Name.has_value());

    const auto& toEditor = post.ForeignKeys[1];  // optional key, no inverse collection
    EXPECT_EQ(toEditor.Properties, std::vector<std::string>{"EditorId"});
    EXPECT_FALSE(toEditor.PrincipalNavigation.has_value());
    EXPECT_FALSE(toEditor.IsRequired);
    EXPECT_EQ(toEditor.OnDelete, DeleteBehavior::NoAction);
}

// The configured relationship covers the same navigation and key as the one found by convention,
// so it must replace it: the count stays at 2 instead of growing to 3. NoAction has to beat the
// Cascade that a required key gets otherwise.
TEST(ModelConventions, ConfiguredRelationshipWinsOverConvention) {
    ModelBuilder builder;
    RegisterBlogModel(builder);
    builder.Entity<Post>()
        .HasOne(&Post::Blog)
        .WithMany(&Blog::Posts)
        .HasForeignKey(&Post::BlogId)
        .OnDelete(DeleteBehavior::NoAction)
        .HasConstraintName("FK_Posts_Blogs");
    const auto model = builder.Build();
    const auto& post = model.GetEntity("Post");
    ASSERT_EQ(post.ForeignKeys.size(), 2u);
    EXPECT_EQ(post.ForeignKeys[0].Name, "FK_Posts_Blogs");
    EXPECT_EQ(post.ForeignKeys[0].OnDelete, DeleteBehavior::NoAction);
}

// Values left by construction are listed in member order. BlogId (0) and Title (null) do not
// appear, nor does Likes (0) for Post, so a value equal to its type's plain default is left out,
// while the empty Slug stays because it is not null.
TEST(ModelBuilder, ConstructionDefaultsKeepEmptyTextApartFromNull) {
    const auto model = BuildBlogModel();
    const auto& defaults = model.GetEntity("Blog").ConstructionDefaults;
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].Property, "Slug");
    EXPECT_EQ(defaults[0].Value, ConstantValue(std::string()));
    EXPECT_EQ(defaults[1].Property, "IsActive");
    EXPECT_EQ(defaults[1].Value, ConstantValue(true));
    EXPECT_TRUE(model.GetEntity("Post").ConstructionDefaults.empty());
}

// Steps count from 1 by the ApplyConfiguration calls, not by registration: Blog is registered
// first but configured second. The callbacks are empty, so a configuration takes a number even
// when it changes nothing.
TEST(ModelBuilder, ConfigurationStepsAreNumberedInTheOrderApplied) {
    ModelBuilder builder;
    RegisterBlogModel(builder);
    builder.ApplyConfiguration<Post>([](EntityTypeBuilder<Post>&) {});
    builder.ApplyConfiguration<Blog>([](EntityTypeBuilder<Blog>&) {});
    const auto model = builder.Build();
    EXPECT_EQ(model.GetEntity("Post").ConfigurationStep, 1);
    EXPECT_EQ(model.GetEntity("Blog").ConfigurationStep, 2);
    EXPECT_FALSE(model.GetEntity("Editor").ConfigurationStep.has_value());
}

// A model written out whole, by names, as a stored model snapshot is.
Model BuildNamedModel() {
    ModelBuilder builder;
    builder.HasAnnotation("ProductVersion", std::string("1.0"));
    auto role = builder.Entity("Store.Role");
    role.Property<std::string>("Id").HasColumnType("nvarchar(450)");
    role.Property<std::optional<std::string>>("NormalizedName").HasMaxLength(256);
    role.HasKey({"Id"});
    role.HasIndex({"NormalizedName"}).IsUnique().HasDatabaseName("RoleNameIndex");
    role.ToTable("Roles");
    auto claim = builder.Entity("Store.RoleClaim");
    claim.Property<std::int32_t>("Id").UseIdentityColumn();
    claim.Property<std::string>("RoleId").IsRequired();
    claim.Property<std::optional<DateTime>>("Granted");
    claim.HasKey({"Id"});
    claim.ToTable("RoleClaims");
    // There are no navigations here, so the principal is given by name and WithMany takes no
    // argument. Just the dependent column is named; the principal side falls to the key of
    // Store.Role, (Id).
    claim.HasOne("Store.Role")
        .WithMany()
        .HasForeignKey({"RoleId"})
        .OnDelete(DeleteBehavior::Cascade);
    return builder.Build();
}

TEST(ModelBuilder, NamedEntitiesDescribeAWholeModel) {
    const auto model = BuildNamedModel();
    const auto& claim = model.GetEntity("Store.RoleClaim");
    EXPECT_EQ(claim.GetProperty("Id").Identity, (IdentityColumn{1, 1}));
    EXPECT_TRUE(claim.GetProperty("Granted").IsNullable);
    EXPECT_EQ(claim.GetProperty("Granted").Kind, ValueKind::DateTime);
    ASSERT_EQ(claim.ForeignKeys.size(), 1u);
    EXPECT_EQ(claim.ForeignKeys[0].PrincipalKey, std::vector<std::string>{"Id"});
    EXPECT_TRUE(claim.ForeignKeys[0].IsRequired);
}

TEST(ModelDumper, WritesEveryFactInDeclarationOrder) {
    // A fact that is not set is left out of its line, so RoleId shows no max-length. The named
    // index is headed by its name, the unnamed foreign key by its columns and principal. The full
    // text is compared, so spacing and line order count too.
    const std::string expected =
        "model\n"
        "  annotation ProductVersion value=\"1.0\"\n"
        "entity Store.Role table=Roles\n"
        "  property Id kind=string null=required column-type=nvarchar(450)\n"
        "  property NormalizedName kind=string null=optional max-length=256\n"
        "  key columns=(Id)\n"
        "  index RoleNameIndex columns=(NormalizedName) unique=yes\n"
        "entity Store.RoleClaim table=RoleClaims\n"
        "  property Id kind=int32 null=required generated=on-add identity=(1, 1)\n"
        "  property RoleId kind=string null=required\n"
        "  property Granted kind=datetime null=optional\n"
        "  key columns=(Id)\n"
        "  foreign-key (RoleId) -> Store.Role columns=(RoleId) principal=Store.Role "
        "principal-key=(Id) null=required on-delete=cascade\n";
    EXPECT_EQ(ModelDumper::Dump(BuildNamedModel()), expected);
}

// One model that must be refused. Name becomes part of the test name, so it has to be unique and
// made of letters, digits or underscores. MessagePart is a fragment of the expected error text,
// not the whole.
struct InvalidModelCase {
    const char* Name;
    std::function<void(ModelBuilder&)> Configure;
    const char* MessagePart;

    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the
    // object's raw bytes.
    friend void PrintTo(const InvalidModelCase& c, std::ostream* os) { *os << c.Name; }
};

struct NoKey {
    std::int32_t Number = 0;
};
BOOST_DESCRIBE_STRUCT(NoKey, (), (Number))

struct Comment {
    std::int32_t CommentId = 0;
    std::shared_ptr<Velmora::ServerModel::Modeling::Blog> Owner;
};
BOOST_DESCRIBE_STRUCT(Comment, (), (CommentId, Owner))

struct Shelf {
    std::int32_t ShelfId = 0;
    std::vector<std::shared_ptr<Velmora::ServerModel::Modeling::Editor>> Editors;
};
BOOST_DESCRIBE_STRUCT(Shelf, (), (ShelfId, Editors))

struct Dangling {
    // TagId is there to hold the key, so the refusal comes from the unregistered principal and not
    // from a missing foreign key property.
    std::int32_t DanglingId = 0;
    std::int32_t TagId = 0;
    std::shared_ptr<Velmora::ServerModel::Modeling::Tag> Tag;  // Tag is not registered
};
BOOST_DESCRIBE_STRUCT(Dangling, (), (DanglingId, TagId, Tag))

class InvalidModelTest : public testing::TestWithParam<InvalidModelCase> {};

// A refusal may come while configuring or in Build, so both stand inside the try. FAIL raises no
// ModelError and so does not land in the catch; an exception of another type is not caught here
// and fails the test.
TEST_P(InvalidModelTest, IsRefusedWithAReason) {
    ModelBuilder builder;
    RegisterBlogModel(builder);
    try {
        GetParam().Configure(builder);
        builder.Build();
        FAIL() << "the model was accepted";
    } catch (const ModelError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().MessagePart), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModelBuilder, InvalidModelTest,
    testing::Values(
        InvalidModelCase{"NoKey", [](ModelBuilder& b) { b.Entity<NoKey>(); }, "has no key"},
        InvalidModelCase{"NavigationWithoutKeyProperty",
                         [](ModelBuilder& b) { b.Entity<Comment>(); },
                         "has no foreign key property"},
        InvalidModelCase{"CollectionWithoutRelationship",
                         [](ModelBuilder& b) { b.Entity<Shelf>(); }, "belongs to no relationship"},
        InvalidModelCase{"ForeignKeyOfAnotherType",
                         [](ModelBuilder& b) {
                             auto note = b.Entity("Note");
                             note.Property<std::int32_t>("NoteId");
                             note.Property<std::optional<std::string>>("BlogId");
                             note.HasOne("Blog").WithMany().HasForeignKey({"BlogId"});
                         },
                         "differs in type"},
        InvalidModelCase{"DefaultOfAnotherType",
                         [](ModelBuilder& b) {
                             // The literal has to be taken as text: if the pointer were converted
                             // to bool, the default would be a valid true and the model would be
                             // accepted.
                             b.Entity<Blog>().Property(&Blog::IsActive).HasDefaultValue("yes");
                         },
                         "does not suit a bool"},
        InvalidModelCase{"DuplicateConstraintName",
                         [](ModelBuilder& b) {
                             // The two relationships are valid by themselves and clash just in
                             // their shared name, so the check has to look across foreign keys.
                             auto post = b.Entity<Post>();
                             post.HasOne(&Post::Blog)
                                 .WithMany(&Blog::Posts)
                                 .HasForeignKey(&Post::BlogId)
                                 .HasConstraintName("FK_Same");
                             post.HasOne(&Post::Editor)
                                 .WithMany()
                                 .HasForeignKey(&Post::EditorId)
                                 .HasConstraintName("FK_Same");
                         },
                         "duplicate constraint name"},
        InvalidModelCase{"IndexOnUnknownProperty",
                         [](ModelBuilder& b) { b.Entity("Blog").HasIndex({"Missing"}); },
                         "has no property Missing"},
        InvalidModelCase{"OrderFlagsPerColumn",
                         [](ModelBuilder& b) {
                             b.Entity<Post>().HasIndex(&Post::BlogId).IsDescending(false, true);
                         },
                         "one order flag per column"},
        InvalidModelCase{"NavigationToUnknownEntity", [](ModelBuilder& b) { b.Entity<Dangling>(); },
                         "not in the model"}),
    [](const testing::TestParamInfo<InvalidModelCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace Velmora::ServerModel::Modeling
