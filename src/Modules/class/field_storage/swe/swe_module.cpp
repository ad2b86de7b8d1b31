// swe_module.cpp — the swe class module: records, router, create, delete and set with its echo lines.
#include <cmath>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/field_storage/swe/swe.h"
#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// The table is built on first use, so it does not depend on the order in which static objects of
// other source files are initialised.
CLASS_POINTER_TABLE<SWE_RECORD>& table()
{
    static CLASS_POINTER_TABLE<SWE_RECORD> t;
    return t;
}

// The lambdas fit handlers with different parameters to one shape. Create takes the names and
// fills in m.number, while the other three work on the number they are given.
constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { SWE_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { SWE_DEL(m.number, m.status); }},
    {"set", [](ClassMessage& m) { SWE_SET(m.number, m.status); }},
    {"get_swe", [](ClassMessage& m) { SWE_GET_SWE(m.number, m.status); }},
};

// An unknown number gives nullptr, so code that uses this through the router has to allow for an
// object without a tree.
ATTRIBUTE_TREE* tree_of(int number)
{
    SWE_RECORD* rec = swe_record(number);
    return rec ? &rec->tree : nullptr;
}

std::string missing(std::string_view attribute)
{
    return "Missing value in attribute \"" + std::string(attribute) + "\".";
}

// G14.6 without its trailing blanks.
std::string g14(double v) { return trim_right(fmt::gp_field(v, 14, 6)); }

}  // namespace

SWE_RECORD* swe_record(int number) { return table().record_of(number); }

// The class is compared without regard to case or surrounding blanks, and a message for another
// class is refused before any handler can run.
void SWE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message, int& status)
{
    static constexpr ClassRouter router{
        .routine = "SWE_MESSAGE",
        .routes = kRoutes,
        .tree_of = tree_of,
        .illegal_text = "invalid message",
        .failed_text = "invalid message",
    };
    if (lower_trimmed(class_name) != "swe") {
        status = 1;
        return OM_OBJECT_MESSAGE(number, router.routine, "FATAL", "Incorrect class");
    }
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void SWE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "SWE_CREATE";
    status = 0;
    // Slot 0 means that no slot was given, so it must be ruled out before the table is indexed.
    const int slot = table().new_object(name, class_name, number, status);
    if (slot == 0)
        return fail_object(status, number, routine, "Object not created");
    SWE_RECORD& rec = *table().at(slot);
    // The whole record is reset so that nothing the slot held before survives. The number has to
    // be set after this, because the reset puts it back to 0 and SWE_DEL compares it.
    rec = SWE_RECORD{};
    rec.number = number;
    // Gives the record's tree the attributes of the class; SWE_SET later reads the object's input
    // into this tree.
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return fail_object(status, number, routine, "Object not created");
    OM_OUT_MESSAGE(number, "Object created");
}

void SWE_DEL(int number, int& status)
{
    constexpr std::string_view routine = "SWE_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    SWE_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    // The instance leads to a slot, and the number stored there must match as well, so a slot that
    // now belongs to another object is not deleted by mistake.
    if (!rec || rec->number != number)
        return fail_object(status, number, routine, "Object number does not exist");
    // Reported before the deletion, while the number still belongs to an object.
    OM_OUT_MESSAGE(number, "Object deleted");
    table().delete_object(instance, number, status);
    if (status != 0)
        fail_object(status, number, routine, "Object not deleted");
}

