// obj_plot_kinds.cpp — the set and draw routines of the plot kinds: horn drawings, 3D radiation
// patterns, the mode-matching horn geometry, wall currents and the field inside the horn.
#include <cmath>
#include <optional>

#include "base/strings/vstr.h"
#include "class/horn_section/horn_outline.h"
#include "class/plot/d3_plot.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/obj_plot.h"
#include "class/plot/plot_output.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// The value of a keyword attribute and its code; nullopt (with status set after a report) when
// the attribute cannot be read or names no entry.
struct Keyword {
    // Compared for equality with the trimmed, lower-cased attribute text, so a table entry has to
    // be written in lower case to be found.
    std::string_view word;
    int code;
};

// Applies the attributes of one set message to a record. The steps return true when their
// attribute is absent, so a kind can chain them with && or || and stop at the first refusal.
// Values are stored as they are read: what was accepted before a refusal stays in the record.
class KindSet {
public:
    KindSet(OBJ_PLOT_RECORD& rec, std::string_view routine, int& status)
        : m_rec(rec), m_routine(routine), m_status(status)
    {
        // The caller's status doubles as the failure flag that failed() reads, so a value left
        // from an earlier call would make every attribute look absent.
        m_status = 0;
    }
    bool failed() const { return m_status != 0; }
    // Reports under the kind's routine name and returns false, so a step can refuse with a single
    // return statement.
    bool fail(const std::string& text)
    {
        set_failed(m_status, m_rec.number, m_routine, text);
        return false;
    }
    // After a failure every attribute counts as absent. names() and keyword() then return true
    // without doing anything, so their result alone does not show an earlier failure of real();
    // callers test failed() or end with complete().
    bool given(std::string_view attribute) { return !failed() && ATT_INDEX(m_rec.tree, attribute); }

    // The names attribute of the kind (the name-list protocol).
    bool names(std::string_view attribute, std::string_view count_line)
    {
        // An attribute missing from the set leaves the stored names and the all flag as they were.
        if (!given(attribute))
            return true;
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0, st = 0;
        GET_SEQ_ATT(m_rec.tree, attribute, values, texts, n, st);
        if (st != 0)
            return fail("Object not set");
        // The GUI's data mode sends every attribute: the empty list of a plot object no list was
        // given to is its default, every suitable object, which it stays. A list once given is
        // emptied by no set: "all" (or "ALL") among its names goes back to every object.
        if (n == 0 && !m_rec.names_given)
            return true;
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT(std::string(count_line) + std::to_string(n));
        // A count of 0 gets this far only when a list was given before. The refusal comes ahead of
        // any change to the record, so the earlier names survive it.
        if (n < 1)
            return fail("The number of objects must be positive");
        m_rec.names_given = true;
        // The names beyond the count are cut off, so that the search for "all" and the stored list
        // see exactly n entries.
        texts.resize(static_cast<std::size_t>(n));
        m_rec.all = false;
        for (const std::string& t : texts)
            if (lower_trimmed(t) == "all") {
                // The assignment replaces the elements the loop is walking over, which makes its
                // iterators and t invalid; the break must follow at once. Example: "horn_a", "ALL"
                // gives n = 2, then texts becomes the single entry "all" and the record's all flag
                // is set.
                texts = {"all"};
                m_rec.all = true;
                break;
            }
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT("   No.  Plot objects  ");
        // The new list replaces the old one instead of adding to it. With the all flag set, names
        // holds just "all", and plot_kind_objects goes by the flag without reading it.
        m_rec.names.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            m_rec.names.push_back(trim_right(texts[i]));
            KAV_LSI_WRITE_OUT(fmt::i_field(static_cast<long long>(i) + 1, 5) + "   " + m_rec.names.back());
        }
        return true;
    }

    // A keyword attribute: echo line (after a blank line when asked), value as written or lower
    // case, then its code.
    bool keyword(std::string_view attribute, std::string_view echo, bool blank_before, bool echo_lower,
                 const std::vector<Keyword>& table, std::string_view refusal, int& code)
    {
        if (!given(attribute))
            return true;
        double value = 0.0;
        std::string text;
        int st = 0;
        GET_GEN_ATT(m_rec.tree, attribute, value, text, st);
        if (st != 0)
            return fail("Object not set");
        if (blank_before)
            KAV_LSI_WRITE_OUT("");
        // The comparison ignores case and surrounding blanks: " DB " becomes "db" and gets code 1
        // from kScaleTypes. The echo is written before the table is searched, so a refused word
        // also appears in the output.
        const std::string word = lower_trimmed(text);
        KAV_LSI_WRITE_OUT(std::string(echo) + (echo_lower ? word : trim_right(text)));
        for (const Keyword& k : table)
            if (k.word == word) {
                // The code is stored on a match alone; after a refusal the record still has its
                // previous setting.
                code = k.code;
                return true;
            }
        return fail(std::string(refusal));
    }

    // A real attribute; nullopt when not given or not readable (then failed()).
    std::optional<double> real(std::string_view attribute)
    {
        // Absent and unreadable both end in nullopt. Callers that must tell them apart ask
        // failed() afterwards.
        if (!given(attribute))
            return std::nullopt;
        double value = 0.0;
        std::string text;
        int st = 0;
        GET_GEN_ATT(m_rec.tree, attribute, value, text, st);
        if (st != 0) {
            fail("Object not set");
            return std::nullopt;
        }
        return value;
    }

    // An index of at least 1: refused when its integer part is below 1, stored rounded.
    bool index(std::string_view attribute, std::string_view echo, std::string_view refusal, int& stored)
    {
        const std::optional<double> v = real(attribute);
        // No value means success when the attribute was simply absent, and failure when real() has
        // reported an error.
        if (!v)
            return !failed();
        // The test truncates while the store rounds: 0.9 has integer part 0 and is refused
        // although it would round to 1, and 1.5 passes and is stored as 2.
        if (std::trunc(*v) < 1)
            return fail(std::string(refusal));
        stored = static_cast<int>(std::lround(*v));
        KAV_LSI_WRITE_OUT(std::string(echo) + fmt::i_field(stored, 5));
        return true;
    }

    // The last step of a set: marks the object complete unless something failed earlier. It also
    // catches a failed real() whose nullopt the caller passed over.
    bool complete(std::string_view refusal)
    {
        if (failed())
            return false;
        int st = 0;
        OM_SET_COMPLETE(m_rec.number, true, st);
        return st == 0 || fail(std::string(refusal));
    }

