// om_table_test.cpp — the object table, references and function instances at the level of their
// routines, with a small class-definition file and a class module of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "class/skeleton/class_module.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"

#include <unistd.h>
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"

using namespace zoral;

namespace {

constexpr const char* kIdl = R"(class base_cls root
0
class derived_cls base_cls
0
class other root
0
class meta_cls root [M]
0
class bare root
0
class counted_cls root
1
refuse                          _ generic
real                            _ 0.0
class holder root
1
target                          _ generic
reference                       _ base_cls blank
class narrow_holder root
1
target                          _ generic
reference                       _ derived_cls blank
class collector root
1
members                         _ generic
reference                       _ base_cls all
class node_cls root
1
next                            _ generic
reference                       _ node_cls blank
class filer root
2
data                            _ generic _ file
string                          _ none.dat
opts                            _ struct
1
f                               _ generic _ optional_file
string                          _ none
function run_it base_cls
1
arg                             _ generic
reference                       _ base_cls blank
function run_list base_cls
1
rows                            _ sequence
struct
1
entry                           _ generic
reference                       _ base_cls blank
)";

// A class module for every family of the test: records hold only the tree; "delete" is counted.
struct Thing {
    ATTRIBUTE_TREE tree;
};
CLASS_POINTER_TABLE<Thing>& things()
{
    static CLASS_POINTER_TABLE<Thing> t;
    return t;
}
std::map<std::string, int>& deletions()
{
    static std::map<std::string, int> d;
    return d;
}

void THING_MESSAGE(int number, std::string_view name, std::string_view cls, std::string_view message, int& status)
{
    status = 0;
    const std::string word(trimmed(message));
    int instance = 0;
    if (word == "create") {
        const int slot = things().NEW_POINTER();
        OM_NEW(name, cls, slot, number, status);
        if (status == 0)
            OBJECT_STRUCTURE(trimmed(cls), 1, things().at(slot)->tree, status);
        if (status == 0)
            OM_SET_COMPLETE(number, true, status);
        return;
    }
    OM_GET_INSTANCE(number, instance, status);
    if (status == 0 && !things().at(instance))
        status = 1;  // the table names a record the module does not hold
    if (status != 0)
        return;
    if (word == "delete") {
        ++deletions()[std::string(trimmed(name))];
        things().DEL_POINTER(instance, status);
        OM_DEL(number, status);
    } else if (word == "set") {
        OBJECT_INPUT(name, things().at(instance)->tree, status);
    } else if (DEFAULT_MESSAGE_FILTER(word) == "default") {
        OM_COMMON_MESSAGE(name, cls, word, things().at(instance)->tree, status);
    }
}

// A class module whose records hold no attribute tree: it answers create and delete, and no word
// that would hand the object manager a tree. Its creates are counted.
struct Bare {
    int number = 0;
};
CLASS_POINTER_TABLE<Bare>& bares()
{
    static CLASS_POINTER_TABLE<Bare> t;
    return t;
}
int& bare_creates()
{
    static int n = 0;
    return n;
}

void BARE_MESSAGE(int number, std::string_view name, std::string_view cls, std::string_view message, int& status)
{
    status = 0;
    const std::string word(trimmed(message));
    if (word == "create") {
        ++bare_creates();
        const int slot = bares().new_object(name, cls, number, status);
        if (slot != 0) {
            bares().at(slot)->number = number;
            OM_SET_COMPLETE(number, true, status);
        }
        return;
    }
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    if (status == 0 && !bares().at(instance))
        status = 1;
    if (status == 0 && word == "delete") {
        bares().DEL_POINTER(instance, status);
        OM_DEL(number, status);
        return;
    }
    status = 1;  // no tree to give, nothing else answered
}

// A class module whose records keep a value of their own beside the tree: every set counts itself
// there, and a set that gives "refuse" stores its count, then fails.
struct Counted {
    int sets = 0;
    ATTRIBUTE_TREE tree;
};
CLASS_POINTER_TABLE<Counted>& counted()
{
    static CLASS_POINTER_TABLE<Counted> t;
    return t;
}

