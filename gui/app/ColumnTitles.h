// ColumnTitles.h — the fixed header texts of the optimisation tables and the wizard's estimation
// table (not translated), and the header answer they share.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zoral::app::titles {

inline const QStringList kVariableColumns = {"Type",        "Id",          "Transform",     "Initial Value",
                                             "Lower Bound", "Upper Bound", "Target Object", "Parameter"};
inline const QString kExplicit = QStringLiteral("Explicit");
inline const QString kIndependent = QStringLiteral("Independent");
inline const QString kDependent = QStringLiteral("Dependent");
inline const QStringList kGoalColumns = {"Goal", "Details", "Analysis", "Mode", "Frequency", "Weight"};
inline const QStringList kEstimationColumns = {QString("%1 / %2").arg(QChar(0x0394)).arg(QChar(0x03bb)),
                                               "Efficiency",
                                               "Diameter",
                                               "Length",
                                               QString("%1 f").arg(QChar(0x0398)),
                                               "Directivity"};

// What a table's headerData answers: the title for a horizontal display request, else nothing.
QVariant headerTitle(const QStringList& titles, int section, Qt::Orientation orientation, int role);

}  // namespace zoral::app::titles
