// flat_declarations_test.cpp — creating, listing and deleting variables; classes, attributes, components.
#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;
using edi_test::TextList;

// Opens one new file through the flat interface before each test. The tests make flat calls with h
// and look at the resulting objects through fileAt(0), which relies on this being the first open
// file.
class EdiFlatDeclarations : public ScratchDir {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the path used for opening comes from that fixture. If
        // the open fails, the ASSERT makes GoogleTest skip the test body.
        ScratchDir::SetUp();
        ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    }
    int h = -1;
};

TEST_F(EdiFlatDeclarations, SizesInCallerOrder)
{
    // Sizes are stored in reverse of the caller's order: {3, 4} is held as {4, 3} and turned round
    // again when read back.
    ASSERT_EQ(edi_test::create(h, "V", {3, 4}), 0);
    EXPECT_EQ(fileAt(0)->findVariable("V")->sizes, (std::vector<unsigned>{4, 3}));
    int rank = 2, sizes[2] = {0, 0};
    EXPECT_EQ(edi_get_sizes(&h, "V", &rank, sizes, 1), 0);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(sizes[0], 3);
    EXPECT_EQ(sizes[1], 4);
    // The rank is the room in the array on entry. With room for one size the call returns 1 and
    // delivers 4, the first stored size rather than the caller's first.
    rank = 1;
    EXPECT_EQ(edi_get_sizes(&h, "V", &rank, sizes, 1), 1);
    EXPECT_EQ(sizes[0], 4);
    EXPECT_EQ(edi_get_sizes(&h, "W", &rank, sizes, 1), -10);
    // A handle number that was never opened gives -6, whereas an unknown variable in an open file
    // gives -10.
    const int nothing = 1 << 20;
    EXPECT_EQ(edi_get_sizes(&nothing, "V", &rank, sizes, 1), -6);
    // The file has to be closed before its text is read; the text then shows the sizes in stored
    // order.
    ASSERT_EQ(edi_test::close(h), 0);
    EXPECT_NE(edi_test::slurp(path("a.edi")).find("<Sizes> 4 3</Sizes>"), std::string::npos);
}

TEST_F(EdiFlatDeclarations, CreateReusesAVariable)
{
    ASSERT_EQ(edi_test::create(h, "V", {3}), 0);
    // The plain integers at the end of a flat call are the lengths of its texts, in the order of
    // the texts: 1 for "V" and 9 for "Frequency". They must be kept in step with the literals.
    EXPECT_EQ(edi_set_class(&h, "V", "Frequency", 1, 9), 0);
    ASSERT_EQ(edi_test::components(h, "V", {"x"}, {typeDouble}), 0);
    // Creating a variable that exists replaces its sizes only; its class and components survive.
    ASSERT_EQ(edi_test::create(h, "V", {5, 2}), 0);
    const Variable* v = fileAt(0)->findVariable("V");
    EXPECT_EQ(v->className, "Frequency");
    EXPECT_EQ(v->topLevel[0]->name, "x");
    EXPECT_EQ(v->sizes, (std::vector<unsigned>{2, 5}));
    fileAt(0)->createFolder("D");
    // The name is held by a folder, which cannot be reused as a variable, so the call gives -5.
    EXPECT_EQ(edi_test::create(h, "D", {1}), -5);
    const int negative[] = {-1};
    const int one = 1;
    // A negative size is refused without leaving a half-made variable behind, as the find below
    // shows.
    EXPECT_EQ(edi_create_variable(&h, "N", &one, negative, 1), -32);
    EXPECT_EQ(fileAt(0)->find("N"), nullptr);
}