// Attributes are handled one after another, and just those marked as changed, so the others keep
// their values from earlier set messages. The first bad one ends the routine, but the values
// stored before it remain.
void SWE_SET(int number, int& status)
{
    constexpr std::string_view routine = "SWE_SET";
    status = 0;
    auto failed = [&](std::string_view text) { set_failed(status, number, routine, text); };
    SWE_RECORD* rec = swe_record(number);
    if (!rec)
        return failed("Object number does not exist");
    std::string name;
    int st = 0;
    OM_GET_NAME(number, name, st);
    if (st == 0)
        OBJECT_INPUT(trimmed(name), rec->tree, st);
    if (st != 0)
        return failed("Object data does not exist");
    OM_OUT_MESSAGE(number, "New values in object");
    ATTRIBUTE_TREE& tree = rec->tree;
    double value = 0.0;
    std::string text;
    auto invalid = [](std::string_view attribute) { return " Invalid " + std::string(attribute) + " attribute"; };
    auto wrong = [](std::string_view attribute) { return "Wrong " + std::string(attribute) + " definition"; };
    if (ATT_CHANGED(tree, "frequency")) {
        // The flag is cleared before the read. If the new reference is bad, the old number stays
        // in the record but no longer counts as given; sphere_sample and file_name below work the
        // same way.
        rec->frequency_given = false;
        GET_GEN_ATT(tree, "frequency", value, text, st);
        if (st != 0)
            return failed(invalid("frequency"));
        int f = 0;
        if (!trimmed(text).empty())
            OM_GET_NO_CREATE(trimmed(text), f, st);
        if (st != 0)
            return failed("Not able to set reference in object: " + std::string(trimmed(name)));
        // A blank reference (the GUI sends every attribute) leaves the object without a frequency.
        rec->frequency = f;
        rec->frequency_given = f != 0;
        if (f != 0)
            KAV_LSI_WRITE_OUT(" Frequency : " + std::string(trimmed(text)));
    }
    if (ATT_CHANGED(tree, "sphere_sample")) {
        rec->sample_given = false;
        std::vector<double> v;
        std::vector<std::string> t;
        int n = 0;
        GET_SEQ_ATT(tree, "sphere_sample", v, t, n, st);
        if (st != 0 || v.size() < 2)
            return failed(invalid("sphere_sample"));
        // Counts are rounded to the nearest whole number, with halves away from zero: 71.5 becomes
        // 72. An infinite value or one that is not a number becomes 0 and is then refused by the
        // minimum below.
        const long long n_phi = std::isfinite(v[0]) ? std::llround(v[0]) : 0;
        const long long n_theta = std::isfinite(v[1]) ? std::llround(v[1]) : 0;
        // The parity test comes first, so 3 is refused as odd and 2 as too small.
        if (n_phi % 2 != 0)
            return failed(" Nnumber of phi values must be even");
        // Four cuts are the fewest that leave an azimuthal order above zero, since the limit is
        // n_phi / 2 - 1.
        if (n_phi < 4)
            return failed(" Number of phi values must be at least 4");
        // Three values place one sample at each pole and one at the equator.
        if (n_theta < 3)
            return failed(" Number of theta values must be at least 3");
        // A sample the memory cannot hold for one frequency is refused before it is kept; the
        // counts are then far below 2^31.
        if (const std::optional<std::string> refusal = swe_memory_refusal(n_phi, n_theta, 1, false))
            return failed(*refusal);
        // The counts are stored after all the tests, so a refused sample leaves the earlier counts
        // in the record while sample_given is false.
        rec->n_phi = static_cast<int>(n_phi);
        rec->n_theta = static_cast<int>(n_theta);
        rec->sample_given = true;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" number of phi values  : " + std::to_string(rec->n_phi));
        KAV_LSI_WRITE_OUT(" number of theta values: " + std::to_string(rec->n_theta));
    }
    if (ATT_CHANGED(tree, "obsolete_near_far")) {
        GET_GEN_ATT(tree, "obsolete_near_far", value, text, st);
        if (st != 0)
            return failed(invalid("obsolete_near_far"));
        const std::string word = lower_trimmed(text);
        if (word != "near" && word != "far")
            return failed(wrong("obsolete_near_far"));
        // "near" is accepted without a radius, because the radius may follow in the same or a
        // later message; GET_SWE tests the two together.
        rec->near_far = word;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" Near_far : " + word);
    }
    if (ATT_CHANGED(tree, "obsolete_sphere_radius")) {
        double as_given = 0.0, metres = 0.0;
        std::string unit;
        // The radius is read twice: first as typed, with its unit, for the echo, and then in
        // metres for the record. An input of 50 cm is echoed as 50 and stored as 0.5.
        GET_GEN_UN(tree, "obsolete_sphere_radius", as_given, unit, st);
        if (st != 0)
            return failed(invalid("obsolete_sphere_radius"));
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" Near field sphere_radius: " + g14(as_given) + " " + std::string(trimmed(unit)));
        // The echo comes before this test, so a refused value is still shown to the user. Zero
        // passes here, and GET_SWE refuses it for a near-field sphere.
        if (as_given < 0.0)
            return failed(" sphere_radius must not be negative");
        GET_GEN_ATT(tree, "obsolete_sphere_radius", metres, text, st);
        if (st != 0)
            return failed(invalid("obsolete_sphere_radius"));
        rec->sphere_radius_m = metres;
        KAV_LSI_WRITE_OUT("        and in SI units  : " + g14(metres) + " meter");
    }
    if (ATT_CHANGED(tree, "power_norm")) {
        GET_GEN_ATT(tree, "power_norm", value, text, st);
        if (st != 0)
            return failed(invalid("power_norm"));
        const std::string word = lower_trimmed(text);
        if (word != "on" && word != "off")
            return failed("Wrong power normalisation definition");
        // The lower-case word is stored because later code compares it with "on" exactly; the echo
        // shows the word as it was typed.
        rec->power_norm = word;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" Power normalisation is : " + std::string(trimmed(text)));
    }
    if (ATT_CHANGED(tree, "file_name")) {
        rec->file_given = false;
        std::optional<std::string> file;
        GET_GEN_CP(tree, "file_name", 1, value, file, st);
        if (st != 0)
            return failed(" Invalid file_name");
        // An absent text and a blank one both become an empty name, and both are reported as
        // missing.
        const std::string f = file ? std::string(trimmed(*file)) : std::string();
        if (f.empty())
            return failed(missing("file_name"));
        rec->file_name = f;
        rec->file_given = true;
        KAV_LSI_WRITE_OUT(" File name : " + f);
    }
    if (ATT_CHANGED(tree, "obsolete_file_coef")) {
        GET_GEN_ATT(tree, "obsolete_file_coef", value, text, st);
        if (st != 0)
            return failed(invalid("obsolete_file_coef"));
        // Case matters here, unlike in the on and off settings: "Q" is accepted and "q" is
        // refused. GET_SWE compares the stored word exactly.
        const std::string word(trimmed(text));
        if (word != "ab" && word != "Q")
            return failed(wrong("obsolete_file_coef"));
        rec->coef_kind = word;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The file coefficients are: " + word);
    }
    if (ATT_CHANGED(tree, "file_format")) {
        GET_GEN_ATT(tree, "file_format", value, text, st);
        if (st != 0)
            return failed(invalid("file_format"));
        // Also compared with its case kept. GET_SWE takes 1 as EDI and any other number as KAVRO,
        // so a third format would need a branch of its own there.
        const std::string word(trimmed(text));
        if (word == "EDI")
            rec->file_format = 1;
        else if (word == "KAVRO")
            rec->file_format = 2;
        else
            return failed(wrong("file_format"));
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The file format is : " + word);
    }
    if (ATT_CHANGED(tree, "list")) {
        GET_GEN_ATT(tree, "list", value, text, st);
        if (st != 0)
            return failed(invalid("list"));
        const std::string word = lower_trimmed(text);
        if (word != "on" && word != "off")
            return failed(wrong("list"));
        rec->list = word;
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The list of swe values: " + std::string(trimmed(text)));
    }
    if (ATT_CHANGED(tree, "comment")) {
        GET_GEN_ATT(tree, "comment", value, text, st);
        if (st != 0)
            return failed(invalid("comment"));
        // Trailing blanks go before the cut, so they do not use up the 80 characters. A longer
        // comment is shortened without a report.
        rec->comment = trim_right(text).substr(0, 80);
    }
    // The flags persist between set messages, so the frequency, the sample and the file name may
    // arrive separately. The other settings have defaults and are not needed for completeness.
    const bool complete = rec->frequency_given && rec->sample_given && rec->file_given;
    OM_SET_COMPLETE(number, complete, st);
    if (st != 0)
        return failed(std::string(complete ? "Not able to set object status as complete: "
                                           : "Not able to set object status as incomplete: ") +
                      std::string(trimmed(name)));
}

}  // namespace zoral
