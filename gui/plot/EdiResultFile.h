// EdiResultFile.h — what the plot windows need of an EDI result file: open it read-only (on the
// worker thread of EDIHandler), index its variables with their domains and components, read a box
// of values, and close it again without writing anything back.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace zoral::plot {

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

// Values of a box read from one variable: reals, or complex values for the complex types, with the
// box's sizes (first fastest).
struct EDIData {
    int elementType = 0;
    std::vector<double> reals;
    std::vector<std::complex<double>> complexes;
    QStringList strings;  // for the string type
    std::vector<int> dimensions;
    std::size_t size() const
    {
        if (elementType == 3)
            return static_cast<std::size_t>(strings.size());
        return elementType == 9 || elementType == 10 ? complexes.size() : reals.size();
    }
    // The element at the 0-based index vector (first fastest); null when the vector does not name
    // an element of the box or the data are of the other kind.
    const double* doubleAt(const std::vector<int>& index) const;
    const std::complex<double>* dcomplexAt(const std::vector<int>& index) const;

private:
    std::ptrdiff_t offsetOf(const std::vector<int>& index) const;
};

// Opens EDI files on its own thread (the owner moves it there) and answers through a queued signal.
class EDIHandler : public QObject {
    Q_OBJECT
public slots:
    // Reads the whole file (the plot handler's mode 2; other modes are not used) and emits
    // fileOpened once: status 0 with the handle, or the failure with handle 0.
    void FileOpen(const QString& path, int mode);
signals:
    // reason: the reader's own words for a failure (for a damaged file its line, column and why).
    void fileOpened(int status, int handle, const QString& reason);
};

namespace edifile {

constexpr int kChar = 2, kString = 3, kInt = 5, kFloat = 7, kDouble = 8, kComplex = 9, kDcomplex = 10;
// The most values one read takes in (a GiB of double-precision complex values): sizes come from the
// file, and a damaged or crafted file must not make the program allocate without bound.
constexpr std::int64_t kMaxValues = std::int64_t(1) << 26;
// Status of a read refused because its box holds more than kMaxValues values or a negative size.
constexpr int kTooManyValues = -40;

// Opens and reads the whole file; returns the EDI status (0, -2 for an empty path or a folder) and
// the file handle (0 unless the status is 0). A failed read gives the reader's own reason in
// reason when one is asked for ("XML parse error at line 3, column 7: mismatched tag").
int open(const QString& path, int& handle, QString* reason = nullptr);
// Closes without writing; returns the close result (-6 when the handle names no open file).
int close(int handle);
QString statusText(int status);
// The variables of an opened file in name order; components are made with the given parent.
EDIVariableList index(int handle, QObject* componentParent);
// The domain variable of class domainClass of the first variable of class variableClass (classes
// and names compared without regard to case, as the analysis program writes them), or none.
std::shared_ptr<EDIVariable> findDomainVariable(const QString& variableClass, const QString& domainClass,
                                                const EDIVariableList& variables);
// The number of values of a box of these sizes, or -1 when a size is negative or the box holds
// more than kMaxValues values.
std::int64_t boxValueCount(const QVector<int>& counts);
// Reads the box (1-based first positions and counts, domain order) of the variable's first
// component; status 0 or the EDI library's code (kTooManyValues for a box beyond the bound).
int read(int handle, const EDIVariable& variable, const QVector<int>& first, const QVector<int>& count, EDIData& data);

// The texts of a string variable's first component over its whole extent (the first index
// fastest); empty when the variable holds no texts, is larger than a list can show or cannot be read.
QStringList readTexts(int handle, const EDIVariable& variable);

}  // namespace edifile

}  // namespace zoral::plot
