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
// "Was the attribute given since it was last asked?" (clears the mark).
inline bool ATT_INDEX(ATTRIBUTE_TREE& tree, std::string_view name) { return ATT_CHANGED(tree, name); }
inline void ATT_WRITE_SEQ_SEQ(std::string_view owner, ATTRIBUTE_TREE& tree, std::string_view attribute, int k,
                              const std::vector<double>& values, const std::vector<std::string>& units, int& status)
{
    SET_SEQ_SEQ_ATT(owner, tree, attribute, k, values, units, status);
}

// Shell state and services.
inline bool& INTERNAL_ERROR_FLAG() { return lsi().internal_error_pending; }
inline bool& GUI_MODE_FLAG() { return lsi().gui_mode; }
// The file's modification time; 0 when there is no such file.
inline long long FILE_EXISTS(std::string_view file) { return FILE_MODIFIED_TIME(file); }

}  // namespace zoral