private:
    // The record and the status are held by reference and the routine name as a view, so a KindSet
    // must stay within the set routine that built it.
    OBJ_PLOT_RECORD& m_rec;
    std::string_view m_routine;
    int& m_status;
};

// Writes the opening line of a set. The record holds no object name, so it is looked up by number;
// the lookup status is not examined, as only this output line depends on it.
void header(const OBJ_PLOT_RECORD& rec, std::string_view text)
{
    std::string name;
    int st = 0;
    OM_GET_NAME(rec.number, name, st);
    OUT_OBJECT_MESSAGE(trimmed(name), rec.class_name, text);
}

// The codes are those listed at SourcePlotSettings::scale_type; check_user_scale relies on linear
// being 0.
const std::vector<Keyword> kScaleTypes = {{"linear", 0}, {"db", 1}};
// Here "on" is 0 and "off" is 1, as show_lines expects. The transparency keyword of
// radiation_pattern_3d is coded the other way round, so it cannot share this table.
const std::vector<Keyword> kOnOff = {{"on", 0}, {"off", 1}};

// scale_min, scale_max, scale_type, show_lines, frequency_index, beam_index of the result plots.
bool source_scale_settings(KindSet& set, OBJ_PLOT_RECORD& rec)
{
    SourcePlotSettings& s = rec.source;
    // If scale_min cannot be read, the scale_max step below finds given() false and is skipped,
    // and the failed() test in the return stops the rest.
    if (const std::optional<double> v = set.real("scale_min")) {
        s.scale_min = static_cast<float>(*v);
        KAV_LSI_WRITE_OUT(" Min. val on color scale : " + fmt::f_field(s.scale_min, 6, 1));
    }
    if (const std::optional<double> v = set.real("scale_max")) {
        s.scale_max = static_cast<float>(*v);
        KAV_LSI_WRITE_OUT(" Max. val on color scale : " + fmt::f_field(s.scale_max, 6, 1));
    }
    return !set.failed() &&
           set.keyword("scale_type", " scale_type : ", true, false, kScaleTypes, "Invalid scale_type specification",
                       s.scale_type) &&
           set.keyword("show_lines", " show_lines : ", true, false, kOnOff, "Invalid show_lines specification",
                       s.show_lines) &&
           set.index("frequency_index", " frequency_index : ", "The frequency index must be one or larger",
                     rec.frequency_index) &&
           set.index("beam_index", " beam_index : ", "The beam index must be one or larger", s.beam_index);
}

