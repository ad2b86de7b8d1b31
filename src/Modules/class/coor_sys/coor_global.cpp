// coor_global.cpp — COOR_GLOBAL: a coordinate system's placement in global coordinates, following
// its chain of bases; COOR_SYS_INIT, the hook for a record that was never initialised.
#include "class/coor_sys/coor_sys.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

void COOR_GLOBAL(int number, Vec3& origin, Vec3& x_axis, Vec3& y_axis, Vec3& z_axis, int& status)
{
    constexpr std::string_view routine = "COOR_GLOBAL";
    status = 0;
    // Supplies one step of the chain at a time: the frame relative to its base, the number of that
    // base and whether the record may be used. The frame is copied, so the resolution can't alter
    // the record.
    const LinkLookup lookup = [](int n) -> std::optional<ChainLink> {
        const COOR_SYS_RECORD* rec = coor_sys_record(n);
        if (!rec)
            return std::nullopt;
        Frame f;
        f.origin = rec->origin;
        f.x = rec->x_axis;
        f.y = rec->y_axis;
        f.z = rec->z_axis;
        return ChainLink{f, rec->base, rec->initialised};
    };
    const ChainResult r = resolve_to_global(number, lookup);
    switch (r.error) {
    case ChainError::none:
        // The outputs are written in this case alone, which is what lets a caller keep its old
        // values after a failure.
        origin = r.global.origin;
        x_axis = r.global.x;
        y_axis = r.global.y;
        z_axis = r.global.z;
        return;
    case ChainError::no_object:
        return fail_object(status, number, routine, "Object number does not exist");
    // Two reports follow: COOR_SYS_INIT names the object on the chain that stopped the resolution,
    // then the failure is reported for the object asked for. They differ when a base, not the
    // object itself, is uninitialised.
    case ChainError::not_initialised: {
        int st = 0;
        COOR_SYS_INIT(r.object, 0, st);
        return fail_object(status, number, routine, "Unable to initialize coordinate system");
    }
    case ChainError::too_deep:
        return fail_object(status, number, routine, "Too deep nesting of coordinate systems");
    }
}

void COOR_SYS_INIT(int number, int /*instance*/, int& status)
{
    constexpr std::string_view routine = "COOR_SYS_INIT";
    // Set before the checks, while the object manager's results go to st, so each path below
    // returns with status 1.
    status = 1;
    int levels = 0, st = 0;
    OM_GET_LEVELS(number, levels, st);
    if (st != 0)
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Illegal class name");
    if (levels == 1)
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Internal error in coordinate system module");
    std::string level2;
    OM_LEVEL_NAME(number, 2, level2, st);  // no class below coor_sys has an initialisation of its own
    OM_OBJECT_MESSAGE(number, routine, "FATAL", "Illegal class name");
}

}  // namespace zoral
