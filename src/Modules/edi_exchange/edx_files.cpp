// edx_files.cpp — result files and their headers, field header variables, and the file helpers:
// user text lines, and the scans that tell an EDI file or a file holding a text.
#include "base/platform/platform.h"
#include "base/platform/text_input.h"
#include "base/strings/utf8.h"
#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {

std::string edx_edi_error_text(int handle, int code) { return edi_error_string(handle, code); }

EdxHeaderIdentity& edx_header_identity()
{
    static EdxHeaderIdentity identity;
    return identity;
}

void EDX_WRITE_HEADER(int handle, int& status)
{
    status = 0;
    constexpr std::string_view tool = "ZORAL", version = "2.1.0";
    status = edi_set_tool(&handle, tool.data(), version.data(), static_cast<int>(tool.size()),
                          static_cast<int>(version.size()));
    if (status < 0)
        return;
    std::string user;
    int user_status = 0;
    GET_USER_NAME(user, user_status);
    if (user_status != 0) {
        status = user_status;
        return;
    }
    user = trim_right(user.substr(0, 500));
    const EdxHeaderIdentity& id = edx_header_identity();
    const std::string affiliation = trim_right(id.affiliation.substr(0, 500));
    status =
        edi_set_user(&handle, id.project.data(), user.data(), affiliation.data(), static_cast<int>(id.project.size()),
                     static_cast<int>(user.size()), static_cast<int>(affiliation.size()));
}

namespace {

void create_file(int& handle, std::string_view file_name, std::string& comment, int& status,
                 std::optional<bool> time_dependency, bool& opened)
{
    const std::string name = trim_right(file_name);
    constexpr std::string_view kNew = "new";
    status =
        edi_open_file(&handle, name.data(), kNew.data(), static_cast<int>(name.size()), static_cast<int>(kNew.size()));
    if (status < 0)
        return;
    opened = true;
    if (!comment.empty()) {
        bool valid = true;
        TEXT_UTF8_CHECK(comment, comment.size(), true, valid);
    }
    EDX_WRITE_HEADER(handle, status);
    if (status < 0)
        return;
    if (!time_dependency)
        return;  // only the presence of the request counts
    const std::string var = "TimeDependency";
    const int vlen = static_cast<int>(var.size());
    const int rank = 0, one = 1, type = 3;
    status = edi_create_variable(&handle, var.data(), &rank, nullptr, vlen);
    if (status < 0)
        return;
    status = edi_set_class(&handle, var.data(), var.data(), vlen, vlen);
    if (status < 0)
        return;
    const int empty_len = 0;
    status = edi_set_components(&handle, var.data(), &one, " ", &empty_len, &type, vlen, 1);
    if (status < 0)
        return;
    constexpr std::string_view value = "+j/omegat";
    status = edi_put_string_value(&handle, var.data(), &one, value.data(), vlen, static_cast<int>(value.size()));
}

}  // namespace

void EDX_CREATE_FILE(int& handle, std::string_view file_name, std::string& comment, int& status,
                     std::optional<bool> time_dependency)
{
    bool opened = false;
    create_file(handle, file_name, comment, status, time_dependency, opened);
    // A file that could not be completed is closed here: its callers only report the failure.
    if (opened && status < 0)
        edi_close_file(&handle);
}

void EDX_NEW_FIELD_HEADER(int handle, std::string_view name, int class_number,
                          const std::vector<std::string>& references, int n, int& status)
{
    const std::string var = trim_right(name);
    const int vlen = static_cast<int>(var.size());
    const int rank = 0;
    status = edi_create_variable(&handle, var.data(), &rank, nullptr, vlen);
    if (status < 0)
        return;
    const std::string_view cls = EDX_RESULT_CLASS(class_number);
    status = edi_set_class(&handle, var.data(), cls.data(), vlen, static_cast<int>(cls.size()));
    if (status < 0)
        return;
    std::vector<std::string> refs;
    for (int i = 0; i < n && i < static_cast<int>(references.size()); ++i)
        refs.push_back(trim_right(references[i]));
    const EdxTextList list(refs);
    const int count = static_cast<int>(refs.size());
    status = edi_set_component_references(&handle, var.data(), &count, list.rows.data(), list.lengths.data(), vlen,
                                          list.width);
    if (status < 0)
        return;
    const EdxTextList names({"TimeDependency", "TimeTypeAxis", "SpaceTypeAxis"});
    const EdxTextList values({"+j \\omega t", "Frequency", "Space"});
    const int three = 3;
    status = edi_set_attributes(&handle, var.data(), &three, names.rows.data(), names.lengths.data(),
                                values.rows.data(), values.lengths.data(), vlen, names.width, values.width);
}

int EDX_GET_USER_TEXT(int file, std::vector<std::string>& lines)
{
    constexpr int width = 1000;
    int count = 1, longest = 0;
    std::vector<char> rows(width, ' ');
    std::vector<int> lengths(1, 0);
    if (edi_get_user_text(&file, &count, rows.data(), lengths.data(), &longest, width) < 0)
        return 1;
    const int total = count;
    if (total >= 2) {
        rows.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(total), ' ');
        lengths.assign(static_cast<std::size_t>(total), 0);
        count = total;
        if (edi_get_user_text(&file, &count, rows.data(), lengths.data(), &longest, width) < 0)
            return 1;
    }
    // A file with a single line keeps it: the first request already holds it; a file without
    // lines hands back an empty list.
    std::vector<std::string> kept;
    for (int i = 0; i < std::min(total, static_cast<int>(lengths.size())); ++i) {
        const int n = std::clamp(lengths[static_cast<std::size_t>(i)], 0, width);
        const std::string line(rows.data() + static_cast<std::size_t>(i) * width, static_cast<std::size_t>(n));
        if (n >= 2 && line.find_first_not_of(' ') != std::string::npos)
            kept.push_back(line);
    }
    lines = std::move(kept);
    return 0;
}

int EDX_FILE_CONTAINS_TEXT(const std::optional<std::string>& file_name, std::string_view text, bool& found)
{
    found = false;
    if (!file_name)
        return 1;
    // Only a regular file is searched: a fifo would wait for its writer, a device may never end.
    TextInputFile in;
    if (in.open(*file_name).error != 0)
        return 1;
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) {
            found = true;
            return 0;
        }
    return in.bad() || in.read_error() != 0 ? 1 : 0;
}

int EDX_IS_EDI_FILE(const std::optional<std::string>& file_name, bool& found)
{
    return EDX_FILE_CONTAINS_TEXT(file_name, "<Version>EDI Version", found);
}

}  // namespace zoral