// The user-defined colour range is checked on the stored values after every set.
bool check_user_scale(KindSet& set, const SourcePlotSettings& s)
{
    // The limits matter for user_defined (code 2) alone; with either autoscale choice any stored
    // values are accepted.
    if (s.scaling != 2)
        return true;
    // Since stored values are compared, a set that gives just scale_max is checked against the
    // scale_min of an earlier set. Choosing user_defined without ever giving limits is refused, as
    // both start at 0. The negated form refuses equal limits and NaN too.
    if (!(s.scale_max > s.scale_min))
        return set.fail("The minimum value on the colour scale must be smaller than the maximum");
    // Negative lower limits are for the db scale: -40 to 0 passes with db and is refused with
    // linear. A lower limit of exactly 0 passes on both.
    if (s.scale_type == 0 && s.scale_min < 0) {
        KAV_LSI_ADD_LINE("when linear scale is selected");
        return set.fail("The minimum value on the colour scale must be larger than 0");
    }
    return true;
}

}  // namespace

void HORN_SECTION_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status)
{
    KindSet set(rec, "HORN_SECTION_PLOT_SET", status);
    header(rec, "Definition of horn_section_plot");
    // Each step has already set the status and reported when it returns false, so the routine just
    // leaves.
    if (!set.names("horn_section_names", " number of horn sections to be plotted : ") ||
        !set.keyword("plot_selection", " plot_selection : ", false, false,
                     {{"horn_interior", 1}, {"horn_interior_and_exterior", 2}, {"reflector", 3}, {"everything", 4}},
                     "Invalid plot selection specification", rec.plot_selection) ||
        !set.keyword("upper_lower", " upper_lower : ", false, false, {{"upper", 1}, {"upper_and_lower", 2}},
                     "Invalid upper_lower specification", rec.upper_lower))
        return;
    if (const std::optional<double> v = set.real("accuracy_index")) {
        // Rounding comes before the test here, unlike in KindSet::index: 0.5 becomes 1 and is
        // accepted, 0.4 becomes 0 and is refused.
        const long index = std::lround(*v);  // halves away from zero
        if (index < 1) {
            set.fail("Illegal value for accuracy index specified");
            return;
        }
        rec.accuracy_index = static_cast<int>(index);
        KAV_LSI_WRITE_OUT(" Accuracy index : " + std::to_string(rec.accuracy_index));
    }
    set.complete("Not able to set status as complete");
}

void HORN_SECTION_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_GET_3D_PLOT";
    const int object = current_plot_object();
    int st = 0;
    std::vector<int> horns;
    // plot_kind_objects resets the status and reports its own failures, so nothing is added here.
    if (!plot_kind_objects(rec, "combined_horn_section", false, routine, horns, status))
        return;
    // The filter applies to the all flag only: a horn given by name is drawn even when another one
    // holds it. A single horn in the list needs no filtering.
    if (rec.all && horns.size() > 1) {
        // Only outermost horns: a combined horn that another one holds is drawn as its part.
        std::vector<int> outer;
        for (int h : horns) {
            bool inner = false;
            // One reference from an object of class combined_horn_section is enough to drop the
            // horn. With horn A holding horn B the list A, B becomes A, and B appears once, as
            // part of A. A reference whose class cannot be read does not count.
            for (const OmReference& r : om_references(h, false)) {
                std::string class_name;
                OM_GET_CLASS(r.number, class_name, st);
                inner = inner || (st == 0 && r.kind == 'O' && lower_trimmed(class_name) == "combined_horn_section");
            }
            if (!inner)
                outer.push_back(h);
        }
        horns = outer;
    }
    for (int h : horns) {
        // Every horn starts from colour index 1, whatever index the previous drawing left in the
        // shared output state.
        plot_output_state().colour_index = 1;
        HORN_SECTION_PLOT(h, rec.plot_selection, rec.upper_lower, rec.accuracy_index, st);
        if (st != 0)
            return fail_object(status, object, routine, "no plot of horn");
        // A requested break ends the loop with status 0, so stopping a plot is not reported as an
        // error.
        if (plot_break_requested())
            return;
    }
}

