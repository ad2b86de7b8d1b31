// coor_sys_set.cpp — COOR_SYS_SET: the given attributes into the record, axes checked and normalised.
#include "class/coor_sys/coor_sys.h"
#include "class/coor_sys/coor_sys_text.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"

namespace zoral {
namespace {

// Three numbers of a structure attribute: in base units (metres) or as written with their units.
bool read_triple(ATTRIBUTE_TREE& tree, std::string_view attribute, bool as_written, Vec3& v,
                 std::array<std::string, 3>& units)
{
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0, status = 0;
    // Both calls fill the same vectors; they differ in whether the values come converted to base
    // units or as the user wrote them.
    if (as_written)
        GET_SEQ_UN(tree, attribute, values, texts, n, status);
    else
        GET_SEQ_ATT(tree, attribute, values, texts, n, status);
    // Tested before v is touched, so a short or failed read leaves the caller's vector, often a
    // field of the record, as it was.
    if (status != 0 || n < 3 || values.size() < 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        v[i] = values[i];
        // Missing unit texts become empty strings, so no unit of an earlier read stays in the
        // array.
        units[i] = i < texts.size() ? texts[i] : std::string();
    }
    return true;
}

const char* axes_failure(AxesCheck check)
{
    switch (check) {
    case AxesCheck::x_zero:
        return "x-axis has zero length";
    case AxesCheck::y_zero:
        return "y-axis has zero length";
    case AxesCheck::not_orthogonal:
        return "x and y-axes are not orthogonal";
    case AxesCheck::z_zero:
        return "Z-axis has zero length";
    // Covers the successful check; the callers ask for a text only after a failing one.
    default:
        return "";
    }
}

}  // namespace

void COOR_SYS_SET(int number, std::string_view name, std::string_view /*class_name*/, int& status)
{
    constexpr std::string_view routine = "COOR_SYS_SET";
    // Every failure leaves the values stored so far and the object incomplete.
    auto failed = [&](const std::string& text) { set_failed(status, number, routine, text + " - object not updated"); };
    status = 0;
    COOR_SYS_RECORD* rec = coor_sys_record(number);
    if (!rec)
        return failed("Illegal class name");
    OBJECT_INPUT(name, rec->tree, status);
    if (status != 0)
        return failed("Object data does not exist");
    std::string class_text;
    int st = 0;
    // The class shown in the heading comes from the object manager, as the class argument of this
    // handler is ignored; st is kept apart from status, so this lookup can't fail the command.
    OM_GET_CLASS(number, class_text, st);
    OUT_OBJECT_MESSAGE(name, class_text, "New values in object");

    std::array<std::string, 3> units;
    if (ATT_INDEX(rec->tree, "origin")) {
        Vec3 written{};
        // Reads the attribute twice: metres go into the record, the written values into the echo.
        // The order matters for units, which must end up holding the texts that belong to the
        // second read.
        if (!read_triple(rec->tree, "origin", false, rec->origin, units) ||
            !read_triple(rec->tree, "origin", true, written, units))
            return failed("Error in subroutine");
        KAV_LSI_WRITE_OUT(origin_echo_line(written, units));
    }
    if (ATT_INDEX(rec->tree, "base")) {
        double value = 0.0;
        std::string base_name;
        GET_GEN_ATT(rec->tree, "base", value, base_name, status);
        if (status != 0)
            return failed("Error in subroutine");
        // Stays 0, the global system, when the attribute is given but blank. When it is not given
        // at all, the block is skipped and the record keeps its present base.
        int base = 0;
        if (!trimmed(base_name).empty()) {
            OM_GET_NO_CREATE(trimmed(base_name), base, status);  // an unknown name becomes a ghost
            if (status != 0)
                return failed("Unable to create base coordinate system");
        }
        // The number may belong to a ghost, so a system can be set before its base is defined. The
        // chain is not resolved here; that happens when COOR_GLOBAL is asked for the placement.
        rec->base = base;
        KAV_LSI_WRITE_OUT(base_name_line(base_name));
    }
    int levels = 0;
    OM_GET_LEVELS(number, levels, status);
    if (status != 0 || levels > 1)
        return failed("Illegal class name");
    if (ATT_INDEX(rec->tree, "x_axis")) {
        // The components go into the record as given, of any length; they are replaced by the
        // checked axes further down.
        if (!read_triple(rec->tree, "x_axis", false, rec->x_axis, units))
            return failed("Error in subroutine");
        KAV_LSI_WRITE_OUT(axis_echo_line(" X_axis : ", rec->x_axis));
    }
    if (ATT_INDEX(rec->tree, "y_axis")) {
        if (!read_triple(rec->tree, "y_axis", false, rec->y_axis, units))
            return failed("Error in subroutine");
        KAV_LSI_WRITE_OUT(axis_echo_line(" Y_axis : ", rec->y_axis));
    }
    // Axes not given keep their record values: a new y axis is checked against the stored x axis.
    const AxesResult axes = orthonormal_axes(rec->x_axis, rec->y_axis);
    // Stored before the check is examined, so even a refused set leaves in the record what
    // orthonormal_axes returned. For x (2,0,0) and y (0,3,0) that is (1,0,0) and (0,1,0), with z
    // (0,0,1).
    rec->x_axis = axes.x;
    rec->y_axis = axes.y;
    // These three failures are reported before a z axis is echoed; z_zero is left until after the
    // echo, so the user sees the z axis that was refused.
    if (axes.check == AxesCheck::x_zero || axes.check == AxesCheck::y_zero || axes.check == AxesCheck::not_orthogonal)
        return failed(axes_failure(axes.check));
    KAV_LSI_WRITE_OUT(axis_echo_line(" Z_axis : ", axes.z_first));
    if (axes.check == AxesCheck::z_zero)
        return failed(axes_failure(axes.check));
    // Reached only when all checks have passed, so a refused set keeps the previous z axis.
    rec->z_axis = axes.z;
    // The first echo showed z_first; when the axes were adjusted, the values actually stored are
    // echoed as well, so the output agrees with the record.
    if (axes.reorthogonalised) {
        KAV_LSI_WRITE_OUT(axis_echo_line("New Z_axis : ", axes.z));
        KAV_LSI_WRITE_OUT(axis_echo_line("New Y_axis : ", axes.y));
    }
    // Comes after the last check on the axes, since it declares the object usable to the object
    // manager; the record's own flag follows only if this succeeds.
    OM_SET_COMPLETE(number, true, status);
    if (status != 0)
        return failed("Not able to set object status as complete: " + std::string(trimmed(name)));
    rec->initialised = true;
}

}  // namespace zoral
