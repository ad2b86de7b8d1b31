// GeometryFactory.h — geometry objects by the solver type name of their mirror object: section
// modules, profiles, and new mirror objects (with their twins) for the model to use.
#pragma once
#include "HornModule.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

namespace GeometryFactory {

// The module for a mirror object; null for a type that has no module (compared exactly).
HornModulePtr createModuleForObject(const TObjectPtr& parent, const zoral::ClassBasePtr& object);
// The profile for a profile mirror object; throws TUnknownTypeError for any other type.
SectionProfilePtr createProfile(const zoral::ClassBasePtr& object);

QStringList moduleTypeNames();   // the section types the factory knows, in its table's order
QStringList profileTypeNames();  // the profile types in the order users choose them

// A mirror object of a type with its twin in zoral-analysis (through the proxy's object factory).
zoral::ClassBasePtr createAnalysisObject(const QString& type, const QString& name);
// A new profile object of a type, set to the dimensions; the spline gets four points.
zoral::ClassBasePtr createProfileObject(const QString& name, const QString& type, const QMap<QString, QVariant>& values,
                                        const kavro::Unit& inputRadius, const kavro::Unit& outputRadius,
                                        const kavro::Unit& length);

}  // namespace GeometryFactory