void RADIATION_PATTERN_3D_SET(OBJ_PLOT_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "RADIATION_PATTERN_3D_SET";
    KindSet set(rec, routine, status);
    header(rec, "Definition of radiation_pattern_3d");
    if (!set.names("source_names", " number of sources to be plotted : "))
        return;
    if (const std::optional<double> v = set.real("dynamic_range")) {
        if (*v < 0) {
            set.fail("The dynamic range must be larger than zero");
            return;
        }
        rec.dynamic_range = *v;
        KAV_LSI_WRITE_OUT(" Dynamic range  : " + std::string(trimmed(fmt::f_field(*v, 10, 1))));
    }
    if (const std::optional<double> v = set.real("max_radius")) {
        // Zero is refused because a stored max_radius of 0 means that no radius has been given
        // yet; the completeness test at the end of this routine depends on that.
        if (*v <= 0) {
            set.fail("The maximum radius of the 3D radiation pattern must larger than zero");
            return;
        }
        rec.max_radius = *v;
        double written = 0.0;
        std::string unit;
        int st = 0;
        // The echo shows the number and unit that GET_GEN_UN returns, while the record keeps the
        // value from GET_GEN_ATT. The status is not examined, since nothing but the echo uses this
        // result.
        GET_GEN_UN(rec.tree, "max_radius", written, unit, st);
        KAV_LSI_WRITE_OUT(" Max radius :" + fmt::e_field(written, 14, 6) + " " + trim_right(trimmed(unit)));
    }
    // A failed real() above shows only as a missing value, so the failure is tested before the
    // chain starts. The beam index goes into rec.source, the same field the colour plots use.
    if (set.failed() ||
        !set.index("frequency_index", " Frequency index : ", "The frequency index must be an integer larger than zero",
                   rec.frequency_index) ||
        !set.index("beam_index", " Beam index : ", "The beam index must be an integer larger than zero",
                   rec.source.beam_index) ||
        !set.index("resolution", " Resolution : ", "The resolution must be an integer larger than zero",
                   rec.resolution) ||
        !set.keyword("transparency", " transparency : ", false, false, {{"on", 1}, {"off", 0}},
                     "Invalid transparency specification", rec.transparency))
        return;
    // Without a radius the pattern has no size: the object stays incomplete until one is given.
    int st = 0;
    // complete() can only mark an object complete, so the flag is set directly here. A set with
    // just a resolution on a new object leaves it incomplete; once a radius is stored, later sets
    // without one still find it and keep the object complete.
    OM_SET_COMPLETE(rec.number, rec.max_radius > 0, st);
    if (st != 0)
        set.fail("Not able to set status as complete");
}

void RADIATION_PATTERN_3D_GET_PLOT(OBJ_PLOT_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "RADIATION_PATTERN_3D_GET_PLOT";
    const int object = current_plot_object();
    int st = 0;
    std::vector<int> sources;
    // With the all flag this takes objects of class source and of all classes derived from it.
    if (!plot_kind_objects(rec, "source", true, routine, sources, status))
        return;
    for (int source : sources) {
        plot_output_state().colour_index = 1;
        SOURCE_3D_PATTERN_PLOT(source, rec.frequency_index, rec.source.beam_index, rec.dynamic_range, rec.max_radius,
                               rec.resolution, rec.transparency, st);
        if (st != 0)
            return fail_object(status, object, routine, "no plot of 3D radiation pattern");
        if (plot_break_requested())
            return;
    }
}

void COR_HORN_MODE_MATCHING_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status)
{
    KindSet set(rec, "COR_HORN_MODE_MATCHING_PLOT_SET", status);
    header(rec, "Definition of corrugated_horn_mode_matching_plot");
    // A refusal needs no branch of its own: the status is already set and the object is simply not
    // marked complete.
    if (set.names("source_names", " number of sources to be plotted : ") &&
        set.keyword("upper_lower", " upper-lower : ", false, false, {{"upper", 1}, {"upper_and_lower", 2}},
                    "Invalid upper_lower specification", rec.upper_lower))
        set.complete("Not able to set status as complete");
}

void COR_HORN_MODE_MATCHING_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_GET_3D_PLOT";
    const int object = current_plot_object();
    int st = 0;
    std::vector<int> analyses;
    if (!plot_kind_objects(rec, "corrugated_horn_mode_matching", false, routine, analyses, status))
        return;
    for (int a : analyses) {
        // upper_lower code 2 (upper_and_lower, the default) passes true as the third argument,
        // code 1 passes false.
        COR_HORN_MODE_MATCHING_PLOT(a, true, rec.upper_lower == 2, st);
        if (st != 0)
            return fail_object(status, object, routine, "no plot of circular symmetric mesh for mode-matching");
        if (plot_break_requested())
            return;
    }
}

