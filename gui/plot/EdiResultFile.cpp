// EdiResultFile.cpp — the plot windows' door to the EDI data library. Every list the library
// answers is fetched in two passes: a probe for the count and the longest text, then exactly sized
// buffers.
#include "EdiResultFile.h"

#include <QFileInfo>
#include <cstdint>

#include "PlotRecords.h"
#include "edi_file.h"
#include "edi_flat.h"

namespace zoral::plot {

// Strides grow from the first dimension on, so the first index runs fastest. With dimensions {3,
// 4}, index {2, 1} gives 2 + 3 * 1 = 5. An index of the wrong rank or outside the box gives -1,
// which both accessors turn into null.
std::ptrdiff_t EDIData::offsetOf(const std::vector<int>& index) const
{
    if (index.size() != dimensions.size())
        return -1;
    // With no dimensions and an empty index the loop does not run and the offset is 0, the place
    // of a scalar's single value.
    std::ptrdiff_t offset = 0, stride = 1;
    for (std::size_t d = 0; d < index.size(); ++d) {
        if (index[d] < 0 || index[d] >= dimensions[d])
            return -1;
        offset += stride * index[d];
        stride *= dimensions[d];
    }
    return offset;
}

const double* EDIData::doubleAt(const std::vector<int>& index) const
{
    const std::ptrdiff_t at = offsetOf(index);
    // The bound check against reals also covers data of the other kind: complex data leave reals
    // empty, so a valid offset still yields null. The pointer goes into the vector and is invalid
    // once the data are read anew or destroyed.
    return at >= 0 && static_cast<std::size_t>(at) < reals.size() ? &reals[static_cast<std::size_t>(at)] : nullptr;
}

const std::complex<double>* EDIData::dcomplexAt(const std::vector<int>& index) const
{
    const std::ptrdiff_t at = offsetOf(index);
    return at >= 0 && static_cast<std::size_t>(at) < complexes.size() ? &complexes[static_cast<std::size_t>(at)]
                                                                      : nullptr;
}

// Runs edifile::open on the thread this object lives on and emits exactly one signal, on success
// as on failure, so a waiting receiver gets its answer either way. A handle sent with status 0
// stays open until someone passes it to edifile::close.
void EDIHandler::FileOpen(const QString& path, int /*mode*/)
{
    int handle = 0;
    QString reason;
    const int status = edifile::open(path, handle, &reason);
    emit fileOpened(status, handle, reason);
}

namespace edifile {

namespace {
constexpr int kProbeWidth = 256;

// A text list the library fills by rows of one width: asks with a guessed width, and again with
// the longest text's width when one did not fit.
template <typename Call>
QStringList textList(int count, Call call)
{
    QStringList list;
    // A count of zero or less returns before the call is made, so a caller that relies on the call
    // to fill other buffers too must handle that case itself.
    if (count < 1)
        return list;
    int width = kProbeWidth;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<char> rows(static_cast<std::size_t>(count) * static_cast<std::size_t>(width), '\0');
        std::vector<int> lengths(static_cast<std::size_t>(count), 0);
        int longest = 0;
        if (call(rows.data(), lengths.data(), &longest, width) < 0)
            return {};
        // A longest text of 300 against the width of 256 fails the first pass; the buffers are
        // then made again with 300 per row. A text of exactly 256 fits at once. The second pass is
        // accepted as it comes, so the loop cannot go on asking.
        if (longest > width && pass == 0) {
            width = longest;
            continue;
        }
        // Row i starts at i * width and is cut by its reported length, not by a terminator. The
        // clamp keeps a length outside 0 to width from reading into the next row or past the
        // buffer.
        for (int i = 0; i < count; ++i)
            list.append(QString::fromUtf8(rows.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width),
                                          std::clamp(lengths[static_cast<std::size_t>(i)], 0, width)));
        return list;
    }
    return list;
}

QString classOf(int handle, const QByteArray& var)
{
    int length = 0;
    char probe[1];
    // Width 0 makes this a pure length probe. A positive status is accepted here, since text that
    // does not fit is what the probe expects; the second call has a buffer of the right size and
    // must answer exactly 0.
    if (edi_get_class(&handle, var.constData(), probe, &length, var.size(), 0) < 0)
        return QStringLiteral("Undefined");
    // At least one byte, so that an empty class still has a valid buffer to hand over.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(length, 1)));
    if (edi_get_class(&handle, var.constData(), buffer.data(), &length, var.size(), static_cast<int>(buffer.size())) !=
        0)
        return QStringLiteral("Undefined");
    return QString::fromUtf8(buffer.data(), std::clamp(length, 0, static_cast<int>(buffer.size())));
}

// Fills the names and sizes of v's domains. If the probe fails, v keeps empty lists and looks like
// a variable without domains.
void addDomains(int handle, const QByteArray& var, EDIVariable& v)
{
    int rank = 0, domainCount = 0, longest = 0;
    if (edi_get_domains(&handle, var.constData(), &rank, nullptr, &domainCount, nullptr, nullptr, &longest, var.size(),
                        0) < 0)
        return;
    std::vector<int> sizes(static_cast<std::size_t>(std::max(rank, 1)));
    // One call delivers names and sizes together: while textList collects the names, the lambda
    // fills sizes as a side effect. The loop that copies sizes must therefore stay after it.
    v.domainNames = textList(domainCount, [&](char* rows, int* lengths, int* widest, int width) {
        // Copies are passed because the library takes these counts by pointer, and rank and
        // domainCount must keep the values the buffers were sized by.
        int r = rank, d = domainCount;
        return edi_get_domains(&handle, var.constData(), &r, sizes.data(), &d, rows, lengths, widest, var.size(),
                               width);
    });
    // Without named domains textList never makes its call and sizes would still be zeros, so they
    // are asked for separately.
    if (domainCount < 1) {
        int r = rank;
        edi_get_sizes(&handle, var.constData(), &r, sizes.data(), var.size());
    }
    for (int i = 0; i < rank; ++i)
        v.domainSizes.append(sizes[static_cast<std::size_t>(i)]);
}

void addComponents(int handle, const QByteArray& var, EDIVariable& v, QObject* parent)
{
    int count = 0, longest = 0;
    if (edi_get_components(&handle, var.constData(), &count, nullptr, nullptr, &longest, nullptr, var.size(), 0) < 0)
        return;
    std::vector<int> types(static_cast<std::size_t>(std::max(count, 1)));
    const QStringList names = textList(count, [&](char* rows, int* lengths, int* widest, int width) {
        int c = count;
        return edi_get_components(&handle, var.constData(), &c, rows, lengths, widest, types.data(), var.size(), width);
    });
    // Runs over the names obtained, not over count: when fetching the names fails the list is
    // empty and no component is made.
    for (int i = 0; i < names.size(); ++i) {
        // The variable keeps plain pointers and does not delete them. The components live as long
        // as their parent, so an EDIVariable must not be used for its components after the parent
        // is gone.
        auto* c = new EDIComponent(parent);
        c->name = names[i];
        c->elementType = types[static_cast<std::size_t>(i)];
        v.components.append(c);
    }
}

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

int open(const QString& path, int& handle, QString* reason)
{
    // Cleared before the early return below, so the handle is 0 on each path that fails and a
    // caller can test it without looking at the status.
    handle = 0;
    if (reason)
        reason->clear();
    const QFileInfo info(path);
    // A missing file is reported as such, not as the reader's failure to parse nothing.
    if (path.isEmpty() || info.isDir() || !info.exists())
        return -2;
    const QByteArray name = path.toUtf8();
    // The two trailing numbers are the lengths of the name and of "old". The name's length is
    // counted in UTF-8 bytes, not in characters.
    const int status = edi_open_file(&handle, name.constData(), "old", name.size(), 3);
    if (status != 0) {
        handle = 0;
        // Fetched directly after the failed open, before another open could replace the text.
        if (reason)
            *reason = QString::fromStdString(edi_open_error_string());
    }
    return status;
}

int close(int handle) { return edi_discard_file(&handle); }

QString statusText(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("No error has occurred.");
    case -1:
        return QStringLiteral("An internal EDI error occurred.");
    case -2:
        return QStringLiteral("The file was not found.");
    case -3:
        return QStringLiteral("The file is opened in read-only mode.");
    case -4:
        return QStringLiteral("The file is opened in write-only mode.");
    case -5:
        return QStringLiteral("The EDI object already exists.");
    case -6:
        return QStringLiteral("The EDI file identifier is invalid.");
    case -9:
        return QStringLiteral("The EDI 'variable' was not found.");
    case -10:
        return QStringLiteral("The EDI 'entry' was not found.");
    case -11:
        return QStringLiteral("The EDI 'attribute' was not found.");
    case -12:
        return QStringLiteral("The EDI 'domain' was not found.");
    case -13:
        return QStringLiteral("The EDI 'variable' was found to be inconsistent.");
    case -14:
        return QStringLiteral("The EDI data set contains an invalid number of references.");
    case -20:
        return QStringLiteral("The EDI 'name' is invalid.");
    case -21:
        return QStringLiteral("The EDI 'class' is invalid.");
    case -30:
        return QStringLiteral("The EDI data set contains a mismatch between type definitions.");
    case -31:
        return QStringLiteral("The EDI 'type' is invalid.");
    case -32:
        return QStringLiteral("The EDI integer data index is invalid.");
    case -33:
        return QStringLiteral("The EDI I/O format is unknown.");
    case -34:
        return QStringLiteral("The EDI 'option' is unknown.");
    case -35:
        return QStringLiteral("The EDI 'value' is invalid.");
    // This code is made by read in this file, not by the library; the message names the bound,
    // 67108864 values.
    case kTooManyValues:
        return QStringLiteral("The EDI data set declares more values than can be read (at most %1).").arg(kMaxValues);
    case -1024:
        return QStringLiteral("I/O format or XML parsing specific error.");
    // Also reached by the -15 that read returns for a variable without components.
    default:
        return QStringLiteral("No error description is available.");
    }
}

