// geometry_fixtures.h — small builders of mirror objects for the geometry tests: detached objects
// (no twin) set in millimetres, sections with their profiles, horns from lists of sections.
#pragma once
#include "GeneratedObject.h"
#include "Horn.h"
#include "MirrorAccess.h"
#include "MirrorFactory.h"

#include <initializer_list>
#include <string>

namespace geometry_test {

inline zoral::link::ClassBasePtr make(const std::string& type, const std::string& name = "x", int mode = 2)
{
    return zoral::mirrors::createMirror(type, name, mode);
}
inline zoral::kavro::Unit mm(double v) { return zoral::kavro::Unit("mm", v); }
inline void setMm(const zoral::link::ClassBasePtr& o, const char* name, double v)
{
    zoral::geometry::members::unitOf(o, name) = mm(v);
}
inline void setReal(const zoral::link::ClassBasePtr& o, const char* name, double v)
{
    zoral::geometry::members::realOf(o, name).setValue(v);
}
inline void setInt(const zoral::link::ClassBasePtr& o, const char* name, int v)
{
    zoral::geometry::members::integerOf(o, name).setValue(v);
}
inline void setItem(const zoral::link::ClassBasePtr& o, const char* name, const char* v)
{
    zoral::geometry::members::member(o, name).item.setCurrent(QString(v));
}

// A profile of a type with its three dimensions in mm.
inline zoral::link::ClassBasePtr profile(const std::string& type, double rin, double rout, double length, int mode = 2,
                                         const std::string& name = "p")
{
    zoral::link::ClassBasePtr p = make(type, name, mode);
    setMm(p, "input_radius", rin);
    setMm(p, "output_radius", rout);
    setMm(p, "length", length);
    return p;
}

// A profile-based section on a profile.
inline zoral::link::ClassBasePtr section(const std::string& type, const zoral::link::ClassBasePtr& profile,
                                         int mode = 2, const std::string& name = "s")
{
    zoral::link::ClassBasePtr s = make(type, name, mode);
    zoral::geometry::members::referenceOf(s, "profile") = profile;
    return s;
}

// A combined horn section holding the sections in order.
inline zoral::link::ClassBasePtr combined(std::initializer_list<zoral::link::ClassBasePtr> sections, int mode = 2,
                                          const std::string& name = "h")
{
    zoral::link::ClassBasePtr h = make("combined_horn_section", name, mode);
    for (const zoral::link::ClassBasePtr& s : sections)
        zoral::geometry::members::member(h, "horn_sections").references->push_back(s);
    return h;
}

inline zoral::link::ClassBasePtr waveguide(double radius, double length, int mode = 2, const std::string& name = "w")
{
    zoral::link::ClassBasePtr w = make("circular_waveguide_section", name, mode);
    setMm(w, "radius", radius);
    setMm(w, "length", length);
    return w;
}

// Three axial corrugations: pitch 5 mm, slot width 2 mm, ridge 1 mm, depth 4 mm, from radius 10 mm.
inline zoral::link::ClassBasePtr axialCorrugations(int mode = 2, const std::string& name = "ax")
{
    zoral::link::ClassBasePtr a = make("simple_axial_corrugated_section", name, mode);
    setInt(a, "number_of_axial_slots", 3);
    setMm(a, "axial_distance", 5);
    setMm(a, "slot_width", 2);
    setMm(a, "ridge_thickness", 1);
    setMm(a, "slot_depth", 4);
    setMm(a, "input_radius", 10);
    return a;
}

}  // namespace geometry_test