void CURRENTS_COLOUR_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status)
{
    KindSet set(rec, "CURRENTS_COLOUR_PLOT_SET", status);
    SourcePlotSettings& s = rec.source;
    header(rec, "Definition of currents_colour_plot");
    if (!set.names("current_objects", " number of sources to be plotted : ") ||
        !set.keyword("component", " component : ", true, true,
                     {{"total_current", 0}, {"x_component", 1}, {"y_component", 2}, {"z_component", 3}},
                     "Invalid component specification", s.component))
        return;
    if (set.given("component_coor_sys")) {
        double value = 0.0;
        std::string text;
        int st = 0;
        GET_GEN_ATT(rec.tree, "component_coor_sys", value, text, st);
        if (st != 0) {
            set.fail("Object not set");
            return;
        }
        KAV_LSI_WRITE_OUT("Component coordinate system : " + trim_right(text));
        // A name no object has yet stands for a coordinate system still to come: a placeholder of
        // class "unknown" holds its number until the object is created. A blank name is none.
        const std::string name(trimmed(text));
        int number = 0;
        if (!name.empty()) {
            OM_FIND(name, number, st);
            // Status 1 is the one result taken to mean that no object has this name. Any other
            // non-zero status skips the placeholder and ends in number 0 below.
            if (st == 1) {
                OM_NEW(name, "unknown", -1, number, st);
                if (st != 0) {
                    std::string plot;
                    int s2 = 0;
                    OM_GET_NAME(rec.number, plot, s2);
                    set.fail("Not able to set reference as unknown in object: " + std::string(trimmed(plot)));
                    return;
                }
            }
        }
        // Three ways lead here with st 0: a blank name leaves number at 0, a found object gives
        // its own number, and a new placeholder gives the number it was created with. Zero
        // therefore stands for no coordinate system.
        s.component_coor_sys = st == 0 ? number : 0;
    }
    // check_user_scale must come last, as it reads the scaling, scale type and limits that the
    // steps before it store.
    if (!set.keyword("current_type", " current type : ", true, true, {{"electric", 1}, {"magnetic", 2}},
                     "Invalid current_type specification", s.current_type) ||
        !set.index("resolution", " resolution : ", "The resolution must be non-negative", s.resolution) ||
        !set.keyword("scaling", " scaling  : ", true, false,
                     {{"autoscale_all_components", 0}, {"autoscale_selected_component", 1}, {"user_defined", 2}},
                     "Invalid scaling specification", s.scaling) ||
        !source_scale_settings(set, rec) || !check_user_scale(set, s))
        return;
    set.complete("Not able to set object complete");
}

void MODE_MATCHING_FIELD_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status)
{
    KindSet set(rec, "MODE_MATCHING_FIELD_PLOT_SET", status);
    header(rec, "Definition of mode_matching_field_plot");
    // This kind has no single component to scale by, so code 1 is left out. user_defined keeps
    // code 2, which lets check_user_scale serve both colour plots.
    if (!set.names("source_names", " number of sources to be plotted : ") ||
        !set.keyword("scaling", " scaling  : ", true, false, {{"autoscale_all_components", 0}, {"user_defined", 2}},
                     "Invalid scaling specification", rec.source.scaling) ||
        !source_scale_settings(set, rec) || !check_user_scale(set, rec.source))
        return;
    set.complete("Not able to set object complete");
}

namespace {

// The colour plots of analysis results: nothing in DXF files; every mode-matching analysis (or
// the named ones) drawn by `draw`; a failure reported by the kind and by the source-plot router.
void result_colour_plot(OBJ_PLOT_RECORD& rec, std::string_view routine,
                        void (*draw)(const std::vector<int>&, const SourcePlotSettings&, int, int&),
                        std::string_view refusal, int& status)
{
    // The status is cleared here because the DXF return comes before plot_kind_objects, which
    // would otherwise do it.
    status = 0;
    if (plot_output_state().dxf_mode)
        return;
    std::vector<int> analyses;
    // An empty list leaves with status 0: having no analysis to draw is not an error.
    if (!plot_kind_objects(rec, "mode_matching", true, routine, analyses, status) || analyses.empty())
        return;
    int st = 0;
    // The whole list goes to the draw routine in one call, so a break request is not tested
    // between analyses here as it is in the loops of the other kinds.
    draw(analyses, rec.source, rec.frequency_index, st);
    if (st != 0) {
        fail_object(status, current_plot_object(), routine, std::string(refusal));
        fail_object(status, current_plot_object(), "SOURCE_PLOT_GET_3D_PLOT", " ");
    }
}

}  // namespace

void CURRENTS_COLOUR_PLOT_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status)
{
    result_colour_plot(rec, "CURRENTS_COLOUR_PLOT_GET_3D_PLOT", MODE_MATCHING_COLOUR_PLOT, "no colour plot of currents",
                       status);
}

void MODE_MATCHING_FIELD_PLOT_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status)
{
    result_colour_plot(rec, "MODE_MATCHING_FIELD_PLOT_GET_3D_PLOT", MODE_MATCHING_FIELD_PLOT, "no colour plot of field",
                       status);
}

}  // namespace zoral