// Works in two rounds: the first builds each variable with its class, domains and components, the
// second links domains to classes. A failed listing gives the same empty result as a file without
// variables.
EDIVariableList index(int handle, QObject* componentParent)
{
    EDIVariableList result;
    int count = 0, longest = 0;
    if (edi_list_variables(&handle, &count, nullptr, nullptr, &longest, 0) < 0)
        return result;
    const QStringList names = textList(count, [&](char* rows, int* lengths, int* widest, int width) {
        int capacity = count;
        return edi_list_variables(&handle, &capacity, rows, lengths, widest, width);
    });
    for (const QString& name : names) {
        const QByteArray var = name.toUtf8();
        auto v = std::make_shared<EDIVariable>();
        v->name = name;
        v->variableClass = classOf(handle, var);
        addDomains(handle, var, *v);
        addComponents(handle, var, *v, componentParent);
        result.append(v);
    }
    // Domain classes once every variable is known.
    for (auto& v : result)
        for (const QString& domain : v->domainNames) {
            // Stays empty when no variable bears the domain's name, and is appended even then, so
            // domainClasses keeps the same positions as domainNames. The names are compared
            // exactly here, unlike in findDomainVariable.
            QString cls;
            for (const auto& other : result)
                if (other->name == domain)
                    cls = other->variableClass;
            v->domainClasses.append(cls);
        }
    return result;
}