void COUNTED_MESSAGE(int number, std::string_view name, std::string_view cls, std::string_view message, int& status)
{
    status = 0;
    const std::string word(trimmed(message));
    if (word == "create") {
        const int slot = counted().new_object(name, cls, number, status);
        if (slot != 0)
            OBJECT_STRUCTURE(trimmed(cls), 1, counted().at(slot)->tree, status);
        if (status == 0)
            OM_SET_COMPLETE(number, true, status);
        return;
    }
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    Counted* rec = status == 0 ? counted().at(instance) : nullptr;
    if (!rec) {
        status = 1;
        return;
    }
    if (word == "delete") {
        counted().delete_object(instance, number, status);
    } else if (word == "set") {
        OBJECT_INPUT(name, rec->tree, status);
        ++rec->sets;
        if (status == 0 && ATT_CHANGED(rec->tree, "refuse"))
            set_failed(status, number, "COUNTED_SET", "refused as asked");
    } else if (DEFAULT_MESSAGE_FILTER(word) == "default") {
        OM_COMMON_MESSAGE(name, cls, word, rec->tree, status);
    }
}

class ObjectTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        KAV_LSI_RESET_STATE();
        // One file per test process: CTest runs the tests of this program side by side.
        idl_path_ = (std::filesystem::temp_directory_path() / ("om_table_test_" + std::to_string(::getpid()) + ".idl"))
                        .string();
        std::ofstream(idl_path_) << kIdl;
        int status = 0;
        IDL_LOAD(idl_path_, status);
        ASSERT_EQ(status, 0);
        om_reset_for_tests();
        CLASS_MODULES_REGISTER();
        for (const char* family : {"base_cls", "other", "holder", "narrow_holder", "collector", "node_cls", "filer"})
            OM_REGISTER_CLASS_MODULE(family, THING_MESSAGE);
        OM_REGISTER_CLASS_MODULE("bare", BARE_MESSAGE);
        OM_REGISTER_CLASS_MODULE("counted_cls", COUNTED_MESSAGE);
        counted().clear();
        bares().clear();
        bare_creates() = 0;
        deletions().clear();
    }
    void TearDown() override { std::filesystem::remove(idl_path_); }
    std::string idl_path_;
    static void om(const std::string& keyword, const std::string& rest)
    {
        OBJECT_MANAGER(keyword, rest, static_cast<int>(keyword.size()));
    }
    static int number_of(const std::string& name)
    {
        int number = 0, status = 0;
        OM_FIND(name, number, status);
        return number;
    }
    static std::string class_of(const std::string& name)
    {
        std::string cls;
        int status = 0;
        OM_GET_CLASS(number_of(name), cls, status);
        return std::string(trimmed(cls));
    }
    // The class-definition index of a class's first member (what the attribute input passes).
    static int member_index(const std::string& cls)
    {
        bool found = false;
        std::string resolved;
        IDL_FIND_CLASS(cls, found, resolved);
        int st = 0;
        IDL_TO_CHILD(st);
        return idl_current();
    }
};

}  // namespace

TEST_F(ObjectTable, CreationRefusesExistingNamesAndMetaClasses)
{
    int n = 0, status = 0;
    OM_NEW("horn", "base_cls", 1, n, status);
    ASSERT_EQ(status, 0);
    testing::internal::CaptureStdout();
    OM_NEW("Horn", "base_cls", 2, n, status);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Illegal new object name >Horn<"), std::string::npos);
    EXPECT_NE(out.find("- object already exists!"), std::string::npos);
    lsi().fatal_state = false;  // each report of its own, as from separate commands
    testing::internal::CaptureStdout();
    OM_NEW("m", "meta_cls", 3, n, status);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Can't create object - selected class is meta class!"), std::string::npos);
    EXPECT_EQ(OM_COUNT(), 1);
}

TEST_F(ObjectTable, UnknownNamesBecomeOneGhostAndTheTableGrowsWithoutRenumbering)
{
    int a = 0, b = 0, status = 0;
    OM_GET_NO_CREATE("x", a, status);
    OM_GET_NO_CREATE("X", b, status);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(OM_IS_GHOST(a));
    EXPECT_EQ(class_of("x"), "unknown");
    for (int i = 2; i <= 501; ++i) {
        int n = 0;
        OM_NEW("o" + std::to_string(i), "base_cls", i, n, status);
        ASSERT_EQ(n, i);
    }
    EXPECT_EQ(number_of("o2"), 2);
    EXPECT_EQ(number_of("o501"), 501);
    int blank = 7;
    OM_FIND(" ", blank, status);
    EXPECT_EQ(blank, 0);
    EXPECT_EQ(status, 0);
}

