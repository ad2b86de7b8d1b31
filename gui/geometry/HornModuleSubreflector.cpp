// HornModuleSubreflector.cpp — the tabulated subreflector: its outline fetched as a plot from
// zoral-analysis, its rows, and the refetch after every accepted edit.
#include "HornModuleSubreflector.h"

#include "ChannelCom.h"
#include "GeometryFactory.h"
#include "MirrorAccess.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <cstdint>
#include <cstring>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

namespace {

constexpr std::size_t kPlotRecordBytes = 32;
constexpr std::int32_t kStartsLine = 3, kContinuesLine = 2;

template <class T>
T littleEndianAt(const char* p)
{
    static_assert(sizeof(T) == 4);
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(p[i]);
    T v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

}  // namespace

std::optional<Outline> plotReplyPolyline(const char* bytes, std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    Outline points;
    const std::size_t n = size / kPlotRecordBytes;
    points.reserve(n);
    QPointF pending(0, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const char* r = bytes + k * kPlotRecordBytes;
        const QPointF p(littleEndianAt<float>(r + 8), littleEndianAt<float>(r + 4));  // (z, y as r)
        const std::int32_t code = littleEndianAt<std::int32_t>(r + 24);
        if (code == kStartsLine) {
            pending = p;
        } else if (code == kContinuesLine) {
            if (points.empty())
                points.push_back(pending);
            points.push_back(p);
        }
    }
    return points;
}

HornModuleSubreflector::HornModuleSubreflector(const TObjectPtr& parent, zoral::link::ClassBasePtr object,
                                               std::shared_ptr<zoral::link::ZoralProxy> proxy)
    : Subreflector(parent), m_object(std::move(object)), m_proxy(std::move(proxy))
{
}

std::shared_ptr<HornModuleSubreflector> HornModuleSubreflector::create(
    const TObjectPtr& parent, const zoral::link::ClassBasePtr& object,
    const std::shared_ptr<zoral::link::ZoralProxy>& proxy)
{
    const bool tabulated = object && object->type() == "tabulated_circ_sym_reflector";
    auto s = makeNode<HornModuleSubreflector>(parent, tabulated ? object : nullptr, proxy);
    s->fetchOutline();
    return s;
}

void HornModuleSubreflector::fetchOutline()
{
    if (!m_object || !m_proxy || !m_proxy->channel())
        return;
    // Three temporaries with twins: the plot system, the half-section plot and a horn that holds
    // only this reflector. They go again (with their twins) when this function returns, also when
    // the link fails on the way, in reverse order: the plot before the horn it names.
    zoral::link::ClassBasePtr sections, plot, plotset;
    plotset = GeometryFactory::createAnalysisObject("plot_settings", "plotset");
    plot = GeometryFactory::createAnalysisObject("horn_section_plot", "horn_plot1");
    sections = GeometryFactory::createAnalysisObject("combined_horn_section", "horn_sections");
    if (!plotset || !plot || !sections)
        return;
    members::member(plot, "upper_lower").item.setCurrent(QString("upper"));
    members::referenceOf(sections, "reflector") = m_object;
    members::member(plot, "horn_section_names").references->push_back(sections);
    m_proxy->writeObjects({plotset, plot});
    // A name the project already used is not taken over: the twins may carry a counter, so the
    // command names the objects as they were created, never a user's object of the wanted name.
    const std::vector<char> reply = m_proxy->channel()->request(
        "command object " + plotset->name() + " get_xyz_plot  (plot_objects:sequence(ref(" + plot->name() + ")))");
    // The channel appends a zero byte to every reply; the records are what comes before it.
    const std::size_t size = reply.empty() ? 0 : reply.size() - 1;
    if (const std::optional<Outline> points = plotReplyPolyline(reply.data(), size)) {
        m_points = *points;
        m_normals = segmentNormals(m_points);
    }
    m_fetched = true;
    updateBoundingRect();
}

void HornModuleSubreflector::reload()
{
    fetchOutline();
    notifyParent();
}

void HornModuleSubreflector::fetchIfNeverFetched() const
{
    if (m_fetched || !m_points.empty())
        return;
    // A view asking for the outline of a module made without its first fetch: the module is never
    // const itself, only the view's access is.
    auto* self = const_cast<HornModuleSubreflector*>(this);
    self->fetchOutline();
    self->notifyParent();
}

Outline HornModuleSubreflector::outlinePoints() const
{
    fetchIfNeverFetched();
    return m_points;
}

Outline HornModuleSubreflector::outlineNormals() const
{
    fetchIfNeverFetched();
    return m_normals;
}

void HornModuleSubreflector::updateBoundingRect() { setBoundingRect(outlineExtent(m_points)); }

QList<zoral::link::PropertyDescriptor> HornModuleSubreflector::propertyItems() const
{
    if (m_rows.isEmpty()) {
        m_rows.append(headerRow());
        if (!m_object)
            return m_rows;
        // The mirror class lists no text members, but the user is to see which file the table
        // comes from: a row of its own after the thickness, as the class orders its members.
        const QString group = QString::fromStdString(m_object->type());
        zoral::link::PropertyDescriptor file(group, -1, "file_name", "file_name", QString());
        file.secondLock = true;
        bool listed = false;
        for (zoral::link::PropertyDescriptor row : m_object->propertyItems()) {
            listed = listed || row.name == "file_name";
            row.secondLock = row.secondLock || row.name == "file_name";
            m_rows.append(row);
            if (row.name == "thickness" && !listed) {
                m_rows.append(file);
                listed = true;
            }
        }
        if (!listed)
            m_rows.append(file);
    }
    return m_rows;
}

namespace {
bool isHeader(const zoral::link::PropertyDescriptor& row) { return row.group == "header"; }
}  // namespace

QVariant HornModuleSubreflector::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    if (!m_object || isHeader(row) || row.name == "file_name")
        return {};
    return m_object->itemValue(row);
}

QString HornModuleSubreflector::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    if (!m_object || isHeader(row))
        return QString("");
    if (row.name == "file_name")
        return members::member(m_object, "file_name").text.textQString();
    return m_object->itemValueText(row);
}

QString HornModuleSubreflector::itemValueRefusal(const zoral::link::PropertyDescriptor& row,
                                                 const QVariant& value) const
{
    if (row.name != "thickness")
        return {};
    const double t = value.canConvert<kavro::Unit>() ? value.value<kavro::Unit>().value() : value.toDouble();
    return t > 0 ? QString() : QString("The tickness must be > 0!");
}

void HornModuleSubreflector::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    if (!m_object || isHeader(row) || row.name == "file_name")
        return;
    if (const QString refusal = itemValueRefusal(row, value); !refusal.isEmpty()) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", refusal);
        return;
    }
    m_object->setItemValueAndNotify(row, value);
    fetchOutline();
    notifyParent();
}

}  // namespace zoral::geometry
