// The frequency axis of stored fields written by frequency objects created through the dispatcher.
#include <gtest/gtest.h>

#include "class/wavelength/wavelength.h"
#include "edi/edi_file.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "module_harness.h"

namespace {

using zoral::test::ModuleHarness;

// The string goes in as a bare pointer, so its length has to be passed as well: the last two
// arguments are the sizes of the path and of the three-character "new". A failed open is recorded
// without ending the test.
int new_file(const std::string& path)
{
    int h = -1;
    EXPECT_EQ(edi_open_file(&h, path.data(), "new", static_cast<int>(path.size()), 3), 0);
    return h;
}

// The loop walks a copy of the table, so a change that a delete makes to the table itself can't
// disturb the iteration.
void drop_open_files()
{
    for (EDI::File* f : std::vector<EDI::File*>(EDI::fileTable()))
        if (f) {
            // Has to precede the delete, after which the object can't be touched.
            f->writeOnClose = false;
            delete f;
        }
}

TEST(FrequencyAxis, WrittenInHertzUnderTheObjectName)
{
    ModuleHarness h;
    ASSERT_GT(h.create("f1", "frequency_range"), 0);
    // 10 to 20 GHz in 3 samples gives a step of (20 - 10) / (3 - 1) = 5 GHz, hence 10, 15 and 20
    // GHz below.
    h.put("f1", "frequency_range", {10, 20, 3}, {"GHz", "GHz", " "});
    ASSERT_EQ(h.send("f1", "set"), 0) << h.reports();
    const int file = new_file((h.dir() / "a.edi").string());

    int status = -1;
    std::string used;
    h.capture([&] { zoral::WAVELENGTH_EDI_PUT(h.number("f1"), file, status, std::nullopt, &used); });
    ASSERT_EQ(status, 0) << h.reports();
    EXPECT_EQ(used, "f1");
    std::vector<double> hz(3);
    const int one = 1, three = 3;
    // Component 1, rank 1, first element 1, three elements; the closing 2 is the length of "f1".
    ASSERT_EQ(edi_get_double_array(&file, "f1", &one, &one, &one, &three, hz.data(), 2), 0);
    const double expected[3] = {10e9, 15e9, 20e9};
    // The tolerance is relative: at 10e9 Hz it allows 1e-4 Hz.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(hz[static_cast<std::size_t>(i)], expected[i], expected[i] * 1e-14);
    char cls[40];
    int len = 0;
    ASSERT_EQ(edi_get_class(&file, "f1", cls, &len, 2, 40), 0);
    EXPECT_EQ(std::string(cls, static_cast<std::size_t>(len)), "Frequency");

    // The field container reaches the same writer through the dispatcher's start-up.
    zoral::EDX_LOAD_CLASSES();
    // Only the frequency object's number is given for the frequency axis, so the size of 3 checked
    // below has to come from the object.
    zoral::field_class_info info;
    info.frequency_object = h.number("f1");
    info.scan_range_class = 28;
    info.polarisation_class = 52;
    info.quantity_class = 97;
    info.class_name = "horn";
    info.axis_codes = {12, 13, 0};
    info.axis_end = {180.0, 90.0, 0.0};
    info.axis_count = {181, 4, 0};
    zoral::EdxDomainList domains;
    std::string pattern;
    zoral::EDX_NEW_FIELD_CONTAINER(file, info, domains, pattern, status);
    ASSERT_EQ(status, 0) << zoral::edx_last_message();
    EXPECT_EQ(domains.names[0], "horn_Frequency");
    EXPECT_EQ(domains.sizes[0], 3);

    // An object that does not exist is reported and writes nothing.
    h.capture([&] { zoral::WAVELENGTH_EDI_PUT(9999, file, status); });
    EXPECT_EQ(status, 1);
    const std::string reported = h.reports();
    EXPECT_NE(reported.find("does not exist"), std::string::npos) << reported;
    EXPECT_NE(reported.find("An internal error has occured in the program."), std::string::npos) << reported;
    drop_open_files();
}

}  // namespace
