// getters.h — typed reading of attributes by name, and the way back in (ATT_SET_FROM_TEXT).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

using TextList = std::vector<std::optional<std::string>>;  // varying strings (unallocated = nullopt)

// Cores. result_kind: 1 number, 2 text. keep_unit 0 converts a real with unit to its base unit.
void GET_GEN(const GENERIC_VALUE& g, int keep_unit, int& result_kind, double& value, std::optional<std::string>& text,
             int& status);
void GET_SEQ(const SEQUENCE_VALUE& s, int keep_unit, std::vector<double>& values, TextList& texts, int& n, int& status);
void GET_STRUCT(const STRUCT_VALUE& r, int keep_unit, std::vector<double>& values, TextList& texts, int& n,
                int& status);

// Named forms. Texts of the _ATT/_UN forms are padded to 132 characters (kMaxHeldText); a longer
// text is refused (status 1, reported with the attribute), never cut: a text read whole is read
// with the _CP forms.
void GET_GEN_CP(const ATTRIBUTE_TREE& tree, std::string_view name, int keep_unit, double& value,
                std::optional<std::string>& text, int& status);
void GET_GEN_ATT(const ATTRIBUTE_TREE& tree, std::string_view name, double& value, std::string& text, int& status);
void GET_GEN_UN(const ATTRIBUTE_TREE& tree, std::string_view name, double& value, std::string& text, int& status);
void GET_SEQ_CP(const ATTRIBUTE_TREE& tree, std::string_view name, int keep_unit, std::vector<double>& values,
                TextList& texts, int& n, int& status);
void GET_SEQ_ATT(const ATTRIBUTE_TREE& tree, std::string_view name, std::vector<double>& values,
                 std::vector<std::string>& texts, int& n, int& status);
void GET_SEQ_UN(const ATTRIBUTE_TREE& tree, std::string_view name, std::vector<double>& values,
                std::vector<std::string>& texts, int& n, int& status);
// Element j (1-based) of a sequence of structs, or row j of a table; j is checked.
void GET_SEQ_SEQ_CP(const ATTRIBUTE_TREE& tree, std::string_view name, int keep_unit, int j,
                    std::vector<double>& values, TextList& texts, int& n, int& status);
void GET_SEQ_SEQ_ATT(const ATTRIBUTE_TREE& tree, std::string_view name, int j, std::vector<double>& values,
                     std::vector<std::string>& texts, int& n, int& status);
void GET_SEQ_SEQ_UN(const ATTRIBUTE_TREE& tree, std::string_view name, int j, std::vector<double>& values,
                    std::vector<std::string>& texts, int& n, int& status);
void GET_SEQ_SEQ_NEL(const ATTRIBUTE_TREE& tree, std::string_view name, int& count, int& status);

// The attribute's read flag, cleared on the way; false for an unknown name.
bool ATT_CHANGED(ATTRIBUTE_TREE& tree, std::string_view name);

// Sets an attribute through the data-mode reader: values and texts are encoded as a write request
// in the attribute text buffer. first starts a series (and carries N), last hands it over.
void ATT_SET_FROM_TEXT(std::string_view object_name, ATTRIBUTE_TREE& tree, std::string_view attribute,
                       const std::vector<double>& values, const std::vector<std::string>& texts, bool first, bool last,
                       int count, int& status);
// One generic value.
void ATT_SET_FROM_TEXT(std::string_view object_name, ATTRIBUTE_TREE& tree, std::string_view attribute, double value,
                       std::string_view text, int& status);
// Whole arrays in one call.
void ATT_SET_FROM_TEXT(std::string_view object_name, ATTRIBUTE_TREE& tree, std::string_view attribute,
                       const std::vector<double>& values, const std::vector<std::string>& texts, int count,
                       int& status);

// The argument text of a function instance: the written tree from its first "(".
void FNCI_ARG_TEXT(std::string_view instance, std::string_view function, const ATTRIBUTE_TREE& tree,
                   std::optional<std::string>& text);

}  // namespace zoral
