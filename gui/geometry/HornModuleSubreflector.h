// HornModuleSubreflector.h — the subreflector whose front surface is a table in a data file: the GUI
// never reads the file; it asks zoral-analysis to draw the reflector's upper half and keeps the drawn
// polyline as the module's outline.
#pragma once
#include "Subreflectors.h"

#include <optional>

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::geometry {

// The polyline of a plot reply: consecutive 32-byte plot records (float32 y at offset 4 taken as r,
// float32 z at offset 8 as z, int32 point code at offset 24; little-endian). A record of code 3 is
// kept as the pending start, (0, 0) before any; the first record of code 2 adds the pending start
// and then its own point, every later code-2 record only its point; other codes are skipped, so
// several drawn lines join into one. A trailing part shorter than a record is ignored. Nothing for
// an empty reply.
std::optional<Outline> plotReplyPolyline(const char* bytes, std::size_t size);

class HornModuleSubreflector : public Subreflector {
public:
    HornModuleSubreflector(const TObjectPtr& parent, zoral::link::ClassBasePtr object,
                           std::shared_ptr<zoral::link::ZoralProxy> proxy);
    // The module for a "tabulated_circ_sym_reflector" object (any other class gives a module without
    // object, which never fetches), its outline fetched at once. Errors of the link (TError) reach
    // the caller. No markers are made.
    static std::shared_ptr<HornModuleSubreflector> create(const TObjectPtr& parent,
                                                          const zoral::link::ClassBasePtr& object,
                                                          const std::shared_ptr<zoral::link::ZoralProxy>& proxy);

    zoral::link::ClassBasePtr object() const override { return m_object; }
    // The outline in absolute (z, r) metres; fetched first when none was ever fetched.
    Outline outlinePoints() const override;
    Outline outlineNormals() const override;  // one unit vector per outline segment
    void updateBoundingRect() override;       // over the points held; never fetches

    zoral::link::PropertyDescriptor headerRow() const override
    {
        return rows::header("header", 0, "Sub Reflector", true);
    }
    // The heading, then the object's rows, "file_name" among them read-only (the file is chosen
    // through the import dialog). Built once and kept.
    QList<zoral::link::PropertyDescriptor> propertyItems() const override;
    QVariant itemValue(const zoral::link::PropertyDescriptor& row) const override;
    QString itemValueText(const zoral::link::PropertyDescriptor& row) const override;
    // "file_name" is ignored; a thickness not above 0 is refused with a warning; any other value is
    // written to the object and the outline fetched again.
    void setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value) override;
    // A thickness not above 0: the reflector needs a rear surface apart from its front.
    QString itemValueRefusal(const zoral::link::PropertyDescriptor& row, const QVariant& value) const override;

    // The outline fetched again, after the object was given another file.
    void reload();
    // Asks zoral-analysis for the reflector's upper half and keeps the drawn line (an empty reply
    // keeps the outline held), then bounds it. Does nothing without object or proxy. TError from
    // the link passes.
    void fetchOutline();

private:
    void fetchIfNeverFetched() const;

    zoral::link::ClassBasePtr m_object;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    Outline m_points, m_normals;
    // A reply may hold no line at all: the outline then stays empty, and asking again on every
    // repaint would block the GUI with a round trip each time. Only reload and edits ask again.
    bool m_fetched = false;
    mutable QList<zoral::link::PropertyDescriptor> m_rows;
};

}  // namespace zoral::geometry