TEST_F(EdiFlatDeclarations, ListRenameDelete)
{
    ASSERT_EQ(edi_test::create(h, "b", {}), 0);
    ASSERT_EQ(edi_test::create(h, "A", {}), 0);
    fileAt(0)->createFolder("D");
    // Room for two cells of 8 characters. The count passed in is the room available, and the one
    // handed back is the number of variables; the folder D is not among them.
    char names[2 * 8];
    int lens[2], longest = 0, count = 2;
    EXPECT_EQ(edi_list_variables(&h, &count, names, lens, &longest, 8), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(edi_test::cell(names, 0, 8, lens[0]), "A");
    EXPECT_EQ(edi_test::cell(names, 1, 8, lens[1]), "b");
    // With room for one name out of two the call returns 1. Positive results mean a shortened
    // answer, negative ones an error.
    count = 1;
    EXPECT_EQ(edi_list_variables(&h, &count, names, lens, &longest, 8), 1);

    // Renaming an entry to its own name counts as a clash with an existing entry.
    EXPECT_EQ(edi_rename_entry(&h, "A", "A", 1, 1), -5);
    EXPECT_EQ(edi_rename_entry(&h, "Z", "Y", 1, 1), -10);
    EXPECT_EQ(edi_rename_entry(&h, "A", "C", 1, 1), 0);

    const TextList missing({"C", "nope"}, 8);
    const int two = 2;
    // One unknown name stops the whole deletion: C is in the list and exists, yet it is still
    // there afterwards.
    EXPECT_EQ(edi_delete_entries(&h, &two, missing.rows.data(), missing.lens.data(), 8), -10);
    EXPECT_NE(fileAt(0)->find("C"), nullptr);
    // A name listed twice is accepted, even though its entry can be removed only once.
    const TextList doomed({"C", "D", "C"}, 8);
    const int three = 3;
    EXPECT_EQ(edi_delete_entries(&h, &three, doomed.rows.data(), doomed.lens.data(), 8), 0);
    EXPECT_EQ(fileAt(0)->find("C"), nullptr);
    EXPECT_EQ(fileAt(0)->find("D"), nullptr);
}

TEST_F(EdiFlatDeclarations, ClassAndAttributes)
{
    ASSERT_EQ(edi_test::create(h, "V", {}), 0);
    EXPECT_EQ(edi_set_class(&h, "V", "Frequency", 1, 9), 0);
    // The filler shows how far a call writes. With a width of 4 only "Freq" arrives, with no
    // terminating null, while the length still reports the full 9 so that the caller can tell the
    // text was cut.
    char buf[8] = "#######";
    int len = 0;
    EXPECT_EQ(edi_get_class(&h, "V", buf, &len, 1, 4), 1);
    EXPECT_EQ(std::string(buf, 7), "Freq###");
    EXPECT_EQ(len, 9);
    EXPECT_EQ(edi_set_class(&h, "F", "x", 1, 1), -10);

    // Given as b, a, but listed by name later on: the first value read back is "1", which belongs
    // to a.
    const TextList names({"b", "a"}, 4), values({"2", "1"}, 4);
    const int two = 2;
    EXPECT_EQ(edi_set_attributes(&h, "V", &two, names.rows.data(), names.lens.data(), values.rows.data(),
                                 values.lens.data(), 1, 4, 4),
              0);
    // Adding never overwrites: a name already present gives -5, and so does renaming onto one. A
    // missing attribute gives -11.
    EXPECT_EQ(edi_add_attribute(&h, "V", "a", "x", 1, 1, 1), -5);
    EXPECT_EQ(edi_add_attribute(&h, "V", "c", "3", 1, 1, 1), 0);
    EXPECT_EQ(edi_get_attribute(&h, "V", "a", buf, &len, 1, 1, 8), 0);
    EXPECT_EQ(std::string(buf, len), "1");
    EXPECT_EQ(edi_get_attribute(&h, "V", "z", buf, &len, 1, 1, 8), -11);
    EXPECT_EQ(edi_rename_attribute(&h, "V", "c", "a", 1, 1, 1), -5);
    EXPECT_EQ(edi_rename_attribute(&h, "V", "z", "y", 1, 1, 1), -11);
    EXPECT_EQ(edi_rename_attribute(&h, "V", "c", "d", 1, 1, 1), 0);
    char an[3 * 4], av[3 * 4];
    int anl[3], avl[3], ln = 0, lv = 0, count = 3;
    EXPECT_EQ(edi_list_attributes(&h, "V", &count, an, anl, &ln, av, avl, &lv, 1, 4, 4), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(edi_test::cell(an, 2, 4, anl[2]), "d");
    EXPECT_EQ(edi_test::cell(av, 0, 4, avl[0]), "1");
    // As with entries, deletion is all or nothing: "zz" is missing, so a stays and all three
    // attributes remain.
    const TextList gone({"a", "zz"}, 4);
    EXPECT_EQ(edi_delete_attributes(&h, "V", &two, gone.rows.data(), gone.lens.data(), 1, 4), -11);
    EXPECT_EQ(fileAt(0)->findVariable("V")->attributes.size(), 3u);
}

TEST_F(EdiFlatDeclarations, Components)
{
    ASSERT_EQ(edi_test::create(h, "V", {5, 7}), 0);
    ASSERT_EQ(edi_test::components(h, "V", {"re", "n", "s"}, {typeDouble, typeInt, 12}), 0);
    const Variable* v = fileAt(0)->findVariable("V");
    EXPECT_EQ(v->topLevel[2]->type->name(), "void");  // index past the registry: type unchanged

    char names[3 * 4];
    int lens[3], longest = 0, types[3], count = 3;
    EXPECT_EQ(edi_get_components(&h, "V", &count, names, lens, &longest, types, 1, 4), 0);
    EXPECT_EQ(types[0], typeDouble);
    EXPECT_EQ(types[1], typeInt);
    EXPECT_EQ(edi_test::cell(names, 1, 4, lens[1]), "n");

    int positions[3];
    // A parent of 0 asks for the top-level components. The positions handed back count from 0,
    // whereas component numbers passed in count from 1.
    const int top = 0;
    count = 3;
    EXPECT_EQ(edi_get_component_positions(&h, "V", &top, &count, positions, 1), 0);
    EXPECT_EQ(std::vector<int>(positions, positions + 3), (std::vector<int>{0, 1, 2}));

    // Component 1 gets an inner size of 2. Reading it back gives the component's own sizes
    // followed by those of the variable, {2, 5, 7}: rank 3, of which 1 is inner.
    const int comp = 1, inner = 1, two = 2;
    EXPECT_EQ(edi_set_component_sizes(&h, "V", &comp, &inner, &two, 1), 0);
    int rank = 3, innerRank = 0, sizes[3];
    EXPECT_EQ(edi_get_component_sizes(&h, "V", &comp, &rank, &innerRank, sizes, 1), 0);
    EXPECT_EQ(rank, 3);
    EXPECT_EQ(innerRank, 1);
    EXPECT_EQ(std::vector<int>(sizes, sizes + 3), (std::vector<int>{2, 5, 7}));
    // Valid numbers here are 1 to 3. Both 4 and 0 give -15, as 0 stands for the top level and is
    // not a component itself.
    const int past = 4, none = 0;
    EXPECT_EQ(edi_get_component_sizes(&h, "V", &past, &rank, &innerRank, sizes, 1), -15);
    EXPECT_EQ(edi_set_component_sizes(&h, "V", &none, &inner, &two, 1), -15);

    // An empty text means no reference; because the cells are padded with blanks, it is recognised
    // by its length of 0.
    const TextList refs({"Axis", "", "Other"}, 8);
    const int three = 3;
    EXPECT_EQ(edi_set_component_references(&h, "V", &three, refs.rows.data(), refs.lens.data(), 1, 8), 0);
    char rnames[3 * 8];
    int rl[3];
    count = 3;
    EXPECT_EQ(edi_get_component_references(&h, "V", &count, rnames, rl, &longest, 1, 8), 0);
    EXPECT_EQ(edi_test::cell(rnames, 2, 8, rl[2]), "Other");
    EXPECT_EQ(rl[1], 0);
}

TEST_F(EdiFlatDeclarations, ComponentDeclarationsWithMembers)
{
    ASSERT_EQ(edi_test::create(h, "R", {}), 0);
    const TextList top({"rec"}, 8), unit({""}, 8), assoc({"as"}, 8), str({"RecType"}, 8);
    const int zero = 0, one = 1, two = 2, structure = typeStructure;
    // The structure has to be declared first, under parent 0, because the members are then
    // attached to it as component 1.
    ASSERT_EQ(edi_set_component_declarations(&h, "R", &zero, &one, top.rows.data(), top.lens.data(), unit.rows.data(),
                                             unit.lens.data(), &structure, assoc.rows.data(), assoc.lens.data(),
                                             str.rows.data(), str.lens.data(), 1, 8, 8, 8, 8),
              0);
    const TextList mn({"x", "y"}, 8), mu({"m", "s"}, 8), ma({"", ""}, 8), ms({"", ""}, 8);
    const int mt[] = {typeDouble, typeString};
    ASSERT_EQ(edi_set_component_declarations(&h, "R", &one, &two, mn.rows.data(), mn.lens.data(), mu.rows.data(),
                                             mu.lens.data(), mt, ma.rows.data(), ma.lens.data(), ms.rows.data(),
                                             ms.lens.data(), 1, 8, 8, 8, 8),
              0);
    // After the members are added the variable has three components, rec, x and y, so parent 4
    // does not exist.
    const int past = 4;
    EXPECT_EQ(edi_set_component_declarations(&h, "R", &past, &two, mn.rows.data(), mn.lens.data(), mu.rows.data(),
                                             mu.lens.data(), mt, ma.rows.data(), ma.lens.data(), ms.rows.data(),
                                             ms.lens.data(), 1, 8, 8, 8, 8),
              -15);
    char n[2 * 8], u[2 * 8], a[2 * 8], s[2 * 8];
    int nl[2], ul[2], al[2], sl[2], ln, lu, la, ls, types[2], count = 2;
    EXPECT_EQ(edi_get_component_declarations(&h, "R", &one, &count, n, nl, &ln, u, ul, &lu, types, a, al, &la, s, sl,
                                             &ls, 1, 8, 8, 8, 8),
              0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(edi_test::cell(u, 1, 8, ul[1]), "s");
    EXPECT_EQ(types[1], typeString);
    int positions[2];
    count = 2;
    EXPECT_EQ(edi_get_component_positions(&h, "R", &one, &count, positions, 1), 0);
    // Positions run through the whole tree with each parent before its members: rec is 0, x is 1
    // and y is 2.
    EXPECT_EQ(positions[0], 1);
    EXPECT_EQ(positions[1], 2);
    const double x = 2.5;
    // Component numbers passed in count from 1, so x, at position 1, is addressed as 2.
    const int memberX = 2;
    EXPECT_EQ(edi_put_double_value(&h, "R", &memberX, &x, 1), 0);
}
