// EdiResultFile.h — what the plot windows need of an EDI result file: open it read-only, index its
// variables with their domains and components, read a box of values, and close it again without
// writing anything back.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <complex>
#include <memory>
#include <vector>

class EDIComponent;

// One variable of an indexed file; the domains in the file's order (the first runs fastest).
struct EDIVariable {
    QString name;
    QString variableClass;
    QStringList domainNames;
    QVector<int> domainSizes;
    QStringList domainClasses;  // the class of the variable named like each domain ("" when none)
    QList<EDIComponent*> components;
    int domainIndexOfClass(const QString& cls) const { return domainClasses.indexOf(cls); }
};
using EDIVariableList = QVector<std::shared_ptr<EDIVariable>>;

// Values of a box read from one variable: reals, or complex values for the complex types.
struct EDIData {
    int elementType = 0;
    std::vector<double> reals;
    std::vector<std::complex<double>> complexes;
    std::size_t size() const { return elementType == 9 || elementType == 10 ? complexes.size() : reals.size(); }
};

namespace edifile {

constexpr int kComplex = 9, kDcomplex = 10, kInt = 5, kDouble = 8, kFloat = 7;

// Opens and reads the whole file; returns the EDI status (0, -2 for an empty path or a folder) and
// the file handle.
int open(const QString& path, int& handle);
// Closes without writing; returns the close result (-6 when the handle names no open file).
int close(int handle);
QString statusText(int status);
// The variables of an opened file; components are made with the given parent.
EDIVariableList index(int handle, QObject* componentParent);
// The variable holding the values of the domain of the given class of the variable of class
// variableClass, or none.
std::shared_ptr<EDIVariable> findDomainVariable(const QString& variableClass, const QString& domainClass,
                                                const EDIVariableList& variables);
// Reads the box (1-based first positions and counts, domain order) of the variable's first
// component; status 0 or the EDI library's code.
int read(int handle, const EDIVariable& variable, const QVector<int>& first, const QVector<int>& count, EDIData& data);

// The texts of a string variable's first component over its whole extent (the first index
// fastest); empty when the variable holds no texts, is larger than a list can show or cannot be read.
QStringList readTexts(int handle, const EDIVariable& variable);

}  // namespace edifile
