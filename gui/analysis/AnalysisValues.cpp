// AnalysisValues.cpp — attribute access for the analysis set-up.
#include "AnalysisValues.h"

#include "GeneratedObject.h"

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

namespace zoral::analysis {

namespace {

// A null object gives a null pointer here too, since dynamic_cast of null is null, so callers test
// one result for a missing object, another class and an unknown attribute. The pointer leads into
// the object itself: writing through it changes the object, and it must not outlive it.
MemberValue* memberOf(const ClassBasePtr& object, const char* attribute)
{
    auto* generated = dynamic_cast<GeneratedObject*>(object.get());
    return generated ? generated->member(attribute) : nullptr;
}

}  // namespace

bool isOfType(const ClassBasePtr& object, const char* type) { return object && object->type() == type; }

ClassBasePtr referenceAt(const ClassBasePtr& object, const char* attribute)
{
    const MemberValue* m = memberOf(object, attribute);
    // Null stands both for an attribute that is absent and for one that refers to nothing; the
    // caller cannot tell them apart.
    return m ? m->reference : nullptr;
}

std::vector<ClassBasePtr> referencesAt(const ClassBasePtr& object, const char* attribute)
{
    std::vector<ClassBasePtr> targets;
    // The second test passes over a member that holds no reference sequence, so the answer is then
    // an empty list, as for an empty sequence.
    if (const MemberValue* m = memberOf(object, attribute); m && m->references)
        m->references->appendTo(targets);
    return targets;
}

void setReferencesAt(const ClassBasePtr& object, const char* attribute, const std::vector<ClassBasePtr>& targets)
{
    if (MemberValue* m = memberOf(object, attribute); m && m->references)
        m->references->assign(targets.begin(), targets.end());
}

void setReferenceAt(const ClassBasePtr& object, const char* attribute, const ClassBasePtr& target)
{
    if (MemberValue* m = memberOf(object, attribute))
        m->reference = target;
}

QString itemAt(const ClassBasePtr& object, const QString& path)
{
    // qvariant_cast gives a default-built Item when the path holds another type, so a wrong path
    // ends in that Item's text and not in an error.
    return object ? qvariant_cast<kavro::Item>(object->valueByPath(path)).currentQString() : QString();
}

double realAt(const ClassBasePtr& object, const QString& path)
{
    return object ? qvariant_cast<kavro::Real>(object->valueByPath(path)).value() : 0.0;
}

void setItemAt(const ClassBasePtr& object, const QString& path, const QString& choice)
{
    if (!object)
        return;
    // This is a copy: changing it does nothing to the object until setValueByPath hands it back.
    // The early return below therefore leaves the object untouched and writes nothing.
    kavro::Item item = qvariant_cast<kavro::Item>(object->valueByPath(path));
    if (!item.choices().contains(choice))
        return;
    item.setCurrent(choice);
    object->setValueByPath(path, QVariant::fromValue(item));
}

void setRealAt(const ClassBasePtr& object, const QString& path, double value)
{
    if (!object)
        return;
    // The stored Real is read first because it brings its limits along; a newly built one would
    // not know them.
    kavro::Real real = qvariant_cast<kavro::Real>(object->valueByPath(path));
    real.setValue(value);
    object->setValueByPath(path, QVariant::fromValue(real));
}

void setIntegerAt(const ClassBasePtr& object, const QString& path, int value)
{
    if (!object)
        return;
    // The path must lead to an Integer, or the number is set on a default-built one instead of the
    // stored value.
    kavro::Integer integer = qvariant_cast<kavro::Integer>(object->valueByPath(path));
    integer.setValue(value);
    object->setValueByPath(path, QVariant::fromValue(integer));
}

void setTextAt(const ClassBasePtr& object, const char* attribute, const QString& text)
{
    // Texts are set on the member itself: most are not among the attributes a path reaches.
    if (MemberValue* m = memberOf(object, attribute)) {
        m->text = String(text);
        // Assigning the text directly does not go through setValueByPath, so the change is
        // announced here by hand, even when the text is the same as before.
        emit object->propertyChanged(attribute);
    }
}

ClassBasePtr frequencyRangeOf(const ClassBasePtr& analysis)
{
    // No null check is needed in between: isOfType answers false for a null reference.
    ClassBasePtr frequency = referenceAt(analysis, "frequency");
    return isOfType(frequency, "frequency_range") ? frequency : nullptr;
}

kavro::Unit startFrequency(const ClassBasePtr& range)
{
    // The range is dereferenced unchecked, here and in the two functions below, so callers test it
    // for null first, as frequencyTexts does.
    return qvariant_cast<kavro::Unit>(range->valueByPath("frequency_range:start_frequency"));
}

kavro::Unit endFrequency(const ClassBasePtr& range)
{
    return qvariant_cast<kavro::Unit>(range->valueByPath("frequency_range:end_frequency"));
}

int numberOfFrequencies(const ClassBasePtr& range)
{
    return qvariant_cast<kavro::Integer>(range->valueByPath("frequency_range:number_of_frequencies")).value();
}

QString frequencyStepText(const kavro::Unit& start, const kavro::Unit& end, int n)
{
    // n < 2 is caught before the division, which for n = 1 would be by 0.
    if (start.value() == 0 || end.value() == 0 || n < 2)
        return "-";
    kavro::Unit step = end;
    // The copy of the end value keeps its unit but also its limits. They are lifted first because
    // a step is a difference and may lie outside them: values 10 and 12 with n = 5 give 0.5.
    step.setUnlimited();
    step.setValue((end.value() - start.value()) / (n - 1));
    return step.toString();
}

QStringList frequencyTexts(const ClassBasePtr& range)
{
    QStringList texts;
    if (!range)
        return texts;
    const int n = numberOfFrequencies(range);
    const kavro::Unit start = startFrequency(range);
    const double step = n > 1 ? (endFrequency(range).value() - start.value()) / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i) {
        kavro::Unit f = start;
        f.setUnlimited();
        // Each value is counted from the start and not from the one before, so rounding does not
        // add up. Start 10, end 12 and n = 5 give 10, 10.5, 11, 11.5 and 12; with n = 1 the step
        // is 0 and the start stands alone.
        f.setValue(start.value() + i * step);
        texts << f.toString();
    }
    return texts;
}

}  // namespace zoral::analysis
