// source_table.cpp — the source module's table of SOURCE_RECORDs (its only state).
#include "class/skeleton/class_module.h"
#include "class/source/source.h"
#include "class/source/source_internal.h"

namespace zoral {

// Keeps the source records in one table, built on first use, and gives other code its lookups into
// that table by instance or by object number. kept_record copies a live record into a separate one
// outside the table, and put_back_record later writes such a copy over the live record. Both go
// through the same three copy helpers, one for each nesting level, so a field missing from a
// helper is neither saved nor restored.
CLASS_POINTER_TABLE<SOURCE_RECORD>& source_table()
{
    static CLASS_POINTER_TABLE<SOURCE_RECORD> t;
    return t;
}

namespace {

// The analysis settings of a run record (what the set routines write), from one to the other.
void copy_settings(const COR_HORN_MM_RUN& from, COR_HORN_MM_RUN& to)
{
    // Any member of the run record not listed here keeps its value in the destination.
    to.exterior_analysis = from.exterior_analysis;
    to.mode_m = from.mode_m;
    to.mode_n = from.mode_n;
    to.mode_type = from.mode_type;
    to.excitation = from.excitation;
    to.additional_modes = from.additional_modes;
    to.polarisation = from.polarisation;
    to.detailed_analysis_data = from.detailed_analysis_data;
    to.exterior_segmentation_accuracy = from.exterior_segmentation_accuracy;
    to.mode_rotation = from.mode_rotation;
    to.polarisation_ratio = from.polarisation_ratio;
    to.tracking_m = from.tracking_m;
    to.tracking_n = from.tracking_n;
    to.tracking_type = from.tracking_type;
    to.tracking_rotation = from.tracking_rotation;
    to.higher_m = from.higher_m;
    to.higher_n = from.higher_n;
    to.higher_type = from.higher_type;
    to.higher_rotation = from.higher_rotation;
    to.spare = from.spare;
}

// The mode-matching level's values without its run record, from one to the other.
void copy_level(const MODE_MATCHING_RECORD& from, MODE_MATCHING_RECORD& to)
{
    // The subclass_record pointer is left alone; the callers copy the run record themselves when
    // both sides have one. The coefficient file's name, presence and stamp go together, as do the
    // frequency subset, its count and its active flag.
    to.horn = from.horn;
    to.segmentation_accuracy = from.segmentation_accuracy;
    to.coef_file_name = from.coef_file_name;
    to.output_file_name = from.output_file_name;
    to.coef_file_present = from.coef_file_present;
    to.coef_file_stamp = from.coef_file_stamp;
    to.freq_sub_set_active = from.freq_sub_set_active;
    to.freq_sub_set = from.freq_sub_set;
    to.freq_sub_set_count = from.freq_sub_set_count;
    to.frequency_given = from.frequency_given;
    to.horn_given = from.horn_given;
}

// The source level's values without its mode-matching record, from one to the other.
void copy_source(const SOURCE_RECORD& from, SOURCE_RECORD& to)
{
    // subclass is not touched, so putting values back never replaces the nested records of the
    // live source.
    to.factor = from.factor;
    to.factor_db = from.factor_db;
    to.factor_deg = from.factor_deg;
    to.frequency = from.frequency;
    to.n_beams = from.n_beams;
    to.ray_kind = from.ray_kind;
    to.coor_sys = from.coor_sys;
    to.beam_names = from.beam_names;
    to.number = from.number;
    to.class_depth = from.class_depth;
    to.class_path = from.class_path;
    to.class_code_path = from.class_code_path;
    to.tree = from.tree;
}

}  // namespace

std::unique_ptr<SOURCE_RECORD> kept_record(const SOURCE_RECORD& live)
{
    auto made = std::make_unique<SOURCE_RECORD>();
    SOURCE_RECORD& kept = *made;
    copy_source(live, kept);
    // The copy mirrors the nesting of the live record: a level that is null there stays null here.
    // Nested records are newly allocated, so later changes to the live ones do not reach the copy.
    if (live.subclass) {
        kept.subclass = std::make_unique<MODE_MATCHING_RECORD>();
        copy_level(*live.subclass, *kept.subclass);
        if (live.subclass->subclass_record) {
            kept.subclass->subclass_record = std::make_unique<COR_HORN_MM_RUN>();
            copy_settings(*live.subclass->subclass_record, *kept.subclass->subclass_record);
        }
    }
    return made;
}

void put_back_record(SOURCE_RECORD& live, SOURCE_RECORD& kept)
{
    copy_source(kept, live);
    // A level is restored only where both sides have it; none is created or removed. The live
    // nested records are overwritten in place, so pointers obtained from mode_matching_record
    // still point to them.
    if (live.subclass && kept.subclass) {
        copy_level(*kept.subclass, *live.subclass);
        if (live.subclass->subclass_record && kept.subclass->subclass_record)
            copy_settings(*kept.subclass->subclass_record, *live.subclass->subclass_record);
    }
}

SOURCE_RECORD* source_record_at(int instance) { return source_table().at(instance); }

SOURCE_RECORD* source_record(int number) { return source_table().record_of(number); }

int source_instance(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    // An instance is only a slot index, so the record in that slot must also carry the number
    // asked for. If the object manager gives instance 3 for object 7 but slot 3 here holds number
    // 12, the result is 0, meaning no source.
    const SOURCE_RECORD* rec = status == 0 ? source_table().at(instance) : nullptr;
    return rec && rec->number == number ? instance : 0;
}

MODE_MATCHING_RECORD* mode_matching_record(int instance)
{
    SOURCE_RECORD* rec = source_record_at(instance);
    // Null means either no record at this instance or a source without mode-matching data. The
    // source record still owns what is returned.
    return rec ? rec->subclass.get() : nullptr;
}

void source_reset_for_tests() { source_table().clear(); }

}  // namespace zoral
