/*
 * Exercises class values: a name joined to a factory, a kind test and a property table, which can
 * be compared, widened to a base, registered and looked up by string. The small view classes below
 * differ in just what the tests tell apart: their kind, a property table, a missing default
 * constructor, a second base. Registration outlasts the test that made it, so a test that needs a
 * name to be unregistered at first uses one that no other test registers. The last tests cover the
 * kind check on pointers and values and the assertion that raises.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Class.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/PropertyTable.h"

namespace {

// The kind is virtual so that a test holding a RowView pointer can tell which class the factory
// really made.
class RowView : public Object {
public:
    virtual std::string kind() const { return "row"; }
};

class TileRowView : public RowView {
public:
    std::string kind() const override { return "tile"; }
};

class GridRowView : public RowView {
public:
    static const PropertyTable& classProperties() {
        // Starts from Object's table, since RowView declares no properties of its own.
        static const PropertyTable table =
            PropertyTable::declare<GridRowView>(Object::classProperties()).property("columns", &GridRowView::columns);
        return table;
    }
    const PropertyTable& properties() const override { return classProperties(); }
    std::string kind() const override { return "grid"; }
    int columns = 4;
};

// Needs an argument: made only through a factory.
class NamedView : public RowView {
public:
    // Taking an argument here removes the default constructor, so a class value made without a
    // factory has nothing to create with.
    explicit NamedView(std::string name) : name(std::move(name)) {}
    std::string kind() const override { return name; }
    std::string name;
};

TEST(Class, IsANameAndAFactory) {
    const auto tiles = Class<RowView>::of<TileRowView>();
    EXPECT_TRUE(tiles);
    EXPECT_EQ(tiles.name(), "TileRowView");
    EXPECT_EQ(NSStringFromClass(tiles), "TileRowView");
    auto made = tiles.create();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), "tile");
    EXPECT_NE(made, tiles.create()) << "every call makes a new instance";

    // The given name replaces the type's own, and the factory supplies the constructor's argument.
    const auto named = Class<RowView>::of<NamedView>("Named", [] { return std::make_shared<NamedView>("custom"); });
    EXPECT_EQ(named.name(), "Named");
    EXPECT_EQ(named.create()->kind(), "custom");
    EXPECT_FALSE(Class<RowView>::of<NamedView>().create()) << "no factory and no default constructor";

    // A default-made class value is Nil: it tests false, has an empty name and creates nothing.
    const Class<RowView> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.name(), "");
    EXPECT_FALSE(none.create());
}

TEST(Class, ClassesAreEqualWhenTheirNamesAre) {
    EXPECT_EQ(Class<RowView>::of<TileRowView>(), Class<RowView>::of<TileRowView>());
    // The base a class value is typed with plays no part in the comparison.
    EXPECT_EQ(Class<Object>::of<TileRowView>(), Class<RowView>::of<TileRowView>());
    EXPECT_FALSE(Class<RowView>::of<TileRowView>() == Class<RowView>::of<GridRowView>());
    // Only the names count: two different types are equal once one is given the other's name.
    EXPECT_EQ(Class<RowView>::of<TileRowView>("GridRowView"), Class<RowView>::of<GridRowView>());
}

TEST(Class, KnowsItsInstancesAndSubclassInstances) {
    const auto rows = Class<Object>::of<RowView>();
    const auto tiles = Class<Object>::of<TileRowView>();
    TileRowView tile;
    GridRowView grid;
    EXPECT_TRUE(rows.isInstance(tile));
    EXPECT_TRUE(rows.isInstance(grid));
    EXPECT_TRUE(tiles.isInstance(tile));
    EXPECT_FALSE(tiles.isInstance(grid));

    // A narrower class widened to a base keeps its name, factory and kind test.
    const Class<Object> widened = Class<RowView>::of<GridRowView>();
    EXPECT_EQ(widened.name(), "GridRowView");
    EXPECT_TRUE(widened.isInstance(grid));
    EXPECT_FALSE(widened.isInstance(tile));
    // The value 4 is the member's initial one, so the widened class made a real GridRowView and
    // not just its base. The cast result is used unchecked: a wrong type would crash here rather
    // than fail.
    EXPECT_EQ(std::dynamic_pointer_cast<GridRowView>(widened.create())->columns, 4);
    ASSERT_NE(widened.properties(), nullptr);
    EXPECT_EQ(widened.properties()->className(), "GridRowView");
}

TEST(Class, RegisteredClassesAreFoundByName) {
    EXPECT_TRUE(registerClass(Class<RowView>::of<GridRowView>()));
    // Registered under a name that differs from the type's, so the lookup below must go by the
    // given name.
    EXPECT_TRUE(registerClass(Class<Object>::of<TileRowView>("TileRow")));
    // Nil has no name to be found under and is refused.
    EXPECT_FALSE(registerClass(Class<Object>()));

    const Class<Object> grid = NSClassFromString("GridRowView");
    ASSERT_TRUE(grid);
    // The registry answers classes typed as Object, so the instance's real type has to be asked
    // for.
    EXPECT_TRUE(isKindOfClass<GridRowView>(grid.create()));
    EXPECT_EQ(std::dynamic_pointer_cast<RowView>(NSClassFromString("TileRow").create())->kind(), "tile");
    EXPECT_FALSE(NSClassFromString("gridrowview")) << "names are exact";
    EXPECT_FALSE(NSClassFromString("NoSuchClass"));
}

// An interface a registered class may also take, apart from Object.
class Describing {
public:
    // Does not derive from Object, so reaching it from a registered class takes a cast across to
    // another base.
    virtual ~Describing() = default;
    virtual std::string describe() const = 0;
};

class DescribedView : public RowView, public Describing {
public:
    std::string describe() const override { return "described"; }
};

// A class made from a name alone holds no factory. Creating, kind tests and the property table go
// to the registry at the time of the call, so the same value starts to work as soon as a class is
// registered under its name.
TEST(Class, ANamedClassIsLookedUpAtEachUse) {
    const auto later = Class<RowView>::named("RegisteredLaterView");
    EXPECT_TRUE(later) << "a name is not Nil";
    EXPECT_EQ(later.name(), "RegisteredLaterView");
    // Equality needs no registration, as the names alone are compared.
    EXPECT_EQ(later, Class<RowView>::of<TileRowView>("RegisteredLaterView"));
    EXPECT_FALSE(later.isRegistered());
    EXPECT_FALSE(later.create()) << "nobody registered it yet";
    TileRowView tile;
    // With nothing registered there is no type to test against, so the answer is no even for a
    // tile.
    EXPECT_FALSE(later.isInstance(tile));

    ASSERT_TRUE(registerClass(Class<Object>::of<TileRowView>("RegisteredLaterView")));
    EXPECT_TRUE(later.isRegistered());
    auto made = later.create();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), "tile");
    EXPECT_TRUE(later.isInstance(tile));

    // Registered, but not a T: nothing is made.
    ASSERT_TRUE(registerClass(Class<Object>::of<Object>("PlainObjectView")));
    // The registered factory can make an Object, but that is no RowView, so the caller gets null
    // instead of a pointer of the wrong type.
    EXPECT_FALSE(Class<RowView>::named("PlainObjectView").create());

    // A named class of an interface makes the registered class and answers it as that interface.
    ASSERT_TRUE(registerClass(Class<Object>::of<DescribedView>()));
    auto described = Class<Describing>::named("DescribedView").create();
    ASSERT_TRUE(described);
    EXPECT_EQ(described->describe(), "described");

    // Widened, it stays a name; a name cannot stand for itself in the registry.
    const Class<Object> widened = Class<RowView>::named("GridLaterView");
    EXPECT_TRUE(widened.isNamed());
    // Such an entry would send each lookup of the name back to the name itself.
    EXPECT_FALSE(registerClass(widened));
    ASSERT_TRUE(registerClass(Class<Object>::of<GridRowView>("GridLaterView")));
    ASSERT_NE(widened.properties(), nullptr);
    // The table is the one of the registered type, so it carries the type's name and not the name
    // used for the lookup.
    EXPECT_EQ(widened.properties()->className(), "GridRowView");
}

TEST(Class, KnowsItsSuperclassesWithoutAnInstance) {
    const auto rows = Class<Object>::of<RowView>();
    const auto tiles = Class<RowView>::of<TileRowView>();
    EXPECT_TRUE(tiles.isSubclassOfClass(rows));
    // A class counts as a subclass of itself.
    EXPECT_TRUE(rows.isSubclassOfClass(rows));
    EXPECT_TRUE(rows.isSubclassOfClass(Class<Object>::of<Object>()));
    EXPECT_FALSE(rows.isSubclassOfClass(tiles));
    EXPECT_FALSE(tiles.isSubclassOfClass(Class<Object>::of<GridRowView>()));
    // Widened, a class keeps its place; an interface is a superclass too.
    const Class<Object> widened = tiles;
    EXPECT_TRUE(widened.isSubclassOfClass(rows));
    EXPECT_TRUE(Class<Object>::of<DescribedView>().isSubclassOfClass(Class<Describing>::of<Describing>()));
    // A name stands for the class registered under it, once there is one.
    const auto later = Class<Object>::named("GridDerivationView");
    // Until the name is registered it has no place in the hierarchy, so even the widest question
    // is answered no.
    EXPECT_FALSE(later.isSubclassOfClass(rows));
    ASSERT_TRUE(registerClass(Class<Object>::of<GridRowView>("GridDerivationView")));
    EXPECT_TRUE(later.isSubclassOfClass(rows));
    // Nil is no subclass of a class, nor is a class a subclass of Nil.
    EXPECT_FALSE(Class<Object>().isSubclassOfClass(rows));
    EXPECT_FALSE(rows.isSubclassOfClass(Class<Object>()));
}

TEST(Class, IsKindOfClassIsADynamicCast) {
    // Held as Object on purpose: the answers below must come from the type at run time, not from
    // the pointer's declared type.
    const std::shared_ptr<Object> tile = std::make_shared<TileRowView>();
    EXPECT_TRUE(isKindOfClass<RowView>(tile));
    EXPECT_TRUE(isKindOfClass<TileRowView>(tile.get()));
    EXPECT_FALSE(isKindOfClass<GridRowView>(tile));
    EXPECT_TRUE(isKindOfClass<RowView>(Value(tile)));
    EXPECT_FALSE(isKindOfClass<RowView>(Value("text")));
    // An empty pointer is of no kind, as with a failed dynamic cast.
    EXPECT_FALSE(isKindOfClass<RowView>(std::shared_ptr<Object>()));
}

TEST(NSParameterAssert, RaisesWithTheConditionsText) {
    const void* block = nullptr;
    try {
        NSParameterAssert(block != nullptr);
        FAIL() << "nothing was raised";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: block != nullptr");
    }
    int checked = 0;
    // A macro that named its condition twice would count to 2 here and change the behaviour of any
    // condition with side effects.
    NSParameterAssert(++checked == 1);
    EXPECT_EQ(checked, 1) << "the condition is evaluated once";
}

}  // namespace
