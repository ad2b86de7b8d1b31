// class_definitions_test.cpp — the joined class-definition file holds the coordinate-system,
// frequency and horn-profile classes with the attributes their set routines read (an object's tree
// holds the attributes of its own class only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/attributes/attribute_tree.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"

namespace {

using namespace zoral;

// Checks the joined class-definition file against hand-written tables: the family a class belongs
// to, the attributes its tree holds and the arguments a class function takes. The definitions are
// loaded once, before the first test, into state that both tests then query. One helper turns a
// class or function name into its attribute names and the other tests ancestry, so a new class or
// function is covered by adding a table row.
class ClassDefinitions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        int status = -1;
        IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
        ASSERT_EQ(status, 0);
    }
    static std::vector<std::string> attributes(const std::string& definition, int kind = att::tree_class)
    {
        ATTRIBUTE_TREE tree;
        int status = -1;
        OBJECT_STRUCTURE(definition, kind, tree, status);
        // EXPECT rather than ASSERT, because an ASSERT macro needs a void function and this one
        // returns the names.
        EXPECT_EQ(status, 0) << definition;
        return tree.names;
    }
    static bool below(const std::string& cls, const std::string& family)
    {
        bool ok = false;
        // The family goes in first, the reverse of this helper's own order. A class counts as
        // below itself, which the coor_sys and wavelength rows rely on.
        IDL_CLASS_COMPATIBLE(family, cls, ok);  // the family is cls or one of its ancestors
        return ok;
    }
};

TEST_F(ClassDefinitions, FamiliesAndTheirAttributes)
{
    const struct {
        const char* cls;
        const char* family;
        std::vector<std::string> attributes;
    } cases[] = {
        {"coor_sys", "coor_sys", {"origin", "x_axis", "y_axis", "base"}},
        {"wavelength", "wavelength", {"wavelength_list"}},
        {"wavelength_range", "wavelength", {"wavelength_range"}},
        {"frequency", "wavelength", {"frequency_list"}},
        {"frequency_range", "wavelength", {"frequency_range"}},
        {"linear_profile", "horn_profile", {"input_radius", "output_radius", "length"}},
        {"exponential_profile", "horn_profile", {"input_radius", "output_radius", "length"}},
        {"hyperbolic_profile", "horn_profile", {"input_radius", "output_radius", "length"}},
        {"sinusoidal_profile", "horn_profile", {"input_radius", "output_radius", "length", "exponent", "weight"}},
        {"tangential_profile", "horn_profile", {"input_radius", "output_radius", "length", "exponent", "weight"}},
        {"simple_polynomial_profile",
         "horn_profile",
         {"input_radius", "output_radius", "length", "exponent", "weight"}},
        {"polynomial_profile", "horn_profile", {"input_radius", "output_radius", "length", "exponent"}},
        {"asymmetric_sine_squared_profile",
         "horn_profile",
         {"input_radius", "output_radius", "length", "length_ratio"}},
        {"spline_profile", "horn_profile", {"z_unit", "rho_unit", "data_points", "profile_type"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_TRUE(below(c.cls, c.family));
        const std::vector<std::string> names = attributes(c.cls);
        // Looks for the listed names only, so an extra attribute passes; a missing one is reported
        // and the loop goes on.
        for (const std::string& a : c.attributes)
            EXPECT_NE(std::find(names.begin(), names.end(), a), names.end()) << a;
    }
}

TEST_F(ClassDefinitions, ClassFunctions)
{
    const struct {
        const char* function;
        const char* cls;
        std::vector<std::string> arguments;
    } cases[] = {
        {"get_coor_sys", "coor_sys", {"base"}},
        {"coor_sys_change_base", "coor_sys", {"base"}},
        {"reshape_spline_profile", "spline_profile", {"fit_to_profile", "number_of_points"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        std::string cls, resolved;
        bool found = false;
        IDL_FIND_FUNCTION(c.function, cls, found, resolved);
        // Stops the whole test on an unknown function, since the checks below use the class name
        // the lookup fills in.
        ASSERT_TRUE(found);
        // Drops trailing blanks. For an all-blank name npos + 1 wraps to 0 and leaves an empty
        // string.
        EXPECT_EQ(cls.substr(0, cls.find_last_not_of(' ') + 1), c.cls);
        // Compares whole vectors, so the number and order of arguments count here, unlike in the
        // attribute test.
        EXPECT_EQ(attributes(c.function, att::tree_message), c.arguments);
    }
}

}  // namespace