TEST_F(ObjectTable, GhostsAreNarrowedAndVanishWithTheirLastReferrer)
{
    om("object", "h1 create holder");
    om("object", "h2 create narrow_holder");
    bool ok = false;
    int status = 0;
    OM_SET_REFERENCE(number_of("h1"), member_index("holder"), "g", ok, status);
    ASSERT_TRUE(ok);
    EXPECT_EQ(class_of("g"), "base_cls");
    OM_SET_REFERENCE(number_of("h2"), member_index("narrow_holder"), "g", ok, status);
    EXPECT_EQ(class_of("g"), "derived_cls");
    EXPECT_EQ(om_references(number_of("h1"), true).at(0).class_text, "derived_cls");  // the other node follows
    OM_SET_REFERENCE(number_of("h2"), member_index("narrow_holder"), " ", ok, status);
    OM_SET_REFERENCE(number_of("h1"), member_index("holder"), " ", ok, status);
    EXPECT_EQ(number_of("g"), 0);
    // A self-reference and an incompatible class are refused; the old reference stays.
    om("object", "o1 create other");
    OM_SET_REFERENCE(number_of("h1"), member_index("holder"), "o1", ok, status);
    EXPECT_FALSE(ok);
    OM_SET_REFERENCE(number_of("h1"), member_index("holder"), "h1", ok, status);
    EXPECT_FALSE(ok);
}

TEST_F(ObjectTable, ReferenceCyclesEndEveryWalk)
{
    om("object", "a create node_cls");
    om("object", "b create node_cls");
    bool ok = false;
    int status = 0;
    OM_SET_REFERENCE(number_of("a"), member_index("node_cls"), "b", ok, status);
    ASSERT_TRUE(ok);
    OM_SET_REFERENCE(number_of("b"), member_index("node_cls"), "a", ok, status);
    ASSERT_TRUE(ok);
    int own = 0, refs = 0;
    OM_GET_TIMES(number_of("a"), own, refs, status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(refs, own);
    std::vector<int> dependents;
    int count = 0;
    OM_DEPENDENTS(number_of("a"), dependents, count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(OM_IS_DEPENDENT(number_of("a"), number_of("b")));
    EXPECT_EQ(OM_FIND_UNDEFINED_REFERENCE(number_of("a")), 0);
    std::string name;
    EXPECT_FALSE(OM_FIND_ACTIVE_FUNCTION_REFERRER(number_of("a"), name));
    bool changed = true;
    OM_CHECK_CHANGE(number_of("a"), changed, status);
    OM_CHECK_CHANGE(number_of("a"), changed, status);
    EXPECT_FALSE(changed);
}

TEST_F(ObjectTable, AllReferencesFollowTheClassAndDoNotLeaveGhosts)
{
    om("object", "b1 create base_cls");
    om("object", "col create collector");
    bool ok = false;
    int status = 0;
    OM_SET_REFERENCE(number_of("col"), member_index("collector"), "all", ok, status);
    EXPECT_EQ(om_references(number_of("col"), true).size(), 1u);
    om("object", "d1 create derived_cls");
    EXPECT_EQ(om_references(number_of("col"), true).size(), 2u);
    om("object", "d1 delete");
    EXPECT_EQ(number_of("d1"), 0);  // no ghost left behind
    EXPECT_EQ(om_references(number_of("col"), true).size(), 1u);
}

TEST_F(ObjectTable, ReadingAFileWithADuplicateNameCreatesNothing)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("om_dup_" + std::to_string(::getpid()) + ".kob")).string();
    std::ofstream(path) << "a  base_cls\n(\n)\nb  base_cls\n(\n)\na  base_cls\n(\n)\n";
    testing::internal::CaptureStdout();
    om("readall", path);
    const std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::remove(path);
    EXPECT_NE(out.find("Duplicate object name(s) in file! (e.g. a)"), std::string::npos);
    EXPECT_EQ(number_of("a"), 0);
    EXPECT_EQ(number_of("b"), 0);
    EXPECT_EQ(OM_DEFINED_COUNT(), 0);
}

