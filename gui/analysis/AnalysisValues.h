// AnalysisValues.h — reading and setting the attributes of analysis, frequency and cut objects by
// attribute path ("excitation", "fundamental_mode:polarisation"): copies of the stored values,
// changed and written back, so that limits and choice lists stay those of the object.
#pragma once
#include "KavroValues.h"
#include "MirrorBase.h"

#include <QStringList>

#include <vector>

namespace zoral::analysis {

bool isOfType(const link::ClassBasePtr& object, const char* type);
link::ClassBasePtr referenceAt(const link::ClassBasePtr& object, const char* attribute);  // null when unset
// The targets of a reference sequence, in order.
std::vector<link::ClassBasePtr> referencesAt(const link::ClassBasePtr& object, const char* attribute);
void setReferencesAt(const link::ClassBasePtr& object, const char* attribute,
                     const std::vector<link::ClassBasePtr>& targets);
void setReferenceAt(const link::ClassBasePtr& object, const char* attribute, const link::ClassBasePtr& target);

QString itemAt(const link::ClassBasePtr& object, const QString& path);
double realAt(const link::ClassBasePtr& object, const QString& path);  // 0 for a missing object
// The choice becomes current; a choice the item does not offer leaves it as it was.
void setItemAt(const link::ClassBasePtr& object, const QString& path, const QString& choice);
// Numbers are clamped into the stored value's limits.
void setRealAt(const link::ClassBasePtr& object, const QString& path, double value);
void setIntegerAt(const link::ClassBasePtr& object, const QString& path, int value);
void setTextAt(const link::ClassBasePtr& object, const char* attribute, const QString& text);  // top level only

// The analysis's frequency object when it is a frequency_range; null otherwise.
link::ClassBasePtr frequencyRangeOf(const link::ClassBasePtr& analysis);
kavro::Unit startFrequency(const link::ClassBasePtr& range);
kavro::Unit endFrequency(const link::ClassBasePtr& range);
int numberOfFrequencies(const link::ClassBasePtr& range);

// The step (end - start) / (n - 1) in the end value's unit, or "-" when start or end is 0 or n < 2.
QString frequencyStepText(const kavro::Unit& start, const kavro::Unit& end, int n);
// The n frequencies of a range in the start value's unit; empty without a range or for n <= 0.
QStringList frequencyTexts(const link::ClassBasePtr& range);

}  // namespace zoral::analysis
