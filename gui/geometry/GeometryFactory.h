// GeometryFactory.h — geometry objects by the solver type name of their mirror object: section
// modules, profiles, and new mirror objects (with their twins) for the model to use.
#pragma once
#include "HornModule.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

namespace zoral::geometry {

class Horn;
class HornModuleSubreflector;

namespace GeometryFactory {

// The module for a mirror object; null for a type that has no module (compared exactly).
HornModulePtr createModuleForObject(const TObjectPtr& parent, const zoral::link::ClassBasePtr& object);
// The profile for a profile mirror object; throws TUnknownTypeError for any other type.
SectionProfilePtr createProfile(const zoral::link::ClassBasePtr& object);

QStringList moduleTypeNames();   // the section types the factory knows, in its table's order
QStringList profileTypeNames();  // the profile types in the order users choose them

// A new tabulated reflector object with its twin, named after the horn's mirror object with
// "_reflector" appended (a counter follows when the name is taken), 5 mm thick, reading fileName in
// mm, and its module under the horn with the outline fetched; null without a horn.
std::shared_ptr<HornModuleSubreflector> createTabulatedSubreflector(const QString& fileName,
                                                                    const std::shared_ptr<Horn>& horn);

// A mirror object of a type with its twin in zoral-analysis (through the proxy's object factory).
zoral::link::ClassBasePtr createAnalysisObject(const QString& type, const QString& name);
// Parameters of a new profile by key: 0 length ratio, 1 exponent of the polynomial types, 2 exponent
// of the trigonometric types, 3 weight, 4 number of spline points; a missing key takes its default.
using ProfileParameters = QMap<int, double>;
// A new profile object of a type with its twin, set to the dimensions; a spline is the straight line
// through n points in mm. Throws TUnknownTypeError for a type that is no profile.
zoral::link::ClassBasePtr createProfileObject(const QString& name, const QString& type,
                                              const ProfileParameters& parameters,
                                              const zoral::kavro::Unit& inputRadius,
                                              const zoral::kavro::Unit& outputRadius, const zoral::kavro::Unit& length);
// A profile object of another type with the old one's dimensions (the same object for the same
// type); a new spline samples the old profile at 10 points. An empty name takes the old object's.
zoral::link::ClassBasePtr changeProfileType(const zoral::link::ClassBasePtr& profile, const QString& type,
                                            const QString& name);
// A new spline profile object sampling the old profile at n points (n >= 2).
zoral::link::ClassBasePtr convertToSpline(int n, const QString& name, const zoral::link::ClassBasePtr& profile);

}  // namespace GeometryFactory

}  // namespace zoral::geometry
