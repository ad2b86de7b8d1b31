// name_aliases.h — the other names under which class modules and the object manager call the
// routines of the framework and the shell. Each routine has one implementation; these forward.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/platform/platform.h"
#include "base/report/kav_lsi.h"
#include "base/report/text_queue.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_writer.h"
#include "framework/idl/class_tree.h"
#include "framework/oscheck/oscheck.h"
#include "framework/parser/item_storage.h"

namespace zoral {

// Attribute records.
using ATT_ELEMENT = ATTRIBUTE_ENTRY;
using ATT_GENERIC = GENERIC_VALUE;
using ATT_STRUCT = STRUCT_VALUE;
using ATT_SEQUENCE = SEQUENCE_VALUE;
using ATT_TABLE = SEQUENCE_VALUE;  // a table is a sequence of rows

// "Was the attribute given since it was last asked?" (clears the mark).
inline bool ATT_INDEX(ATTRIBUTE_TREE& tree, std::string_view name) { return ATT_CHANGED(tree, name); }
inline void ATT_SET_PENDING_COMMENT(std::string_view buffer, int switch_value) { CHAN_VIEW_SET(buffer, switch_value); }
inline void ATT_WRITE_SEQ_SEQ(std::string_view owner, ATTRIBUTE_TREE& tree, std::string_view attribute, int k,
                              const std::vector<double>& values, const std::vector<std::string>& units, int& status)
{
    SET_SEQ_SEQ_ATT(owner, tree, attribute, k, values, units, status);
}
inline void OBJECT_WRITE(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                         int destination)
{
    OBJECT_OUTPUT(object_name, class_name, tree, destination);
}

// Class tree.
inline void IDL_LIST_MEMBERS(std::string& name, int& length, int& kind, double& value, int& level_change)
{
    IDL_WALK_NEXT(name, length, kind, value, level_change);
}
inline bool IDL_IS_META_CLASS() { return IDL_IS_METACLASS(); }

// Item storage and the checker's references.
inline void PARSER_POP_HEADER(std::string& object_name, std::string& class_name, int& attribute_index,
                              std::string& referenced_name, std::string& target_class, int& status)
{
    OSCHECK_NEXT_REFERENCE(object_name, class_name, attribute_index, referenced_name, target_class, status);
}
inline void PARSER_NEXT_ITEM_TEXT(std::string& name, int& status) { PARSER_NEXT_OBJECT_NAME(name, status); }
inline void PARSER_NEXT_OBJECT(std::string_view name, bool& found) { PARSER_FIND_OBJECT(name, found); }
inline void PARSER_CURRENT_NODE() { PARSER_REWIND(); }  // back to the first item
inline void PARSER_SET_ITEM_TEXT(std::string_view text, int& status) { PARSER_REPLACE_ITEM(text, status); }
inline void PARSER_PREFIX_SET(std::string_view text) { PARSER_SET_PREFIX(text); }
inline void PARSER_PREFIX_CLEAR() { PARSER_CLEAR_PREFIX(); }

// The object manager's "rewind" goes back to the object header its search found last; that is
// PARSER_STEP_BACK. PARSER_REWIND (to the first item) is a different operation, so the object
// manager's meaning lives under its own namespace and never shadows it.
namespace object_manager_names {
inline void PARSER_REWIND() { PARSER_STEP_BACK(); }
}  // namespace object_manager_names

// Strings.
inline int STR_FROM_INT(long long value, std::string& text) { return INTOCH(value, text); }
inline void VSTR_REPLACE(VString& dst, const VString& src, int p, int q) { VSTR_APPEND_PART(dst, src, p, q); }

// Shell state and services.
inline bool& INTERNAL_ERROR_FLAG() { return lsi().internal_error_pending; }
// Some class modules call the internal-error flag ERROR_SEEN; it is not the message system's
// error_seen (a FATAL or STOP report since the last reset).
inline bool& ERROR_SEEN() { return lsi().internal_error_pending; }
inline bool& GUI_MODE_FLAG() { return lsi().gui_mode; }
inline bool& BREAK_REQUESTED() { return lsi().break_requested; }
inline void KAV_CUI_QUEUE_PUSH(const std::optional<std::string>& line, int& status) { INTERN_QUEUE_ADD(line, status); }
inline bool KAV_CUI_QUEUE_EMPTY() { return INTERN_QUEUE_IS_EMPTY(); }
inline void KAV_CUI_CLEAR_ERROR() { KAV_LSI_ERROR_RESET(); }
// The file's modification time; 0 when there is no such file.
inline long long FILE_EXISTS(std::string_view file) { return FILE_MODIFIED_TIME(file); }

}  // namespace zoral