TEST_F(ObjectTable, PrefixDeleteTellsTheClassModules)
{
    om("object", "p_a create base_cls");
    om("object", "p_b create base_cls");
    om("object", "P_c create base_cls");
    om("prefixdelete", "p_");
    EXPECT_EQ(deletions()["p_a"], 1);
    EXPECT_EQ(deletions()["p_b"], 1);
    EXPECT_EQ(deletions().count("P_c"), 0u);
    EXPECT_EQ(number_of("p_a"), 0);
    EXPECT_NE(number_of("P_c"), 0);
}

TEST_F(ObjectTable, ReorderKeepsBackReferencesOnTheirInstances)
{
    om("object", "t1 create base_cls");
    om("object", "t2 create base_cls");
    om("function", "a create run_it t1");
    om("function", "b create run_it t2");
    om("function", "c create run_it t1");
    int status = 0;
    OM_REORDER_FUNCTIONS("c a c", status);  // a repeated name counts once
    ASSERT_EQ(status, 0);
    std::string name;
    OMFNCI_GET_NAME(3, name, status);
    EXPECT_EQ(std::string(trimmed(name)), "b");
    const std::vector<OmReference> to_t2 = om_references(number_of("t2"), false);
    ASSERT_EQ(to_t2.size(), 1u);
    EXPECT_EQ(to_t2[0].kind, 'F');
    EXPECT_EQ(to_t2[0].number, 3);
    om("function", "b delete");
    EXPECT_TRUE(om_references(number_of("t2"), false).empty());
    EXPECT_EQ(om_references(number_of("t1"), false).size(), 2u);
}

TEST_F(ObjectTable, ACommentHoldingTheEndMarkStaysOneComment)
{
    om("object", "k create base_cls");
    om("object", "k set_comment a */ b");
    ATTRIBUTE_TREE* tree = nullptr;
    int status = 0;
    OM_GET_OBJECT_DATA(number_of("k"), tree, status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->comment, "/*a * / b*/ %&%");  // as a read of the file it is written to gives it back
}

