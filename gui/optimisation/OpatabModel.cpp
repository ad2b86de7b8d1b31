// OpatabModel.cpp — rows that are no dependent parameter; the columns Id, Initial Value, Lower Bound
// and Upper Bound.
#include "OpatabModel.h"

#include "VariableModel.h"

using namespace zoral::geometry;

namespace zoral::optimisation {

bool OpatabModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QString kind = source->data(source->index(sourceRow, VariableModel::kType, sourceParent)).toString();
    return variableKindFromText(kind) != VariableKind::Dependent;
}

bool OpatabModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return sourceColumn == VariableModel::kId || sourceColumn == VariableModel::kInitialValue ||
           sourceColumn == VariableModel::kLowerBound || sourceColumn == VariableModel::kUpperBound;
}

}  // namespace zoral::optimisation
