// data_mode.cpp — the GUI's data mode: single attributes of objects and function instances are
// read and set by request records until "cui_mode" returns to the command loop.
#include "main/console/prg.h"

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/object_manager/object_manager.h"
#include "main/channel/chan.h"
#include "main/navigator/navigator.h"

#include <vector>

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "PRG_DATA_MODE";
// A request longer than this is a broken or hostile peer, never an allocation.
constexpr int kMaxRequest = 256 * 1024 * 1024;

// Reads one whole message; 0, or the FATAL text that says what failed.
std::optional<std::string> read_request(std::vector<char>& buffer, int& length)
{
    int status = 0;
    chan_wait(length, status);
    if (status != 0)
        return std::string("Error from chan_wait");
    if (length < 0 || length > kMaxRequest)
        return std::string("Error from chan_read");
    chan_read_growing(length, buffer, status);
    if (status != 0)
        return std::string("Error from chan_read");
    return std::nullopt;
}

void send_reply()
{
    int status = 0;
    chan_send(status);
    chan_reply_sent() = false;
}

void fail_request(const std::string& text)
{
    KAV_LSI_MESSAGE(kRoutine, "FATAL", text);
    KAV_LSI_NEW_REPLY();
}

// Serves one request record; the reply is sent by the caller.
void serve(const std::string& message)
{
    const std::string record =
        fixed_text(std::string_view(message).substr(0, std::min<std::size_t>(message.size(), 132)), 132);
    const std::string request(trimmed(record));
    if (request == "data_mode")
        return;
    int status = 0;
    if (request == "set_navigator") {
        NAV_SET_FROM_CHANNEL(message);
        chan_write_record("ok", status);
        return;
    }
    const std::size_t underscore = request.find('_');
    if (underscore == std::string::npos || underscore == 0)
        return fail_request("Invalid command");
    const std::string verb = request.substr(0, underscore);
    const bool function = request.substr(underscore) == "_function";
    if (verb.compare(0, 3, "set") != 0 && verb.compare(0, 3, "get") != 0 && verb.compare(0, 6, "update") != 0)
        return fail_request("Invalid command");
    const std::string name =
        message.size() > 132
            ? fixed_text(std::string_view(message).substr(132, std::min<std::size_t>(message.size() - 132, 132)), 132)
            : std::string(132, ' ');
    int number = 0;
    if (function)
        OMFNCI_FIND(name, number, status);
    else
        OM_FIND(name, number, status);
    if (status != 0)
        return fail_request("Object does not exist");
    std::string class_name;
    if (function)
        OMFNCI_GET_FUNCTION(number, class_name, status);
    else
        OM_GET_CLASS(number, class_name, status);
    if (status != 0)
        return fail_request("Invalid object");
    const char kind = function ? 'F' : 'O';
    CHAN_VIEW_SET(message, 1);  // the class module reads the values from this message
    if (verb == "update") {
        OM_CLASS_MESSAGE(number, name, class_name, "set", kind, status);
        if (status != 0)
            return fail_request("Could not update object");
    } else if (verb == "set") {
        OM_CLASS_MESSAGE(number, name, class_name, "set_channel", kind, status);
        if (status != 0)
            return fail_request("Could not send message");
    } else {
        OM_CLASS_MESSAGE(number, name, class_name, "get_channel", kind, status);
        if (status != 0) {
            chan_noop(status);
            KAV_LSI_NEW_REPLY();
            return fail_request("Could not get data");
        }
        return;
    }
    chan_write_record("ok", status);
}

}  // namespace

void PRG_DATA_MODE()
{
    static std::vector<char> buffer(1);
    int status = 0, length = 0;
    chan_poll(0, status);
    if (status == 0) {
        std::optional<std::string> failure = read_request(buffer, length);
        if (!failure && (length < 5 || std::string_view(buffer.data(), 5) != "break"))
            failure = "Error in break command";
        if (failure) {
            KAV_LSI_MESSAGE(kRoutine, "FATAL", *failure);
            KAV_LSI_NEW_REPLY();
            send_reply();
        }
    }
    chan_write_record("ok", status);
    send_reply();
    while (true) {
        lsi().fatal_state = false;  // each request's first error is reported
        KAV_LSI_NEW_REPLY();
        if (const std::optional<std::string> failure = read_request(buffer, length)) {
            fail_request(*failure);
            send_reply();
            return;  // the connection is gone: the command loop ends on its next read
        }
        const std::string message(buffer.data(), static_cast<std::size_t>(length));
        const std::string request(
            trimmed(fixed_text(std::string_view(message).substr(0, std::min<std::size_t>(message.size(), 132)), 132)));
        if (request == "cui_mode")
            return;
        if (request == "break")
            continue;
        serve(message);
        send_reply();
    }
}

}  // namespace zoral
