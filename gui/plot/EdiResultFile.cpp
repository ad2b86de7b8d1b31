// EdiResultFile.cpp — the plot windows' door to the EDI data library.
#include "EdiResultFile.h"

#include <QFileInfo>
#include <cstdint>

#include "PlotRecords.h"
#include "edi_file.h"
#include "edi_flat.h"

namespace edifile {

namespace {
constexpr int kWidth = 256;

QStringList textList(const std::vector<char>& rows, const std::vector<int>& lengths, int count)
{
    QStringList list;
    for (int i = 0; i < count && i < static_cast<int>(lengths.size()); ++i)
        list.append(QString::fromUtf8(rows.data() + static_cast<std::size_t>(i) * kWidth,
                                      std::min(lengths[static_cast<std::size_t>(i)], kWidth)));
    return list;
}

QString classOf(int handle, const QByteArray& var)
{
    char buffer[kWidth];
    int length = 0;
    if (edi_get_class(&handle, var.constData(), buffer, &length, var.size(), kWidth) < 0)
        return QString();
    return QString::fromUtf8(buffer, std::min(length, kWidth));
}
}  // namespace

int open(const QString& path, int& handle)
{
    handle = 0;
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir())
        return -2;
    const QByteArray name = path.toUtf8();
    const int status = edi_open_file(&handle, name.constData(), "old", name.size(), 3);
    if (status != 0)
        handle = 0;
    return status;
}

int close(int handle) { return edi_discard_file(&handle); }

QString statusText(int status)
{
    // A failed open leaves no file to ask for a format's own text: name the code then.
    const char* text = EDI::statusText(status);
    return text ? QString(text) : QString("EDI status %1").arg(status);
}

EDIVariableList index(int handle, QObject* componentParent)
{
    EDIVariableList result;
    int count = 0, longest = 0;
    // Ask for the count first, then take every name.
    edi_list_variables(&handle, &count, nullptr, nullptr, &longest, kWidth);
    std::vector<char> rows(static_cast<std::size_t>(std::max(count, 1)) * kWidth);
    std::vector<int> lengths(static_cast<std::size_t>(std::max(count, 1)));
    int capacity = count;
    if (edi_list_variables(&handle, &capacity, rows.data(), lengths.data(), &longest, kWidth) < 0)
        return result;
    const QStringList names = textList(rows, lengths, std::min(capacity, count));
    for (const QString& name : names) {
        const QByteArray var = name.toUtf8();
        auto v = std::make_shared<EDIVariable>();
        v->name = name;
        v->variableClass = classOf(handle, var);
        int rank = 16, domainCount = 16;
        std::vector<int> sizes(16);
        std::vector<char> domainRows(16 * kWidth);
        std::vector<int> domainLengths(16);
        if (edi_get_domains(&handle, var.constData(), &rank, sizes.data(), &domainCount, domainRows.data(),
                            domainLengths.data(), &longest, var.size(), kWidth) < 0)
            continue;
        v->domainNames = textList(domainRows, domainLengths, std::min(domainCount, 16));
        for (int i = 0; i < std::min(rank, 16); ++i)
            v->domainSizes.append(sizes[static_cast<std::size_t>(i)]);
        int components = 16;
        std::vector<char> componentRows(16 * kWidth);
        std::vector<int> componentLengths(16), types(16);
        if (edi_get_components(&handle, var.constData(), &components, componentRows.data(), componentLengths.data(),
                               &longest, types.data(), var.size(), kWidth) >= 0) {
            const QStringList componentNames = textList(componentRows, componentLengths, std::min(components, 16));
            for (int i = 0; i < componentNames.size(); ++i) {
                auto* c = new EDIComponent(componentParent);
                c->name = componentNames[i];
                c->elementType = types[static_cast<std::size_t>(i)];
                v->components.append(c);
            }
        }
        result.append(v);
    }
    // Domain classes once every variable is known.
    for (auto& v : result)
        for (const QString& domain : v->domainNames) {
            QString cls;
            for (const auto& other : result)
                if (other->name == domain)
                    cls = other->variableClass;
            v->domainClasses.append(cls);
        }
    return result;
}

std::shared_ptr<EDIVariable> findDomainVariable(const QString& variableClass, const QString& domainClass,
                                                const EDIVariableList& variables)
{
    for (const auto& v : variables) {
        if (v->variableClass != variableClass)
            continue;
        const int i = v->domainIndexOfClass(domainClass);
        if (i < 0)
            continue;
        for (const auto& d : variables)
            if (d->name == v->domainNames[i])
                return d;
    }
    return nullptr;
}

int read(int handle, const EDIVariable& variable, const QVector<int>& first, const QVector<int>& count, EDIData& data)
{
    data = EDIData();
    if (variable.components.isEmpty())
        return -15;
    data.elementType = variable.components.first()->elementType;
    std::size_t n = 1;
    for (int c : count)
        n *= static_cast<std::size_t>(std::max(c, 0));
    const QByteArray var = variable.name.toUtf8();
    const int rank = first.size(), component = 1;
    int status = 0;
    switch (data.elementType) {
    case kDcomplex:
    case kComplex:
        data.complexes.resize(n);
        status = edi_get_dcomplex_array(&handle, var.constData(), &component, &rank, first.constData(),
                                        count.constData(), data.complexes.data(), var.size());
        break;
    case kInt: {
        std::vector<std::int32_t> ints(n);
        status = edi_get_int_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                   ints.data(), var.size());
        data.reals.assign(ints.begin(), ints.end());
        break;
    }
    default:
        data.reals.resize(n);
        status = edi_get_double_array(&handle, var.constData(), &component, &rank, first.constData(), count.constData(),
                                      data.reals.data(), var.size());
    }
    if (status < 0)
        data = EDIData();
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
        n *= size;
        if (n > kMostTexts)
            return {};
    }
    const QByteArray var = variable.name.toUtf8();
    const int rank = variable.domainSizes.size(), component = 1;
    const QVector<int> first(rank, 1);
    std::vector<char> rows(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)) * kWidth);
    std::vector<int> lengths(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)));
    int longest = 0;
    if (edi_get_string_array(&handle, var.constData(), &component, &rank, first.constData(),
                             variable.domainSizes.constData(), rows.data(), lengths.data(), &longest, var.size(),
                             kWidth) < 0)
        return {};
    return textList(rows, lengths, static_cast<int>(n));
}

}  // namespace edifile