// A refused command that deleted an object whose class module holds no tree for it makes the object
// again in its class module, as it makes again one with a tree: the table and the module agree on it
// afterwards, and it can be deleted for good.
TEST_F(ObjectTable, ARefusedCommandMakesAgainAnObjectDeletedWithoutATree)
{
    om("object", "b1 create bare");
    const int number = number_of("b1");
    ASSERT_GT(number, 0);
    ASSERT_EQ(bare_creates(), 1);
    {
        OmCommand command;
        int status = 0;
        OM_CLASS_MESSAGE(number, "b1", "bare", "delete", 'O', status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(number_of("b1"), 0);
        command.refuse();
    }
    EXPECT_EQ(number_of("b1"), number);
    EXPECT_EQ(bare_creates(), 2);
    int instance = 0, status = 1;
    OM_GET_INSTANCE(number, instance, status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(bares().at(instance), nullptr);  // the module holds the object the table names
    EXPECT_EQ(bares().at(instance)->number, number);
    om("object", "b1 delete");
    EXPECT_EQ(number_of("b1"), 0);
}

// What a class keeps beside the tree is put back with the tree when the command is refused: the
// count the refused set stored is gone, and a set taken after it counts on from the one before.
TEST_F(ObjectTable, ARefusedSetPutsBackTheValuesTheClassKeepsBesideTheTree)
{
    om("object", "c1 create counted_cls");
    om("object", "c1 set ( )");
    int instance = 0, status = 1;
    OM_GET_INSTANCE(number_of("c1"), instance, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(counted().at(instance)->sets, 1);
    testing::internal::CaptureStdout();
    om("object", "c1 set ( refuse : 1 )");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("refused as asked"), std::string::npos) << out;
    lsi().fatal_state = false;
    EXPECT_EQ(counted().at(instance)->sets, 1);
    EXPECT_FALSE(counted().at(instance)->tree.given[0]);  // and the tree as it was
    om("object", "c1 set ( )");
    EXPECT_EQ(counted().at(instance)->sets, 2);
}

// A refused command that adds and drops referrers of an object many others refer to, in any order,
// leaves them as they were, newest first; the next commands find them by key again.
TEST_F(ObjectTable, ARefusedCommandLeavesTheReferrersOfASharedObjectInTheirOrder)
{
    om("object", "b1 create base_cls");
    om("object", "b2 create base_cls");
    for (int i = 1; i <= 40; ++i) {
        om("object", "h" + std::to_string(i) + " create holder");
        om("object", "h" + std::to_string(i) + " set ( target : ref(b1) )");
    }
    const int b1 = number_of("b1");
    const auto keys = [](const std::vector<OmReference>& list) {
        std::vector<std::pair<int, int>> out;
        for (const OmReference& r : list)
            out.emplace_back(r.number, r.index);
        return out;
    };
    const auto before = keys(om_references(b1, false));
    ASSERT_EQ(before.size(), 40u);
    {
        OmCommand command;
        om("object", "h3 set ( target : ref(b2) )");   // dropped from the middle
        om("object", "h40 set ( target : ref(b2) )");  // the newest
        om("object", "h1 set ( target : ref(b2) )");   // the oldest
        om("object", "h41 create holder");
        om("object", "h41 set ( target : ref(b1) )");  // added
        om("object", "h3 set ( target : ref(b1) )");   // back, as the newest
        om("object", "h20 delete");                    // dropped with its object
        command.refuse();
    }
    EXPECT_EQ(keys(om_references(b1, false)), before);
    EXPECT_EQ(number_of("h41"), 0);
    EXPECT_TRUE(om_references(number_of("b2"), false).empty());
    // The list answers by key again: a holder set to another object leaves it, one set back joins it.
    om("object", "h5 set ( target : ref(b2) )");
    EXPECT_EQ(om_references(b1, false).size(), 39u);
    om("object", "h5 set ( target : ref(b1) )");
    const auto after = keys(om_references(b1, false));
    ASSERT_EQ(after.size(), 40u);
    EXPECT_EQ(after.front().first, number_of("h5"));
}

TEST_F(ObjectTable, ClassPointerTableReusesTheLowestFreeSlot)
{
    CLASS_POINTER_TABLE<int> t;
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(t.NEW_POINTER(), i);
    EXPECT_EQ(t.size(), 20);
    EXPECT_EQ(t.NEW_POINTER(), 21);
    EXPECT_EQ(t.size(), 40);
    int status = 0;
    t.DEL_POINTER(3, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.NEW_POINTER(), 3);
    testing::internal::CaptureStdout();
    t.DEL_POINTER(0, status);
    EXPECT_EQ(status, 1);
    lsi().fatal_state = false;
    t.DEL_POINTER(30, status);
    EXPECT_EQ(status, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Pointer does not exist"), std::string::npos);
    EXPECT_NE(out.find("Pointer not in use"), std::string::npos);
}

TEST_F(ObjectTable, FileUsageListsFileAttributesOfObjectsInOrder)
{
    om("object", "f1 create filer");
    testing::internal::CaptureStdout();
    om("object", "f1 set (data: \"in.dat\", opts: struct(f: \"opt.dat\"))");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    om("object", "b1 create base_cls");
    int count = 0, width = 0;
    std::string names;
    OM_SHOW_FILES_USED(true, true, count, width, names);
    EXPECT_EQ(width, 200);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(names.size(), 2u * 332u);
    EXPECT_EQ(std::string(trimmed(names.substr(0, 132))), "f1");
    EXPECT_EQ(std::string(trimmed(names.substr(132, 200))), "in.dat");
    EXPECT_EQ(std::string(trimmed(names.substr(332 + 132, 200))), "opt.dat");
}

TEST(FileNames, LongPathsKeepTheirFileName)
{
    struct Case {
        int n;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {40, "short/name.dat", "short/name.dat"},
        {40, "C:/dir_one/dir_two/dir_three/dir_four/a_file_name17.dat", "C:/dir_one/dir_two/../a_file_name17.dat"},
        {40, "C:/d/a_file_name_that_is_long_enough_to_fill.dat", "C:/../a_file_name_that_is_long_enough_.."},
        {12, "abcdefghijklmnopq", "abcdefghij.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string t = c.in;
        OM_SHORTEN_FILE_NAME(c.n, t);
        EXPECT_EQ(t, c.out);
        EXPECT_LE(static_cast<int>(t.size()),
                  std::max<int>(c.n, static_cast<int>(std::string(c.in).size()) < c.n ? 99 : c.n));
    }
}

TEST_F(ObjectTable, ReportsAboutGhostsAreFatalAndCarryTheAddedLines)
{
    om("object", "h1 create holder");
    bool ok = false;
    int status = 0;
    OM_SET_REFERENCE(number_of("h1"), member_index("holder"), "g", ok, status);
    testing::internal::CaptureStdout();
    OM_MESSAGE_LINE("first added line");
    OM_MESSAGE_LINE("second added line");
    OM_OBJECT_MESSAGE(number_of("g"), "TEST_ROUTINE", "warning", "the text");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR:"), std::string::npos);
    EXPECT_NE(out.find("Error message due to ghost object"), std::string::npos);
    EXPECT_LT(out.find("the text"), out.find("first added line"));
    EXPECT_LT(out.find("first added line"), out.find("second added line"));
    lsi().fatal_state = false;
    testing::internal::CaptureStdout();
    OM_OBJECT_MESSAGE(number_of("h1"), "TEST_ROUTINE", "warning", "plain");
    const std::string again = testing::internal::GetCapturedStdout();
    EXPECT_NE(again.find("WARNING:"), std::string::npos);
    EXPECT_NE(again.find("Message from object h1"), std::string::npos);
    EXPECT_EQ(again.find("first added line"), std::string::npos);  // the lines went with the first report
}

namespace {

// A function instance's reference held in a struct element is dropped when its tree is freed, as a
// plain reference argument's is: the referenced object is no longer referred to by it under that
// argument.
TEST_F(ObjectTable, FreeingAFunctionTreeDropsTheReferencesInItsStructElements)
{
    om("object", "t1 create base_cls");
    om("object", "t2 create base_cls");
    om("function", "r create run_list t1");
    om("function", "r set ( rows : sequence(struct(entry : ref(t2))) )");
    int number = 0, status = 0;
    OMFNCI_FIND("r", number, status);
    ASSERT_EQ(status, 0);
    auto under_argument = [&] {
        int n = 0;
        for (const OmReference& r : om_references(number_of("t2"), false))
            n += r.kind == 'F' && r.number == number && r.index > 0 && r.index < 9999 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(under_argument(), 1);
    ATTRIBUTE_TREE* tree = nullptr;
    OMFNCI_GET_FUNCTION_DATA(number, tree, status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(tree, nullptr);
    attribute_owner() = {2, number};
    OBJECT_DELETE(*tree, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(under_argument(), 0);
    EXPECT_FALSE(om_references(number_of("t1"), false).empty()) << "the target stays";
}

// A struct member that is not a single value cannot be freed: the refusal names the structure.
TEST_F(ObjectTable, AStructMemberOfAnotherKindIsRefusedWhenFreed)
{
    STRUCT_VALUE s;
    s.names = {"a", "b"};
    s.members.resize(2);
    s.members[0].element_kind = att::generic;
    s.members[0].generic = std::make_unique<GENERIC_VALUE>();
    s.members[1].element_kind = att::structure;
    s.members[1].structure = std::make_unique<STRUCT_VALUE>();
    int status = 0;
    ::testing::internal::CaptureStdout();
    STRUCT_DELETE(s, status);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, " ERROR: Error in object structure\n \n");
    ASSERT_EQ(s.members.size(), 1u) << "the member that could not be freed is kept";
    EXPECT_EQ(s.names, std::vector<std::string>{"b"});
}

}  // namespace

namespace {

// The object table as the listings and the change checks see it, with each object's attribute
// text: every entry in slot order with its name, class, state, completeness, saved mark, check
// level, time stamps and references both ways, the defined count, the clock and the name look-ups.
std::string session_state()
{
    std::string all = "clock " + std::to_string(OM_GET_CLOCK()) + " defined " + std::to_string(OM_DEFINED_COUNT()) +
                      " top " + std::to_string(OM_COUNT()) + "\n";
    for (int number = 1; number <= OM_COUNT(); ++number) {
        std::string name, cls;
        int status = 0, instance = 0, level = 0, own = -1, refs = -1, found = 0;
        OM_GET_NAME(number, name, status);
        if (status == 1)
            continue;
        OM_GET_CLASS(number, cls, status);
        OM_GET_INSTANCE_RAW(number, instance, status);
        OM_GET_CHECK_LEVEL(number, level, status);
        OM_GET_TIMES(number, own, refs, status);
        bool complete = false;
        OM_GET_COMPLETE(number, complete, status);
        OM_FIND(name, found, status);
        // A defined object's record is held by its class module (whatever index the module gave it).
        all += std::to_string(number) + " " + std::string(trimmed(name)) + " " + std::string(trimmed(cls)) +
               (instance > 0     ? (things().at(instance) ? " defined, held" : " defined, not held")
                : instance == -1 ? " ghost"
                                 : " pending") +
               (complete ? " complete" : "") + (OM_GET_SAVED(number) ? " saved" : "") + " l" + std::to_string(level) +
               " t" + std::to_string(own) + " r" + std::to_string(refs) + " found at " + std::to_string(found);
        for (const bool to : {true, false})
            for (const OmReference& n : om_references(number, to))
                all += std::string(to ? " >" : " <") + n.kind + std::to_string(n.number) + "." +
                       std::to_string(n.index) + ":" + n.class_text + (n.mark ? "*" : "");
        ATTRIBUTE_TREE* tree = nullptr;
        if (instance > 0)
            OM_GET_OBJECT_DATA(number, tree, status);
        if (tree)
            for (int i = 0; i < tree->count(); ++i)
                if (tree->entries[static_cast<std::size_t>(i)].generic)
                    all += " " + tree->names[static_cast<std::size_t>(i)] + "=" +
                           tree->entries[static_cast<std::size_t>(i)].generic->text;
        all += "\n";
    }
    for (int number = 1; number <= OMFNCI_COUNT(); ++number) {
        std::string name;
        int status = 0;
        OMFNCI_GET_NAME(number, name, status);
        ATTRIBUTE_TREE* arguments = nullptr;
        int held = 1;
        if (status == 0)
            OMFNCI_GET_FUNCTION_DATA(number, arguments, held);
        if (status == 0)
            all += "F" + std::to_string(number) + " " + std::string(trimmed(name)) +
                   (OMFNCI_IS_ACTIVE(number) ? " active" : "") + (held == 0 ? " held" : " not held") + "\n";
    }
    return all;
}

}  // namespace

// One command, all or nothing: what a refused command made goes, what it deleted comes back in its
// slot with its values and its referrers, a renamed object takes its name again, references and the
// ghosts they made go, "all" references collect only what they collected, and the stamps, marks and
// the clock are as they were; the class module holds its records again. A command that is not
// refused keeps all of it.
TEST_F(ObjectTable, ARefusedCommandPutsBackWhatItMadeDeletedAndChanged)
{
    om("object", "b1 create base_cls");
    om("object", "h1 create holder");
    om("object", "h1 set ( target : ref(b1) )");
    om("object", "d1 create derived_cls");
    om("object", "col create collector");
    om("object", "col set ( members : ref(all) )");
    om("object", "n1 create node_cls");
    om("function", "f1 create run_it b1");
    const std::string before = session_state();
    const auto change_everything = [&] {
        om("object", "b1 delete");  // h1 keeps referring: b1 is a ghost
        om("object", "n2 create node_cls");
        om("object", "n1 set ( next : ref(fresh_ghost) )");
        om("object", "d1 rename d9");
        om("object", "d2 create derived_cls");  // the collector takes it
        om("function", "f1 delete");
        om("function", "f2 create run_it d2");
        bool changed = false;
        int status = 0;
        OM_CHECK_CHANGE(number_of("h1"), changed, status);
    };
    {
        OmCommand command;
        change_everything();
        ASSERT_NE(session_state(), before);
        command.refuse();
    }
    EXPECT_EQ(session_state(), before);
    // The class module holds b1 again, the table's entry and its record one object.
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number_of("b1"), instance, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(things().at(instance), nullptr);
    EXPECT_EQ(number_of("d9"), 0);
    EXPECT_EQ(number_of("fresh_ghost"), 0);
    // The same changes, not refused, stay.
    {
        OmCommand command;
        change_everything();
    }
    EXPECT_NE(session_state(), before);
    EXPECT_NE(number_of("d9"), 0);
    EXPECT_EQ(number_of("d1"), 0);
}