// Goes from the variable to its domain names, and from each name to the variable so called, which
// must also have the class asked for. The result shares ownership with the list, so it stays valid
// after the list is dropped.
std::shared_ptr<EDIVariable> findDomainVariable(const QString& variableClass, const QString& domainClass,
                                                const EDIVariableList& variables)
{
    for (const auto& v : variables) {
        if (!sameText(v->variableClass, variableClass))
            continue;
        // Only the first variable of the class is looked at: its domains are the plot's axes.
        for (const QString& domain : v->domainNames)
            for (const auto& d : variables)
                if (sameText(d->name, domain) && sameText(d->variableClass, domainClass))
                    return d;
        return nullptr;
    }
    return nullptr;
}

std::int64_t boxValueCount(const QVector<int>& counts)
{
    // Starting at 1 makes an empty list count as one value, a scalar. A zero size gives 0, which
    // is a valid empty box.
    std::int64_t n = 1;
    for (int c : counts) {
        if (c < 0)
            return -1;
        n *= c;
        // Tested after each factor, which also rules out overflow: n is at most 2^26 before a
        // multiplication and a size is below 2^31, so the product stays below 2^57.
        if (n > kMaxValues)
            return -1;
    }
    return n;
}

int read(int handle, const EDIVariable& variable, const QVector<int>& first, const QVector<int>& count, EDIData& data)
{
    // Whatever data held before is dropped first, so a refused read leaves it empty instead of
    // showing old values.
    data = EDIData();
    if (variable.components.isEmpty())
        return -15;
    const std::int64_t values = boxValueCount(count);
    // Checked before a buffer is allocated, because the sizes may come straight from a damaged
    // file.
    if (values < 0 || first.size() != count.size())
        return kTooManyValues;
    const auto n = static_cast<std::size_t>(values);
    // The first component's type chooses the reader, and component 1 below names the same one,
    // counted from 1. The two must stay in step, or the values would be fetched through the wrong
    // reader.
    const int type = variable.components.first()->elementType;
    const QByteArray var = variable.name.toUtf8();
    const int rank = static_cast<int>(first.size()), component = 1;
    int status = 0;
    switch (type) {
    case kDcomplex:
        data.complexes.resize(n);
        status = edi_get_dcomplex_array(&handle, var.constData(), &component, &rank, first.constData(),
                                        count.constData(), data.complexes.data(), var.size());
        break;
    case kComplex: {
        // The library gives each type only through its own reader: single precision is widened here.
        std::vector<std::complex<float>> values(n);
        status = edi_get_complex_array(&handle, var.constData(), &component, &rank, first.constData(),
                                       count.constData(), values.data(), var.size());
        data.complexes.assign(values.begin(), values.end());
        break;
    }
    case kFloat: {
        std::vector<float> values(n);
        status = edi_get_float_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                     values.data(), var.size());
        data.reals.assign(values.begin(), values.end());
        break;
    }
    case kChar: {
        std::vector<char> values(n);
        status = edi_get_char_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                    values.data(), var.size());
        // Characters are stored as their numeric codes, so callers read them through doubleAt like
        // other numbers.
        data.reals.assign(values.begin(), values.end());
        break;
    }
    case kString: {
        // Probe for the longest text, then read with exactly that width.
        std::vector<int> lengths(n);
        int longest = 0;
        status = edi_get_string_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                      nullptr, lengths.data(), &longest, var.size(), 0);
        std::vector<char> rows;
        // Status 1 from the probe means there is text to fetch. With 3 texts and a longest of 5,
        // rows takes 15 bytes and the third text starts at byte 10.
        if (status == 1) {
            rows.assign(n * static_cast<std::size_t>(longest), '\0');
            status =
                edi_get_string_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                     rows.data(), lengths.data(), &longest, var.size(), longest);
        }
        // Recovered from the buffer, not from longest, which the second call may have written
        // again. With no rows the width is 0 and each text comes out empty.
        const int width = rows.empty() ? 0 : static_cast<int>(rows.size() / std::max<std::size_t>(n, 1));
        for (std::size_t i = 0; status == 0 && i < n; ++i)
            data.strings << QString::fromUtf8(rows.data() + i * static_cast<std::size_t>(width),
                                              std::clamp(lengths[i], 0, width));
        break;
    }
    case kInt: {
        std::vector<std::int32_t> ints(n);
        status = edi_get_int_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                   ints.data(), var.size());
        // A 32-bit integer fits a double exactly, so nothing is lost by keeping integers among the
        // reals.
        data.reals.assign(ints.begin(), ints.end());
        break;
    }
    // Takes kDouble and also type numbers not listed above; for those the library's own status
    // decides.
    default:
        data.reals.resize(n);
        status = edi_get_double_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                      data.reals.data(), var.size());
    }
    // Values a failed reader may have left half written are discarded, so a negative status goes
    // with empty data.
    if (status < 0) {
        data = EDIData();
        return status;
    }
    // Type and dimensions are set last, for a read that succeeded: size() picks its container by
    // the type, and the accessors check indexes against the dimensions.
    data.elementType = type;
    data.dimensions.assign(count.begin(), count.end());
    return status;
}

QStringList readTexts(int handle, const EDIVariable& variable)
{
    constexpr int kString = 3;
    // Sizes come from the file: a list of texts beyond this many is no list for a dialog.
    constexpr std::int64_t kMostTexts = 1 << 16;
    if (variable.components.isEmpty() || variable.components.first()->elementType != kString)
        return {};
    std::int64_t n = 1;
    for (int size : variable.domainSizes) {
        if (size < 0)
            return {};
        // The bound is tested at each step, as in boxValueCount but far lower: 65536 texts pass,
        // 256 by 257 do not. A variable without domains counts as one text.
        n *= size;
        if (n > kMostTexts)
            return {};
    }
    EDIData data;
    // Positions count from 1, so a vector of ones with the full sizes covers the whole variable. A
    // failed read gives an empty list, which a caller cannot tell from a variable that holds no
    // texts.
    if (read(handle, variable, QVector<int>(variable.domainSizes.size(), 1), variable.domainSizes, data) < 0)
        return {};
    return data.strings;
}

}  // namespace edifile

}  // namespace zoral::plot
